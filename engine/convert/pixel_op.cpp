/*
 * Folds settings and analysis into the constants of a `PixelOp`, then converts pixels in place
 * with them. Negatives go from signal to density, normalised value, tone, paper curve and black
 * floor. Other film types stay linear through scaling and gain, with tone and the newer contrast
 * shaped on gamma-encoded values. Black and white returns before the closing saturation step.
 * `process_version` selects the black floor, the slide contrast formula and the saturation method.
 */
#include "engine/convert/pixel_op.hpp"

#include <cmath>

#include "engine/color/color.hpp"
#include "engine/core/numeric.hpp"

namespace corvel_engine::convert {

namespace {

constexpr float min_value = MIN_SIGNAL;
constexpr float inv_gamma = PRINT_INV_GAMMA;
constexpr float gamma = PRINT_GAMMA;
constexpr float luma_r = 0.2627f, luma_g = 0.678f, luma_b = 0.0593f;

float logistic(float k, float v) { return 1.0f / (1.0f + std::exp(-k * (v - 0.5f))); }

// Any index other than 0 or 1 reads blue.
float at(const Rgb& c, int i) { return i == 0 ? c.r : (i == 1 ? c.g : c.b); }

}  // namespace

PrintCurve PrintCurve::make(float contrast) {
    PrintCurve c;
    // Contrast 0 gives k = 5 and 100 gives 10. The lower limit keeps the logistic from going flat,
    // which would make the span below 0 and its inverse infinite.
    c.k = num::fmax(5.0f * std::exp2(contrast / 100.0f), 0.5f);
    c.lo = 1.0f / (1.0f + std::exp(0.5f * c.k));
    const float hi = 1.0f / (1.0f + std::exp(-0.5f * c.k));
    c.inv_span = 1.0f / (hi - c.lo);

    // The end pieces continue the body with its value and slope at 0.9 and 0.1.
    const auto fit = [&](float v, float& y, float& slope) {
        const float sig = logistic(c.k, v);
        const float s = (sig - c.lo) * c.inv_span;
        const float sc = num::clamp(s, 0.0f, 1.0f);
        y = c.qa * sc * sc + c.qb * sc - PAPER_DMAX;
        // Chain rule: the slope of the logistic in v, times the span scaling, times the derivative
        // of the quadratic in s.
        slope = c.k * sig * (1.0f - sig) * c.inv_span * (2.0f * c.qa * s + c.qb);
    };
    float y9 = 0.0f, slope9 = 0.0f;
    fit(SHOULDER, y9, slope9);
    // Dividing slope by distance from white makes the exponential leave 0.9 with the body's slope.
    // At contrast 0, y9 is about -0.0435 and the rate about 13. At steep contrasts y9 gets too
    // close to 0 to divide by, so the rate stays 0 and the body runs on.
    if (y9 < -1e-4f && slope9 > 0.0f) {
        c.shoulder_y = y9;
        c.shoulder_rate = slope9 / (-y9);
    }
    float y1 = 0.0f, slope1 = 0.0f;
    fit(TOE, y1, slope1);
    if (y1 + PAPER_DMAX > 1e-4f && slope1 > 0.0f) {
        c.toe_y = y1 + PAPER_DMAX;
        c.toe_rate = slope1 / (y1 + PAPER_DMAX);
    }
    return c;
}

float PrintCurve::reflectance(float v) const {
    float y;
    // At contrast 0 the shoulder prints v = 1 as about 0.97, leaving room for brighter values.
    if (v > SHOULDER && shoulder_rate > 0.0f) {
        y = shoulder_y * std::exp(-shoulder_rate * (v - SHOULDER));
    } else if (v < TOE && toe_rate > 0.0f) {
        y = toe_y * std::exp(toe_rate * (v - TOE)) - PAPER_DMAX;
    } else {
        const float s = num::clamp((logistic(k, v) - lo) * inv_span, 0.0f, 1.0f);
        y = qa * s * s + qb * s - PAPER_DMAX;
    }
    return std::pow(10.0f, y);
}

float apply_tone(const ToneStrengths& tone, float v) {
    const auto [hl, sh, wh, bl] = tone;
    if (hl == 0.0f && sh == 0.0f && wh == 0.0f && bl == 0.0f) return v;
    // The weights use the clamped value but are added to the unclamped one, so beyond either end
    // the shift stays constant: blacks below 0, whites above 1. Shadows weigh most at 1/3 and
    // highlights at 2/3.
    const float t = num::clamp(v, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return v + bl * u + wh * t + 4.0f * sh * t * (u * u) + 4.0f * hl * (t * t) * u;
}

float black_floor(const settings::ConversionSettings& s, const PrintCurve& curve, const ToneStrengths& tone) {
    const bool negative =
        s.film_type == settings::FilmType::ColorNegative || s.film_type == settings::FilmType::BlackAndWhite;
    if (s.process_version < 3 || !negative) return 0.0f;
    const float b = num::clamp(-s.blacks / 100.0f, 0.0f, 1.0f);
    // A percentile of 0.1 or less gives 0, and 0.5 or more gives 1. With 0.3, blacks at -50,
    // contrast 0 and no other tone, the larger of the two candidates below is taken; positive
    // blacks add nothing through b.
    const float a = num::clamp((s.black_percentile - 0.1f) / 0.4f, 0.0f, 1.0f);
    const float r0 = curve.reflectance(apply_tone(tone, 0.0f));
    return num::fmax(PAPER_BLACK * b, a * r0);
}

float slide_contrast(float x, float s) {
    const float y = std::pow(num::fmax(x, 0.0f), inv_gamma);
    float z;
    if (y >= MID_GAMMA) {
        const float t = (y - MID_GAMMA) / (1.0f - MID_GAMMA);
        // For s = 1.5, t = 0.5 becomes 0.6. The curve reaches 1 with slope 1 / s, which the
        // straight continuation picks up without a kink.
        const float u = t <= 1.0f ? s * t / (1.0f + (s - 1.0f) * t) : 1.0f + (t - 1.0f) / s;
        z = MID_GAMMA + (1.0f - MID_GAMMA) * u;
    } else {
        const float t = (MID_GAMMA - y) / MID_GAMMA;
        z = MID_GAMMA * (1.0f - s * t / (1.0f + (s - 1.0f) * t));
    }
    return std::pow(z, gamma);
}

Rgb mat_vec(const Mat3f& m, const Rgb& v) {
    const auto row = [&](const std::array<float, 3>& r) { return (r[0] * v.r + r[1] * v.g) + r[2] * v.b; };
    return {row(m[0]), row(m[1]), row(m[2])};
}

PixelOp PixelOp::make(const settings::ConversionSettings& s, const analysis::Analysis& a) {
    PixelOp op;
    const float e_stops = s.exposure + a.auto_exposure;
    // A white point at or below black yields a tiny positive range, so the inverses stay finite.
    const Rgb range{num::fmax(a.white.r - a.black.r, min_value), num::fmax(a.white.g - a.black.g, min_value),
                    num::fmax(a.white.b - a.black.b, min_value)};
    const float mean_range = (range.r + range.g + range.b) / 3.0f;
    const Rgb bal{s.cyan_red, s.magenta_green, s.yellow_blue};
    const bool bw = s.film_type == settings::FilmType::BlackAndWhite;

    op.base = a.base;
    op.black = a.black;
    op.inv_range = {1.0f / range.r, 1.0f / range.g, 1.0f / range.b};
    // One stop moves the normalised density by 0.6 * log10(2) / mean range; a
    // balance slider at 100 adds 0.3 density to its channel.
    const float e = LOG10_2 * e_stops * 0.6f / mean_range;
    // Exposure is divided by the mean range so that it moves all channels equally, while balance
    // uses each channel's own range: 100 on a range of 1.5 adds 0.2.
    const auto shift = [&](int c) {
        const float t = bw ? 0.0f : 0.3f * at(bal, c) / 100.0f;
        return e + t / at(range, c) + at(a.neutral_shift, c) + at(a.auto_color, c);
    };
    op.shift = {shift(0), shift(1), shift(2)};
    // Slides and positives: exposure as gain; a balance slider at 100 is half a stop.
    const auto gain = [&](int c) { return std::exp2(e_stops + 0.5f * at(bal, c) / 100.0f); };
    op.gain = {gain(0), gain(1), gain(2)};
    if (s.film_type == settings::FilmType::ColorNegative && a.density_matrix != analysis::identity3) {
        op.density_matrix = a.density_matrix;
    }
    // The order highlights, shadows, whites, blacks must match the unpacking in `apply_tone`. A
    // slider at 50 gives 0.075.
    const auto strength = [](float slider) { return num::clamp(slider, -100.0f, 100.0f) / 100.0f * 0.15f; };
    op.tone = {strength(s.highlights), strength(s.shadows), strength(s.whites), strength(s.blacks)};
    op.slide_contrast_strength = 1.0f + s.contrast / 200.0f;
    op.saturation_factor = 1.0f + s.saturation / 100.0f;
    op.slide_contrast_curve = s.process_version >= 3;
    op.oklab_saturation = s.process_version >= 2;
    op.film = s.film_type;
    op.curve = PrintCurve::make(s.contrast);
    // Needs the finished curve and tone, since it prints the black point through both.
    op.floor = black_floor(s, op.curve, op.tone);
    return op;
}

float PixelOp::print(float v) const {
    const float r = curve.reflectance(apply_tone(tone, v));
    // Rescaling maps the floor to 0 and keeps 1 at 1.
    if (floor > 0.0f) return num::fmax((r - floor) / (1.0f - floor), 0.0f);
    return r;
}

void PixelOp::apply(Rgb& p) const {
    using settings::FilmType;
    if (film == FilmType::BlackAndWhite) {
        const float m = (p.r + p.g + p.b) / 3.0f;
        const float d = std::log10(num::fmax(base.r, min_value) / num::fmax(m, min_value));
        // Only the red entries of base, black, range and shift serve the averaged signal.
        const float v = print((d - black.r) * inv_range.r + shift.r);
        p = {v, v, v};
        return;
    }
    if (film == FilmType::ColorNegative) {
        const auto density = [&](float b, float v) {
            return std::log10(num::fmax(b, min_value) / num::fmax(v, min_value));
        };
        Rgb d{density(base.r, p.r), density(base.g, p.g), density(base.b, p.b)};
        // The matrix acts on densities before the black points are subtracted.
        if (density_matrix) d = mat_vec(*density_matrix, d);
        p = {print((d.r - black.r) * inv_range.r + shift.r), print((d.g - black.g) * inv_range.g + shift.g),
             print((d.b - black.b) * inv_range.b + shift.b)};
    } else {
        const bool toned = tone[0] != 0.0f || tone[1] != 0.0f || tone[2] != 0.0f || tone[3] != 0.0f;
        const auto channel = [&](float v, float blk, float inv, float g) {
            float x = num::fmax((v - blk) * inv, 0.0f) * g;
            // Negative blacks can push the toned value below 0, where a fractional power would
            // give NaN, hence the inner limit.
            if (toned) x = std::pow(num::fmax(apply_tone(tone, std::pow(x, inv_gamma)), 0.0f), gamma);
            if (slide_contrast_curve) {
                return slide_contrast_strength == 1.0f ? x
                                                       : slide_contrast(x, num::fmax(slide_contrast_strength, 0.05f));
            }
            // Middle grey stays fixed, but white does not: at strength 1.5, 0.72 becomes 0.18 *
            // 4^1.5 = 1.44.
            return PAPER_MID * std::pow(x / PAPER_MID, slide_contrast_strength);
        };
        p = {channel(p.r, black.r, inv_range.r, gain.r), channel(p.g, black.g, inv_range.g, gain.g),
             channel(p.b, black.b, inv_range.b, gain.b)};
    }
    if (saturation_factor == 1.0f) return;
    if (oklab_saturation) {
        const color::Vec3f q = color::oklab_saturate({p.r, p.g, p.b}, saturation_factor);
        p = {q[0], q[1], q[2]};
    } else {
        // The weights sum to 1, so greys keep their value. Factors above 1 can drive a channel
        // negative, which the limit at 0 catches.
        const float y = luma_r * p.r + luma_g * p.g + luma_b * p.b;
        p = {num::fmax(y + (p.r - y) * saturation_factor, 0.0f), num::fmax(y + (p.g - y) * saturation_factor, 0.0f),
             num::fmax(y + (p.b - y) * saturation_factor, 0.0f)};
    }
}

}  // namespace corvel_engine::convert
