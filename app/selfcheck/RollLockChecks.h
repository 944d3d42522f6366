// Group 8 of the self check: roll locks, Analyze Roll and the roll's contrast.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> rollLockChecks(SelfCheckRun& run);
