// Inversion and print: one scanned pixel to the linear working-space colour
// of the finished photograph, before the Look and the user's adjustments.
//
// Negatives: the film's densities above the film base are normalised between
// the analysis's black and white points and printed through a simulated
// photographic paper — a logistic body whose log reflectance runs from paper
// black (-2.2) through middle grey (0.18 at 0.5) to paper white, continued by
// an exponential shoulder above 0.9 and toe below 0.1, so that values past
// the ends approach white and black smoothly instead of clipping.
// Slides and positives: linear values scaled between the black and white
// points, exposure applied as gain, contrast shaped around middle grey.
// Both end with the saturation control.
//
// `PixelOp::make` folds the settings and the analysis into constants once per
// render; the GPU path copies the same fields into its shader constants.
#pragma once

#include <array>
#include <optional>

#include "engine/analysis/analysis.hpp"
#include "engine/core/types.hpp"
#include "engine/settings/settings.hpp"

namespace corvel_engine::convert {

// Normalised value above which the shoulder replaces the body, and below which the toe does.
inline constexpr float SHOULDER = 0.9f;
inline constexpr float TOE = 0.1f;
// Middle grey of slide and positive contrast, and the same after gamma 2.2.
inline constexpr float PAPER_MID = 0.18f;
inline constexpr float MID_GAMMA = 0.45865646f;
// Density of one stop.
inline constexpr float LOG10_2 = 0.30103001f;
// The paper's maximum density and the reflectance of paper black (10^-2.2).
inline constexpr float PAPER_DMAX = 2.2f;
inline constexpr float PAPER_BLACK = 0.0063095726f;
// Signal and base values are held at least this far above 0 before a density is taken.
inline constexpr float MIN_SIGNAL = 1e-6f;
// Gamma of tone and slide contrast, and its inverse as a single-precision value.
inline constexpr float PRINT_GAMMA = 2.2f;
inline constexpr float PRINT_INV_GAMMA = 0.454545438f;
// y(s) = QA s^2 + QB s - 2.2: y(0) = paper black, y(1) = paper white, y(0.5) = log10 0.18.
inline constexpr float QA = -1.42109013f;
inline constexpr float QB = 3.62109017f;

// The paper curve of negatives.
struct PrintCurve {
    float k = 5.0f;         // steepness of the logistic body
    float lo = 0.0f;        // the logistic at 0
    float inv_span = 1.0f;  // 1 / (logistic at 1 - logistic at 0)
    float qa = QA;
    float qb = QB;
    float shoulder_y = 0.0f;  // end pieces; a rate of 0 switches a piece off
    float shoulder_rate = 0.0f;
    float toe_y = 0.0f;
    float toe_rate = 0.0f;

    // The curve for a contrast slider value (not clamped).
    static PrintCurve make(float contrast);
    // 10^y of the print's log reflectance at normalised value v.
    float reflectance(float v) const;
};

// Highlights, shadows, whites, blacks strengths (slider / 100 * 0.15).
using ToneStrengths = std::array<float, 4>;

// v moved by the tone strengths; unchanged when all four are 0.
float apply_tone(const ToneStrengths& tone, float v);

// The reflectance taken out of the print so that the black point (or paper
// black) prints as 0; 0 before process version 3 and for slides and positives.
float black_floor(const settings::ConversionSettings& s, const PrintCurve& curve, const ToneStrengths& tone);

// Contrast on gamma-2.2 values pivoting on middle grey, keeping 0 and 1 in
// place; values above white continue with slope 1 / s.
float slide_contrast(float x, float s);

// Output row i = (m[i][0] v0 + m[i][1] v1) + m[i][2] v2, in f32 in that order.
Rgb mat_vec(const Mat3f& m, const Rgb& v);

struct PixelOp {
    std::optional<Mat3f> density_matrix;  // colour negatives, unless the identity
    Rgb base;
    Rgb black;
    Rgb inv_range;
    Rgb shift;
    PrintCurve curve;
    ToneStrengths tone{};
    Rgb gain{1.0f, 1.0f, 1.0f};
    float slide_contrast_strength = 1.0f;
    float saturation_factor = 1.0f;
    float floor = 0.0f;
    bool slide_contrast_curve = true;
    bool oklab_saturation = true;
    settings::FilmType film = settings::FilmType::ColorNegative;

    static PixelOp make(const settings::ConversionSettings& s, const analysis::Analysis& a);

    // The print's linear reflectance of a normalised value, after tone and black floor.
    float print(float v) const;
    // One pixel, in place. Nothing is clamped to 1.
    void apply(Rgb& p) const;
};

}  // namespace corvel_engine::convert
