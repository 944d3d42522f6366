/*
 * Copies clean pixels over each spot, and predicts which pixels such a pass can change. heal_with
 * turns a spot into a Patch in pixel units, offers it to the fill if it is marked for that, and
 * otherwise hands it to the circle or the stroke clone. Both clones settle a whole-pixel offset to
 * the source, then a gain per channel, then collect Write records that apply_writes blends in at
 * the end. area_touched_with repeats the same radius and edge arithmetic without an image, so the
 * two must change together.
 */
#include "engine/dust/heal.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/core/numeric.hpp"
#include "engine/dust/params.hpp"
#include "engine/dust/source.hpp"
#include "engine/dust_fill/fill.hpp"
#include "engine/dust_fill/shape.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::dust {

namespace {

using Rgb3 = std::array<float, 3>;

// Whole-pixel positions far off any image are held here and reaches are cut
// here, so that no offset arithmetic can overflow; neither changes which
// pixels of a real image are read or written.
constexpr std::int64_t far_off = std::int64_t{1} << 34;
// With reaches held to 2^30, dx * dx + dy * dy is at most 2^61 and fits a signed 64-bit integer.
constexpr std::int64_t max_reach = std::int64_t{1} << 30;

constexpr float stroke_side = 2.5f;  // an unsourced stroke copies from this many radii beside itself

std::int64_t trunc_px(float v) { return std::clamp(num::saturate_cast<std::int64_t>(v), -far_off, far_off); }

// Rounds up so that the outermost partial pixel is still visited: 7.2 gives 8, and the distance
// test inside the loops drops whatever lies too far out.
std::int64_t reach_of(float v) {
    return std::min(num::saturate_cast<std::int64_t>(std::ceil(v)), max_reach);
}

// Makes no bounds check; callers clip x and y to the image beforehand.
float* pixel(image::Image& im, std::int64_t x, std::int64_t y) {
    return im.data.data() + (static_cast<std::size_t>(y) * im.width + static_cast<std::size_t>(x)) * 3;
}

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The offsets o in [-reach, reach] that keep both a + o and b + o in [0, size).
struct Span {
    std::int64_t lo, hi;
};
// Clips two windows at once, so a pixel is visited only if its partner exists too. With reach 5, a
// = 2, b = 8 and size 10 the result is -2..1: a covers 0..3 and b covers 6..9. When nothing fits,
// lo exceeds hi and the caller's loop does not run.
Span common(std::int64_t reach, std::int64_t a, std::int64_t b, std::int64_t size) {
    return {std::max({-reach, -a, -b}), std::min({reach, size - 1 - a, size - 1 - b})};
}

// What healing one spot works with.
struct Patch {
    float r;       // radius in pixels
    float inner;   // full strength out to here, in radii
    float outer;   // nothing beyond here
    float a;       // strength
    Rgb3 gain{1.0f, 1.0f, 1.0f};

    // Smooth falloff from `a` at inner to 0 at outer: with inner 1.0 and outer 1.5, d = 1.25 gives
    // t = 0.5 and half of `a`. Callers must drop d > outer first, because a negative t would make
    // the weight rise again. That test also means the division is reached only when outer > inner.
    float weight(float d) const {
        if (d <= inner) return a;
        const float t = (outer - d) / (outer - inner);
        return a * t * t * (3.0f - 2.0f * t);
    }
};

// One pending pixel; `value` already has the gain applied, so only the blend remains.
struct Write {
    std::int64_t x, y;
    float weight;
    Rgb3 value;
};

// The writes of one spot, applied after all of its reads. A write of weight
// 0 changes nothing and is not made.
void apply_writes(image::Image& img, const std::vector<Write>& writes) {
    for (const Write& wr : writes) {
        // Written as a negated comparison so that a NaN weight is skipped as well.
        if (!(wr.weight > 0.0f)) continue;
        float* p = pixel(img, wr.x, wr.y);
        for (std::size_t c = 0; c < 3; ++c) p[c] = wr.value[c] * wr.weight + p[c] * (1.0f - wr.weight);
    }
}

void clone_circle(const DustParams& params, image::Image& img, const Spot& spot, Patch patch) {
    const auto fw = static_cast<float>(img.width), fh = static_cast<float>(img.height);
    const Point c{spot.x * fw, spot.y * fh};
    // The suggestion is made on the image as it stands now, with earlier spots already healed, so
    // it can depend on list order.
    const Point src = spot.source ? *spot.source : suggest_source_with(params, img, spot.x, spot.y, spot.radius);
    const Point s{src.x * fw, src.y * fh};
    if (!finite(s)) return;

    const auto dst_ring = ring_mean(img, c.x, c.y, patch.r, params.ring_factor * patch.r);
    const auto src_ring = ring_mean(img, s.x, s.y, patch.r, params.ring_factor * patch.r);
    // Both rings must hold at least one pixel, even for an exact spot, which does not use their
    // means.
    if (!dst_ring || !src_ring) return;
    if (!spot.exact) {
        for (std::size_t k = 0; k < 3; ++k)
            patch.gain[k] = num::clamp((*dst_ring)[k] / num::fmax((*src_ring)[k], 1e-6f), params.gain_min,
                                       params.gain_max);
    }

    // ring_mean truncates its centre the same way, so the rings and the copied disc share one
    // centre pixel. Whole-pixel centres also mean samples are copied as they are, without
    // interpolation.
    const std::int64_t cx = trunc_px(c.x), cy = trunc_px(c.y), sx = trunc_px(s.x), sy = trunc_px(s.y);
    const std::int64_t reach = reach_of(patch.outer * patch.r);
    const Span rows = common(reach, cy, sy, img.height);
    const Span cols = common(reach, cx, sx, img.width);
    std::vector<Write> writes;
    for (std::int64_t dy = rows.lo; dy <= rows.hi; ++dy) {
        for (std::int64_t dx = cols.lo; dx <= cols.hi; ++dx) {
            // Distance in radii, the unit of inner and outer.
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy)) / patch.r;
            if (d > patch.outer) continue;
            const float* p = pixel(img, sx + dx, sy + dy);
            writes.push_back({cx + dx, cy + dy, patch.weight(d),
                              {p[0] * patch.gain[0], p[1] * patch.gain[1], p[2] * patch.gain[2]}});
        }
    }
    apply_writes(img, writes);
}

void clone_stroke(const DustParams& params, image::Image& img, const Spot& spot, std::span<const Point> pts,
                  Patch patch) {
    const auto fw = static_cast<float>(img.width), fh = static_cast<float>(img.height);
    const auto w = static_cast<std::int64_t>(img.width), h = static_cast<std::int64_t>(img.height);
    const Point first = pts.front(), last = pts.back();
    Point s{};
    if (spot.source) {
        s = {spot.source->x * fw, spot.source->y * fh};
    } else {
        // Beside the stroke, square to its overall direction.
        const float vx = last.x - first.x, vy = last.y - first.y;
        // Turns the first-to-last vector by a quarter: a stroke running 100 pixels to the right
        // with r = 4 gets a source 10 pixels further down. If both ends coincide there is no
        // direction to divide by, and the source goes straight down.
        const float len = std::sqrt(vx * vx + vy * vy);
        const float side = stroke_side * patch.r;
        s = len > 0.001f ? Point{first.x + side * (-vy / len), first.y + side * (vx / len)}
                         : Point{first.x, first.y + side};
    }
    if (!finite(s)) return;
    // One rounded offset, taken at the first point, serves the whole stroke, so the copied strip
    // keeps its shape.
    const std::int64_t ox = std::clamp(num::saturate_cast<std::int64_t>(num::round_half_away(s.x - first.x)), -far_off, far_off);
    const std::int64_t oy = std::clamp(num::saturate_cast<std::int64_t>(num::round_half_away(s.y - first.y)), -far_off, far_off);
    const auto source_inside = [&](std::int64_t x, std::int64_t y) {
        return x + ox >= 0 && y + oy >= 0 && x + ox < w && y + oy < h;
    };

    // The limit is the larger of the soft edge and the gain ring, because both loops below read
    // this one distance field.
    const dust_fill::Shape shape = dust_fill::Shape::make(
        pts, img.width, img.height, patch.r, num::fmax(patch.outer, params.ring_factor) * patch.r);
    // Cells run row by row from (x0, y0): with width 10, cell 23 is column 3 of row 2.
    const auto cell_x = [&](std::size_t i) { return std::int64_t{shape.x0} + static_cast<std::int64_t>(i % shape.width); };
    const auto cell_y = [&](std::size_t i) { return std::int64_t{shape.y0} + static_cast<std::int64_t>(i / shape.width); };

    if (!spot.exact) {
        std::array<double, 3> dst{}, src{};
        bool any = false;
        const float ring_outer = params.ring_factor * patch.r;
        for (std::size_t i = 0; i < shape.dist.size(); ++i) {
            const float d = shape.dist[i];
            if (!(patch.r <= d && d <= ring_outer)) continue;
            const std::int64_t x = cell_x(i), y = cell_y(i);
            // Only the source side is tested, so the shape's cells must themselves lie inside the
            // image. Skipping the pair as a whole keeps both sums over the same number of pixels,
            // so their ratio equals the ratio of the means and no count is needed.
            if (!source_inside(x, y)) continue;
            const float* q = pixel(img, x, y);
            const float* p = pixel(img, x + ox, y + oy);
            for (std::size_t k = 0; k < 3; ++k) {
                dst[k] += q[k];
                src[k] += p[k];
            }
            any = true;
        }
        // Without a single usable pair there is no gain to match by, and the stroke is left
        // unhealed.
        if (!any) return;
        for (std::size_t k = 0; k < 3; ++k)
            patch.gain[k] = num::clamp(static_cast<float>(dst[k] / std::fmax(src[k], 1e-9)), params.gain_min,
                                       params.gain_max);
    }

    std::vector<Write> writes;
    for (std::size_t i = 0; i < shape.dist.size(); ++i) {
        // Cells without a finite distance are not part of the stroke's surroundings.
        if (!std::isfinite(shape.dist[i])) continue;
        const float d = shape.dist[i] / patch.r;
        if (!(d <= patch.outer)) continue;
        const std::int64_t x = cell_x(i), y = cell_y(i);
        if (!source_inside(x, y)) continue;
        const float* p = pixel(img, x + ox, y + oy);
        writes.push_back({x, y, patch.weight(d), {p[0] * patch.gain[0], p[1] * patch.gain[1], p[2] * patch.gain[2]}});
    }
    apply_writes(img, writes);
}

float long_edge(std::uint32_t width, std::uint32_t height) { return static_cast<float>(std::max(width, height)); }

}  // namespace

std::optional<std::array<float, 3>> ring_mean(const image::Image& image, float cx, float cy, float inner,
                                              float outer) {
    const std::int64_t reach = reach_of(outer);
    if (reach < 0) return std::nullopt;
    const std::int64_t px = trunc_px(cx), py = trunc_px(cy);
    // Passing the same centre twice reduces the clipping to a single window.
    const Span rows = common(reach, py, py, image.height);
    const Span cols = common(reach, px, px, image.width);
    std::array<double, 3> sum{};
    std::size_t n = 0;
    for (std::int64_t dy = rows.lo; dy <= rows.hi; ++dy) {
        for (std::int64_t dx = cols.lo; dx <= cols.hi; ++dx) {
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            if (!(inner <= d && d <= outer)) continue;
            const float* p =
                image.data.data() + (static_cast<std::size_t>(py + dy) * image.width + static_cast<std::size_t>(px + dx)) * 3;
            for (std::size_t c = 0; c < 3; ++c) sum[c] += static_cast<double>(p[c]);
            ++n;
        }
    }
    if (n == 0) return std::nullopt;
    const auto count = static_cast<double>(n);
    return std::array<float, 3>{static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                                static_cast<float>(sum[2] / count)};
}

void heal_with(const DustParams& params, image::Image& image, std::span<const Spot> spots) {
    const auto samples = image::sample_count(image.width, image.height);
    // The clones index the samples by width and height alone, so a buffer of another size must be
    // turned away here.
    if (!samples || *samples != image.data.size()) return;
    for (const Spot& spot : spots) {
        if (spot.hidden) continue;
        const std::vector<Point> pts = spot.points_px(image.width, image.height);
        if (!std::all_of(pts.begin(), pts.end(), finite)) continue;
        // A fill that declines the spot falls through to the clone below.
        if (spot.fill && dust_fill::fill_spot(image, spot)) continue;

        const Spot::CloneEdge edge = spot.clone_edge(params);
        // The radius is a fraction of the longer side: 0.002 on a 6000 x 4000 image is 12 pixels,
        // unless min_heal_radius is larger. A NaN opacity counts as full strength.
        Patch patch{num::fmax(spot.radius * long_edge(image.width, image.height), params.min_heal_radius), edge.inner,
                    edge.outer, std::isnan(spot.opacity) ? 1.0f : num::clamp(spot.opacity, 0.0f, 1.0f)};
        if (spot.is_stroke()) {
            clone_stroke(params, image, spot, pts, patch);
        } else {
            clone_circle(params, image, spot, patch);
        }
    }
}

void heal(image::Image& image, std::span<const Spot> spots) { heal_with(DustParams{}, image, spots); }

std::optional<TouchedArea> area_touched_with(const DustParams& params, const Spot& spot, std::uint32_t width,
                                             std::uint32_t height) {
    if (spot.hidden) return std::nullopt;
    const std::vector<Point> pts = spot.points_px(width, height);
    if (!std::all_of(pts.begin(), pts.end(), finite)) return std::nullopt;
    const float outer = spot.clone_edge(params).outer;
    const float r = num::fmax(spot.radius * long_edge(width, height), params.min_heal_radius);
    // The 2 extra pixels cover truncation of the centre, which moves a negative one right by less
    // than a pixel, and the exclusive end. For x = -0.5 and a reach of 5, column 5 is the last
    // written, and x1 = 6.5 still takes it in.
    const float margin = std::ceil(outer * r) + 2.0f;
    // Starts from the first point, so points_px must return at least one.
    float x0 = pts.front().x, y0 = pts.front().y, x1 = x0, y1 = y0;
    for (const Point& p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    x0 -= margin;
    y0 -= margin;
    x1 += margin;
    y1 += margin;
    // Joined to the clone's box rather than replacing it, since a declined fill ends up cloned.
    if (spot.fill) {
        const dust_fill::FillArea fill = dust_fill::area(spot, width, height);
        x0 = num::fmin(x0, fill.min_x);
        y0 = num::fmin(y0, fill.min_y);
        x1 = num::fmax(x1, fill.max_x);
        y1 = num::fmax(y1, fill.max_y);
    }
    // Low edges round down and high edges round up, so the box never shrinks. A box wholly outside
    // collapses: 103.2..120.7 at width 100 becomes 100..100 and is reported as nothing.
    const auto low = [](float v, std::uint32_t size) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(num::saturate_cast<std::int64_t>(std::floor(v)), 0, size));
    };
    const auto high = [](float v, std::uint32_t size) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(num::saturate_cast<std::int64_t>(std::ceil(v)), 0, size));
    };
    const TouchedArea a{low(x0, width), low(y0, height), high(x1, width), high(y1, height)};
    if (a.x0 < a.x1 && a.y0 < a.y1) return a;
    return std::nullopt;
}

// Matches heal; after heal_with, use the variant that takes the same parameters, as they set the
// radius floor and the edge.
std::optional<TouchedArea> area_touched(const Spot& spot, std::uint32_t width, std::uint32_t height) {
    return area_touched_with(DustParams{}, spot, width, height);
}

RowRange rows_touched_with(const DustParams& params, std::span<const Spot> spots, std::uint32_t width,
                           std::uint32_t height) {
    // Starts inverted, so that a list touching nothing ends with start >= end. The result is one
    // span, gaps included: rows 10..20 and 50..60 give 10..60.
    std::uint32_t start = height, end = 0;
    for (const Spot& spot : spots) {
        if (const auto a = area_touched_with(params, spot, width, height)) {
            start = std::min(start, a->y0);
            end = std::max(end, a->y1);
        }
    }
    return start < end ? RowRange{start, end} : RowRange{};
}

RowRange rows_touched(std::span<const Spot> spots, std::uint32_t width, std::uint32_t height) {
    return rows_touched_with(DustParams{}, spots, width, height);
}

}  // namespace corvel_engine::dust
