// Colour science of the engine: the linear Rec. 2020 working space and the
// four output spaces, chromatic adaptation, transfer curves, saturation in
// Oklab and the film-base colour chip.
//
// Matrices are 3 x 3 arrays of rows; m . v is the column-vector product, so
// component i of the result is row i dotted with v. Derivations work in
// 64-bit floats; per-pixel users narrow the result to 32 bits where their
// maths is specified in single precision. Everything here is a pure function
// of its arguments: callers build a matrix once per render or decode.
#pragma once

#include <array>
#include <optional>

#include "engine/core/types.hpp"
#include "engine/settings/film.hpp"

namespace corvel_engine::color {

using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;
using Vec3f = std::array<float, 3>;

// A chromaticity (x, y).
struct Xy {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Xy&, const Xy&) = default;
};

// Red, green and blue primaries, in that order.
using Primaries = std::array<Xy, 3>;

inline constexpr Xy d65{0.3127, 0.329};
inline constexpr Xy d50{0.3457, 0.3585};
inline constexpr Primaries rec2020_primaries{{{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}};

// Rec. 2020 luma weights of a working-space colour.
inline constexpr float luma_r = 0.2627f;
inline constexpr float luma_g = 0.678f;
inline constexpr float luma_b = 0.0593f;

// XYZ of a chromaticity with Y = 1: (x / y, 1, (1 - x - y) / y).
Vec3 xy_to_xyz(Xy c);

// The RGB -> XYZ matrix of a space (its white has Y = 1).
Mat3 rgb_to_xyz(const Primaries& primaries, Xy white);

// Bradford chromatic adaptation from XYZ under `src` to XYZ under `dst`.
Mat3 bradford(Xy src, Xy dst);

// Linear sRGB -> linear working RGB (both D65, no adaptation).
Mat3 srgb_to_working();

// Linear working RGB -> linear RGB of `space`; ProPhoto (D50) is adapted
// with Bradford, the D65 spaces are not.
Mat3 working_to_output(settings::OutputSpace space);

Mat3 mul(const Mat3& a, const Mat3& b);
Vec3 apply(const Mat3& m, const Vec3& v);
Mat3 inverse(const Mat3& m);

// A 32-bit matrix times a 32-bit vector, in 32 bits.
Vec3f mat3f(const Mat3f& m, const Vec3f& v);

// Linear light -> encoded value 0..1 by the space's transfer curve; input
// clamped to 0..1 first (NaN passes through as NaN).
float encode_trc(settings::OutputSpace space, float v);

// Scales the chroma of a working-space colour by k in Oklab, keeping
// lightness and hue; negative results clamp to 0.
Vec3f oklab_saturate(const Vec3f& p, float k);

// The sRGB-encoded chip of a film-base value: its hue and saturation at a
// fixed brightness (brightest channel at linear 0.75). `camera` takes the
// base to working RGB when the image still carries its camera matrix.
Rgb base_swatch(Rgb base, const std::optional<Mat3f>& camera);

}  // namespace corvel_engine::color
