// The pixels around a speck, grown ring by ring, and a blur over them.
//
// A `Band` starts from the speck's own pixels (ring 0) and grows outward by
// 4-neighbour steps, one ring at a time, up to ring 40, inside a grid that
// is the speck's bounding box widened by 40 pixels and cut to the image.
// Cells are kept in growth order, so the cells out to any ring are a prefix
// of the band; each cell carries the station of the speck pixel it grew from.
// `blur` is a Gaussian over this irregular set: where the kernel would reach
// a pixel that is not a band cell, the centre cell's own value stands in,
// and at the image edge the edge pixel repeats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corvel_engine::dust_fill {

// A pixel of a speck with the station it belongs to.
struct InteriorCell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::size_t station = 0;
    friend bool operator==(const InteriorCell&, const InteriorCell&) = default;
};

struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr std::uint32_t no_cell = 0xFFFFFFFFu;
inline constexpr std::int32_t band_rings = 40;  // the outermost ring

struct Band {
    std::vector<std::uint32_t> map;      // grid_width x grid_height: band index or no_cell
    std::vector<Cell> cells;             // in growth order
    std::vector<std::int32_t> ring;      // per cell, never decreasing, 0..band_rings
    std::vector<std::uint32_t> station;  // per cell
    std::size_t grid_width = 0;
    std::size_t grid_height = 0;
    std::int32_t x0 = 0;  // image coordinates of the grid's first pixel
    std::int32_t y0 = 0;

    // The band of `interior` in a width x height image. Cells off the grid
    // and repeated cells are skipped; no interior gives an empty band.
    static Band build(std::span<const InteriorCell> interior, std::uint32_t image_width,
                      std::uint32_t image_height);

    // The band index of pixel (x, y), if it is a band cell.
    std::optional<std::uint32_t> index(std::int32_t x, std::int32_t y) const;

    // The number of cells with ring <= r.
    std::size_t upto(std::int32_t r) const;

    // A Gaussian blur of `values` (one per cell) of spread `sigma`, computed
    // for the cells out to ring `upto`; the other cells are 0 in the result.
    // A sigma below 0.05 (or not a number) gives the values unchanged, as
    // does a list whose length is not the number of cells.
    std::vector<float> blur(std::span<const float> values, std::int32_t upto, float sigma) const;
};

}  // namespace corvel_engine::dust_fill
