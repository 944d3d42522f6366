// The steps of a scripted run for export, batch rename, the sheets, the roll locks and the roll's analysis: each one a case of `perform`,
// on the document store and the run host.
#pragma once

#include "app/scripted/StoreRunSteps.h"

class ExportRunSteps {
  public:
    ExportRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed);

    // Performs one of this group's steps; other steps do nothing.
    RunTask<> perform(Step step);

  private:
    StoreRunSteps::Parts parts_;
    StoreRunSteps::Failure failed_;
};
