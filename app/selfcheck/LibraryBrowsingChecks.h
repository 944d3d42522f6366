// Group 10 of the self check: folders of rolls, search, All Photos and
// rating keys; ends with the roll under test shown again at frame 0.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> libraryBrowsingChecks(SelfCheckRun& run);
