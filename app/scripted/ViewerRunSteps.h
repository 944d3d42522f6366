// The steps of a scripted run for the roll list, notes, the inspector's tabs, the viewer's modes, the level line and dust healing: each one a case of `perform`,
// on the document store and the run host.
#pragma once

#include "app/scripted/StoreRunSteps.h"

class ViewerRunSteps {
  public:
    ViewerRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed);

    // Performs one of this group's steps; other steps do nothing.
    RunTask<> perform(Step step);

  private:
    StoreRunSteps::Parts parts_;
    StoreRunSteps::Failure failed_;
};
