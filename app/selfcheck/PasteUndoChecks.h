// Group 2 of the self check: edits, pastes, undo and redo and a test
// project on the roll under test, ending with the library self check.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

// False when no test project could be made: the run ends there.
RunTask<bool> pasteUndoChecks(SelfCheckRun& run);
