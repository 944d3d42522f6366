// Group 6 of the self check: what makes a frame edited, in the frame, in the
// catalogue's edited flag and in the Edited view's count. Runs only with a
// catalogue and a catalogue roll under test. Frames 0 and 1 are put back as
// the group found them: settings, rating and edited mark.
#pragma once

#include <cstdint>
#include <optional>

#include "app/scripted/RunTask.h"

namespace CorvelCore {
class Catalog;
}
class Frame;
class Roll;
class SelfCheckRun;

namespace EditedStateChecks {

// The catalogue's edited flag of the frame; none when it can't be read or
// the frame has no record.
std::optional<bool> storedEdited(const CorvelCore::Catalog& catalog, const Roll& roll, const Frame& frame);
// How many photos the Edited view shows; 0 when counting fails.
std::uint32_t editedCount(const CorvelCore::Catalog& catalog);

}  // namespace EditedStateChecks

RunTask<> editedStateChecks(SelfCheckRun& run);
