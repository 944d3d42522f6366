/*
 * Supplies the weights, blur and robust statistics that the fill smooths and measures with.
 * `gaussian` takes its weights from `gaussian_kernel` and applies them in two passes, while
 * `median_mad` stands apart and works on its own copy of the sample. Nothing is kept between
 * calls.
 */
#include "engine/dust_fill/filters.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/numeric.hpp"

namespace corvel_engine::dust_fill {

std::vector<float> gaussian_kernel(float sigma) {
    // Sigma 2 gives r = 6, so 13 weights.
    const auto r = num::saturate_cast<std::int32_t>(std::ceil(3.0f * sigma));
    std::vector<float> w;
    if (r < 0) return w;
    w.reserve(2 * static_cast<std::size_t>(r) + 1);
    const float two_var = 2.0f * (sigma * sigma);
    float sum = 0.0f;
    for (std::int64_t k = -r; k <= r; ++k) {
        w.push_back(std::exp(-static_cast<float>(k * k) / two_var));
        sum += w.back();
    }
    // The cut-off tails are made up for here: the weights sum to 1, so a flat area keeps its
    // level.
    for (float& v : w) v /= sum;
    return w;
}

std::vector<float> gaussian(std::span<const float> grid, std::size_t width, std::size_t height, float sigma) {
    std::vector<float> copy(grid.begin(), grid.end());
    // The negated test also catches NaN, and the floor keeps sigma 0 away from the kernel, where
    // the centre weight would be 0 / 0.
    if (!(sigma >= 0.05f) || grid.size() != width * height || grid.empty()) return copy;
    const std::vector<float> w = gaussian_kernel(sigma);
    const auto r = static_cast<std::int64_t>(w.size() / 2);
    const auto last_x = static_cast<std::int64_t>(width) - 1;
    const auto last_y = static_cast<std::int64_t>(height) - 1;

    std::vector<float> tmp(grid.size(), 0.0f);
    for (std::size_t y = 0; y < height; ++y) {
        const float* row = grid.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            float acc = 0.0f;
            for (std::int64_t k = -r; k <= r; ++k) {
                const auto xx = std::clamp(static_cast<std::int64_t>(x) + k, std::int64_t{0}, last_x);
                acc += w[static_cast<std::size_t>(k + r)] * row[xx];
            }
            tmp[y * width + x] = acc;
        }
    }
    std::vector<float> out(grid.size(), 0.0f);
    // The column pass needs its own output, since a cell overwritten in `tmp` would feed into the
    // cells below it.
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            float acc = 0.0f;
            for (std::int64_t k = -r; k <= r; ++k) {
                const auto yy = std::clamp(static_cast<std::int64_t>(y) + k, std::int64_t{0}, last_y);
                acc += w[static_cast<std::size_t>(k + r)] * tmp[static_cast<std::size_t>(yy) * width + x];
            }
            out[y * width + x] = acc;
        }
    }
    return out;
}

std::optional<Robust> median_mad(std::span<const float> values) {
    if (values.empty()) return std::nullopt;
    std::vector<float> v(values.begin(), values.end());
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    const auto less = [](float a, float b) { return num::total_less(a, b); };
    std::nth_element(v.begin(), mid, v.end(), less);
    const float median = *mid;
    // The same buffer, now holding the deviations.
    for (float& x : v) x = std::fabs(x - median);
    // `mid` still marks the same rank, as the buffer was overwritten without resizing. For {1, 2,
    // 4, 9} the median is 4, the deviations are 3, 2, 0, 5 and their rank 2 is 3, so sigma is
    // 4.4478.
    std::nth_element(v.begin(), mid, v.end(), less);
    return Robust{median, 1.4826f * *mid};
}

}  // namespace corvel_engine::dust_fill
