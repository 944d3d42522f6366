// Group 11 of the self check: decisions made for a user under pressure.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> pressureChecks(SelfCheckRun& run);
