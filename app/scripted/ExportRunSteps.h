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
    // Prints the orientations, exports every frame with the fixed request,
    // waits for the export and prints its report.
    RunTask<> exportTo();
    // Renames the roll's files, prints the folder and frames, undoes the
    // rename and prints them again; never suspends.
    void renameTo();
    // Sets a sheet flag (or presents the roll details) and waits.
    RunTask<> showSheet(Step step);
    void rollColorLock();
    RunTask<> analyzeRoll();
    RunTask<> training();
    RunTask<> rollMeasures();

    StoreRunSteps::Parts parts_;
    StoreRunSteps::Failure failed_;
};
