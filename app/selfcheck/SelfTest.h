// The built-in self check, for developer runs ("--self-test"): a
// behavioural test inside the running application over the store's open
// roll. It prints one line per check on standard output,
// "SELFTEST PASS <name>" or "SELFTEST FAIL <name>", never stops at a failed
// check, and returns to the scripted run when its last group is done; the
// lines, not the exit status, carry the result.
//
// The run prints the camera allow-list line first, then needs an open roll
// of at least three frames ("SELFTEST FAIL need 3 frames" and the end
// otherwise). Its groups follow in a fixed order, each starting from the
// state the one before left; then the run waits, 100 ms at a time for at
// most 20 s, until the current frame is loaded, rendered and analysed.
// A cancelled run (the window closed) still goes through every step in the
// same order, its pauses ending at once.
#pragma once

#include <functional>

#include <QString>

#include "app/scripted/RunTask.h"

class RollStore;
class SelfCheckRun;

namespace SelfTest {

// The run's groups in their order; an empty entry is a group not built yet
// and is passed over. The entries of `standard()` are the application's.
struct Groups {
    using Group = std::function<RunTask<>(SelfCheckRun& run)>;

    // 1: the view Edit opens on, roll folder names, feedback diagnostics,
    // an empty roll's header, write errors, another user's folder and the
    // All Photos timing.
    Group opening;
    // 2: edits, pastes, undo and a test project, ending with the library
    // self check. False when no test project could be made: the run ends.
    std::function<RunTask<bool>(SelfCheckRun& run)> pasteUndo;
    // 4: stepping, view and catalogue-write checks; ends waiting for the
    // background measurement that the next group judges first.
    Group stepping;
    // 5: conversion defaults, crop, paste and sync checks.
    Group conversionDefaults;
    // 6: edited-state checks; run only with a catalogue and a catalogue roll
    // under test, after a pause of 100 ms.
    Group editedState;
    // 7: menu, shortcut, help and privacy checks.
    Group menus;
    // 8: roll lock, analysis and contrast checks.
    Group rollLocks;
    // 9: export checks.
    Group exports;
    // 10: library browsing checks; ends with the roll under test shown again
    // at frame 0.
    Group libraryBrowsing;
    // 11: the pressure checks over the roll under test.
    Group pressure;
    // 12: the polish checks over the roll under test.
    Group polish;

    // The application's groups.
    static Groups standard();
};

RunTask<> run(RunContext& run, RollStore& store);
// The same run over the given groups.
RunTask<> run(RunContext& run, RollStore& store, Groups groups);

// "SELFTEST PASS <name>" or "SELFTEST FAIL <name>".
QString line(const QString& name, bool passed);

}  // namespace SelfTest
