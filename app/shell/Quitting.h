// What the program does once its event loop has ended, before it goes, so
// that quitting ends within a few seconds whatever is running and loses no
// edit: the edits and notes still waiting are saved first; the engine's
// work is called off (a scan opening ends at once, also one waiting for
// memory; an export being written is abandoned, its target left as it was);
// then the background lanes, and the folder listings on Qt's shared pool,
// get a little while to finish what still runs (a conversion has no place
// to stop, a listing of a network folder that stopped answering may never
// end).
#pragma once

#include <chrono>

class ImageEngine;
class Jobs;
class RollStore;

namespace Quitting {

// How long the background lanes and the folder listings get to finish.
inline constexpr std::chrono::milliseconds lanesPatience{3000};

// True when no background work runs any more: the store, the engine and the
// lanes may be taken down as usual. False when some still ran after
// `patience`: what it uses must stay, and the caller ends the process with
// `leave`.
bool finish(RollStore& store, const ImageEngine& engine, Jobs& jobs,
            std::chrono::milliseconds patience = lanesPatience);

// Ends the process now with `status`, taking nothing down: the defaults
// store is written to disk and the output streams flushed first. Everything
// else that must outlive the process (the catalogue's saves) was written
// when it was made.
[[noreturn]] void leave(int status);

}  // namespace Quitting
