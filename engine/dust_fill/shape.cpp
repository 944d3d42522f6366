/*
 * Rasterises a stroke into a distance map over a box of pixels. `make` fixes the box first, then
 * walks the segments in order, and each one lowers the distances it improves and writes its
 * station beside them, so `dist` and `station` change as a pair and share one index. `iter` later
 * turns that index back into image coordinates and drops what lies beyond `reach`.
 */
#include "engine/dust_fill/shape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/numeric.hpp"

namespace corvel_engine::dust_fill {

namespace {

// Saturates to 32 bits but returns 64, so the box sums and the comparison with unsigned image
// sizes cannot overflow.
std::int64_t floor_i32(float v) { return num::saturate_cast<std::int32_t>(std::floor(v)); }
std::int64_t ceil_i32(float v) { return num::saturate_cast<std::int32_t>(std::ceil(v)); }

Shape empty_shape(float reach) {
    Shape s;
    s.reach = reach;
    return s;
}

}  // namespace

Shape Shape::make(std::span<const Point> points, std::uint32_t image_width, std::uint32_t image_height,
                  float spacing_base, float reach) {
    const auto w = static_cast<std::int64_t>(image_width);
    const auto h = static_cast<std::int64_t>(image_height);
    if (w <= 0 || h <= 0 || points.empty()) return empty_shape(reach);

    // The inverted start lets the first real coordinate replace both ends; if none does, the box
    // stays inverted and the shape comes out empty.
    constexpr float inf = std::numeric_limits<float>::infinity();
    float min_x = inf, min_y = inf, max_x = -inf, max_y = -inf;
    for (const Point& p : points) {
        min_x = num::fmin(min_x, p.x);
        max_x = num::fmax(max_x, p.x);
        min_y = num::fmin(min_y, p.y);
        max_y = num::fmax(max_y, p.y);
    }
    // One point at x = 10.3 with reach 2 spans floor(8.3) = 8 to ceil(12.3) = 13, six columns. At
    // x = -10 with reach 4 the right end is -6, left of column 0, so the shape is empty.
    const std::int64_t bx0 = std::max<std::int64_t>(0, floor_i32(min_x - reach));
    const std::int64_t bx1 = std::min<std::int64_t>(w - 1, ceil_i32(max_x + reach));
    const std::int64_t by0 = std::max<std::int64_t>(0, floor_i32(min_y - reach));
    const std::int64_t by1 = std::min<std::int64_t>(h - 1, ceil_i32(max_y + reach));
    if (bx1 < bx0 || by1 < by0) return empty_shape(reach);

    Shape s;
    s.width = static_cast<std::size_t>(bx1 - bx0 + 1);
    const auto box_height = static_cast<std::size_t>(by1 - by0 + 1);
    s.dist.assign(s.width * box_height, inf);
    s.station.assign(s.width * box_height, 0);
    s.x0 = static_cast<std::int32_t>(bx0);
    s.y0 = static_cast<std::int32_t>(by0);
    s.reach = reach;

    const float spacing = 4.0f * num::fmax(spacing_base, 1.0f);
    const std::size_t segments = points.size() == 1 ? 1 : points.size() - 1;
    float length = 0.0f;  // summed length of the segments before the current one
    for (std::size_t k = 0; k < segments; ++k) {
        const Point a = points[k];
        const Point b = points.size() == 1 ? points[0] : points[k + 1];
        // A segment has one station throughout, set by the length before it: with spacing 4 and
        // two segments of length 10, the stations are 0 and floor(10 / 4) = 2, and `stations`
        // becomes 3.
        const std::uint32_t st = num::saturate_cast<std::uint32_t>(std::floor(length / spacing));
        s.stations = std::max(s.stations, std::size_t{st} + 1);

        // Only pixels this segment can reach are visited; the limits of the whole box keep the
        // index below in range.
        const std::int64_t x0 = std::max(bx0, floor_i32(num::fmin(a.x, b.x) - reach));
        const std::int64_t x1 = std::min(bx1, ceil_i32(num::fmax(a.x, b.x) + reach));
        const std::int64_t y0 = std::max(by0, floor_i32(num::fmin(a.y, b.y) - reach));
        const std::int64_t y1 = std::min(by1, ceil_i32(num::fmax(a.y, b.y) + reach));
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len2 = ex * ex + ey * ey;
        for (std::int64_t y = y0; y <= y1; ++y) {
            const float cy = static_cast<float>(y) + 0.5f;
            for (std::int64_t x = x0; x <= x1; ++x) {
                const float cx = static_cast<float>(x) + 0.5f;
                float d;
                // A single point or a repeated one has no length, and the projection would divide
                // by zero.
                if (len2 > 0.0f) {
                    // Nearest point of the segment: the projection, held to its ends.
                    const float t = num::clamp(((cx - a.x) * ex + (cy - a.y) * ey) / len2, 0.0f, 1.0f);
                    // For a segment from (0, 0) to (4, 0) and pixel centre (5.5, 0.5), t is held
                    // to 1 and the distance is sqrt(1.5^2 + 0.5^2), about 1.58.
                    const float nx = cx - (a.x + t * ex), ny = cy - (a.y + t * ey);
                    d = std::sqrt(nx * nx + ny * ny);
                } else {
                    const float nx = cx - a.x, ny = cy - a.y;
                    d = std::sqrt(nx * nx + ny * ny);
                }
                const auto i = static_cast<std::size_t>(y - by0) * s.width + static_cast<std::size_t>(x - bx0);
                // Strictly nearer only: on a tie the earlier segment keeps the pixel.
                if (d < s.dist[i]) {
                    s.dist[i] = d;
                    s.station[i] = st;
                }
            }
        }
        // Added last, because the station above counts only the length before the segment.
        length += std::sqrt(len2);
    }
    return s;
}

std::vector<ShapePixel> Shape::iter() const {
    std::vector<ShapePixel> out;
    for (std::size_t i = 0; i < dist.size(); ++i) {
        // Drops the box corners outside the stroke's round ends, and pixels still at infinity when
        // `reach` is finite.
        if (!(dist[i] <= reach)) continue;
        out.push_back({x0 + static_cast<std::int32_t>(i % width), y0 + static_cast<std::int32_t>(i / width), dist[i],
                       station[i]});
    }
    return out;
}

}  // namespace corvel_engine::dust_fill
