// The steps of a scripted run for then-open timing, the watch folder, the camera, the wait for frames, the harnesses and auto tone: each one a case of `perform`,
// on the document store and the run host.
#pragma once

#include "app/scripted/StoreRunSteps.h"

class MeasureRunSteps {
  public:
    MeasureRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed);

    // Performs one of this group's steps; other steps do nothing.
    RunTask<> perform(Step step);

  private:
    StoreRunSteps::Parts parts_;
    StoreRunSteps::Failure failed_;
};
