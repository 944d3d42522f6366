// A frame's measurement: the entry point of the film analysis.
//
// `analyze` takes a reduced working copy of the scan, already prepared for
// the settings, corrects lens vignetting on a copy when the settings ask for
// it, and `measure`s it: negatives go to the negative analysis, slides are
// measured here from luma and channel percentiles, and positives keep the
// identity levels. A picked neutral point re-balances the whites of slides
// and positives from process version 3 on.
//
// Pure functions; only the vignetting pre-pass runs on the loop pool.
#pragma once
#include "engine/analysis/analysis.hpp"
#include "engine/core/types.hpp"

namespace corvel_engine::image {
struct Image;
}
namespace corvel_engine::settings {
struct ConversionSettings;
}

namespace corvel_engine::analysis {

Analysis analyze(const image::Image& image, const settings::ConversionSettings& settings);

// The measurement without the vignetting pre-pass, by film type.
Analysis measure(const image::Image& image, const settings::ConversionSettings& settings);

Analysis analyze_slide(const image::Image& image, const settings::ConversionSettings& settings);

Analysis measure_positive(const image::Image& image, const settings::ConversionSettings& settings);

// Whites that make the mean colour around `point` (fractions of the image)
// neutral: each channel's range scaled by its ratio to the mean ratio, held
// within 0.25..4.
Rgb picked_white(const image::Image& image, const Rgb& black, const Rgb& white, Point point);

}  // namespace corvel_engine::analysis
