// Group 9 of the self check: exports, refusals, retry and error texts.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> exportChecks(SelfCheckRun& run);
