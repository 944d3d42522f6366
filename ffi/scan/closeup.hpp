// Close-ups of a frame's dust spots for the Dust panel: for each spot a
// square of the corrected scan around it, as it was before healing,
// converted like the frame but without anything that moves, crops or heals
// the picture, turned as the frame is shown.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/dust/spot.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/records/analysis.hpp"

namespace corvel_engine::ffi {

struct Scan;

// Close-ups are at least this and at most that many pixels across.
inline constexpr std::uint32_t closeup_min = 8;
inline constexpr std::uint32_t closeup_max = 512;

// The frame's settings without spots, crop, straightening, lens correction
// or vignette.
settings::ConversionSettings closeup_settings(settings::ConversionSettings settings);

// The crop around one spot, in fractions of a width x height image; not
// clamped. Spot points that are not numbers count as 0.
settings::CropRect closeup_rect(const dust::Spot& spot, std::uint32_t width, std::uint32_t height);

// One picture per spot, in order; no histograms.
std::vector<PreviewImage> spot_closeups(Scan& scan, const settings::ConversionSettings& settings,
                                        const analysis::Analysis& analysis, std::span<const dust::Spot> spots,
                                        std::uint32_t size, settings::OutputSpace space);

}  // namespace corvel_engine::ffi
