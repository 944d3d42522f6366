// The timing log: lines on standard error while `CORVEL_TIMING` is set.
#pragma once

#include <QStringView>

namespace Timing {

// Fixed at the first call: the environment variable `CORVEL_TIMING` is
// present (whatever its value).
bool on();

// Writes "[%6.0f ms] ", the milliseconds since the log's first use, the text
// and a line feed, as UTF-8, when the log is on. Cannot fail visibly.
void line(QStringView text);

}  // namespace Timing
