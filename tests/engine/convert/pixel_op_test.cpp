/*
 * Checks the per-pixel conversion, both through the values that `PixelOp::make` derives from
 * settings and analysis and through the colours that `apply` produces. The print curve, slide
 * contrast and tone functions are also tested directly, at their fixed points, joins and limits.
 * Exact comparisons are used where a step must be fully off, and small tolerances where the result
 * is computed. Several tests repeat a setting under another film type or process version, because
 * these decide which steps take part.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/convert/pixel_op.hpp"

namespace cv = corvel_engine::convert;
namespace st = corvel_engine::settings;
namespace an = corvel_engine::analysis;
using corvel_engine::Rgb;

namespace {

// A negative analysis with the black point at density 0 and a range of 1.8 in every channel.
an::Analysis negative_analysis() {
    an::Analysis a;
    a.base = {0.6f, 0.3f, 0.15f};
    a.black = {0.0f, 0.0f, 0.0f};
    a.white = {1.8f, 1.8f, 1.8f};
    return a;
}

TEST(PixelOp, DefaultSettingsLeaveToneFloorAndSaturationOff) {
    an::Analysis a = negative_analysis();
    // Exposure is counted in stops, so half a stop must become a gain of 2^0.5, about 1.414, the
    // same in red and blue.
    a.auto_exposure = 0.5f;
    const auto op = cv::PixelOp::make(st::default_settings(), a);
    EXPECT_EQ(op.tone, (cv::ToneStrengths{0, 0, 0, 0}));
    EXPECT_EQ(op.floor, 0.0f);
    EXPECT_EQ(op.saturation_factor, 1.0f);
    EXPECT_FLOAT_EQ(op.gain.r, std::exp2(0.5f));
    EXPECT_EQ(op.gain.r, op.gain.b);
    EXPECT_FALSE(op.density_matrix);
}

TEST(PrintCurve, MiddleGreyAtEveryContrast) {
    // Contrast may only pivot the curve around its middle: an input of 0.5 prints as 18 % grey at
    // every setting, so changing contrast doesn't shift the overall brightness.
    for (const float contrast : {-100.0f, -30.0f, 0.0f, 45.0f, 100.0f}) {
        EXPECT_NEAR(cv::PrintCurve::make(contrast).reflectance(0.5f), 0.18f, 1e-5f) << contrast;
    }
    EXPECT_FLOAT_EQ(cv::PrintCurve::make(-100.0f).k, 2.5f);
    EXPECT_FLOAT_EQ(cv::PrintCurve::make(100.0f).k, 10.0f);
}

TEST(PrintCurve, ShoulderAndToeContinueTheBody) {
    const auto c = cv::PrintCurve::make(0.0f);
    EXPECT_NEAR(c.shoulder_y, -0.0435f, 5e-4f);
    EXPECT_NEAR(c.shoulder_rate, 13.14f, 0.01f);
    EXPECT_NEAR(c.toe_y, 0.181f, 5e-4f);
    EXPECT_NEAR(c.toe_rate, 11.86f, 0.01f);
    EXPECT_NEAR(c.reflectance(0.0f), 0.0072f, 1e-4f);
    EXPECT_NEAR(c.reflectance(1.0f), 0.973f, 1e-3f);
    // Input above 1 is allowed. The shoulder must flatten towards full reflectance without passing
    // it, so 2.0 lands between 0.999 and 1.
    EXPECT_LE(c.reflectance(2.0f), 1.0f);
    EXPECT_GT(c.reflectance(2.0f), 0.999f);
    // Continuous at the joins.
    EXPECT_NEAR(c.reflectance(0.9f - 1e-4f), c.reflectance(0.9f + 1e-4f), 1e-3f);
    // The toe and shoulder take over at 0.1 and 0.9. Sampling just either side of a join would
    // reveal a jump between the pieces.
    EXPECT_NEAR(c.reflectance(0.1f - 1e-4f), c.reflectance(0.1f + 1e-4f), 1e-4f);
    for (const float contrast : {-100.0f, 100.0f}) {
        const auto e = cv::PrintCurve::make(contrast);
        EXPECT_GT(e.shoulder_rate, 0.0f);
        EXPECT_GT(e.toe_rate, 0.0f);
    }
}

TEST(PixelOp, OneStopMovesNormalisedDensityByATenth) {
    an::Analysis a = negative_analysis();
    // With black at 0 this is the whole density range. A shift of 0.1 is then a density of
    // 0.18062, which is about 0.6 times log10(2), the density of one stop.
    a.white = {1.8062f, 1.8062f, 1.8062f};
    st::ConversionSettings s;
    s.exposure = 1.0f;
    const auto op = cv::PixelOp::make(s, a);
    EXPECT_NEAR(op.shift.r, 0.1f, 1e-5f);
    EXPECT_NEAR(op.shift.b, 0.1f, 1e-5f);
}

TEST(PixelOp, FilmBasePrintsNearPaperBlack) {
    const an::Analysis a = negative_analysis();
    const auto op = cv::PixelOp::make(st::default_settings(), a);
    // The film base itself has density 0, which is also the black point, so it enters the curve at
    // 0 and must print at the 0.0072 that the curve test finds there.
    Rgb p = a.base;
    op.apply(p);
    EXPECT_NEAR(p.r, 0.0072f, 1e-4f);
    EXPECT_NEAR(p.g, 0.0072f, 1e-4f);
    EXPECT_NEAR(p.b, 0.0072f, 1e-4f);
}

TEST(PixelOp, BlackFloorByProcessVersion) {
    st::ConversionSettings s;
    // A black percentile turns on the floor, which brings the black point down to exactly 0 while
    // white stays within 0.03 of 1. Process version 2 must ignore the same setting.
    s.black_percentile = 0.5f;
    auto op = cv::PixelOp::make(s, negative_analysis());
    EXPECT_EQ(op.print(0.0f), 0.0f) << "the black point prints at reflectance 0";
    EXPECT_NEAR(op.print(1.0f), 1.0f, 0.03f);
    s.process_version = 2;
    EXPECT_EQ(cv::PixelOp::make(s, negative_analysis()).floor, 0.0f);

    st::ConversionSettings deep;
    deep.blacks = -100.0f;
    // This is 10^-2.2, a little under the 0.0072 at which black prints by default, so full
    // negative blacks deepen the black without reaching 0. Slides get no floor.
    EXPECT_EQ(cv::PixelOp::make(deep, negative_analysis()).floor, 0.0063095726f);
    deep.film_type = st::FilmType::Slide;
    EXPECT_EQ(cv::PixelOp::make(deep, negative_analysis()).floor, 0.0f);
}

TEST(PixelOp, BlackAndWhiteGivesThreeEqualChannels) {
    st::ConversionSettings s;
    s.film_type = st::FilmType::BlackAndWhite;
    // Both settings would pull the channels apart in a colour picture. The three outputs must
    // still be exactly equal, not just close.
    s.saturation = 80.0f;
    s.cyan_red = 50.0f;
    const auto op = cv::PixelOp::make(s, negative_analysis());
    Rgb p{0.2f, 0.1f, 0.05f};
    op.apply(p);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
}

TEST(PixelOp, SlideContrastPivotsOnMiddleGrey) {
    // Contrast has three fixed points, 0, middle grey and 1, at any strength, so black and white
    // keep their places while the tones between them move.
    for (const float s : {0.5f, 1.0f, 1.5f, 3.0f}) {
        EXPECT_NEAR(cv::slide_contrast(0.18f, s), 0.18f, 1e-5f);
        EXPECT_NEAR(cv::slide_contrast(1.0f, s), 1.0f, 1e-5f);
        EXPECT_EQ(cv::slide_contrast(0.0f, s), 0.0f);
    }
    an::Analysis a;  // slides: black 0, white 1
    for (const std::uint32_t version : {2u, 3u}) {
        st::ConversionSettings s;
        s.film_type = st::FilmType::Slide;
        s.process_version = version;
        Rgb p{0.25f, 0.5f, 0.75f};
        // With default settings a slide passes through unchanged, under either process version.
        cv::PixelOp::make(s, a).apply(p);
        EXPECT_FLOAT_EQ(p.r, 0.25f) << version;
        EXPECT_FLOAT_EQ(p.b, 0.75f) << version;
        s.contrast = 60.0f;
        Rgb grey{0.18f, 0.18f, 0.18f};
        cv::PixelOp::make(s, a).apply(grey);
        EXPECT_NEAR(grey.g, 0.18f, 1e-5f) << version;
    }
}

TEST(PixelOp, DensityMatrixAppliedUnlessExactIdentity) {
    an::Analysis a = negative_analysis();
    EXPECT_FALSE(cv::PixelOp::make(st::default_settings(), a).density_matrix);
    // The smallest departure from identity has to count, since a tolerance would silently drop a
    // weak matrix. The same analysis is used for the slide below, which must ignore the matrix.
    a.density_matrix[0][1] = 1e-7f;
    EXPECT_TRUE(cv::PixelOp::make(st::default_settings(), a).density_matrix);
    st::ConversionSettings slide;
    slide.film_type = st::FilmType::Slide;
    EXPECT_FALSE(cv::PixelOp::make(slide, a).density_matrix);
}

TEST(PixelOp, LumaSaturationBeforeProcessTwo) {
    st::ConversionSettings s;
    s.film_type = st::FilmType::Positive;
    s.process_version = 1;
    s.saturation = -100.0f;
    Rgb p{0.6f, 0.3f, 0.1f};
    cv::PixelOp::make(s, an::Analysis{}).apply(p);
    // The weights add up to 1, so greys keep their value. Here the sum is 0.1576 + 0.2034 +
    // 0.0059, about 0.367, and removing all saturation must put each channel there.
    const float y = 0.2627f * 0.6f + 0.678f * 0.3f + 0.0593f * 0.1f;
    EXPECT_NEAR(p.r, y, 1e-6f);
    EXPECT_NEAR(p.g, y, 1e-6f);
    EXPECT_NEAR(p.b, y, 1e-6f);
}

// The strengths are given by position: the fourth lifts 0, the third lifts 1, and the first must
// leave 1 alone. White may go past 1, to 1.15, so nothing is clamped here. All zeros must return
// the input exactly.
TEST(Tone, MovesEndsAndMiddles) {
    EXPECT_EQ(cv::apply_tone({0, 0, 0, 0}, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(cv::apply_tone({0, 0, 0, 0.15f}, 0.0f), 0.15f);   // blacks lift black
    EXPECT_FLOAT_EQ(cv::apply_tone({0, 0, 0.15f, 0}, 1.0f), 1.15f);   // whites lift white
    EXPECT_FLOAT_EQ(cv::apply_tone({0.15f, 0, 0, 0}, 1.0f), 1.0f);    // highlights keep the ends
    EXPECT_GT(cv::apply_tone({0, 0.15f, 0, 0}, 0.3f), 0.3f);
}

}  // namespace
