#include "engine/dust_fill/fill.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/numeric.hpp"
#include "engine/dust/contrast.hpp"
#include "engine/dust/spot.hpp"
#include "engine/dust_fill/band.hpp"
#include "engine/dust_fill/filters.hpp"
#include "engine/dust_fill/grain.hpp"
#include "engine/dust_fill/shape.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::dust_fill {

namespace {

constexpr float ring_reach = 1.6f;       // the ring compared with the speck ends here, in radii
constexpr float min_outlier_step = 0.03f;  // a speck pixel differs from the ring median by more than this
constexpr float strong_dev = 1.0f;       // a speck this far (log units) from its ring is strong
constexpr std::size_t large_count = 1000;
constexpr std::int32_t ref_first = 11;  // rings whose level the halo is measured against
constexpr std::int32_t ref_last = 19;
constexpr std::int32_t max_halo = 8;
constexpr float over_relax = 1.85f;
constexpr float settled = 1e-4f;
constexpr float area_pad = 10.0f;

std::int32_t floor_i32(float v) { return num::saturate_cast<std::int32_t>(std::floor(v)); }
std::int32_t ceil_i32(float v) { return num::saturate_cast<std::int32_t>(std::ceil(v)); }

const float* pixel(const image::Image& im, std::int64_t x, std::int64_t y) {
    return im.data.data() + (static_cast<std::size_t>(y) * im.width + static_cast<std::size_t>(x)) * 3;
}

// The mean of a pixel's three channel logs.
float log_mean(const image::Image& im, std::int64_t x, std::int64_t y) {
    const float* p = pixel(im, x, y);
    return (dust::log_value(p[0]) + dust::log_value(p[1]) + dust::log_value(p[2])) / 3.0f;
}

// Robust ring statistics per station; a station without ring pixels has none.
using StationStats = std::map<std::size_t, Robust>;

Robust station_stats(const StationStats& stats, std::size_t station) {
    const auto it = stats.find(station);
    return it == stats.end() ? Robust{} : it->second;
}

// The speck pixels of a circle from its dust finder outline, or the centre
// pixel when the outline selects none; nothing when the mask does not decode.
std::optional<std::vector<InteriorCell>> outline_cells(const dust::Spot& spot, std::uint32_t w, std::uint32_t h,
                                                       float rpx) {
    if (spot.is_stroke() || !spot.mask) return std::nullopt;
    const dust::SpotMask& m = *spot.mask;
    const auto bits = m.cells();
    if (!bits) return std::nullopt;
    const float cx = spot.x * static_cast<float>(w), cy = spot.y * static_cast<float>(h);
    const auto [x0, y0, x1, y1] = m.rect;
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    const auto mw = static_cast<float>(m.width), mh = static_cast<float>(m.height);
    const std::int64_t row0 = std::max<std::int64_t>(0, std::min(floor_i32(y0 * fh), floor_i32(cy - rpx)));
    const std::int64_t row1 = std::min<std::int64_t>(std::int64_t{h} - 1, std::max(ceil_i32(cy + rpx), ceil_i32(y1 * fh)));
    const std::int64_t col0 = std::max<std::int64_t>(0, std::min(floor_i32(x0 * fw), floor_i32(cx - rpx)));
    const std::int64_t col1 = std::min<std::int64_t>(std::int64_t{w} - 1, std::max(ceil_i32(cx + rpx), ceil_i32(x1 * fw)));
    std::vector<InteriorCell> cells;
    for (std::int64_t y = row0; y <= row1; ++y) {
        const float v = ((static_cast<float>(y) + 0.5f) / fh - y0) / (y1 - y0) * mh;
        if (!(v >= 0.0f && v < mh)) continue;
        for (std::int64_t x = col0; x <= col1; ++x) {
            const float u = ((static_cast<float>(x) + 0.5f) / fw - x0) / (x1 - x0) * mw;
            if (!(u >= 0.0f && u < mw)) continue;
            const std::size_t cell = static_cast<std::size_t>(v) * m.width + static_cast<std::size_t>(u);
            if ((*bits)[cell]) cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0});
        }
    }
    if (cells.empty()) cells.push_back({floor_i32(cx), floor_i32(cy), 0});
    return cells;
}

// How many rings around the speck still lean the way the speck does (0 to 8).
std::int32_t halo(const Band& band, const std::vector<std::optional<float>>& residual) {
    const auto residuals_of = [&](std::size_t from, std::size_t to) {
        std::vector<float> out;
        for (std::size_t i = from; i < to; ++i)
            if (residual[i]) out.push_back(*residual[i]);
        return out;
    };
    const auto core = median_mad(residuals_of(0, band.upto(0)));
    const auto ref = median_mad(residuals_of(band.upto(ref_first - 1), band.upto(ref_last)));
    if (!core || !ref) return 0;
    const float sign = core->median < 0.0f ? -1.0f : 1.0f;
    const float threshold = 0.35f * ref->sigma + 0.002f;
    std::int32_t width = 0;
    for (std::int32_t k = 1; k <= max_halo; ++k) {
        const auto ring = median_mad(residuals_of(band.upto(k - 1), band.upto(k)));
        if (!ring || !(sign * ring->median > threshold)) break;
        width = k;
    }
    return width;
}

// Replaces the first `fill_count` cells of `log` by a membrane: a smooth
// solution of Laplace's equation with the rest of the band held fixed.
void membrane_fill(const Band& band, Planes& log, std::size_t fill_count, std::int64_t thickness) {
    const auto gw = static_cast<std::int64_t>(band.grid_width), gh = static_cast<std::int64_t>(band.grid_height);
    // The band index at image pixel (x, y), or no_cell off the grid or the band.
    const auto at = [&](std::int64_t x, std::int64_t y) {
        const std::int64_t gx = x - band.x0, gy = y - band.y0;
        if (gx < 0 || gy < 0 || gx >= gw || gy >= gh) return no_cell;
        return band.map[static_cast<std::size_t>(gy) * band.grid_width + static_cast<std::size_t>(gx)];
    };
    constexpr std::array<std::array<std::int64_t, 2>, 4> steps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

    // First estimate: inverse-distance mean of the nearest boundary cell along
    // the row and the column, both ways.
    for (std::size_t i = 0; i < fill_count; ++i) {
        std::array<float, 3> sum{};
        float weights = 0.0f;
        for (const auto& [sx, sy] : steps) {
            for (std::int64_t d = 1;; ++d) {
                const std::uint32_t j = at(band.cells[i].x + d * sx, band.cells[i].y + d * sy);
                if (j == no_cell) break;
                if (j < fill_count) continue;
                const float wgt = 1.0f / static_cast<float>(d);
                for (std::size_t c = 0; c < 3; ++c) sum[c] += wgt * log[c][j];
                weights += wgt;
                break;
            }
        }
        if (weights > 0.0f)
            for (std::size_t c = 0; c < 3; ++c) log[c][i] = sum[c] / weights;
    }

    struct Neighbours {
        std::array<std::uint32_t, 4> index{};
        std::size_t count = 0;
    };
    std::vector<Neighbours> nbs(fill_count);
    for (std::size_t i = 0; i < fill_count; ++i) {
        for (const auto& [sx, sy] : steps) {
            const std::uint32_t j = at(band.cells[i].x + sx, band.cells[i].y + sy);
            if (j != no_cell) nbs[i].index[nbs[i].count++] = j;
        }
    }

    // Over-relaxed Gauss-Seidel sweeps in band order.
    const std::int64_t sweeps = std::min<std::int64_t>(std::max<std::int64_t>(6 * thickness + 40, 60), 400);
    for (std::int64_t s = 0; s < sweeps; ++s) {
        float largest = 0.0f;
        for (std::size_t i = 0; i < fill_count; ++i) {
            const Neighbours& nb = nbs[i];
            if (nb.count == 0) continue;
            for (std::size_t c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (std::size_t k = 0; k < nb.count; ++k) sum += log[c][nb.index[k]];
                const float delta = over_relax * (sum / static_cast<float>(nb.count) - log[c][i]);
                log[c][i] += delta;
                largest = num::fmax(largest, std::fabs(delta));
            }
        }
        if (s >= 8 && largest < settled) break;
    }
}

// Opacity as a blend strength; a value that is not a number counts as 1.
float strength(float opacity) { return std::isnan(opacity) ? 1.0f : num::clamp(opacity, 0.0f, 1.0f); }

}  // namespace

bool fill_spot(image::Image& image, const dust::Spot& spot) {
    const std::uint32_t w = image.width, h = image.height;
    if (w < 4 || h < 4) return false;
    const auto samples = image::sample_count(w, h);
    if (!samples || *samples != image.data.size()) return false;
    const std::vector<Point> points = spot.points_px(w, h);
    for (const Point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;

    // Shape: distance to the stroke and station of every pixel near it.
    const float rpx = num::fmax(static_cast<float>(std::max(w, h)) * spot.radius, 1.0f);
    const Shape shape = Shape::make(points, w, h, rpx, ring_reach * rpx);
    const std::vector<ShapePixel> near = shape.iter();

    // Ring statistics per station.
    std::map<std::size_t, std::vector<float>> ring_samples;
    for (const ShapePixel& p : near) {
        if (rpx < p.distance && p.distance <= ring_reach * rpx) ring_samples[p.station].push_back(log_mean(image, p.x, p.y));
    }
    StationStats stats;
    for (const auto& [station, values] : ring_samples) {
        if (const auto r = median_mad(values)) stats[station] = *r;
    }

    // Interior: the outline, else the outliers, else the whole stroke.
    std::vector<InteriorCell> interior;
    if (auto outline = outline_cells(spot, w, h, rpx)) {
        interior = std::move(*outline);
    } else {
        for (const ShapePixel& p : near) {
            if (!(p.distance <= rpx)) continue;
            const Robust st = station_stats(stats, p.station);
            if (std::fabs(log_mean(image, p.x, p.y) - st.median) > num::fmax(3.0f * st.sigma, min_outlier_step))
                interior.push_back({p.x, p.y, p.station});
        }
        if (interior.size() < 2) {
            if (!spot.is_stroke()) return false;
            interior.clear();
            for (const ShapePixel& p : near)
                if (p.distance <= rpx) interior.push_back({p.x, p.y, p.station});
        }
    }
    std::erase_if(interior, [&](const InteriorCell& c) {
        return c.x < 0 || c.y < 0 || std::int64_t{c.x} >= std::int64_t{w} || std::int64_t{c.y} >= std::int64_t{h};
    });
    if (interior.empty()) return false;

    // Strength, size and thickness of the speck.
    float maxdev = 0.0f;
    std::int64_t min_x = std::numeric_limits<std::int64_t>::max(), min_y = min_x;
    std::int64_t max_x = std::numeric_limits<std::int64_t>::min(), max_y = max_x;
    for (const InteriorCell& c : interior) {
        maxdev = num::fmax(maxdev, std::fabs(station_stats(stats, c.station).median - log_mean(image, c.x, c.y)));
        min_x = std::min<std::int64_t>(min_x, c.x);
        max_x = std::max<std::int64_t>(max_x, c.x);
        min_y = std::min<std::int64_t>(min_y, c.y);
        max_y = std::max<std::int64_t>(max_y, c.y);
    }
    const bool strong_or_large = maxdev > strong_dev || interior.size() > large_count;
    const std::int64_t thickness = std::min(max_x - min_x + 1, max_y - min_y + 1);

    // The band and its log pixels.
    const Band band = Band::build(interior, w, h);
    const std::size_t n = band.cells.size();
    Planes log;
    for (auto& plane : log) plane.resize(n);
    std::vector<float> level(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float* p = pixel(image, band.cells[i].x, band.cells[i].y);
        for (std::size_t c = 0; c < 3; ++c) log[c][i] = dust::log_value(p[c]);
        level[i] = (log[0][i] + log[1][i] + log[2][i]) / 3.0f;
    }

    // Residuals against each station's level on rings 11 to 19.
    std::map<std::uint32_t, std::vector<float>> ref_levels;
    for (std::size_t i = band.upto(ref_first - 1); i < band.upto(ref_last); ++i)
        ref_levels[band.station[i]].push_back(level[i]);
    std::map<std::uint32_t, float> ref;
    for (const auto& [station, values] : ref_levels) {
        if (const auto r = median_mad(values)) ref[station] = r->median;
    }
    std::vector<std::optional<float>> residual(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (const auto it = ref.find(band.station[i]); it != ref.end()) residual[i] = level[i] - it->second;
    }

    // The fill region: the speck and its halo, one ring more.
    const std::int32_t halo_width = halo(band, residual);
    const std::int32_t grow = halo_width < 2 && strong_or_large ? 2 : halo_width + 1;
    const std::size_t fill_count = band.upto(grow);

    membrane_fill(band, log, fill_count, thickness);

    // Grain measured around the fill, made anew inside it.
    const Planes residuals = grain_residuals(band, log, grow);
    if (const auto grain = Grain::measure(band, residuals, band.upto(grow + 3), band.upto(grow + 10))) {
        const Planes noise = grain->noise(band, grow, fill_count, spot.x, spot.y, spot.radius);
        add_grain(log, residuals, *grain, noise, fill_count);
    }

    // Write back, blended by the opacity.
    const float o = strength(spot.opacity);
    for (std::size_t i = 0; i < fill_count; ++i) {
        float* p = image.data.data() +
                   (static_cast<std::size_t>(band.cells[i].y) * w + static_cast<std::size_t>(band.cells[i].x)) * 3;
        for (std::size_t c = 0; c < 3; ++c) {
            const float filled = std::exp(log[c][i]);
            p[c] = o >= 1.0f ? filled : p[c] + (filled - p[c]) * o;
        }
    }
    return true;
}

FillArea area(const dust::Spot& spot, std::uint32_t width, std::uint32_t height) {
    const float r = num::fmax(static_cast<float>(std::max(width, height)) * spot.radius, 1.0f);
    constexpr float inf = std::numeric_limits<float>::infinity();
    FillArea a{inf, inf, -inf, -inf};
    const auto take = [&a](float x0, float y0, float x1, float y1) {
        a.min_x = num::fmin(a.min_x, x0);
        a.min_y = num::fmin(a.min_y, y0);
        a.max_x = num::fmax(a.max_x, x1);
        a.max_y = num::fmax(a.max_y, y1);
    };
    for (const Point& p : spot.points_px(width, height)) take(p.x - r, p.y - r, p.x + r, p.y + r);
    if (spot.mask) {
        const auto [x0, y0, x1, y1] = spot.mask->rect;
        const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
        // Either corner order: an inverted rectangle still selects cells between its edges.
        take(num::fmin(x0, x1) * fw, num::fmin(y0, y1) * fh, num::fmax(x0, x1) * fw, num::fmax(y0, y1) * fh);
    }
    return {a.min_x - area_pad, a.min_y - area_pad, a.max_x + area_pad, a.max_y + area_pad};
}

}  // namespace corvel_engine::dust_fill
