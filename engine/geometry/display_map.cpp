/*
 * Carries one point between the shown picture and the scan, in either direction. Both functions
 * work out the crop, angle and lens from the settings on every call and keep no state; the second
 * runs the first's steps backwards, so a change to a step or its order in one needs its
 * counterpart in the other.
 */
#include "engine/geometry/display_map.hpp"

#include <algorithm>
#include <cmath>

#include "engine/analysis/analysis.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/geometry/warp.hpp"
#include "engine/lens/lens_op.hpp"
#include "engine/settings/settings.hpp"

namespace corvel_engine::geometry {

Point display_to_scan(const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                      std::uint32_t width, std::uint32_t height, float x, float y) {
    // A zero size would make the divisions by w and h at the end 0/0.
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);

    // Shown picture -> unturned picture -> canvas pixels.
    const Point uv = settings::unorient_point(settings.orientation, {x, y});
    const settings::CropRect r = shown_crop(effective_crop(settings, analysis, width, height), width, height);
    // With r.x0 = 0.2, r.x1 = 0.6 and w = 1000, uv.x = 0.5 gives 0.4, canvas pixel 400.
    const Point canvas{(r.x0 + uv.x * (r.x1 - r.x0)) * w, (r.y0 + uv.y * (r.y1 - r.y0)) * h};

    // Canvas -> scan by the warp's own mapping, green channel.
    const SourceMap map(width, height, settings.straighten, lens::LensOp::make(settings.lens, width, height));
    const Point scan = map.green(canvas);
    // The canvas has the scan's size, so the same w and h apply; the result can lie outside 0..1.
    return {scan.x / w, scan.y / h};
}

std::optional<Point> scan_to_display(const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                                     std::uint32_t width, std::uint32_t height, float x, float y) {
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);

    // Undo the distortion, then turn forward by the straighten angle: the
    // exact inverse of the warp's mapping.
    const lens::LensOp lens = lens::LensOp::make(settings.lens, width, height);
    const Point corrected = lens.from_scan(x * w, y * h);
    const float theta = settings.straighten * degrees_to_radians;
    const float c = std::cos(theta), s = std::sin(theta);
    const float dx = corrected.x - w / 2.0f;
    const float dy = corrected.y - h / 2.0f;
    // Turned in pixels, not fractions, which would skew a scan that is not square. At 90 degrees a
    // point 10 pixels right of the centre lands 10 below it: clockwise, as y runs down.
    const Point canvas{(dx * c - dy * s) + w / 2.0f, (dx * s + dy * c) + h / 2.0f};

    const settings::CropRect r = shown_crop(effective_crop(settings, analysis, width, height), width, height);
    // `shown_crop` never returns a rectangle without width or height, so neither divisor is zero.
    const float u = (canvas.x / w - r.x0) / (r.x1 - r.x0);
    const float v = (canvas.y / h - r.y0) / (r.y1 - r.y0);
    // Written so that NaN counts as outside.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) return std::nullopt;
    return settings::orient_point(settings.orientation, {u, v});
}

}  // namespace corvel_engine::geometry
