// The arithmetic of Analyze Roll, apart from the store: which measured
// frames' film bases stand out from the rest of their film type, and the
// report made of what a run measured. Pure functions of their arguments.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>

#include "app/document/Frame.h"
#include "app/document/Progress.h"
#include "app/document/RollReport.h"
#include "client/records/Analysis.h"

// The state of the open roll's analysis as the views read it: a run under
// way with its progress, the last report, or neither.
struct RollAnalysisState {
    enum class Kind { running, done, none };
    Kind kind = Kind::none;
    Progress progress;  // running only
    RollReport report;  // done only

    static RollAnalysisState running(int done, int total) { return {Kind::running, Progress{done, total}, {}}; }
    static RollAnalysisState finished(RollReport report) { return {Kind::done, {}, std::move(report)}; }
    static RollAnalysisState none() { return {}; }

    friend bool operator==(const RollAnalysisState&, const RollAnalysisState&) = default;
};

namespace RollAnalysis {

// A frame a run measured: the frame, its fresh analysis and the film type of
// the settings it was measured with.
struct Measured {
    std::shared_ptr<Frame> frame;
    CorvelCore::Analysis analysis;
    CorvelCore::FilmType film = CorvelCore::FilmType::colorNegative;
};

// Measured with a clear border and nothing near clipping: no warning at all.
bool clean(const CorvelCore::Analysis& analysis);

// The numbers of the frames whose film base stands out: within each film
// type (colour negatives, then black and white) the frames without warnings
// are compared by red over green and blue over green (green taken as at
// least 0.000001) against the element at index count / 2 of each sorted
// ratio; 5 % off or more in either ratio differs. In measured order.
std::vector<int> differing(const std::vector<Measured>& measured);

// Whether a clip is big enough to tell: the roll's contrast turns at least
// one more hundredth of the frame white than the frame's own.
bool clips(float own, float shared);

// The report of a run. `clipsKept` are the contrast clips still worth
// showing after the frames were changed (only looked at when `locked`).
RollReport report(bool locked, int lockedFrames, int framesInRoll, const std::vector<Measured>& measured,
                  const std::vector<RollReport::FrameResult>& lines, std::vector<int> differingNumbers,
                  const std::vector<RollReport::ContrastClip>& clipsKept);

// Whether a contrast clip stays in the report: some frame of the roll with
// its number shares the roll's contrast (has a roll range) or was given its
// own contrast by the user (its key is among `ownKeys`).
bool keepsClip(const RollReport::ContrastClip& clip, const std::vector<std::shared_ptr<Frame>>& frames,
               const QSet<QString>& ownKeys);

}  // namespace RollAnalysis
