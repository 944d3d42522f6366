// Trimming that takes only spaces and tabs (every Unicode space separator),
// never line breaks: a value or a search keeps a line break as typed.
#pragma once

#include <QString>
#include <QStringView>

namespace Blanks {

// A tab or a space separator (U+0020, U+00A0, U+2000…U+200A, …).
bool isBlank(QChar c);

// `text` without the blanks at both ends.
QStringView trimmed(QStringView text);

}  // namespace Blanks
