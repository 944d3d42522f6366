// Group 6 of the self check: what makes a frame edited in the catalogue.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> editedStateChecks(SelfCheckRun& run);
