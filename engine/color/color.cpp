/*
 * Builds the 3x3 matrices that carry linear RGB from one colour space to another by way of XYZ,
 * and applies the output curves, an Oklab saturation change and a film base swatch with them.
 * Matrices act on column vectors, so in a product the rightmost factor works first. They are built
 * in double; single colours are mostly handled in float. A colour bound for an output space goes
 * through the matrix of `working_to_output` first and `encode_trc` after, both for the same space,
 * since the curve expects that space's linear values. The functions share constants only, so none
 * depends on an earlier call.
 */
#include "engine/color/color.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/numeric.hpp"

namespace corvel_engine::color {

namespace {

using settings::OutputSpace;

// Red, green, blue in this order: `rgb_to_xyz` makes entry j the matrix column for channel j.
constexpr Primaries srgb_primaries{{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}};
constexpr Primaries display_p3_primaries{{{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}}};
constexpr Primaries adobe_rgb_primaries{{{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}}};
constexpr Primaries prophoto_primaries{
    {{0.734699, 0.265301}, {0.159597, 0.840403}, {0.036598, 0.000105}}};

// Bradford cone response matrix and its inverse (the inverse as exact
// constants, so every build adapts identically).
constexpr Mat3 bradford_ma{
    {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
// Tied to `bradford_ma`: a change to one needs the other recomputed, or equal whites would no
// longer adapt to the identity.
constexpr Mat3 bradford_ma_inv{{{0.9869929054667123, -0.14705425642099013, 0.15996265166373125},
                                {0.43230526972339456, 0.5183602715367776, 0.0492912282128556},
                                {-0.008528664575177328, 0.04004282165408487, 0.9684866957875502}}};

constexpr Mat3 identity{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};


struct SpaceDef {
    Primaries primaries;
    Xy white;
};

SpaceDef space_def(OutputSpace space) {
    switch (static_cast<std::uint8_t>(space)) {
        case 1:
            return {display_p3_primaries, d65};
        case 2:
            return {adobe_rgb_primaries, d65};
        case 3:
            return {prophoto_primaries, d50};
        default:
            return {srgb_primaries, d65};
    }
}

float srgb_curve(float v) {
    return v <= srgb_toe_end ? srgb_toe_slope * v : srgb_scale * std::pow(v, srgb_exponent) - srgb_offset;
}

}  // namespace

// Scaled to Y = 1, so `c.y` must not be 0: (0.64, 0.33) gives about (1.939, 1, 0.091).
Vec3 xy_to_xyz(Xy c) {
    return {c.x / c.y, 1.0, (1.0 - c.x - c.y) / c.y};
}

Mat3 mul(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
    }
    return r;
}

Vec3 apply(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

Mat3 inverse(const Mat3& m) {
    // Adjugate over determinant; every matrix inverted here is a fixed,
    // well-conditioned colour matrix.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    // The first row's cofactors serve twice: here for the determinant, below as the first column
    // of the inverse.
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    const double inv_det = 1.0 / det;
    return {{{c00 * inv_det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv_det,
              (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv_det},
             {c01 * inv_det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv_det,
              (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv_det},
             {c02 * inv_det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv_det,
              (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv_det}}};
}

Vec3f mat3f(const Mat3f& m, const Vec3f& v) {
    Vec3f r{};
    for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

Mat3 rgb_to_xyz(const Primaries& primaries, Xy white) {
    // Columns: the primaries' XYZ; scaled so that RGB (1, 1, 1) is the white.
    Mat3 c{};
    for (std::size_t j = 0; j < 3; ++j) {
        const Vec3 p = xy_to_xyz(primaries[j]);
        for (std::size_t i = 0; i < 3; ++i) c[i][j] = p[i];
    }
    // Solves c * s = white. As each column still has Y = 1, s[j] is also the share of white's
    // luminance that channel j gives.
    const Vec3 s = apply(inverse(c), xy_to_xyz(white));
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) c[i][j] *= s[j];
    }
    return c;
}

// Scales each cone response by the ratio of the two whites, so `src` lands on `dst` and other
// colours shift along with it.
Mat3 bradford(Xy src, Xy dst) {
    const Vec3 rs = apply(bradford_ma, xy_to_xyz(src));
    const Vec3 rd = apply(bradford_ma, xy_to_xyz(dst));
    const Mat3 scale{
        {{rd[0] / rs[0], 0.0, 0.0}, {0.0, rd[1] / rs[1], 0.0}, {0.0, 0.0, rd[2] / rs[2]}}};
    return mul(mul(bradford_ma_inv, scale), bradford_ma);
}

// Both spaces have the same white, so no adaptation stands between the two matrices.
Mat3 srgb_to_working() {
    return mul(inverse(rgb_to_xyz(rec2020_primaries, d65)), rgb_to_xyz(srgb_primaries, d65));
}

Mat3 working_to_output(OutputSpace space) {
    const Mat3 mw = rgb_to_xyz(rec2020_primaries, d65);
    const SpaceDef out = space_def(space);
    const Mat3 mo = rgb_to_xyz(out.primaries, out.white);
    // Exact comparison: only a space with another white is adapted.
    const Mat3 a = out.white == d65 ? identity : bradford(d65, out.white);
    // From right to left: working RGB to XYZ, white to white, XYZ to output RGB. Working (1, 1, 1)
    // thus stays (1, 1, 1) in each space but for rounding, while colours outside the output's
    // gamut leave 0 to 1.
    return mul(mul(inverse(mo), a), mw);
}

float encode_trc(OutputSpace space, float v) {
    // Clamped before the curve, as `std::pow` gives NaN for a negative base with a fractional
    // exponent.
    const float c = num::clamp(v, 0.0f, 1.0f);
    switch (static_cast<std::uint8_t>(space)) {
        // These two spaces differ in their primaries only and share one curve.
        case 0:
        case 1:
            return srgb_curve(c);
        case 2:
            return std::pow(c, adobe_rgb_exponent);
        default:
            return std::pow(c, prophoto_exponent);
    }
}

// Scales a and b alike, which keeps lightness and hue: k = 0 gives grey, k = 1 the input but for
// rounding and the cut at 0.
Vec3f oklab_saturate(const Vec3f& p, float k) {
    Vec3f lms = mat3f(oklab_m1, p);
    for (float& c : lms) c = std::cbrt(c);  // real cube root: negatives stay negative
    Vec3f lab = mat3f(oklab_m2, lms);
    lab[1] *= k;
    lab[2] *= k;
    lms = mat3f(oklab_m2_inv, lab);
    for (float& c : lms) c = c * c * c;
    Vec3f rgb = mat3f(oklab_m1_inv, lms);
    // A strong k can push a channel below 0. Only that end is cut; values over 1 pass on.
    for (float& c : rgb) c = num::fmax(c, 0.0f);
    return rgb;
}

Rgb base_swatch(Rgb base, const std::optional<Mat3f>& camera) {
    // Negative and NaN channels count as 0, on entry and after the matrix.
    Vec3 b{num::fmax(static_cast<double>(base.r), 0.0), num::fmax(static_cast<double>(base.g), 0.0),
           num::fmax(static_cast<double>(base.b), 0.0)};
    if (camera) {
        Mat3 m{};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) m[i][j] = (*camera)[i][j];
        }
        b = apply(m, b);
    }
    Vec3 s = apply(working_to_output(OutputSpace::Srgb), b);
    for (double& c : s) c = num::fmax(c, 0.0);
    const double m = num::fmax(num::fmax(s[0], s[1]), s[2]);
    // Written negated so that NaN fails too; a base this dark has no usable ratios to scale.
    if (!(m >= 1e-9)) return {};
    // The brightest channel shows at linear 0.75, whatever the base's exposure.
    const auto chip = [&](double c) {
        // Channels keep their ratios: linear (0.4, 0.2, 0.1) becomes (0.75, 0.375, 0.1875) before
        // encoding, and so does (0.8, 0.4, 0.2).
        const auto v = static_cast<float>(0.75 * c / m);
        return encode_trc(OutputSpace::Srgb, num::clamp(v, 0.0f, 1.0f));
    };
    return {chip(s[0]), chip(s[1]), chip(s[2])};
}

}  // namespace corvel_engine::color
