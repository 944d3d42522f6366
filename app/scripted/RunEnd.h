// How a scripted run ends the application: the export report still waiting
// is printed, the store's sheets and confirmations are cleared so their
// views close them, and 0.3 s later whatever is still open is ended — the
// window-modal sheets, then the modal dialog — before every window is asked
// to close. When the main window refuses, the application goes on and this
// returns; otherwise the event loop ends with `status`. Pending edits and
// notes are saved by the application's own ending, as at any quit.
#pragma once

#include "app/scripted/RunHost.h"
#include "app/scripted/RunTask.h"

class RollStore;

namespace RunEnd {

RunTask<> quit(RunContext& run, RollStore& store, RunHost& host, int status);

// Clears, in this order, the export report, the sync and crop
// confirmations, the export, rename and contact-sheet sheets, the
// settings-groups sheet, the tag editor, the first-run and the feedback
// sheets. Only the values that change tell their observers.
void clearSheets(RollStore& store);

}  // namespace RunEnd
