/*
 * Works out on the CPU which scan pixels a render covers and how large its result is. `sizes`
 * takes the crop from `canvas_crop`, scales it to the requested long edge and swaps the sides for
 * odd quarter turns. `geometry` builds the full record on top of that, and `output_size` returns
 * just the oriented size from the same helper, so the two agree for equal arguments.
 * `Geometry::pack` then lays the record out as floats for the shaders.
 */
#include "gpu/geometry.hpp"

#include <algorithm>
#include <cmath>

#include "engine/analysis/analysis.hpp"
#include "engine/core/numeric.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/geometry/warp.hpp"
#include "engine/settings/settings.hpp"

namespace corvel_engine::gpu {

namespace {

// A fraction held within 0..1; NaN counts as 0.
float unit(float v) {
    // NaN is tested first, so the clamp is given real numbers only.
    return std::isnan(v) ? 0.0f : num::clamp(v, 0.0f, 1.0f);
}

// A crop edge in whole pixels of `size`, the way the CPU chain cuts.
std::uint32_t crop_pixel(float fraction, std::uint32_t size) {
    // Half a pixel rounds up here: 0.5 of 1001 is 500.5 and gives 501, while 0.25 of 1001 is
    // 250.25 and gives 250.
    const float p = num::round_half_away(unit(fraction) * static_cast<float>(size));
    // Above 2^24 a float cannot hold every integer: a size of 16777219 becomes 16777220, so a
    // fraction of 1 would land one pixel outside without this limit.
    return std::min(num::saturate_cast<std::uint32_t>(p), size);
}

// A size scaled in 64-bit floats, rounded, at least 1.
std::uint32_t scaled_size(std::uint32_t size, double scale) {
    const double v = num::round_half_away(static_cast<double>(size) * scale);
    // A thin strip can round to nothing: 3 pixels at scale 0.1 give 0.3, then 0, which is raised
    // to 1. Later divisions by the output size and the `- 1` on the oriented size rely on this.
    return std::max(num::saturate_cast<std::uint32_t>(v), 1u);
}

// Half-open: x1 and y1 lie one past the last pixel, so the width is x1 - x0.
struct Crop {
    std::uint32_t x0, y0, x1, y1;
};

Crop canvas_crop(std::uint32_t w, std::uint32_t h, const settings::ConversionSettings& s, const analysis::Analysis& a) {
    if (const auto rect = geometry::effective_crop(s, a, w, h)) {
        const Crop c{crop_pixel(rect->x0, w), crop_pixel(rect->y0, h), crop_pixel(rect->x1, w),
                     crop_pixel(rect->y1, h)};
        // Each side must span at least two pixels: edges 10 and 11 are refused, 10 and 12
        // accepted. Reversed edges fail too, so the unsigned subtractions in `sizes` cannot wrap.
        // A refused crop falls back to the whole canvas.
        if (c.x1 > c.x0 + 1 && c.y1 > c.y0 + 1) return c;
    }
    return {0, 0, w, h};
}

struct Sizes {
    Crop crop;
    std::uint32_t out_w, out_h, oriented_w, oriented_h;
};

Sizes sizes(std::uint32_t w, std::uint32_t h, const settings::ConversionSettings& s, const analysis::Analysis& a,
            std::uint32_t max_edge) {
    Sizes z{};
    z.crop = canvas_crop(w, h, s, a);
    const std::uint32_t cw = z.crop.x1 - z.crop.x0;
    const std::uint32_t ch = z.crop.y1 - z.crop.y0;
    const std::uint32_t longest = std::max(cw, ch);
    // A 6000 x 4000 crop with max_edge 1500 has scale 0.25 and becomes 1500 x 1000. With max_edge
    // 8000 the cap of 1.0 keeps it at 6000 x 4000, so a crop is never enlarged.
    const double scale = std::min(static_cast<double>(max_edge) / static_cast<double>(longest), 1.0);
    z.out_w = scaled_size(cw, scale);
    z.out_h = scaled_size(ch, scale);
    const bool odd = s.orientation.quarter_turns % 2 == 1;
    z.oriented_w = odd ? z.out_h : z.out_w;
    z.oriented_h = odd ? z.out_w : z.out_h;
    return z;
}

}  // namespace

std::uint32_t taps_for(float step_x, float step_y) {
    const float step = std::isnan(step_y) ? step_x : num::fmax(step_x, step_y);
    // The 0.001 absorbs rounding noise: a step of 2.0004 needs 2 taps rather than 3, while 2.002
    // still needs 3.
    const auto taps = num::saturate_cast<std::uint32_t>(std::ceil(step - 0.001f));
    return std::clamp(taps, 1u, max_taps);
}

Geometry geometry(std::uint32_t width, std::uint32_t height, const std::optional<Mat3f>& matrix,
                  const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                  const ViewRequest& request) {
    const Sizes z = sizes(width, height, settings, analysis, request.max_edge);
    Geometry g;
    g.matrix = matrix;
    g.crop_x0 = static_cast<float>(z.crop.x0);
    g.crop_y0 = static_cast<float>(z.crop.y0);
    g.crop_x1 = static_cast<float>(z.crop.x1);
    g.crop_y1 = static_cast<float>(z.crop.y1);
    g.out_width = static_cast<float>(z.out_w);
    g.out_height = static_cast<float>(z.out_h);
    g.oriented_width = static_cast<float>(z.oriented_w);
    g.oriented_height = static_cast<float>(z.oriented_h);

    // The region: left and top rounded down, right and bottom up, never
    // empty and never outside the picture.
    std::uint32_t left = 0, top = 0, right = z.oriented_w, bottom = z.oriented_h;
    if (const auto& r = request.region) {
        // On a width of 1000, a region from 0.1234 to 0.5678 gives left 123 and right 568, so
        // pixels touched only in part are included.
        left = num::saturate_cast<std::uint32_t>(std::floor(unit(r->x0) * g.oriented_width));
        top = num::saturate_cast<std::uint32_t>(std::floor(unit(r->y0) * g.oriented_height));
        right = num::saturate_cast<std::uint32_t>(std::ceil(unit(r->x1) * g.oriented_width));
        bottom = num::saturate_cast<std::uint32_t>(std::ceil(unit(r->y1) * g.oriented_height));
        // Left and top are limited before right and bottom, so that left + 1 never exceeds the
        // width and std::clamp gets ordered bounds. A region with x0 and x1 both 1 becomes the
        // last column, and a reversed one becomes a single pixel wide.
        left = std::min(left, z.oriented_w - 1);
        top = std::min(top, z.oriented_h - 1);
        right = std::clamp(right, left + 1, z.oriented_w);
        bottom = std::clamp(bottom, top + 1, z.oriented_h);
    }
    g.region_x = static_cast<float>(left);
    g.region_y = static_cast<float>(top);
    g.region_width = static_cast<float>(right - left);
    g.region_height = static_cast<float>(bottom - top);

    const float theta = settings.straighten * geometry::degrees_to_radians;
    g.cos = std::cos(theta);
    g.sin = std::sin(theta);
    // The centre of the whole scan, not of the crop, since the crop lies on the already
    // straightened canvas.
    g.center_x = static_cast<float>(width) * 0.5f;
    g.center_y = static_cast<float>(height) * 0.5f;
    g.quarter_turns = static_cast<float>(settings.orientation.quarter_turns % 4);
    g.flip_h = settings.orientation.flip_horizontal ? 1.0f : 0.0f;
    g.flip_v = settings.orientation.flip_vertical ? 1.0f : 0.0f;

    // Divides by the rounded output size rather than reusing the scale, so the output spans the
    // crop exactly: 1001 pixels shown in 500 give a step of 2.002.
    g.step_x = (g.crop_x1 - g.crop_x0) / g.out_width;
    g.step_y = (g.crop_y1 - g.crop_y0) / g.out_height;
    g.taps = static_cast<float>(taps_for(g.step_x, g.step_y));
    g.scan_width = static_cast<float>(width);
    g.scan_height = static_cast<float>(height);
    g.lens = lens::LensOp::make(settings.lens, width, height);
    return g;
}

// Each row below is one four-vector, and its position is its place in the shaders' record, so a
// field cannot move here alone. Without a camera matrix the identity is written and the fourth
// float of m0 is 0; with one it is 1. The literal zeros fill unused components.
std::array<float, 48> Geometry::pack() const {
    const Mat3f m = matrix.value_or(analysis::identity3);
    const float on = matrix ? 1.0f : 0.0f;
    return {
        scan_width,    scan_height,  0.0f,           0.0f,                               // src
        crop_x0,       crop_y0,      crop_x1,        crop_y1,                            // crop
        out_width,     out_height,   oriented_width, oriented_height,                    // dims
        region_x,      region_y,     region_width,   region_height,                      // region
        cos,           sin,          center_x,       center_y,                           // rot
        quarter_turns, flip_h,       flip_v,         taps,                               // orient
        step_x,        step_y,       0.0f,           0.0f,                               // step
        m[0][0],       m[0][1],      m[0][2],        on,                                 // m0
        m[1][0],       m[1][1],      m[1][2],        0.0f,                               // m1
        m[2][0],       m[2][1],      m[2][2],        0.0f,                               // m2
        lens.k,        lens.stops,   lens.power,     lens.inv_half_diagonal,             // lens0
        lens.scale_r,  lens.scale_g, lens.scale_b,   lens.has_geometry() ? 1.0f : 0.0f,  // lens1
    };
}

std::pair<std::uint32_t, std::uint32_t> output_size(std::uint32_t width, std::uint32_t height,
                                                    const settings::ConversionSettings& settings,
                                                    const analysis::Analysis& analysis, std::uint32_t max_edge) {
    const Sizes z = sizes(width, height, settings, analysis, max_edge);
    return {z.oriented_w, z.oriented_h};
}

}  // namespace corvel_engine::gpu
