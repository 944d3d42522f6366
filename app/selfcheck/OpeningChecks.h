// Group 1 of the self check: the view Edit opens on, roll folder names,
// feedback diagnostics, an empty roll's header, write errors in plain
// words, another user's folder and the All Photos timing.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> openingChecks(SelfCheckRun& run);
