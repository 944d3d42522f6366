/*
 * Turns the adjustment settings into prepared stages and runs one pixel at a time through them.
 * `make` leaves neutral stages empty; `apply` goes to display gamma, runs the stages present in
 * the order tables, HSL, grading, then returns to linear. HSL and grading both split the pixel
 * into luma and the opponent pair (r - y, b - y), change those and rebuild it with
 * `from_opponent`.
 */
#include "engine/adjust/adjust_op.hpp"

#include <cmath>

#include "engine/core/numeric.hpp"

namespace corvel_engine::adjust {

namespace {

// The weights add up to 1, so a grey has a zero opponent pair. hsl_grading.cpp repeats them for
// the band angles; the two sets must agree, or pixels are matched to the wrong hues.
constexpr float luma_r = 0.2627f, luma_g = 0.678f, luma_b = 0.0593f;

float luma(float r, float g, float b) { return luma_r * r + luma_g * g + luma_b * b; }

float wrap(float x) {
    const float m = std::fmod(x, two_pi);
    return m < 0.0f ? m + two_pi : m;
}

// Rebuilds R, G, B from a luma and an opponent pair; each held at 0 from below.
Rgb from_opponent(float y, float cr, float cb) {
    const float r = y + cr;
    const float b = y + cb;
    // Solves the luma formula for green, so the result has luma y unless a negative channel is
    // raised to 0.
    const float g = (y - luma_r * r - luma_b * b) / luma_g;
    return {num::fmax(r, 0.0f), num::fmax(g, 0.0f), num::fmax(b, 0.0f)};
}

void apply_hsl(const HslOp& op, Rgb& q) {
    const float y = luma(q.r, q.g, q.b);
    const float cr = q.r - y, cb = q.b - y;
    const float chroma = std::sqrt(cr * cr + cb * cb);
    if (chroma < grey_chroma) return;
    const float a = hue_angle(cr, cb);

    // The pixel's hue lies between two neighbouring band centres; it takes
    // their changes in proportion to how close it is to each.
    std::array<float, hsl_bands> weight{};
    for (std::size_t i = 0; i < hsl_bands; ++i) {
        const std::size_t j = (i + 1) % hsl_bands;
        // Wrapping keeps the span positive for the last pair, magenta to red, and where atan2
        // jumps from π to -π.
        const float span = wrap(op.angles[j] - op.angles[i]);
        const float d = wrap(a - op.angles[i]);
        if (d <= span) {
            const float t = d / num::fmax(span, 1e-6f);
            weight[i] = 1.0f - t;
            weight[j] = t;
            break;
        }
    }
    float dh = 0.0f, ds = 0.0f, dl = 0.0f;
    for (std::size_t i = 0; i < hsl_bands; ++i) {
        dh += weight[i] * op.hue[i];
        ds += weight[i] * op.sat[i];
        dl += weight[i] * op.lum[i];
    }
    // The change fades out towards grey, where hue is unsteady: chroma 0.075 with dl = 1 gives a
    // factor of 2^0.5, about 1.41.
    const float y2 = y * std::exp2(num::fmin(chroma / full_chroma, 1.0f) * dl);
    const float s = num::fmax(1.0f + ds, 0.0f);
    const float c = std::cos(dh), sn = std::sin(dh);
    // Adds dh to the hue angle; the signs follow `hue_angle`, which negates cb.
    const float cr2 = (cr * c + cb * sn) * s;
    const float cb2 = (cb * c - cr * sn) * s;
    q = from_opponent(y2, cr2, cb2);
}

void apply_grading(const GradingOp& op, Rgb& q) {
    const float y = luma(q.r, q.g, q.b);
    const auto w = op.weights(num::clamp(y, 0.0f, 1.0f));
    // Entry 3 is the global wheel, added in full at any luma.
    const float y2 = num::fmax(y + w[0] * op.shift[0] + w[1] * op.shift[1] + w[2] * op.shift[2] + op.shift[3], 0.0f);
    const float cr = (q.r - y) + w[0] * op.tint[0][0] + w[1] * op.tint[1][0] + w[2] * op.tint[2][0] + op.tint[3][0];
    const float cb = (q.b - y) + w[0] * op.tint[0][1] + w[1] * op.tint[1][1] + w[2] * op.tint[2][1] + op.tint[3][1];
    q = from_opponent(y2, cr, cb);
}

}  // namespace

std::optional<AdjustOp> AdjustOp::make(const Adjustments& a) {
    AdjustOp op;
    if (needs_tables(a.levels, a.curves)) op.tables = lut(a.levels, a.curves);
    if (has_hsl(a.hsl)) op.hsl = HslOp::make(a.hsl);
    if (has_grading(a.grading)) op.grading = GradingOp::make(a.grading);
    if (!op.tables && !op.hsl && !op.grading) return std::nullopt;
    return op;
}

void AdjustOp::apply(Rgb& p) const {
    // Negatives are held at 0 first, because pow of a negative base with a fractional exponent is
    // NaN.
    Rgb q{std::pow(num::fmax(p.r, 0.0f), display_exponent), std::pow(num::fmax(p.g, 0.0f), display_exponent),
          std::pow(num::fmax(p.b, 0.0f), display_exponent)};
    if (tables) q = {lookup((*tables)[0], q.r), lookup((*tables)[1], q.g), lookup((*tables)[2], q.b)};
    if (hsl) apply_hsl(*hsl, q);
    if (grading) apply_grading(*grading, q);
    p = {std::pow(num::fmax(q.r, 0.0f), linear_exponent), std::pow(num::fmax(q.g, 0.0f), linear_exponent),
         std::pow(num::fmax(q.b, 0.0f), linear_exponent)};
}

}  // namespace corvel_engine::adjust
