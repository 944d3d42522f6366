// Crash reports of our own: Linux keeps no per-user text report of a crashed
// program, so the application writes one. On a crash (segmentation fault,
// abort, bus or floating-point error) the handler writes the signal and a
// backtrace to "Orvane-<launch time>.crash" in the crash folder, using only
// calls that are safe inside a signal handler, and lets the signal end the
// process as it would have. The handler runs on a stack of its own, so a
// main thread whose stack ran out is reported too.
#pragma once

#include <QString>

namespace CrashReports {

// "$XDG_STATE_HOME/Orvane/crashes" ("~/.local/state/Orvane/crashes" when
// the variable is unset).
QString folder();

// Installs the handler once; the folder is made now, the file only on a
// crash.
void install();

}  // namespace CrashReports
