// Group 12 of the self check: the polish checks over the roll under test.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> polishChecks(SelfCheckRun& run);
