// Group 11 of the self check: decisions made for a user under pressure.
//
// Eleven regression checks over the roll under test, each reported through
// the self check's reporter: the feedback hand-off texts (F-1), the export
// report of unreadable scans (S-4), an unopened mixed roll (S-5), a tag chip
// against a typed word (O-3), the eyedropper on black and white (H-9), the
// White Balance names of slides (S-7), the library folder kept as a bookmark
// (F-7), the read-only folder warning (O-17), a missing folder (F-25), an
// unreadable preset (C-10) and the names of icon buttons (F-8).
//
// Everything a check changes is put back: a tag it added (never one the
// frame already had), every frame's settings (saved again), the roll's
// chosen film type, the two library-folder defaults keys exactly as they
// were (a key that had no value is removed again), and its temporary folder
// and preset file. Left as the run leaves them: the search scope (library)
// with an empty search, the eyedropper, and the roll shown at frame 0.
#pragma once

#include <memory>

#include "app/scripted/RunTask.h"
#include "app/selfcheck/SelfCheckRun.h"

class RollStore;
class Roll;
class SelfCheckRun;

RunTask<> pressureChecks(SelfCheckRun& run);

namespace PressureFixesTest {

// The eleven checks over `roll` (the open roll, at least two frames); its
// waits go through `run`.
RunTask<> run(RunContext& run, RollStore& store, std::shared_ptr<Roll> roll, SelfCheckReporter check);

// The line printed in place of the mixed-roll check when the roll is not a
// catalogue roll (or the catalogue can't list it).
QString notInCatalogLine();

}  // namespace PressureFixesTest
