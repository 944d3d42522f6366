#include "engine/analysis/reading/reading.hpp"

#include <algorithm>

#include "engine/image/image.hpp"

namespace corvel_engine::analysis::reading {

FrameRect ScanReading::pixels(const Extent& e) const {
    const std::uint32_t s = grid.step;
    const auto end = [s](std::size_t i, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, std::uint64_t{i} * s));
    };
    return {static_cast<std::uint32_t>(e.x0 * s), static_cast<std::uint32_t>(e.y0 * s), end(e.x1, grid.width),
            end(e.y1, grid.height)};
}

ScanReading read_scan(const image::Image& image) {
    ScanReading r;
    r.grid = sample_scan(image);
    r.levels = read_levels(r.grid);
    r.even = under_one_light(r.grid, r.levels.fall);
    r.evidence = find_evidence(r.field(), r.levels);
    r.frame = decide(r.evidence, r.grid.nx, r.grid.ny);
    return r;
}

}  // namespace corvel_engine::analysis::reading
