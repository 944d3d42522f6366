// The steps of a scripted run, one name each, in the order the run makes
// them, and the interface that performs them. `RunDriver` decides which step
// comes next and when the run ends; the steps do the work.
//
// Every step of the run already has its place here, its name and its option
// test (`RunDriver::given`); a step whose component comes later does nothing
// until its work is added as one case of `StoreRunSteps::perform`. A step
// that is new altogether gets its name here at its place in the order and its
// test in `RunDriver::given` as well.
#pragma once

#include <cstdint>

#include <QString>

#include "app/scripted/RunTask.h"

enum class Step : std::uint8_t {
    // Opening, before the roll is looked at.
    windowSize,
    settingsCapture,  // ends the run
    addLocation,
    browse,
    rollType,
    rollSort,
    panels,
    showFeedback,
    sections,
    version,
    open,
    // With a roll open.
    select,
    filmTypeTest,       // ends the run
    trainingTestAlone,  // ends the run; only when no later step is made
    // With a roll open and a picture or a later step asked for.
    settle,
    thenOpen,
    watch,
    waitCamera,
    selfTest,
    dustSelfTest,
    trainingTest,
    trainingShots,
    panelsTest,
    paneShots,
    autoTone,
    bench,
    contactSheet,
    waitFrames,
    waitFor,
    straighten,
    demoAdjust,
    savePreset,
    flatField,
    lens,
    search,
    effects,
    sharpen,
    nameVersion,
    selectAll,
    tags,
    newProject,
    openProject,
    collection,
    showTagger,
    rate,
    addRollsUnder,
    notes,
    tab,
    split,
    view,
    level,
    findDust,
    visualizeDust,
    dustTool,
    hover,
    cloneFrom,
    heal,
    selectSpot,
    zoom,
    exportTo,
    renameTo,
    showContactSheet,
    showRename,
    showExport,
    showGroups,
    showRollDetails,
    rollColorLock,
    analyzeRoll,
    training,
    rollMeasures,
    endOfRun,  // the catalogue problem, the final picture if asked for; quit follows
    // With no roll open and a picture or work on a roll asked for.
    noRollReport,  // quit follows
};

// The step's name in test output: its option without the dashes, or what
// it does ("settle", "end of run").
QString stepName(Step step);

class RunSteps {
  public:
    virtual ~RunSteps() = default;

    // Performs one step; the driver has checked its options.
    virtual RunTask<> perform(Step step) = 0;
    // Whether a roll is open (read once, after the opening steps).
    virtual bool rollOpen() = 0;
    // Ends the application; returns when it did not end.
    virtual RunTask<> quit() = 0;
};
