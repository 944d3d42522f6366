// The HSL bands and the colour-grading wheels in the renderer's units.
//
// Both act in display gamma, in the opponent plane of the working space:
// Cr = R - Y and Cb = B - Y with the luma Y = 0.2627 R + 0.678 G + 0.0593 B.
// A hue is an angle in that plane, atan2(-Cb, Cr). The slider values of the
// settings (-100..100, degrees, 0..100) become radians, fractions and
// offsets here, once per render.
#pragma once

#include <array>

#include "engine/adjust/adjustments.hpp"

namespace corvel_engine::adjust {

// π/6 as the f32 the renderers use: a hue slider at ±100 turns its band by ±30°.
inline constexpr float max_band_turn = 0.5235988f;
// Length of a wheel's colour offset at full saturation.
inline constexpr float max_tint = 0.12f;
// Luma shift of a wheel at luminance ±100.
inline constexpr float max_luma_shift = 0.2f;

// The hue angle of an opponent colour: atan2(-cb, cr).
float hue_angle(float cr, float cb);

// The centres of the eight bands (red, orange, yellow, green, aqua, blue,
// purple, magenta) as hue angles; the bands are not evenly spaced.
std::array<float, hsl_bands> band_angles();

struct HslOp {
    std::array<float, hsl_bands> angles{};  // band centres, radians
    std::array<float, hsl_bands> hue{};     // hue turn per band, radians (±π/6)
    std::array<float, hsl_bands> sat{};     // saturation change per band, -1..1
    std::array<float, hsl_bands> lum{};     // luminance change per band, -1..1

    // Each slider held within -100..100 and divided by 100; hue then times π/6.
    static HslOp make(const Hsl& hsl);
};

// True when any of the 24 band values is not 0 (a NaN counts as a change).
bool has_hsl(const Hsl& hsl);

// A wheel's colour offset (Cr, Cb): length 0.12 × saturation / 100
// (saturation held within 0..100), pointing towards the wheel's hue.
std::array<float, 2> wheel_tint(const Wheel& wheel);
// A wheel's luma shift: luminance held within -100..100, / 100 × 0.2.
float wheel_shift(const Wheel& wheel);

struct GradingOp {
    // Shadows, midtones, highlights, global.
    std::array<std::array<float, 2>, 4> tint{};  // (Cr, Cb) offsets
    std::array<float, 4> shift{};                // luma shifts
    // Where the shadows end and the highlights start (moved by `balance`) and
    // the half width of the blend between the tone ranges (from `blending`).
    float shadows_end = 0.0f;
    float highlights_start = 0.0f;
    float half_width = 0.0f;

    static GradingOp make(const ColorGrading& grading);

    // How much of each wheel a display-gamma luma y (0..1) receives, as
    // (shadows, midtones, highlights, global): smooth steps of half width
    // `half_width` around the shadows end and the highlights start; the
    // global wheel always counts fully.
    std::array<float, 4> weights(float y) const;
};

// True when any wheel has a saturation or a luminance other than 0; a hue,
// the blending or the balance alone change nothing.
bool has_grading(const ColorGrading& grading);

}  // namespace corvel_engine::adjust
