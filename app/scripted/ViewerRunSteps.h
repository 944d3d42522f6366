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
    RunTask<> addRollsUnder();
    void notes();
    RunTask<> view();
    // After a tab or straighten option: the frame finishes loading, then the
    // crop box is read again. It comes once, after the view step's place.
    bool settleDue() const;
    bool lastBeforeSettle(Step step) const;
    RunTask<> cropSettle();
    RunTask<> level();
    // Find dust, then the sensitivity and healing that belong to it.
    RunTask<> findDust();
    RunTask<> visualizeDust();
    RunTask<> spots();
    RunTask<> zoom();

    StoreRunSteps::Parts parts_;
    StoreRunSteps::Failure failed_;
    bool settled_ = false;
};
