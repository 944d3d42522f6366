// The order of a scripted run: which steps it makes for the options it was
// given, where it returns to the launch and where it ends the application.
//
// The opening steps come first, each when its option is given (the Settings
// picture ends the run there). Then the run looks once whether a roll is
// open. With none it returns, or with a screenshot asked for it reports that
// no roll is open and quits. With one it selects the frame and makes the two
// tests that end the run; without a screenshot it returns there. With a
// screenshot it waits for the roll to settle, makes every later step whose
// option is given, in order, ends with the final picture and quits.
//
// Waits belong to the steps; a cancelled run still makes every remaining
// step, in order, its waits ending at once.
#pragma once

#include "app/scripted/LaunchOptions.h"
#include "app/scripted/RunSteps.h"
#include "app/scripted/RunTask.h"

namespace RunDriver {

// The whole run; the options and steps must outlive it.
RunTask<> run(const LaunchOptions& options, RunSteps& steps);

// Whether the options ask for the step (steps without an option are always
// asked for).
bool given(Step step, const LaunchOptions& options);

}  // namespace RunDriver
