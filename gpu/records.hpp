// The uniform records and the table buffer of one GPU render, built on the
// CPU from the same operation records the CPU chain applies.
//
// Every record is a sequence of four-float vectors (std140 arrays of vec4);
// the shaders read each field under the meaning given here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/settings/film.hpp"

namespace corvel_engine::settings {
struct ConversionSettings;
}
namespace corvel_engine::convert {
struct PixelOp;
}
namespace corvel_engine::looks {
struct LookOp;
}
namespace corvel_engine::adjust {
struct AdjustOp;
}
namespace corvel_engine::effects {
struct EffectsOp;
}
namespace corvel_engine::sharpen {
struct SharpenOp;
}

namespace corvel_engine::gpu {

struct Geometry;

// Four-vectors per record.
inline constexpr std::size_t color_vectors = 21;
inline constexpr std::size_t adjust_vectors = 14;
inline constexpr std::size_t effects_vectors = 5;
inline constexpr std::size_t sharp_vectors = 7;
inline constexpr std::size_t geometry_vectors = 12;
// Floats of the table buffer: three Look tables, then three level/curve tables.
inline constexpr std::size_t lut_floats = 6 * 1024;
// Kernel weights the sharpening record holds: the centre and 15 on each side.
inline constexpr std::size_t sharp_weights = 16;

using ColorRecord = std::array<float, 4 * color_vectors>;
using AdjustRecord = std::array<float, 4 * adjust_vectors>;
using EffectsRecord = std::array<float, 4 * effects_vectors>;
using SharpRecord = std::array<float, 4 * sharp_vectors>;

// Conversion, Look and output encoding:
//  mode       film kind (0 colour negative, 1 black and white, 2 slide,
//             3 positive), transfer curve (0 sRGB curve, 1 Adobe RGB,
//             2 ProPhoto), 1 when the four tone strengths are all 0, 1 with a Look
//  base, black, inv_range, shift, gain    per channel
//  curve      k, lo, inv_span, qa
//  curve2     qb, paper maximum density, slide contrast, saturation factor
//  curve3     shoulder y, shoulder rate, toe y, toe rate
//  dm0..dm2   density-matrix rows; dm0.w = 1 when there is one
//  tone       highlights, shadows, whites, blacks
//  look       amount, saturation factor, 1 when monochrome, 1 with a matrix
//             ((0, 1, 0, 0) without a Look)
//  lm0..lm2   Look matrix rows (identity without)
//  om0..om2   working -> output rows, narrowed to 32 bits
//  pv         1 for Oklab saturation, 1 when the output keeps hues (positives
//             from rendering model 2 on), black floor, 1 for the slide contrast curve
ColorRecord color_record(const convert::PixelOp& pixel, const looks::LookOp* look,
                         const settings::ConversionSettings& settings, settings::OutputSpace space);

// Levels, curves, HSL and grading:
//  flags      tables on, HSL on, grading on, 0
//  angles[2], hue[2], sat[2], lum[2]   eight bands each
//  tint[4]    shadows, midtones, highlights, global: Cr offset, Cb offset, luma shift, 0
//  range      shadows end, highlights start, half width, 0
AdjustRecord adjust_record(const adjust::AdjustOp* adjust);

// The table buffer: the Look's three tables (zeros without a Look), then
// the adjustments' three level/curve tables (zeros without them).
std::vector<float> lut_tables(const looks::LookOp* look, const adjust::AdjustOp* adjust);

// Vignette and grain, all zero without the operation:
//  vig        amount, edge, feather, roundness
//  shape      power, highlights, 0, 0
//  grain      strength, cells per full-resolution pixel, fine weight, norm
//  frame      picture width, height, full-resolution pixels per picture pixel, grain attenuation
//  origin     the region's top-left pixel in the picture, 0, 0
EffectsRecord effects_record(const effects::EffectsOp* effects, const Geometry& geometry);

// The area of a sharpened render: the region grown by the kernel's half
// width + 1 on every side, cut at the picture's edges.
struct SharpenArea {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const SharpenArea&, const SharpenArea&) = default;
};
SharpenArea sharpen_area(const Geometry& geometry, const sharpen::SharpenOp& op);

// Sharpening:
//  area       area width, height, region x - area x, region y - area y
//  region     region width, height, kernel half width, 0
//  params     detail factor, masking knee, 0, 0
//  weights[4] the kernel weights from the centre out, cut or padded to 16
SharpRecord sharp_record(const sharpen::SharpenOp& op, const Geometry& geometry, const SharpenArea& area);

}  // namespace corvel_engine::gpu
