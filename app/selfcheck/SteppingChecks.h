// Group 4 of the self check: fast stepping, the view kept from frame to frame,
// the split's divider, undo after Rename and a failed catalogue write; ends
// waiting for the holder-edge measurement the next group judges first.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> steppingChecks(SelfCheckRun& run);
