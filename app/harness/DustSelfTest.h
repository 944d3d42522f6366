// The dust-tool harness, for developer runs: drives the Heal tab's tools on
// the current frame through the document store, as a user would, and prints
// one line per check, flushed at once:
//
//     DUSTTEST PASS click heals (fill)
//     DUSTTEST FAIL later clones keep the offset
//
// It checks the brush (a new one is 12 px; the run then paints with 30 px),
// a click and a stroke of the heal tool, the clone tool with a source picked
// by Ctrl-click, its feather, opacity and kept offset, the edits of a
// selected spot ("[" and "]", move, source, hide, heal), delete with undo,
// the close-ups of the spots, Visualize Dust at 100 %, Find Likely Dust with
// its Find Again, cap, numbering and note, and the Before and After images.
// A failed check never stops the run.
//
// The frame's own spots are counted first and never touched; the spots the
// run adds are read by their index after them, and a spot the store refused
// to add fails every check that needs it. At its end the run writes the
// frame's settings back as they were (edit flags included, saved to the
// catalogue), sets the brush back to what a new store has (heal, 12 px,
// feather 50, opacity 100), leaves the Heal tab for Adjust and puts the view
// mode back; the same happens when the run is ended part way.
//
// Without a current frame, or before its scan is decoded and analysed, the
// run prints "DUSTTEST FAIL no frame" and changes nothing.
#pragma once

#include "app/scripted/RunTask.h"

class RollStore;

namespace DustSelfTest {

RunTask<> run(RunContext& run, RollStore& store);

}  // namespace DustSelfTest
