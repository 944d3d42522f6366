#include "engine/spectral/density.hpp"

#include <cmath>
#include <optional>

namespace corvel_engine::spectral {

namespace {

using Vec3 = std::array<float, 3>;

constexpr int samples = 81;  // 380..780 nm in 5 nm steps

float wavelength(int i) { return 380.0f + 5.0f * static_cast<float>(i); }

// A Gaussian of the given sigma, 1 at its centre.
float gauss(float nm, float mu, float sigma) {
    const float t = (nm - mu) / sigma;
    return std::exp(-0.5f * (t * t));
}

// A Gaussian with one sigma below its centre and another above.
float gauss2(float nm, float mu, float sigma_below, float sigma_above) {
    return gauss(nm, mu, nm < mu ? sigma_below : sigma_above);
}

// A black body at `kelvin`, relative to its power at 560 nm.
float planck(float nm, double kelvin, float at_560) {
    constexpr double c2 = 0.014387769;
    const double l = static_cast<double>(nm) * 1e-9;
    const double b = 1.0 / (std::pow(l, 5.0) * (std::exp(c2 / (l * kelvin)) - 1.0));
    return static_cast<float>(b) / at_560;
}

// Dye densities of generic C-41 film: the yellow (blue-absorbing), magenta
// and cyan layers, the last two with their small unwanted absorptions.
Vec3 dyes(float nm) {
    return {gauss2(nm, 445.0f, 35.0f, 38.0f),
            gauss2(nm, 545.0f, 40.0f, 42.0f) + 0.08f * gauss2(nm, 440.0f, 30.0f, 30.0f),
            gauss2(nm, 690.0f, 60.0f, 55.0f) + 0.06f * gauss2(nm, 520.0f, 50.0f, 50.0f)};
}

// CIE 1931 colour-matching functions, multi-lobe Gaussian fit (Wyman, Sloan, Shirley 2013).
Vec3 cmf(float nm) {
    return {1.056f * gauss2(nm, 599.8f, 37.9f, 31.0f) + 0.362f * gauss2(nm, 442.0f, 16.0f, 26.7f) -
                0.065f * gauss2(nm, 501.1f, 20.4f, 26.2f),
            0.821f * gauss2(nm, 568.8f, 46.9f, 40.5f) + 0.286f * gauss2(nm, 530.9f, 16.3f, 31.1f),
            1.217f * gauss2(nm, 437.0f, 11.8f, 36.0f) + 0.681f * gauss2(nm, 459.0f, 26.0f, 13.8f)};
}

constexpr float narrow_sigma = 12.7399359f;

// The narrowband reference filters: red, green, blue.
Vec3 reference(float nm) {
    return {gauss(nm, 650.0f, narrow_sigma), gauss(nm, 540.0f, narrow_sigma), gauss(nm, 440.0f, narrow_sigma)};
}

Vec3 mat_vec(const Mat3f& m, const Vec3& v) {
    Vec3 out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return out;
}

std::optional<Mat3f> inverse(const Mat3f& m) {
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return std::nullopt;
    const float inv = 1.0f / det;
    return Mat3f{{{c00 * inv, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv},
                  {c01 * inv, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv},
                  {c02 * inv, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv}}};
}

constexpr Mat3f identity{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};

// XYZ to linear Rec. 2020 (D65).
constexpr Mat3f xyz_to_rec2020{{{1.716651f, -0.355671f, -0.253366f},
                                {-0.666684f, 1.616481f, 0.015769f},
                                {0.01764f, -0.042771f, 0.942103f}}};

struct Spectra {
    std::array<Vec3, samples> camera;     // light times camera sensitivity
    std::array<Vec3, samples> reference;  // the narrowband filters
    std::array<Vec3, samples> dyes;
};

// The density each filter set reads through dye amounts (a, b, c).
Vec3 read(const Vec3& amounts, const std::array<Vec3, samples>& weights, const std::array<Vec3, samples>& dye) {
    std::array<double, 3> num{}, den{};
    for (int i = 0; i < samples; ++i) {
        const auto& d = dye[static_cast<std::size_t>(i)];
        const float exponent = amounts[0] * d[0] + amounts[1] * d[1] + amounts[2] * d[2];
        const double t = std::pow(10.0, -static_cast<double>(exponent));
        for (std::size_t k = 0; k < 3; ++k) {
            const double w = weights[static_cast<std::size_t>(i)][k];
            num[k] += w * t;
            den[k] += w;
        }
    }
    Vec3 out{};
    for (std::size_t k = 0; k < 3; ++k) {
        out[k] = (num[k] > 0.0 && den[k] > 0.0) ? static_cast<float>(-std::log10(num[k] / den[k])) : 0.0f;
    }
    return out;
}

}  // namespace

float light_power(Light light, float nm) {
    switch (light) {
        case Light::WhiteLed: return 0.9f * gauss(nm, 450.0f, 9.34261894f) + gauss(nm, 565.0f, 50.9597435f);
        case Light::HighCriLed:
            return 0.55f * gauss(nm, 450.0f, 8.49328995f) + 0.8f * gauss(nm, 540.0f, 42.4664536f) +
                   gauss(nm, 630.0f, 38.2198067f);
        case Light::RgbNarrowband:
            return gauss(nm, 450.0f, 8.49328995f) + gauss(nm, 525.0f, 12.7399359f) + gauss(nm, 630.0f, 7.64396143f);
        case Light::Screen:
            return gauss(nm, 455.0f, 10.6166134f) + 0.9f * gauss(nm, 535.0f, 16.9865799f) +
                   gauss(nm, 610.0f, 14.8632584f);
        case Light::Daylight: return planck(nm, 5500.0, 1.7155396e29f);
        case Light::Tungsten: return planck(nm, 3000.0, 3.46561608e27f);
    }
    return 0.0f;
}

Mat3f mul(const Mat3f& a, const Mat3f& b) {
    Mat3f out{};
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
    return out;
}

Mat3f density_matrix(const Mat3f& camera, Light light) {
    // K maps CIE XYZ to camera RGB.
    const Mat3f k = mul(inverse(camera).value_or(identity), xyz_to_rec2020);
    Spectra sp{};
    for (int i = 0; i < samples; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const float nm = wavelength(i);
        Vec3 cs = mat_vec(k, cmf(nm));
        for (float& c : cs) c = c < 0.0f ? 0.0f : c;
        const float s = light_power(light, nm);
        sp.camera[u] = {s * cs[0], s * cs[1], s * cs[2]};
        sp.reference[u] = reference(nm);
        sp.dyes[u] = dyes(nm);
    }

    // Least squares over a grid of dye amounts: y ~ M x, with x what the
    // camera reads and y what the narrowband filters read.
    constexpr std::array<float, 5> levels = {0.1f, 0.4f, 0.8f, 1.2f, 1.6f};
    Mat3f a{}, b{};
    for (const float da : levels) {
        for (const float db : levels) {
            for (const float dc : levels) {
                const Vec3 amounts{da, db, dc};
                const Vec3 x = read(amounts, sp.camera, sp.dyes);
                const Vec3 y = read(amounts, sp.reference, sp.dyes);
                for (std::size_t r = 0; r < 3; ++r) {
                    for (std::size_t c = 0; c < 3; ++c) {
                        a[r][c] += x[r] * x[c];
                        b[r][c] += y[r] * x[c];
                    }
                }
            }
        }
    }
    Mat3f m = mul(b, inverse(a).value_or(identity));

    // Rows sum to 1 so neutral densities stay neutral.
    for (auto& row : m) {
        const float sum = row[0] + row[1] + row[2];
        if (!std::isfinite(row[0]) || !std::isfinite(row[1]) || !std::isfinite(row[2]) || std::fabs(sum) <= 0.001f) {
            return identity;
        }
    }
    for (auto& row : m) {
        const float sum = row[0] + row[1] + row[2];
        for (float& v : row) v /= sum;
    }
    return m;
}

}  // namespace corvel_engine::spectral
