#include "engine/geometry/warp.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::geometry {

namespace {

// The four pixels around a scan point and their weights; `inside` is false
// when the point is off the scan (its value is then 0).
struct Taps {
    bool inside = false;
    std::size_t i00 = 0, i01 = 0, i10 = 0, i11 = 0;  // sample offsets of (row, column) pairs
    float fa = 0.0f, fb = 0.0f;
};

// The whole-scan columns and rows of the four pixels around a scan point of
// a width x height scan, and the weights between them; nothing when the point
// is off the scan.
struct Corners {
    std::size_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    float fa = 0.0f, fb = 0.0f;
};

std::optional<Corners> corners_at(std::uint32_t width, std::uint32_t height, Point p) {
    if (width == 0 || height == 0) return std::nullopt;
    // Sample-index coordinates: pixel centres on whole numbers.
    const float a = p.x - 0.5f;
    const float b = p.y - 0.5f;
    const float last_a = static_cast<float>(width - 1);
    const float last_b = static_cast<float>(height - 1);
    // Written so that NaN coordinates fall outside.
    if (!(a >= 0.0f && b >= 0.0f && a <= last_a && b <= last_b)) return std::nullopt;
    const float fa0 = std::floor(a);
    const float fb0 = std::floor(b);
    Corners c;
    c.a0 = num::saturate_cast<std::uint32_t>(fa0);
    c.b0 = num::saturate_cast<std::uint32_t>(fb0);
    c.a1 = std::min<std::size_t>(c.a0 + 1, width - 1);
    c.b1 = std::min<std::size_t>(c.b0 + 1, height - 1);
    c.fa = a - fa0;
    c.fb = b - fb0;
    return c;
}

// The taps of corners at (a0, a1) x (b0, b1) of an image `row` pixels wide.
Taps taps_of(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1, std::size_t row, float fa, float fb) {
    Taps t;
    t.inside = true;
    t.i00 = (b0 * row + a0) * 3;
    t.i01 = (b0 * row + a1) * 3;
    t.i10 = (b1 * row + a0) * 3;
    t.i11 = (b1 * row + a1) * 3;
    t.fa = fa;
    t.fb = fb;
    return t;
}

Taps taps_at(const image::Image& image, Point p) {
    const std::optional<Corners> c = corners_at(image.width, image.height, p);
    if (!c) return {};
    return taps_of(c->a0, c->a1, c->b0, c->b1, image.width, c->fa, c->fb);
}

float read(const float* pixels, const Taps& t, int channel) {
    if (!t.inside) return 0.0f;
    const auto c = static_cast<std::size_t>(channel);
    const float top = (1.0f - t.fa) * pixels[t.i00 + c] + t.fa * pixels[t.i01 + c];
    const float bottom = (1.0f - t.fa) * pixels[t.i10 + c] + t.fa * pixels[t.i11 + c];
    return (1.0f - t.fb) * top + t.fb * bottom;
}

}  // namespace

SourceMap::SourceMap(std::uint32_t width, std::uint32_t height, float angle_degrees,
                     const std::optional<lens::LensOp>& lens)
    : center_x_(static_cast<float>(width) / 2.0f), center_y_(static_cast<float>(height) / 2.0f) {
    const float theta = angle_degrees * degrees_to_radians;
    cos_ = std::cos(theta);
    sin_ = std::sin(theta);
    if (lens && lens->has_geometry()) lens_ = lens;
}

Point SourceMap::straightened(Point canvas) const {
    const float dx = canvas.x - center_x_;
    const float dy = canvas.y - center_y_;
    return {(dx * cos_ + dy * sin_) + center_x_, (dy * cos_ - dx * sin_) + center_y_};
}

Point SourceMap::lens_point(Point s, float scale) const {
    const lens::LensOp& l = *lens_;
    const float qx = s.x - l.center_x;
    const float qy = s.y - l.center_y;
    const float ihd2 = l.inv_half_diagonal * l.inv_half_diagonal;
    const float f = 1.0f - l.k * (qx * qx + qy * qy) * ihd2;
    return {l.center_x + qx * f * scale, l.center_y + qy * f * scale};
}

std::array<Point, 3> SourceMap::channels(Point canvas) const {
    const Point s = straightened(canvas);
    if (!lens_) return {s, s, s};
    return {lens_point(s, lens_->scale_r), lens_point(s, lens_->scale_g), lens_point(s, lens_->scale_b)};
}

Point SourceMap::green(Point canvas) const {
    const Point s = straightened(canvas);
    return lens_ ? lens_point(s, 1.0f) : s;
}

float sample_bilinear(const image::Image& image, int channel, Point p) {
    return read(image.data.data(), taps_at(image, p), channel);
}

namespace {

// Fills `out`, the `canvas` part of the warped picture, by sampling through
// `map`; `taps` finds the four source pixels around a scan point.
template <class TapsAt>
void warp_into(image::Image& out, const SourceMap& map, const float* src, const image::PixelBox& canvas,
               const TapsAt& taps) {
    const std::size_t out_width = canvas.width();
    float* const dst = out.data.data();
    parallel::for_rows(canvas.height(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            float* row = dst + j * out_width * 3;
            const float py = static_cast<float>(j + canvas.y0) + 0.5f;
            for (std::size_t i = 0; i < out_width; ++i) {
                const Point p{static_cast<float>(i + canvas.x0) + 0.5f, py};
                float* px = row + 3 * i;
                if (map.has_lens()) {
                    const auto points = map.channels(p);
                    for (int c = 0; c < 3; ++c) px[c] = read(src, taps(points[static_cast<std::size_t>(c)]), c);
                } else {
                    const Taps t = taps(map.straightened(p));
                    for (int c = 0; c < 3; ++c) px[c] = read(src, t, c);
                }
            }
        }
    });
}

}  // namespace

image::Image warp(const image::Image& image, const std::optional<lens::LensOp>& lens, float angle_degrees) {
    const SourceMap map(image.width, image.height, angle_degrees, lens);
    if (!map.has_lens() && angle_degrees == 0.0f) return image;
    if (image.width == 0 || image.height == 0) return image;

    image::Image out = image.derived_for_overwrite(image.width, image.height);
    warp_into(out, map, image.data.data(), image::PixelBox{0, 0, image.width, image.height},
              [&](Point q) { return taps_at(image, q); });
    return out;
}

namespace {

// `taps_at` for a scan of width x height of which only `part` (holding the
// pixels of `box`) is at hand: the same taps and weights, the offsets taken
// into the part. A tap outside the part is held at its edge (`source_box`
// keeps that from happening).
Taps part_taps_at(const image::Image& part, const image::PixelBox& box, std::uint32_t width, std::uint32_t height,
                  Point p) {
    if (part.width == 0 || part.height == 0) return {};
    const std::optional<Corners> c = corners_at(width, height, p);
    if (!c) return {};
    const auto local = [](std::size_t i, std::uint32_t first, std::uint32_t count) {
        const std::size_t j = i < first ? 0 : i - first;
        return std::min<std::size_t>(j, count - 1);
    };
    return taps_of(local(c->a0, box.x0, part.width), local(c->a1, box.x0, part.width),
                   local(c->b0, box.y0, part.height), local(c->b1, box.y0, part.height), part.width, c->fa, c->fb);
}

}  // namespace

image::Image warp_part(const image::Image& part, const image::PixelBox& part_box, std::uint32_t width,
                       std::uint32_t height, const std::optional<lens::LensOp>& lens, float angle_degrees,
                       const image::PixelBox& canvas) {
    const SourceMap map(width, height, angle_degrees, lens);
    image::Image out = part.derived_for_overwrite(canvas.width(), canvas.height());
    warp_into(out, map, part.data.data(), canvas,
              [&](Point q) { return part_taps_at(part, part_box, width, height, q); });
    return out;
}

image::PixelBox source_box(std::uint32_t width, std::uint32_t height, const std::optional<lens::LensOp>& lens,
                           float angle_degrees, const image::PixelBox& canvas) {
    if (width == 0 || height == 0 || canvas.width() == 0 || canvas.height() == 0) return {};
    const SourceMap map(width, height, angle_degrees, lens);
    float min_x = std::numeric_limits<float>::infinity(), min_y = min_x;
    float max_x = -min_x, max_y = -min_x;
    const auto take = [&](std::uint32_t x, std::uint32_t y) {
        const Point p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        for (const Point q : map.channels(p)) {
            // A NaN point reads nothing.
            if (!(q.x == q.x) || !(q.y == q.y)) continue;
            min_x = std::min(min_x, q.x);
            max_x = std::max(max_x, q.x);
            min_y = std::min(min_y, q.y);
            max_y = std::max(max_y, q.y);
        }
    };
    for (std::uint32_t x = canvas.x0; x < canvas.x1; ++x) {
        take(x, canvas.y0);
        take(x, canvas.y1 - 1);
    }
    for (std::uint32_t y = canvas.y0; y < canvas.y1; ++y) {
        take(canvas.x0, y);
        take(canvas.x1 - 1, y);
    }
    if (!(min_x <= max_x) || !(min_y <= max_y)) return {};
    // Taps: floor(p - 0.5) and the pixel after it; four more pixels of slack.
    constexpr float slack = 4.0f;
    const auto low = [](float v, std::uint32_t side) {
        const float f = std::floor(v - 0.5f - slack);
        return f <= 0.0f ? 0u : std::min(num::saturate_cast<std::uint32_t>(f), side);
    };
    const auto high = [](float v, std::uint32_t side) {
        const float f = std::floor(v - 0.5f + slack) + 2.0f;
        return f <= 0.0f ? 0u : std::min(num::saturate_cast<std::uint32_t>(f), side);
    };
    image::PixelBox box{low(min_x, width), low(min_y, height), high(max_x, width), high(max_y, height)};
    if (box.x1 < box.x0) box.x1 = box.x0;
    if (box.y1 < box.y0) box.y1 = box.y0;
    return box;
}

image::Image straighten(const image::Image& image, float angle_degrees) {
    return warp(image, std::nullopt, angle_degrees);
}

}  // namespace corvel_engine::geometry
