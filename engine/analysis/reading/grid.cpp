/*
 * Thins a scan to a coarse grid of log brightness, tint and colour, held in three arrays that
 * share the index j * nx + i. sample_scan takes its spacing from grid_step, then passes each
 * picked pixel through fast_log10. grid_of_levels runs the other way, making grey colours from
 * ready levels.
 */
#include "engine/analysis/reading/grid.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/core/numeric.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::analysis::reading {

namespace {

// The frame detection has always looked at about this many pixels of the scan.
constexpr double grid_samples = 250000.0;

}  // namespace

float fast_log10(float v) {
    // The negated test also catches NaN, which is handed back; zero and negatives read -6.
    if (!(v > 1e-6f)) return std::isnan(v) ? v : -6.0f;
    if (!std::isfinite(v)) return v;
    // v = m * 2^e with m in [sqrt(1/2), sqrt(2)); ln m by its odd series in
    // t = (m - 1) / (m + 1), |t| < 0.172, to t^9 (error under 1e-8).
    const auto bits = std::bit_cast<std::uint32_t>(v);
    int e = static_cast<int>((bits >> 23) & 0xffu) - 127;
    float m = std::bit_cast<float>((bits & 0x007fffffu) | 0x3f800000u);
    // Halving keeps t small: 3 is 1.5 * 2^1, so it becomes 0.75 * 2^2 and t is -0.143.
    if (m > 1.41421356f) {
        m *= 0.5f;
        ++e;
    }
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float ln_m = 2.0f * t * (1.0f + t2 * (1.0f / 3.0f + t2 * (0.2f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f)))));
    constexpr float log10_2 = 0.30102999566f;
    constexpr float log10_e = 0.43429448190f;
    return static_cast<float>(e) * log10_2 + ln_m * log10_e;
}

std::uint32_t grid_step(std::uint32_t w, std::uint32_t h) {
    // Widened before multiplying, so w * h cannot wrap in 32 bits. For 6000 x 4000 the root is
    // 9.8, giving step 10 and 600 x 400 samples.
    const double root = std::sqrt(static_cast<double>(std::uint64_t{w} * h) / grid_samples);
    return std::max<std::uint32_t>(1, num::saturate_cast<std::uint32_t>(std::ceil(root)));
}

ScanGrid sample_scan(const image::Image& image) {
    ScanGrid g;
    g.width = image.width;
    g.height = image.height;
    if (image.width == 0 || image.height == 0) return g;
    g.step = grid_step(image.width, image.height);
    // Rounded up to count a partial last step; the last sample, at (nx - 1) * step, still lies
    // inside the image.
    g.nx = (image.width + g.step - 1) / g.step;
    g.ny = (image.height + g.step - 1) / g.step;
    const std::size_t n = g.nx * g.ny;
    g.level.resize(n);
    g.tint.resize(n);
    g.colour.resize(n);
    for (std::size_t j = 0; j < g.ny; ++j) {
        const float* row = image.data.data() + j * g.step * std::size_t{image.width} * 3;
        for (std::size_t i = 0; i < g.nx; ++i) {
            const float* p = row + i * g.step * 3;
            const std::size_t k = j * g.nx + i;
            g.colour[k] = {p[0], p[1], p[2]};
            const float sum = (p[0] + p[1]) + p[2];
            // An infinite sum must become NaN here, as fast_log10 would return it unchanged.
            if (!std::isfinite(sum)) {
                g.level[k] = g.tint[k] = std::numeric_limits<float>::quiet_NaN();
                continue;
            }
            g.level[k] = fast_log10(sum);
            g.tint[k] = fast_log10(num::fmax(p[0], 1e-6f)) - fast_log10(num::fmax(p[2], 1e-6f));
        }
    }
    return g;
}

ScanGrid grid_of_levels(std::vector<float> levels, std::size_t nx, std::size_t ny) {
    ScanGrid g;
    g.nx = nx;
    g.ny = ny;
    g.width = static_cast<std::uint32_t>(nx);
    g.height = static_cast<std::uint32_t>(ny);
    g.tint.assign(levels.size(), 0.0f);
    g.colour.resize(levels.size());
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // A third each, so R + G + B gives back 10^level: level 0 makes three channels of 1/3.
        const float v = std::isfinite(levels[k]) ? std::pow(10.0f, levels[k]) / 3.0f : levels[k];
        g.colour[k] = {v, v, v};
    }
    // Moved last, since the loop above still reads levels.
    g.level = std::move(levels);
    return g;
}

}  // namespace corvel_engine::analysis::reading
