/*
 * Prepares the HSL and colour grading settings for per-pixel use. The `make` functions turn
 * sliders into fractions, angles, tints and tone borders once, and `GradingOp::weights` then tells
 * how much each tone range counts at a given luma. Tints and hue angles live in the opponent plane
 * (r - y, b - y), the same one adjust_op.cpp works in.
 */
#include "engine/adjust/hsl_grading.hpp"

#include <cmath>

#include "engine/core/numeric.hpp"

namespace corvel_engine::adjust {

namespace {

float luma(float r, float g, float b) { return 0.2627f * r + 0.678f * g + 0.0593f * b; }

// A slider of -100..100 as a fraction -1..1.
float fraction(float slider) { return num::clamp(slider, -100.0f, 100.0f) / 100.0f; }

}  // namespace

// With cb negated the bands ascend from red to magenta: red is about 0.34, orange 0.99, yellow
// 1.51, green 2.36. The result lies in -π..π, so aqua comes out as -2.80 and differences need
// wrapping.
float hue_angle(float cr, float cb) { return std::atan2(-cb, cr); }

std::array<float, hsl_bands> band_angles() {
    // The order must match the slider arrays in Hsl and ascend in hue angle, because `apply_hsl`
    // blends each band with the next one.
    static constexpr std::array<std::array<float, 3>, hsl_bands> colours = {{
        {1.0f, 0.0f, 0.0f},  // red
        {1.0f, 0.5f, 0.0f},  // orange
        {1.0f, 1.0f, 0.0f},  // yellow
        {0.0f, 1.0f, 0.0f},  // green
        {0.0f, 1.0f, 1.0f},  // aqua
        {0.0f, 0.0f, 1.0f},  // blue
        {0.5f, 0.0f, 1.0f},  // purple
        {1.0f, 0.0f, 1.0f},  // magenta
    }};
    std::array<float, hsl_bands> angles{};
    for (std::size_t i = 0; i < hsl_bands; ++i) {
        const auto& [r, g, b] = colours[i];
        const float y = luma(r, g, b);
        angles[i] = hue_angle(r - y, b - y);
    }
    return angles;
}

HslOp HslOp::make(const Hsl& hsl) {
    HslOp op;
    op.angles = band_angles();
    for (std::size_t i = 0; i < hsl_bands; ++i) {
        op.hue[i] = fraction(hsl.hue[i]) * max_band_turn;
        op.sat[i] = fraction(hsl.saturation[i]);
        op.lum[i] = fraction(hsl.luminance[i]);
    }
    return op;
}

bool has_hsl(const Hsl& hsl) {
    for (std::size_t i = 0; i < hsl_bands; ++i) {
        // Compares the raw sliders, so even a tiny value switches the stage on.
        if (hsl.hue[i] != 0.0f || hsl.saturation[i] != 0.0f || hsl.luminance[i] != 0.0f) return true;
    }
    return false;
}

std::array<float, 2> wheel_tint(const Wheel& wheel) {
    // Position around the colour wheel, 0..6, one unit per 60°.
    float h = std::fmod(wheel.hue, 360.0f);
    if (h < 0.0f) h += 360.0f;
    h /= 60.0f;
    // Rises and falls between 0 and 1 across each pair of sectors: hue 90 gives h = 1.5 and x =
    // 0.5, hence the colour (0.5, 1, 0).
    const float x = 1.0f - std::fabs(h - 2.0f * std::trunc(h / 2.0f) - 1.0f);
    // The pure colour of the hue, by sector; a NaN hue falls in sector 0.
    std::array<float, 3> c{};
    switch (num::saturate_cast<int>(h)) {
        case 0: c = {1.0f, x, 0.0f}; break;
        case 1: c = {x, 1.0f, 0.0f}; break;
        case 2: c = {0.0f, 1.0f, x}; break;
        case 3: c = {0.0f, x, 1.0f}; break;
        case 4: c = {x, 0.0f, 1.0f}; break;
        // Also takes h = 6, which a tiny negative hue reaches when adding 360 rounds to 360; x is
        // then 0 and the colour red, as for hue 0.
        default: c = {1.0f, 0.0f, x}; break;
    }
    const auto [r, g, b] = c;
    const float y = luma(r, g, b);
    const float u = r - y;
    const float v = b - y;
    // Dividing by the length gives every hue the same tint strength at equal saturation; otherwise
    // yellow (0.94) would tint more than red (0.78).
    const float n = num::fmax(std::sqrt(u * u + v * v), 0.000001f);
    const float k = num::clamp(wheel.saturation, 0.0f, 100.0f) / 100.0f * max_tint;
    return {k * (u / n), k * (v / n)};
}

float wheel_shift(const Wheel& wheel) { return fraction(wheel.luminance) * max_luma_shift; }

GradingOp GradingOp::make(const ColorGrading& grading) {
    GradingOp op;
    // This order is shared with the result of `weights` and the indices in `apply_grading`.
    const std::array<const Wheel*, 4> wheels = {&grading.shadows, &grading.midtones, &grading.highlights,
                                                &grading.global};
    for (std::size_t w = 0; w < wheels.size(); ++w) {
        op.tint[w] = wheel_tint(*wheels[w]);
        op.shift[w] = wheel_shift(*wheels[w]);
    }
    // The balance moves both borders by up to ±0.2; the blending widens the
    // soft band around each border from 0.04 to 0.24.
    const float b = fraction(grading.balance) * 0.2f;
    // Balance 50 gives b = 0.1, moving the borders to 0.43 and 0.77.
    op.shadows_end = 0.33f + b;
    op.highlights_start = 0.67f + b;
    op.half_width = 0.04f + num::clamp(grading.blending, 0.0f, 100.0f) / 100.0f * 0.2f;
    return op;
}

bool has_grading(const ColorGrading& grading) {
    for (const Wheel* w : {&grading.shadows, &grading.midtones, &grading.highlights, &grading.global}) {
        // Hue is not tested, since without saturation it gives a zero tint; blending and balance
        // only shape the wheels' effect.
        if (w->saturation != 0.0f || w->luminance != 0.0f) return true;
    }
    return false;
}

std::array<float, 4> GradingOp::weights(float y) const {
    const auto step = [](float edge_lo, float edge_hi, float v) {
        // The edges are twice `half_width` apart, at least 0.08 as `make` sets it, so the divisor
        // is not zero.
        const float t = num::clamp((v - edge_lo) / (edge_hi - edge_lo), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    };
    const float lo = shadows_end, hi = highlights_start, w = half_width;
    const float shadows = 1.0f - step(lo - w, lo + w, y);
    const float highlights = step(hi - w, hi + w, y);
    // As `lo` is below `hi`, shadows and highlights add up to at most 1; the floor only catches
    // rounding.
    const float midtones = num::fmax(1.0f - shadows - highlights, 0.0f);
    return {shadows, midtones, highlights, 1.0f};
}

}  // namespace corvel_engine::adjust
