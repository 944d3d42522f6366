// Group 7 of the self check: menus, shortcuts, help items and privacy.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> menuChecks(SelfCheckRun& run);
