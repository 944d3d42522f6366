/*
 * Checks how slider values for colour bands and grading wheels turn into the numbers held by HslOp
 * and GradingOp. Each test fills a settings struct, calls make or one of the helper functions, and
 * compares the result with worked values. Out-of-range input is part of most tables, because
 * sliders are held to their range and hues wrap around the circle. The has_ functions are tested
 * apart, since they decide from the settings alone whether there is anything to apply.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/adjust/hsl_grading.hpp"

namespace adjust = corvel_engine::adjust;

namespace {

struct HslCase {
    const char* name;
    // The same value goes into hue, saturation and luminance of one band.
    float slider;
    // A full slider turns the hue by 30 degrees, 0.5235988 rad, so 50 gives 15 degrees.
    float hue;  // radians
    float fraction;
};

void PrintTo(const HslCase& c, std::ostream* os) { *os << c.name; }

class HslValues : public ::testing::TestWithParam<HslCase> {};

TEST_P(HslValues, SlidersBecomeTurnsAndFractions) {
    const auto& c = GetParam();
    for (std::size_t band = 0; band < adjust::hsl_bands; ++band) {
        // Fresh settings for each band, so that only the band under test differs from the
        // defaults.
        adjust::Hsl hsl;
        hsl.hue[band] = c.slider;
        hsl.saturation[band] = c.slider;
        hsl.luminance[band] = c.slider;
        const adjust::HslOp op = adjust::HslOp::make(hsl);
        EXPECT_EQ(op.hue[band], c.hue);
        EXPECT_EQ(op.sat[band], c.fraction);
        EXPECT_EQ(op.lum[band], c.fraction);
        // The other bands stay untouched.
        const std::size_t other = (band + 1) % adjust::hsl_bands;
        // The modulo in the index lets the last band use band 0 as its neighbour.
        EXPECT_EQ(op.hue[other], 0.0f);
    }
}

// Values past 100 in either direction give the same result as 100 itself: 150 acts as 100, and
// -250 as -100.
INSTANTIATE_TEST_SUITE_P(Cases, HslValues,
                         ::testing::Values(HslCase{"plus_100", 100.0f, 0.5235988f, 1.0f},
                                           HslCase{"plus_150_held", 150.0f, 0.5235988f, 1.0f},
                                           HslCase{"minus_250_held", -250.0f, -0.5235988f, -1.0f},
                                           HslCase{"half", 50.0f, 0.2617994f, 0.5f},
                                           HslCase{"zero", 0.0f, 0.0f, 0.0f}));

TEST(HslValues, BandCentresAreTheHueAnglesOfTheBandColours) {
    // Angles in radians within -pi..pi, which is why the sequence jumps from 2.3562 to -2.7993 as
    // it passes half a turn. The four decimals given here set the tolerance of 1e-4.
    const float expected[] = {0.3423f, 0.9861f, 1.5078f, 2.3562f, -2.7993f, -1.6338f, -1.2057f, -0.7854f};
    const auto angles = adjust::band_angles();
    for (std::size_t i = 0; i < adjust::hsl_bands; ++i) EXPECT_NEAR(angles[i], expected[i], 1e-4f) << i;
    // The operation carries the same angles even for default settings, as they don't depend on the
    // sliders.
    EXPECT_EQ(adjust::HslOp::make({}).angles, angles);
}

TEST(HslValues, PresentOnlyWhenABandChanges) {
    EXPECT_FALSE(adjust::has_hsl({}));
    adjust::Hsl hsl;
    // One negative value in one band of one group is enough.
    hsl.luminance[7] = -3.0f;
    EXPECT_TRUE(adjust::has_hsl(hsl));
}

// Two wheels, each written as hue, saturation, luminance, that must produce the same tint.
struct WheelCase {
    const char* name;
    adjust::Wheel wheel;
    adjust::Wheel same_as;
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class WheelEquivalence : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelEquivalence, GivesTheSameOffset) {
    // Compared without tolerance, so a wrapped hue such as -30 has to end at exactly the same
    // floats as 330.
    EXPECT_EQ(adjust::wheel_tint(GetParam().wheel), adjust::wheel_tint(GetParam().same_as));
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelEquivalence,
                         ::testing::Values(WheelCase{"minus_30_is_330", {-30, 100, 0}, {330, 100, 0}},
                                           WheelCase{"360_is_0", {360, 100, 0}, {0, 100, 0}},
                                           WheelCase{"720_is_0", {720, 60, 0}, {0, 60, 0}},
                                           WheelCase{"saturation_held_at_100", {120, 180, 0}, {120, 100, 0}},
                                           WheelCase{"negative_saturation_is_none", {45, -20, 0}, {45, 0, 0}}));

TEST(WheelValues, FullSaturationIsALengthOf012TowardsTheHue) {
    // Red: R - Y = 0.7373, B - Y = -0.2627.
    const auto red = adjust::wheel_tint({0, 100, 0});
    // The direction comes from the colour and the length from the saturation alone. Red's (0.7373,
    // -0.2627) has length 0.7827 and is scaled to 0.12, giving about (0.113, -0.040).
    EXPECT_NEAR(std::hypot(red[0], red[1]), 0.12f, 1e-6f);
    EXPECT_GT(red[0], 0.0f);
    // The ratio is independent of the scaling, so it checks the direction by itself.
    EXPECT_NEAR(red[1] / red[0], -0.2627f / 0.7373f, 1e-5f);
    // Blue (240°) points the other way along Cb.
    const auto blue = adjust::wheel_tint({240, 100, 0});
    EXPECT_NEAR(std::hypot(blue[0], blue[1]), 0.12f, 1e-6f);
    EXPECT_GT(blue[1], 0.0f);
    // Half saturation, half the length.
    const auto half = adjust::wheel_tint({0, 50, 0});
    EXPECT_NEAR(std::hypot(half[0], half[1]), 0.06f, 1e-6f);
    EXPECT_EQ(adjust::wheel_tint({45, -20, 0}), (std::array<float, 2>{0.0f, 0.0f}));
}

TEST(WheelValues, EverySectorHasItsOwnDirection) {
    // Hues 30° apart give offsets whose directions step around the circle.
    for (int h = 0; h < 360; h += 30) {
        const auto a = adjust::wheel_tint({static_cast<float>(h), 100, 0});
        // At h = 330 the second hue is 360, so the last pair also crosses the wrap back to 0.
        const auto b = adjust::wheel_tint({static_cast<float>(h + 30), 100, 0});
        EXPECT_NEAR(std::hypot(a[0], a[1]), 0.12f, 1e-6f) << h;
        // The cross product is zero when both offsets lie on one line, so a non-zero value shows
        // that the direction changed.
        const float cross = a[0] * b[1] - a[1] * b[0];
        EXPECT_NE(cross, 0.0f) << h;
    }
}

TEST(WheelValues, LuminanceShift) {
    // The shift is luminance / 500 after holding to -100..100: 50 gives 0.1, and -150 gives the
    // same -0.2 as -100.
    EXPECT_EQ(adjust::wheel_shift({0, 0, 100}), 0.2f);
    EXPECT_EQ(adjust::wheel_shift({0, 0, -150}), -0.2f);
    EXPECT_EQ(adjust::wheel_shift({0, 0, 50}), 0.1f);
}

TEST(GradingValues, WheelsInOrderAndTheBlendRange) {
    // The midtones are left at their defaults, so index 1 must come out as zero. That shows each
    // wheel lands in its own slot.
    adjust::ColorGrading g;
    g.shadows = {200, 40, 10};
    g.highlights = {30, 100, -100};
    g.global = {0, 0, 25};
    const adjust::GradingOp op = adjust::GradingOp::make(g);
    EXPECT_EQ(op.tint[0], adjust::wheel_tint(g.shadows));
    EXPECT_EQ(op.tint[1], (std::array<float, 2>{0.0f, 0.0f}));
    EXPECT_EQ(op.tint[2], adjust::wheel_tint(g.highlights));
    const float shifts[] = {0.02f, 0.0f, -0.2f, 0.05f};
    for (std::size_t w = 0; w < 4; ++w) EXPECT_FLOAT_EQ(op.shift[w], shifts[w]) << w;
    // Default blending 50 and balance 0.
    EXPECT_FLOAT_EQ(op.shadows_end, 0.33f);
    EXPECT_FLOAT_EQ(op.highlights_start, 0.67f);
    EXPECT_FLOAT_EQ(op.half_width, 0.14f);

    // Balance moves both limits together by 0.2 at full travel: 0.33 to 0.53 and 0.67 to 0.87.
    // Blending only sets the half width, 0.04 + 0.2 * blending / 100, hence 0.14 at 50 and 0.04 at
    // 0.
    g.balance = 100;
    g.blending = 0;
    const adjust::GradingOp moved = adjust::GradingOp::make(g);
    EXPECT_FLOAT_EQ(moved.shadows_end, 0.53f);
    EXPECT_FLOAT_EQ(moved.highlights_start, 0.87f);
    EXPECT_FLOAT_EQ(moved.half_width, 0.04f);
    // Held to -100 and 100: 0.33 - 0.2 = 0.13 and 0.04 + 0.2 = 0.24.
    g.balance = -300;
    g.blending = 250;
    const adjust::GradingOp held = adjust::GradingOp::make(g);
    EXPECT_FLOAT_EQ(held.shadows_end, 0.13f);
    EXPECT_FLOAT_EQ(held.half_width, 0.24f);
}

TEST(GradingValues, PresentOnlyForASaturationOrALuminance) {
    adjust::ColorGrading g;
    // A hue without saturation has no visible direction, and blending and balance only shape
    // wheels that do something, so none of the three counts.
    g.midtones.hue = 200;
    g.blending = 10;
    g.balance = 40;
    EXPECT_FALSE(adjust::has_grading(g));
    g.global.luminance = -1;
    EXPECT_TRUE(adjust::has_grading(g));
}

}  // namespace
