// The slider benchmark, for developer runs: how long the document store
// takes from one exposure change of the current frame to the end of its
// render, at fit and at 100 %. Each level gets 12 changes through the
// store's settings update (as a slider would make them); the first two are
// left out and the other ten give one line:
//
//     BENCH fit 1200x800: 34 ms per slider change (min 30, max 41)
//     BENCH 100% 1600x1600 tile: 52 ms per slider change (min 47, max 60)
//
// The size is the after image's at fit and the zoom tile's at 100 %, "?"
// when there is none. A duration runs from just before the change to the
// end of the wait for an idle store (no render running or queued, no frame
// loading), which sleeps 5 ms and then polls every 2 ms, for at most 60 s.
//
// Without a current frame the run prints "BENCH FAIL no frame"; a store that
// does not become idle in time gives "BENCH FAIL the store did not become
// idle (<level>)" and ends the run. At every way out the viewer goes back to
// fit and the frame gets back the settings and edit flags it had, saved
// again.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <QString>

#include "app/scripted/RunTask.h"

class RollStore;

namespace Bench {

inline constexpr int changesPerLevel = 12;
inline constexpr int leftOut = 2;
inline constexpr std::chrono::milliseconds firstSleep{5};
inline constexpr std::chrono::milliseconds pollStep{2};
inline constexpr std::chrono::milliseconds idleLimit{60'000};

// The exposure change number `change` (from 0 within a level) sets.
float exposureOf(int change);

// The figures of a level, in milliseconds, over the durations after the
// first `leftOut`; none when no duration is left.
struct Figures {
    double average = 0;
    double min = 0;
    double max = 0;
};
std::optional<Figures> figures(const std::vector<double>& durations);

// One level's line; `level` is "fit" or "100%", `size` the size text.
QString line(const QString& level, const QString& size, const Figures& figures);

// No render runs or waits and no frame is loading.
bool isIdle(const RollStore& store);

// Waits until the store is idle: true once it is, false after `idleLimit`
// on the run's clock or when the run is cancelled.
RunTask<bool> idle(RunContext& run, RollStore& store);

// The whole benchmark on the store's current frame.
RunTask<> run(RunContext& run, RollStore& store);

}  // namespace Bench
