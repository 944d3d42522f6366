// The order of a scripted run: which steps it makes for the options it was
// given, where it returns to the launch and where it ends the application.
//
// The opening steps come first, each when its option is given (the Settings
// picture ends the run there). Then the run looks once whether a roll is
// open. With none it returns, or, when it was asked for a picture or for
// work on a roll, it reports that no roll is open and quits. With one it
// selects the frame and makes the two tests that end the run. A run asked
// only to set the window up returns there and leaves the application open.
// A run asked for a picture or for any later step waits for the roll to
// settle, makes every later step whose option is given, in order, ends with
// the final picture when one was asked for, and quits.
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

// Whether the run goes on to its later steps, and so ends the application
// by itself: a picture is asked for, or a later step's option is given
// (the lesson check's own flag aside: given alone it runs early and ends
// the run there).
bool makesLaterSteps(const LaunchOptions& options);

// Whether the options ask for work on an open roll: a later step, or one of
// the two tests that end the run early.
bool asksForRollWork(const LaunchOptions& options);

}  // namespace RunDriver
