// What the frames of one roll share: the film base, the density range and the
// dye-layer slopes, derived from the frames' analyses when the user locks a
// roll. Frames with a clean border (no NoFilmBorder, no BaseNearClipping)
// are trusted; when none has one, every frame counts. Medians take the upper
// middle of an even count. The order of the analyses does not matter.
#pragma once

#include <optional>
#include <span>

#include "engine/analysis/analysis.hpp"

namespace corvel_engine::analysis {

// The median film base per channel; none for no analyses.
std::optional<Rgb> roll_base(std::span<const Analysis> analyses);

// The median density range (mean of white - black over the channels), over
// the ranges that are finite and positive; none when no such range remains.
std::optional<float> roll_range(std::span<const Analysis> analyses);

// The roll's dye-layer slopes with mean 1: one straight-line fit over the
// pooled slope sums when enough frames carry them, else the median of the
// frames' own slopes.
std::optional<Rgb> roll_slopes(std::span<const Analysis> analyses);

// The median form of roll_slopes, normalised the same way.
std::optional<Rgb> roll_slopes_median(std::span<const Analysis> analyses);

}  // namespace corvel_engine::analysis
