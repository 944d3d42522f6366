/*
 * Compares the film base colours measured across a roll and sums the measurements up in a
 * RollReport. The comparison and the report are separate steps: differing() finds the frames that
 * stand apart, and report() takes such numbers from its caller without checking them. A
 * measurement without warnings counts as clean, which decides who joins the comparison and what
 * the report calls usable.
 */
#include "app/document/RollAnalysis.h"

#include <algorithm>
#include <cmath>
#include <set>

using CorvelCore::Analysis;
using CorvelCore::FilmType;

namespace RollAnalysis {

namespace {

// Keeps the divisions by green away from zero.
constexpr float leastGreen = 0.000001f;
constexpr float baseTolerance = 0.05f;
constexpr float clipStep = 0.01f;

// The element at index count / 2 of the sorted values; 1 for none.
float reference(std::vector<float> values) {
    if (values.empty())
        return 1.0f;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Relative and in both directions: against 0.80, a value of 0.85 is off (0.0625) and 0.83 is not
// (0.0375).
bool off(float value, float reference) {
    return std::abs(value / reference - 1.0f) >= baseTolerance;
}

// Dividing by green takes the brightness out, leaving the colour: bases 0.6, 0.4, 0.2 and 0.3,
// 0.2, 0.1 both give 1.5 and 0.5. The group, reds and blues share one index.
void differingOfType(const std::vector<Measured>& measured, FilmType film, std::vector<int>& numbers) {
    std::vector<const Measured*> group;
    for (const Measured& entry : measured)
        if (entry.film == film && clean(entry.analysis))
            group.push_back(&entry);
    std::vector<float> reds;
    std::vector<float> blues;
    for (const Measured* entry : group) {
        const CorvelCore::Rgb& base = entry->analysis.base;
        const float green = std::max(base.g, leastGreen);
        reds.push_back(base.r / green);
        blues.push_back(base.b / green);
    }
    // A lone frame is its own reference and so is never listed. Of two frames, the larger ratio is
    // the reference.
    const float red = reference(reds);
    const float blue = reference(blues);
    for (std::size_t at = 0; at < group.size(); ++at)
        if (off(reds[at], red) || off(blues[at], blue))
            numbers.push_back(group[at]->frame->number());
}

}  // namespace

bool clean(const Analysis& analysis) {
    return analysis.warnings.empty();
}

std::vector<int> differing(const std::vector<Measured>& measured) {
    std::vector<int> numbers;
    // Each type has its own reference; slides and positives aren't compared. The numbers come out
    // grouped by type, not sorted.
    differingOfType(measured, FilmType::colorNegative, numbers);
    differingOfType(measured, FilmType::blackAndWhite, numbers);
    return numbers;
}

bool clips(float own, float shared) {
    // One-sided: an own value of 1.20 clips under a shared 1.25, while a shared value below the
    // own one never does.
    return shared - own >= clipStep;
}

RollReport report(bool locked, int lockedFrames, int framesInRoll, const std::vector<Measured>& measured,
                  const std::vector<RollReport::FrameResult>& lines, std::vector<int> differingNumbers,
                  const std::vector<RollReport::ContrastClip>& clipsKept) {
    RollReport made;
    made.frames = lines;
    made.usable = static_cast<int>(std::ranges::count_if(measured, [](const Measured& m) { return clean(m.analysis); }));
    float largest = 0;
    float smallest = 0;
    for (std::size_t at = 0; at < measured.size(); ++at) {
        const float exposure = measured[at].analysis.autoExposure;
        // The first frame sets both ends, so a start at 0 can't widen the range: exposures of -1.5
        // and -0.5 give 1.0. Frames with warnings count here too.
        largest = at == 0 ? exposure : std::max(largest, exposure);
        smallest = at == 0 ? exposure : std::min(smallest, exposure);
    }
    made.exposureRange = largest - smallest;
    // Must be read before the numbers are moved out below.
    made.consistentBase = differingNumbers.empty();
    made.lockedFrames = lockedFrames;
    // Expects the measurements to come from this roll's frames: 36 frames with 34 measured give 2.
    made.skipped = framesInRoll - static_cast<int>(measured.size());
    made.locked = locked;
    std::ranges::sort(differingNumbers);
    made.differing = std::move(differingNumbers);
    std::set<FilmType> films;
    for (const Measured& entry : measured)
        films.insert(entry.film);
    made.filmTypes = static_cast<int>(films.size());
    if (locked)
        made.contrastClips = clipsKept;
    return made;
}

bool keepsClip(const RollReport::ContrastClip& clip, const std::vector<std::shared_ptr<Frame>>& frames,
               const QSet<QString>& ownKeys) {
    // The clip is matched by frame number, and a number no longer in the roll keeps nothing. The
    // keys must be built as here: the catalogue id, or the file name without one.
    return std::ranges::any_of(frames, [&](const std::shared_ptr<Frame>& frame) {
        if (frame->number() != clip.number)
            return false;
        return frame->settings().rollRange.has_value() ||
               ownKeys.contains(frame->catalogID().value_or(frame->fileName()));
    });
}

}  // namespace RollAnalysis
