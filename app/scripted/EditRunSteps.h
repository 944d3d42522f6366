// The steps of a scripted run for the contact sheet, the edits, presets and versions, search, Select All and the library: each one a case of `perform`,
// on the document store and the run host.
#pragma once

#include "app/scripted/StoreRunSteps.h"

class EditRunSteps {
  public:
    EditRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed);

    // Performs one of this group's steps; other steps do nothing.
    RunTask<> perform(Step step);

  private:
    StoreRunSteps::Parts parts_;
    StoreRunSteps::Failure failed_;
};
