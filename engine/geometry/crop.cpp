#include "engine/geometry/crop.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/analysis/analysis.hpp"
#include "engine/core/numeric.hpp"
#include "engine/geometry/warp.hpp"
#include "engine/settings/settings.hpp"

namespace corvel_engine::geometry {

namespace {

using settings::CropRect;

// The points of a rectangle tested against the scan, in half-sizes from its
// centre: the four corners, then the four edge midpoints.
constexpr std::array<Point, 8> test_points{{
    {-1.0f, -1.0f},
    {1.0f, -1.0f},
    {1.0f, 1.0f},
    {-1.0f, 1.0f},
    {0.0f, -1.0f},
    {1.0f, 0.0f},
    {0.0f, 1.0f},
    {-1.0f, 0.0f},
}};

// Whether a scan point lies at least the margin inside a w x h scan (NaN does not).
bool inside_margin(Point p, float w, float h) {
    return p.x >= crop_margin_px && p.x <= w - crop_margin_px && p.y >= crop_margin_px && p.y <= h - crop_margin_px;
}

// A fraction held within 0..1 the way the renderers read it: NaN counts as 0.
float unit(float v) {
    return std::isnan(v) ? 0.0f : num::clamp(v, 0.0f, 1.0f);
}

// A fraction of `size` at the whole pixel where a renderer cuts.
std::uint32_t cut_pixel(float fraction, std::uint32_t size) {
    const float p = num::round_half_away(unit(fraction) * static_cast<float>(size));
    return std::min(num::saturate_cast<std::uint32_t>(p), size);
}

}  // namespace

CropRect frame_on_canvas(const CropRect& rect, const lens::LensOp& lens, std::uint32_t width, std::uint32_t height) {
    if (lens.k == 0.0f) return rect;
    const auto w = static_cast<float>(std::max(width, 1u));
    const auto h = static_cast<float>(std::max(height, 1u));
    const float left = rect.x0 * w, right = rect.x1 * w;
    const float top = rect.y0 * h, bottom = rect.y1 * h;
    const float mid_x = (left + right) * 0.5f;
    const float mid_y = (top + bottom) * 0.5f;
    const Point tl = lens.from_scan(left, top), tr = lens.from_scan(right, top);
    const Point bl = lens.from_scan(left, bottom), br = lens.from_scan(right, bottom);
    const Point ml = lens.from_scan(left, mid_y), mr = lens.from_scan(right, mid_y);
    const Point tm = lens.from_scan(mid_x, top), bm = lens.from_scan(mid_x, bottom);
    // The innermost of each side's three points, so the rectangle stays on
    // the corrected picture; num::fmax/fmin pass over a NaN coordinate.
    return {
        num::fmax(num::fmax(tl.x, ml.x), bl.x) / w,
        num::fmax(num::fmax(tl.y, tm.y), tr.y) / h,
        num::fmin(num::fmin(tr.x, mr.x), br.x) / w,
        num::fmin(num::fmin(bl.y, bm.y), br.y) / h,
    };
}

namespace {

// `rect` shrunk about its centre to the largest scale at which `fits` holds
// for every test point, each given in canvas pixels; the rectangle itself
// when it fits whole, zero-sized when not even the centre does.
template <class Fits>
CropRect shrink_until(const CropRect& rect, float w, float h, const Fits& fits_point) {
    const Point m{(rect.x0 + rect.x1) * 0.5f, (rect.y0 + rect.y1) * 0.5f};
    const Point e{(rect.x1 - rect.x0) * 0.5f, (rect.y1 - rect.y0) * 0.5f};

    const auto fits = [&](float s) {
        for (const Point t : test_points)
            if (!fits_point(Point{(m.x + s * e.x * t.x) * w, (m.y + s * e.y * t.y) * h})) return false;
        return true;
    };

    if (fits(1.0f)) return rect;
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 30; ++i) {
        const float mid = (lo + hi) * 0.5f;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    return {m.x - lo * e.x, m.y - lo * e.y, m.x + lo * e.x, m.y + lo * e.y};
}

// Whether every channel of a canvas point comes from at least the margin
// inside the scan.
bool on_scan(const SourceMap& map, Point canvas, float w, float h) {
    for (const Point p : map.channels(canvas))
        if (!inside_margin(p, w, h)) return false;
    return true;
}

}  // namespace

CropRect constrain_crop(const CropRect& rect, const lens::LensOp& lens, std::uint32_t width, std::uint32_t height,
                        float angle_degrees) {
    if (angle_degrees == 0.0f && !lens.has_geometry()) return rect;
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const SourceMap map(width, height, angle_degrees, lens);
    return shrink_until(rect, w, h, [&](Point canvas) { return on_scan(map, canvas, w, h); });
}

CropRect constrain_crop_to_area(const CropRect& rect, const CropRect& area, const lens::LensOp& lens,
                                std::uint32_t width, std::uint32_t height, float angle_degrees) {
    if (angle_degrees == 0.0f) return constrain_crop(rect, lens, width, height, angle_degrees);
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const SourceMap map(width, height, angle_degrees, lens);
    const float left = area.x0 * w, right = area.x1 * w;
    const float top = area.y0 * h, bottom = area.y1 * h;
    return shrink_until(rect, w, h, [&](Point canvas) {
        if (!on_scan(map, canvas, w, h)) return false;
        // Both bounds inclusive; a NaN coordinate is never inside.
        const Point p = map.green(canvas);
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    });
}

namespace {

// The crop shape the settings ask for, when they ask for a usable one.
std::optional<double> asked_ratio(const settings::ConversionSettings& settings) {
    if (!settings.crop_ratio || !std::isfinite(*settings.crop_ratio) || !(*settings.crop_ratio > 0.0f))
        return std::nullopt;
    return static_cast<double>(*settings.crop_ratio);
}

// The part two rectangles share; inverted when they share nothing.
CropRect intersection(const CropRect& a, const CropRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The largest rectangle centred at `centre` inside `limit` whose width is
// `shape` times its height (both in fractions of the canvas); zero-sized
// when the centre lies on or outside the limit's edge.
CropRect largest_centred(const CropRect& limit, Point centre, double shape) {
    const double cx = centre.x, cy = centre.y;
    const double room_x = std::min(cx - limit.x0, static_cast<double>(limit.x1) - cx);
    const double room_y = std::min(cy - limit.y0, static_cast<double>(limit.y1) - cy);
    if (!(room_x > 0.0) || !(room_y > 0.0)) return {centre.x, centre.y, centre.x, centre.y};
    const double half_h = std::min(room_y, room_x / shape);
    const double half_w = half_h * shape;
    return {static_cast<float>(cx - half_w), static_cast<float>(cy - half_h), static_cast<float>(cx + half_w),
            static_cast<float>(cy + half_h)};
}

}  // namespace

CropRect ratio_crop(const CropRect& bounds, const std::optional<CropRect>& area, double ratio, const lens::LensOp& lens,
                    std::uint32_t width, std::uint32_t height, float angle_degrees) {
    constexpr CropRect canvas{0.0f, 0.0f, 1.0f, 1.0f};
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const CropRect held{unit(bounds.x0), unit(bounds.y0), unit(bounds.x1), unit(bounds.y1)};
    const Point centre{(held.x0 + held.x1) * 0.5f, (held.y0 + held.y1) * 0.5f};
    // In fractions of the canvas, a pixel ratio widens by the canvas's height over its width.
    const double shape = ratio * static_cast<double>(height) / static_cast<double>(width);
    // Level, the bounds are the limit; turned, the detected area is held by
    // its own turned edges, point by point. Either way the box stays within
    // the largest picture of the scan's own shape on the turned scan, all
    // that a view of the uncropped frame shows.
    const bool turned_area = area && angle_degrees != 0.0f;
    const CropRect view = constrain_crop(canvas, lens, width, height, angle_degrees);
    const CropRect limit = turned_area ? view : intersection(held, view);
    const CropRect box = largest_centred(limit, centre, shape);
    if (turned_area) return constrain_crop_to_area(box, *area, lens, width, height, angle_degrees);
    return constrain_crop(box, lens, width, height, angle_degrees);
}

std::optional<CropRect> effective_crop(const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                                       std::uint32_t width, std::uint32_t height) {
    const lens::LensOp lens = lens::LensOp::make(settings.lens, width, height);

    std::optional<CropRect> rect;
    // The detected area the rectangle was found as, on the scan, while the
    // rectangle is that area.
    std::optional<CropRect> area;
    if (settings.auto_crop) {
        if (analysis.picture && settings.process_version > 2) {
            rect = frame_on_canvas(*analysis.picture, lens, width, height);
            area = analysis.picture;
        } else if (analysis.frame) {
            // The frame's edge itself is film rebate: keep a little inside it.
            const auto inside_edge = [](const CropRect& f) {
                const float dx = (f.x1 - f.x0) * 0.005f;
                const float dy = (f.y1 - f.y0) * 0.005f;
                return CropRect{f.x0 + dx, f.y0 + dy, f.x1 - dx, f.y1 - dy};
            };
            rect = inside_edge(frame_on_canvas(*analysis.frame, lens, width, height));
            area = inside_edge(*analysis.frame);
        }
    }
    if (settings.crop) {
        rect = settings.crop;
        area.reset();
    }

    // A shape asked for: the largest rectangle of it in what the frame
    // keeps, unless that is an empty or inverted crop, which is passed on.
    if (const std::optional<double> ratio = asked_ratio(settings)) {
        const CropRect bounds = rect.value_or(CropRect{0.0f, 0.0f, 1.0f, 1.0f});
        if (bounds.x1 > bounds.x0 && bounds.y1 > bounds.y0)
            return ratio_crop(bounds, area, *ratio, lens, width, height, settings.straighten);
    }

    if (lens.k == 0.0f && settings.straighten == 0.0f && lens.scale_r == 1.0f && lens.scale_b == 1.0f) return rect;
    // Turning the canvas brings the rebate around the detected area into its
    // corners: keep the area's rectangle inside the turned area as well.
    if (area) return constrain_crop_to_area(*rect, *area, lens, width, height, settings.straighten);
    return constrain_crop(rect.value_or(CropRect{0.0f, 0.0f, 1.0f, 1.0f}), lens, width, height, settings.straighten);
}

CropRect shown_crop(const std::optional<CropRect>& crop, std::uint32_t width, std::uint32_t height) {
    constexpr CropRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    if (!crop) return whole;
    const std::uint32_t x0 = cut_pixel(crop->x0, width), x1 = cut_pixel(crop->x1, width);
    const std::uint32_t y0 = cut_pixel(crop->y0, height), y1 = cut_pixel(crop->y1, height);
    if (x1 <= x0 + 1 || y1 <= y0 + 1) return whole;
    return {unit(crop->x0), unit(crop->y0), unit(crop->x1), unit(crop->y1)};
}

}  // namespace corvel_engine::geometry
