// What the program does once its event loop has ended, before it goes, so
// that quitting keeps one bound whatever is running and loses no edit: the
// edits and notes still waiting are saved first; the engine's work is
// called off (a scan opening ends at once, also one waiting for memory; an
// export being written is abandoned, its target left as it was); then the
// copies into rolls, the background lanes and the folder listings on Qt's
// shared pool get until one deadline to finish what still runs (a copy or
// a listing of a network folder that stopped answering may never end, a
// conversion has no place to stop), and what runs on past it ends with the
// process.
#pragma once

#include <chrono>

#include <QDeadlineTimer>

class ImageEngine;
class Jobs;
class RollStore;

namespace Quitting {

// The bound of the whole of quitting: the process ends within it of the
// start of quitting (`QCoreApplication::aboutToQuit`), whatever still runs.
// Only saving the edits waiting, which nothing cuts short, can take longer.
inline constexpr std::chrono::milliseconds bound{3000};
// How long after the start of quitting its waits (the copies into rolls,
// the lanes and the folder listings) end: the rest of the bound is for
// ending the process (letting go of what still runs, taking down the rest).
inline constexpr std::chrono::milliseconds lanesPatience{2000};

// True when no background work runs any more: the store, the engine and the
// lanes may be taken down as usual. False when some still ran at
// `deadline`: what it uses must stay, and the caller ends the process with
// `leave`.
bool finish(RollStore& store, const ImageEngine& engine, Jobs& jobs, QDeadlineTimer deadline);
// The same with the deadline `patience` from now.
bool finish(RollStore& store, const ImageEngine& engine, Jobs& jobs,
            std::chrono::milliseconds patience = lanesPatience);

// Ends the process now with `status`, taking nothing down but the
// catalogue, which is let go of (closed, unless work still running holds
// it), so that its log and shared-memory files don't stay beside it: the
// defaults store is written to disk and the output streams flushed first.
// Everything else that must outlive the process (the catalogue's saves) was
// written when it was made.
[[noreturn]] void leave(int status);

}  // namespace Quitting
