/*
 * Grows a set of interior cells outwards ring by ring and blurs values held per cell of the
 * result. `build` stores cells, rings and stations as parallel arrays in order of discovery, with
 * a grid map from pixel to array index. That order keeps the rings ascending, which lets `upto`
 * search them by halving and lets `blur` handle just a leading run of cells. Values passed to
 * `blur` must follow the same cell order.
 */
#include "engine/dust_fill/band.hpp"

#include <algorithm>
#include <limits>

#include "engine/dust_fill/filters.hpp"

namespace corvel_engine::dust_fill {

namespace {

constexpr std::int64_t margin = band_rings;

// a + b for the ring numbers that callers pass, held to the i32 range.
std::int32_t add_rings(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Growth goes through the four side neighbours, so a cell's ring is its smallest horizontal plus
// vertical distance to an interior cell inside the image. Interior cells outside the image are
// dropped.
Band Band::build(std::span<const InteriorCell> interior, std::uint32_t image_width, std::uint32_t image_height) {
    Band band;
    if (interior.empty() || image_width == 0 || image_height == 0) return band;
    std::int64_t min_x = std::numeric_limits<std::int64_t>::max(), min_y = min_x;
    std::int64_t max_x = std::numeric_limits<std::int64_t>::min(), max_y = max_x;
    for (const InteriorCell& c : interior) {
        min_x = std::min<std::int64_t>(min_x, c.x);
        max_x = std::max<std::int64_t>(max_x, c.x);
        min_y = std::min<std::int64_t>(min_y, c.y);
        max_y = std::max<std::int64_t>(max_y, c.y);
    }
    const std::int64_t gx0 = std::max<std::int64_t>(min_x - margin, 0);
    const std::int64_t gx1 = std::min<std::int64_t>(max_x + margin, std::int64_t{image_width} - 1);
    const std::int64_t gy0 = std::max<std::int64_t>(min_y - margin, 0);
    const std::int64_t gy1 = std::min<std::int64_t>(max_y + margin, std::int64_t{image_height} - 1);
    // The box is empty when the interior lies beyond the image by more than the margin; the band
    // then stays empty.
    if (gx1 < gx0 || gy1 < gy0) return band;

    band.grid_width = static_cast<std::size_t>(gx1 - gx0 + 1);
    band.grid_height = static_cast<std::size_t>(gy1 - gy0 + 1);
    band.x0 = static_cast<std::int32_t>(gx0);
    band.y0 = static_cast<std::int32_t>(gy0);
    band.map.assign(band.grid_width * band.grid_height, no_cell);

    const auto add = [&](std::int64_t x, std::int64_t y, std::int32_t ring, std::uint32_t station) {
        if (x < gx0 || x > gx1 || y < gy0 || y > gy1) return;
        std::uint32_t& slot =
            band.map[static_cast<std::size_t>(y - gy0) * band.grid_width + static_cast<std::size_t>(x - gx0)];
        // The first visit wins: a repeated interior cell keeps its first station, and a grown cell
        // keeps the lowest ring that reaches it.
        if (slot != no_cell) return;
        slot = static_cast<std::uint32_t>(band.cells.size());
        band.cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        band.ring.push_back(ring);
        band.station.push_back(station);
    };
    // All interior cells go in before any growth, otherwise one could be claimed as ring 1 by its
    // neighbour.
    for (const InteriorCell& c : interior) {
        add(c.x, c.y, 0, static_cast<std::uint32_t>(std::min<std::size_t>(c.station, no_cell)));
    }
    // Breadth-first growth: each cell appends its new neighbours one ring further out.
    for (std::size_t i = 0; i < band.cells.size(); ++i) {
        if (band.ring[i] >= band_rings) continue;
        // Copied to locals, since `add` may reallocate the arrays and leave references dangling.
        const std::int64_t x = band.cells[i].x, y = band.cells[i].y;
        const std::int32_t next = band.ring[i] + 1;
        // New cells inherit the station of the cell that reached them. With interior cells at x =
        // 5 and x = 7 in one row, listed in that order, the gap at x = 6 takes the station of x =
        // 5.
        const std::uint32_t st = band.station[i];
        add(x - 1, y, next, st);
        add(x + 1, y, next, st);
        add(x, y - 1, next, st);
        add(x, y + 1, next, st);
    }
    return band;
}

std::optional<std::uint32_t> Band::index(std::int32_t x, std::int32_t y) const {
    const std::int64_t gx = std::int64_t{x} - x0, gy = std::int64_t{y} - y0;
    if (gx < 0 || gy < 0 || gx >= static_cast<std::int64_t>(grid_width) || gy >= static_cast<std::int64_t>(grid_height))
        return std::nullopt;
    const std::uint32_t i = map[static_cast<std::size_t>(gy) * grid_width + static_cast<std::size_t>(gx)];
    if (i == no_cell) return std::nullopt;
    return i;
}

// Counts the cells in rings 0 to r, which is also the index just past them. Rings 0, 0, 1, 1, 1, 2
// give 5 for r = 1; a negative r gives 0.
std::size_t Band::upto(std::int32_t r) const {
    return static_cast<std::size_t>(std::upper_bound(ring.begin(), ring.end(), r) - ring.begin());
}

// Blurs along rows, then along columns. Cells beyond `upto_ring` come out as 0, but a sigma below
// 0.05 or NaN, or a count that does not match the cells, returns the values unchanged, outer rings
// included.
std::vector<float> Band::blur(std::span<const float> values, std::int32_t upto_ring, float sigma) const {
    std::vector<float> copy(values.begin(), values.end());
    if (!(sigma >= 0.05f) || values.size() != cells.size() || cells.empty()) return copy;
    const std::vector<float> w = gaussian_kernel(sigma);
    const auto r = static_cast<std::int64_t>(w.size() / 2);
    const std::int64_t last_gx = static_cast<std::int64_t>(grid_width) - 1;
    const std::int64_t last_gy = static_cast<std::int64_t>(grid_height) - 1;

    // The band index at grid pixel (gx, gy), or `self` where there is no cell.
    const auto at = [&](std::int64_t gx, std::int64_t gy, std::size_t self) {
        const std::uint32_t j = map[static_cast<std::size_t>(gy) * grid_width + static_cast<std::size_t>(gx)];
        // Falling back to the cell's own value keeps its full kernel weight in the sum, so the
        // blur does not darken towards the band's border.
        return j == no_cell ? self : std::size_t{j};
    };

    // Rows first, over r more rings than the columns will read.
    std::vector<float> tmp(cells.size(), 0.0f);
    // Each step along a column changes the ring by at most 1. With `upto_ring` 2 and r = 3 the
    // columns read up to ring 5, and cells skipped here would feed zeros into the result.
    const std::size_t n_rows = upto(add_rings(upto_ring, r));
    for (std::size_t i = 0; i < n_rows; ++i) {
        const std::int64_t gx = std::int64_t{cells[i].x} - x0;
        const std::int64_t gy = std::clamp<std::int64_t>(std::int64_t{cells[i].y} - y0, 0, last_gy);
        float acc = 0.0f;
        for (std::int64_t k = -r; k <= r; ++k) {
            const std::int64_t x = std::clamp<std::int64_t>(gx + k, 0, last_gx);
            acc += w[static_cast<std::size_t>(k + r)] * values[at(x, gy, i)];
        }
        tmp[i] = acc;
    }
    std::vector<float> out(cells.size(), 0.0f);
    const std::size_t n_cols = upto(upto_ring);
    for (std::size_t i = 0; i < n_cols; ++i) {
        const std::int64_t gx = std::clamp<std::int64_t>(std::int64_t{cells[i].x} - x0, 0, last_gx);
        const std::int64_t gy = std::int64_t{cells[i].y} - y0;
        float acc = 0.0f;
        for (std::int64_t k = -r; k <= r; ++k) {
            const std::int64_t y = std::clamp<std::int64_t>(gy + k, 0, last_gy);
            acc += w[static_cast<std::size_t>(k + r)] * tmp[at(gx, y, i)];
        }
        out[i] = acc;
    }
    return out;
}

}  // namespace corvel_engine::dust_fill
