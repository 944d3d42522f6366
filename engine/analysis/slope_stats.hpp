// The film-border balance of colour negatives from process version 2 on.
//
// Each dye layer's density is fitted against the mean density of the three
// with an intercept; the sums of that fit are kept in the analysis
// (`SlopeStats`) so that a roll can pool them, and a weakly determined fit is
// pulled towards a prior that depends on the film stock and the scan light.
// The roll's locked range can stand in for the frame's own white point, and
// without a picked neutral a weak automatic colour correction is measured.
//
// Pure computation on the caller's thread; nothing fails.
#pragma once
#include <optional>
#include <vector>
#include "engine/analysis/analysis.hpp"
#include "engine/core/types.hpp"
#include "engine/settings/scan.hpp"

namespace corvel_engine::image {
struct Image;
}
namespace corvel_engine::settings {
struct ConversionSettings;
}

namespace corvel_engine::analysis {

// The analysis of a colour negative from its base `base`, trimmed frame,
// density matrix `m`, the warnings raised so far and the picture area.
Analysis film_border_process2(const image::Image& image, const settings::ConversionSettings& settings,
                              const Rgb& base, const FrameRect& frame, const Mat3f& m,
                              std::vector<AnalysisWarning> warnings, std::optional<settings::CropRect> picture);

}  // namespace corvel_engine::analysis
