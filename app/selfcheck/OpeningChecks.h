// Group 1 of the self check: the view Edit opens on, roll folder names,
// feedback diagnostics, an empty roll's header, write errors in plain
// words, another user's folder and the All Photos timing. Seven lines, in
// this order; only the timing check waits.
#pragma once

#include <chrono>
#include <cstdint>

#include <QString>

#include "app/scripted/RunTask.h"

class SelfCheckRun;

namespace OpeningChecks {

// A folder that belongs to the system and is closed to everyone else.
inline constexpr char16_t closedFolder[] = u"/usr";
// The All Photos wait looks every 2 ms while the collection loads, for at
// most this long on the run's clock; a cancelled run stops looking at once.
inline constexpr std::chrono::milliseconds allPhotosWaitLimit{20'000};
// The timing check's limits: All Photos shown, the roll under test back.
inline constexpr std::int64_t allPhotosLimitMs = 2000;
inline constexpr std::int64_t rollBackLimitMs = 1000;

// "All Photos (<n> photos) shows in <a> ms, the roll comes back in <b> ms".
QString allPhotosName(std::int64_t photos, std::int64_t shownMs, std::int64_t backMs);

}  // namespace OpeningChecks

RunTask<> openingChecks(SelfCheckRun& run);
