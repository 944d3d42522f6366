// Numeric building blocks of the fill: a Gaussian blur of a full grid and
// the robust centre and spread of a sample.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace corvel_engine::dust_fill {

// The normalised Gaussian kernel of spread `sigma`, k = -R..R with
// R = ceil(3 sigma): exp(-k^2 / (2 sigma^2)) over the sum of all of them.
std::vector<float> gaussian_kernel(float sigma);

// A separable Gaussian blur of a width x height grid (row-major), rows first,
// the edge values repeated beyond the border. A sigma below 0.05 (or not a
// number), or a grid that does not hold width x height values, is returned
// unchanged.
std::vector<float> gaussian(std::span<const float> grid, std::size_t width, std::size_t height, float sigma);

struct Robust {
    float median = 0.0f;
    float sigma = 0.0f;  // 1.4826 x the median absolute deviation
    friend bool operator==(const Robust&, const Robust&) = default;
};

// The element of rank n / 2 in the total order of floats (the upper middle
// for an even count) and 1.4826 x the same rank of the absolute deviations
// from it; nothing for an empty list.
std::optional<Robust> median_mad(std::span<const float> values);

}  // namespace corvel_engine::dust_fill
