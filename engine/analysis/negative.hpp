// The measurement of a colour or black-and-white negative.
//
// `analyze_negative` finds the film base, trims the film holder off the
// detected frame, finds the picture area, judges whether the base is near
// clipping, chooses the density matrix and samples the frame's densities
// above the base: d = log10(base / max(p, 1e-6)) per channel, 0 at the base
// and growing with scene brightness. From those it derives the black and
// white points, the dye-layer slopes, an automatic exposure and the shift
// that makes a picked neutral point print neutral. Colour negatives balanced
// from the film border at process version 2 and later are measured by the
// slope-statistics method (slope_stats.hpp); everything else by the direct
// method here.
//
// Pure functions on the caller's thread; nothing fails.
#pragma once
#include <array>
#include <span>
#include <vector>
#include "engine/analysis/analysis.hpp"
#include "engine/core/types.hpp"

namespace corvel_engine::image {
struct Image;
}
namespace corvel_engine::settings {
struct ConversionSettings;
}

namespace corvel_engine::analysis {

struct Findings;  // measure.hpp

// The value of rank round((n - 1) * p / 100) (p held within 0..100, halves
// away from zero) in the total order of floats; 0 for an empty list. The
// list is reordered.
float percentile(std::span<float> values, float p);

// m * v, each row summed left to right in single precision.
Rgb mat_vec(const Mat3f& m, const Rgb& v);

// Each row divided by its sum; the identity as a whole when any row has a
// non-finite entry or sums to 0.001 or less in magnitude.
Mat3f normalize_density_matrix(const Mat3f& m);

// Each channel held within 0.5..1.8 (non-finite: 1), then divided by the mean.
Rgb normalize_slopes(const Rgb& s);

// The least-squares slope through the origin of each channel's density
// against the mean density L, with S = sum of L^2 (all sums in double).
Rgb estimate_slopes(std::span<const float> l, std::span<const float> d_r, std::span<const float> d_g,
                    std::span<const float> d_b, double s);

// Exactly the identity, entry by entry (NaN counts as different).
bool is_identity(const Mat3f& m);

// The raw density triples of the samples of `frame` inset by the settings'
// analysis margin that lie between 0.5 % of the base's sum and 1.02 times the
// base in every channel; samples with a non-finite channel are left out.
std::vector<std::array<float, 3>> density_samples(const image::Image& image, const FrameRect& frame,
                                                  float analysis_margin, const Rgb& base, bool monochrome);

// The complete analysis of a negative; `monochrome` for black and white.
Analysis analyze_negative(const image::Image& image, const settings::ConversionSettings& settings, bool monochrome);
// The same, its frame and picture read from and kept in `findings` when
// given and kept for `image`.
Analysis analyze_negative(const image::Image& image, const settings::ConversionSettings& settings, bool monochrome,
                          Findings* findings);

}  // namespace corvel_engine::analysis
