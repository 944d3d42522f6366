#include "engine/color/color.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/numeric.hpp"

namespace corvel_engine::color {

namespace {

using settings::OutputSpace;

constexpr Primaries srgb_primaries{{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}};
constexpr Primaries display_p3_primaries{{{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}}};
constexpr Primaries adobe_rgb_primaries{{{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}}};
constexpr Primaries prophoto_primaries{
    {{0.734699, 0.265301}, {0.159597, 0.840403}, {0.036598, 0.000105}}};

// Bradford cone response matrix and its inverse (the inverse as exact
// constants, so every build adapts identically).
constexpr Mat3 bradford_ma{
    {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
constexpr Mat3 bradford_ma_inv{{{0.9869929054667123, -0.14705425642099013, 0.15996265166373125},
                                {0.43230526972339456, 0.5183602715367776, 0.0492912282128556},
                                {-0.008528664575177328, 0.04004282165408487, 0.9684866957875502}}};

constexpr Mat3 identity{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};

// Oklab: working RGB -> LMS (Oklab's XYZ -> LMS times Rec. 2020 -> XYZ) and back.
constexpr Mat3f oklab_m1{{{0.61668843f, 0.36015907f, 0.023043294f},
                          {0.2651402f, 0.6358565f, 0.099030234f},
                          {0.100150645f, 0.20400432f, 0.6963247f}}};
constexpr Mat3f oklab_m1_inv{{{2.1401403f, -1.246356f, 0.10643173f},
                              {-0.88483244f, 2.1631727f, -0.2783616f},
                              {-0.04857906f, -0.4544909f, 1.5023563f}}};
// Oklab's published LMS' -> Lab matrix and its published inverse.
constexpr Mat3f oklab_m2{{{0.2104542553f, 0.7936177850f, -0.0040720468f},
                          {1.9779984951f, -2.4285922050f, 0.4505937099f},
                          {0.0259040371f, 0.7827717662f, -0.8086757660f}}};
constexpr Mat3f oklab_m2_inv{{{1.0f, 0.3963377774f, 0.2158037573f},
                              {1.0f, -0.1055613458f, -0.0638541728f},
                              {1.0f, -0.0894841775f, -1.2914855480f}}};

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
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
}

}  // namespace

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
    const Vec3 s = apply(inverse(c), xy_to_xyz(white));
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) c[i][j] *= s[j];
    }
    return c;
}

Mat3 bradford(Xy src, Xy dst) {
    const Vec3 rs = apply(bradford_ma, xy_to_xyz(src));
    const Vec3 rd = apply(bradford_ma, xy_to_xyz(dst));
    const Mat3 scale{
        {{rd[0] / rs[0], 0.0, 0.0}, {0.0, rd[1] / rs[1], 0.0}, {0.0, 0.0, rd[2] / rs[2]}}};
    return mul(mul(bradford_ma_inv, scale), bradford_ma);
}

Mat3 srgb_to_working() {
    return mul(inverse(rgb_to_xyz(rec2020_primaries, d65)), rgb_to_xyz(srgb_primaries, d65));
}

Mat3 working_to_output(OutputSpace space) {
    const Mat3 mw = rgb_to_xyz(rec2020_primaries, d65);
    const SpaceDef out = space_def(space);
    const Mat3 mo = rgb_to_xyz(out.primaries, out.white);
    // Exact comparison: only a space with another white is adapted.
    const Mat3 a = out.white == d65 ? identity : bradford(d65, out.white);
    return mul(mul(inverse(mo), a), mw);
}

float encode_trc(OutputSpace space, float v) {
    const float c = num::clamp(v, 0.0f, 1.0f);
    switch (static_cast<std::uint8_t>(space)) {
        case 0:
        case 1:
            return srgb_curve(c);
        case 2:
            return std::pow(c, 0.45470694f);  // 256 / 563: gamma 2.19921875
        default:
            return std::pow(c, 0.5555556f);  // 1 / 1.8, no linear toe
    }
}

Vec3f oklab_saturate(const Vec3f& p, float k) {
    Vec3f lms = mat3f(oklab_m1, p);
    for (float& c : lms) c = std::cbrt(c);  // real cube root: negatives stay negative
    Vec3f lab = mat3f(oklab_m2, lms);
    lab[1] *= k;
    lab[2] *= k;
    lms = mat3f(oklab_m2_inv, lab);
    for (float& c : lms) c = c * c * c;
    Vec3f rgb = mat3f(oklab_m1_inv, lms);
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
    if (!(m >= 1e-9)) return {};
    // The brightest channel shows at linear 0.75, whatever the base's exposure.
    const auto chip = [&](double c) {
        const auto v = static_cast<float>(0.75 * c / m);
        return encode_trc(OutputSpace::Srgb, num::clamp(v, 0.0f, 1.0f));
    };
    return {chip(s[0]), chip(s[1]), chip(s[2])};
}

}  // namespace corvel_engine::color
