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

// Oklab: working RGB -> LMS (Oklab's XYZ -> LMS times Rec. 2020 -> XYZ) and back.
inline constexpr Mat3f oklab_m1{{{0.61668843f, 0.36015907f, 0.023043294f},
                                 {0.2651402f, 0.6358565f, 0.099030234f},
                                 {0.100150645f, 0.20400432f, 0.6963247f}}};
inline constexpr Mat3f oklab_m1_inv{{{2.1401403f, -1.246356f, 0.10643173f},
                                     {-0.88483244f, 2.1631727f, -0.2783616f},
                                     {-0.04857906f, -0.4544909f, 1.5023563f}}};
// Oklab's published LMS' -> Lab matrix and its published inverse.
inline constexpr Mat3f oklab_m2{{{0.2104542553f, 0.7936177850f, -0.0040720468f},
                                 {1.9779984951f, -2.4285922050f, 0.4505937099f},
                                 {0.0259040371f, 0.7827717662f, -0.8086757660f}}};
inline constexpr Mat3f oklab_m2_inv{{{1.0f, 0.3963377774f, 0.2158037573f},
                                     {1.0f, -0.1055613458f, -0.0638541728f},
                                     {1.0f, -0.0894841775f, -1.2914855480f}}};

// Transfer curves. sRGB (also Display P3): linear below the toe's end, then
// scale * v^exponent - offset.
inline constexpr float srgb_toe_end = 0.0031308f;
inline constexpr float srgb_toe_slope = 12.92f;
inline constexpr float srgb_scale = 1.055f;
inline constexpr float srgb_exponent = 0.41666666f;
inline constexpr float srgb_offset = 0.055f;
// Adobe RGB (1998): 256 / 563, gamma 2.19921875. ProPhoto: 1 / 1.8, no linear toe.
inline constexpr float adobe_rgb_exponent = 0.45470694f;
inline constexpr float prophoto_exponent = 0.5555556f;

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
