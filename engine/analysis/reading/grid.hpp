// The scan as the reading of its levels sees it: one sample every `step`
// pixels each way (about 250,000 of them, the grid the frame detection has
// always walked), each kept as its log brightness, its tint and its colour.
//
// Every level of the reading is in decades: a sample's level is
// log10(R + G + B) of its pixel, its tint log10(R / B) (orange film reads
// over 0, grey film and bare light near 0). A pixel that is not finite
// gives NaN in both, and takes no part in any reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/types.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::analysis::reading {

// A rectangle of sample indices, ends exclusive.
struct Extent {
    std::size_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::size_t width() const { return x1 > x0 ? x1 - x0 : 0; }
    std::size_t height() const { return y1 > y0 ? y1 - y0 : 0; }
    bool empty() const { return width() == 0 || height() == 0; }
    friend bool operator==(const Extent&, const Extent&) = default;
};

// The four sides of a rectangle, in the order every per-side array holds them.
enum class Side : std::uint8_t { Left, Right, Top, Bottom };
inline constexpr Side sides[] = {Side::Left, Side::Right, Side::Top, Side::Bottom};
inline std::size_t index(Side s) {
    return static_cast<std::size_t>(s);
}
// Left and right sides are ends of rows, so their lines are columns.
inline bool along_columns(Side s) {
    return s == Side::Left || s == Side::Right;
}
inline Side opposite(Side s) {
    return static_cast<Side>(index(s) ^ 1u);
}

struct ScanGrid {
    std::size_t nx = 0;
    std::size_t ny = 0;
    std::uint32_t step = 1;               // pixels from one sample to the next
    std::uint32_t width = 0, height = 0;  // the image's
    std::vector<float> level;             // log10 brightness, row after row
    std::vector<float> tint;              // log10(R / B)
    std::vector<Rgb> colour;              // the pixel itself

    float at(std::size_t i, std::size_t j) const { return level[j * nx + i]; }
    float tint_at(std::size_t i, std::size_t j) const { return tint[j * nx + i]; }
    const Rgb& colour_at(std::size_t i, std::size_t j) const { return colour[j * nx + i]; }
    Extent whole() const { return {0, 0, nx, ny}; }
};

// The sampling step of the reading's grid over an image of w x h pixels:
// max(1, ceil(sqrt(w * h / 250,000))).
std::uint32_t grid_step(std::uint32_t w, std::uint32_t h);

// The grid of an image (a grid without samples for an empty one).
ScanGrid sample_scan(const image::Image& image);

// A grid made from levels alone (log10 brightness, row after row), for
// readings that need no colour; tints read 0.
ScanGrid grid_of_levels(std::vector<float> levels, std::size_t nx, std::size_t ny);

// log10 of a positive value to within about 1e-5 decade, fast enough for
// every sample of the grid; values at or under 1e-6 read -6.
float fast_log10(float v);

}  // namespace corvel_engine::analysis::reading
