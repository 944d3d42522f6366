/*
 * Turns lens sliders into coefficients for one image size and evaluates them point by point.
 * LensOp::make fills the numbers once; gain and from_scan only read them, and apply_vignetting
 * calls gain for each pixel from its worker ranges. Centre and radius are in pixels of the size
 * given to make, so points passed later must use the same pixel grid.
 */
#include "engine/lens/lens_op.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::lens {

LensOp LensOp::make(const LensCorrection& lens, std::uint32_t width, std::uint32_t height) {
    const auto w = static_cast<float>(std::max(width, 1u));
    const auto h = static_cast<float>(std::max(height, 1u));
    LensOp op;
    op.center_x = w / 2.0f;
    op.center_y = h / 2.0f;
    // For 6000 x 8000 the diagonal is 10000, so this is 0.0002 and a corner, 5000 pixels out, gets
    // r = 1.
    op.inv_half_diagonal = 2.0f / std::sqrt(w * w + h * h);
    op.k = 0.05f * num::clamp(lens.distortion, -100.0f, 100.0f) / 100.0f;
    op.scale_r = 1.0f - 0.002f * num::clamp(lens.red_cyan, -100.0f, 100.0f) / 100.0f;
    op.scale_g = 1.0f;
    op.scale_b = 1.0f - 0.002f * num::clamp(lens.blue_yellow, -100.0f, 100.0f) / 100.0f;
    op.stops = num::clamp(lens.vignetting, -100.0f, 100.0f) / 100.0f;
    op.power = 2.0f + 4.0f * num::clamp(lens.vignetting_midpoint, 0.0f, 100.0f) / 100.0f;
    return op;
}

bool LensOp::has_geometry() const {
    // Written as "not equal" so that a NaN coefficient counts as geometry.
    return k != 0.0f || scale_r != 1.0f || scale_g != 1.0f || scale_b != 1.0f;
}

float LensOp::gain(float x, float y) const {
    const float dx = x - center_x;
    const float dy = y - center_y;
    const float r = std::sqrt(dx * dx + dy * dy) * inv_half_diagonal;
    return std::exp2(stops * std::pow(r, power));
}

Point LensOp::from_scan(float x, float y) const {
    if (k == 0.0f) return {x, y};
    const float qx = x - center_x;
    const float qy = y - center_y;
    const float rs = std::sqrt(qx * qx + qy * qy) * inv_half_diagonal;
    // At the exact centre the ratio below would be 0 / 0.
    if (rs == 0.0f) return {x, y};
    // Solve r (1 - k r^2) = rs for the corrected radius r, starting at rs.
    float r = rs;
    // Newton's method on (1 - k r^2) r - rs, whose derivative is the divisor. With k = 0.05 and rs
    // = 0.95 the first step already reaches about 0.9996, close to the solution 1.
    for (int step = 0; step < 8; ++step) {
        const float r2 = r * r;
        r = r - ((1.0f - k * r2) * r - rs) / (1.0f - 3.0f * k * r2);
    }
    const float ratio = r / rs;
    return {center_x + qx * ratio, center_y + qy * ratio};
}

void apply_vignetting(image::Image& image, const LensOp& op, std::uint32_t x0, std::uint32_t y0) {
    if (op.stops == 0.0f) return;
    const std::size_t width = image.width;
    float* const pixels = image.data.data();
    parallel::for_rows(image.height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            float* row = pixels + y * width * 3;
            // The 0.5 addresses the pixel's centre, and y0 shifts a cut-out to its place in the
            // scan, so it gets the same gain as within the whole.
            const float py = static_cast<float>(y + y0) + 0.5f;
            for (std::size_t x = 0; x < width; ++x) {
                const float g = op.gain(static_cast<float>(x + x0) + 0.5f, py);
                row[3 * x] *= g;
                row[3 * x + 1] *= g;
                row[3 * x + 2] *= g;
            }
        }
    });
}

}  // namespace corvel_engine::lens
