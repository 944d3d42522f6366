// The developer harnesses a scripted run hands control to, one entry each:
// the application's entry fills the entries whose harness exists, and an
// empty entry makes its option do nothing. The run awaits an entry and reads
// nothing back from it; every line a harness prints is its own.
//
// Adding a harness is one line where the application fills the table, e.g.
//
//     harnesses.selfCheck = [](RunContext& run, RollStore& store) { return SelfCheck::run(run, store); };
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "app/scripted/RunTask.h"
#include "app/services/AppMode.h"
#include "client/records/Basics.h"

class LayoutStore;
class RollStore;

struct Harnesses {
    using OnStore = std::function<RunTask<>(RunContext& run, RollStore& store)>;

    OnStore selfCheck;  // "--self-test"
    OnStore dustTool;   // "--dust-self-test"
    // "--training-test": the lesson walk-through.
    std::function<RunTask<>(RunContext& run, RollStore& store, LayoutStore& layout)> lessonTest;
    // "--training-shots": pictures of the lessons into the folder.
    std::function<RunTask<>(RunContext& run, RollStore& store, QString folder)> lessonShots;
    // "--panels-test": the keyboard panel toggles, for the mode the option names.
    std::function<RunTask<>(RunContext& run, LayoutStore& layout, AppMode mode)> panelsTest;
    // "--pane-shots": pictures of the window into the folder.
    std::function<RunTask<>(RunContext& run, LayoutStore& layout, AppMode mode, QString folder)> paneShots;
    OnStore bench;  // "--bench": the slider benchmark
    // "--film-type-test": the roll-vote rules and the open roll's frames
    // against the film types expected of them.
    std::function<RunTask<>(RunContext& run, RollStore& store, std::vector<CorvelCore::FilmType> expected)>
        filmTypeTest;

    // The table with no entry at all.
    static const Harnesses& none();
};
