/*
 * Checks the colour conversions against published numbers and against each other. The matrix tests
 * cover the way from the working space to each output space, the way back from sRGB, and the
 * Bradford adaptation between whites. The transfer curve, the Oklab saturation and the film-base
 * swatch follow, each with its limits: clamping, unknown tags, negative and NaN channels. Two
 * parameterised suites take their cases from tables; the other tests stand alone and share no
 * state.
 */
#include "engine/color/color.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace color = corvel_engine::color;
using corvel_engine::Rgb;
using corvel_engine::settings::OutputSpace;

namespace {

// One output space with the top row of its matrix: the weights of working red, green and blue in
// the output's red.
struct FirstRow {
    OutputSpace space;
    const char* name;
    double r, g, b;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `FirstRow`. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const FirstRow& c, std::ostream* os) {
    *os << c.name;
}

class WorkingToOutput : public ::testing::TestWithParam<FirstRow> {};

TEST_P(WorkingToOutput, FirstRowMatchesThePublishedValues) {
    const auto& c = GetParam();
    const color::Mat3 m = color::working_to_output(c.space);
    EXPECT_NEAR(m[0][0], c.r, 2e-4);
    EXPECT_NEAR(m[0][1], c.g, 2e-4);
    EXPECT_NEAR(m[0][2], c.b, 2e-4);
}

// Applying a matrix to (1, 1, 1) sums each of its rows, so this also constrains the second and
// third rows, which the first-row test leaves out.
TEST_P(WorkingToOutput, MapsTheWorkingWhiteOntoTheOutputWhite) {
    // D65 spaces share the white exactly; ProPhoto gets there through the
    // D65 -> D50 adaptation, to the precision of its published primaries.
    const color::Vec3 w = color::apply(color::working_to_output(GetParam().space), {1.0, 1.0, 1.0});
    for (const double v : w) EXPECT_NEAR(v, 1.0, 1e-4);
}

// Each row sums to 1, as white must stay white: for sRGB 1.6605 - 0.5876 - 0.0729 = 1. A new space
// needs a row here to be covered by both tests above.
INSTANTIATE_TEST_SUITE_P(
    Spaces, WorkingToOutput,
    ::testing::Values(FirstRow{OutputSpace::Srgb, "srgb", 1.6605, -0.5876, -0.0729},
                      FirstRow{OutputSpace::DisplayP3, "display_p3", 1.3436, -0.2822, -0.0614},
                      FirstRow{OutputSpace::AdobeRgb, "adobe_rgb", 1.1520, -0.0975, -0.0545},
                      FirstRow{OutputSpace::ProPhoto, "prophoto", 0.8352, 0.0489, 0.1159}));

// The matrix falls back to sRGB for a tag outside the enum, while `encode_trc` below is expected
// to treat such a tag as ProPhoto.
TEST(WorkingToOutput, AnUnknownTagMeansSrgb) {
    EXPECT_EQ(color::working_to_output(static_cast<OutputSpace>(9)),
              color::working_to_output(OutputSpace::Srgb));
}

TEST(SrgbToWorking, FirstRowAndInverseOfTheSrgbOutput) {
    const color::Mat3 m = color::srgb_to_working();
    EXPECT_NEAR(m[0][0], 0.6274, 1e-4);
    EXPECT_NEAR(m[0][1], 0.3293, 1e-4);
    EXPECT_NEAR(m[0][2], 0.0433, 1e-4);
    // The product covers all nine entries. At 1e-12 the two matrices must be inverses in double
    // precision; tables rounded to four decimals would not pass.
    const color::Mat3 round_trip = color::mul(color::working_to_output(OutputSpace::Srgb), m);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(round_trip[i][j], i == j ? 1.0 : 0.0, 1e-12);
    }
}

TEST(Bradford, SameWhiteIsTheIdentityAndWhitesMapOntoEachOther) {
    const color::Mat3 same = color::bradford(color::d65, color::d65);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(same[i][j], i == j ? 1.0 : 0.0, 1e-12);
    }
    const color::Vec3 d50 =
        color::apply(color::bradford(color::d65, color::d50), color::xy_to_xyz(color::d65));
    const color::Vec3 want = color::xy_to_xyz(color::d50);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d50[i], want[i], 1e-12);
}

// A `tolerance` of 0 asks for exactly the float in `want`, which suits the clamped values and the
// linear segment.
struct TrcCase {
    OutputSpace space;
    float v;
    float want;
    float tolerance;
    const char* name;
};
void PrintTo(const TrcCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodeTrc : public ::testing::TestWithParam<TrcCase> {};

TEST_P(EncodeTrc, Encodes) {
    const auto& c = GetParam();
    EXPECT_NEAR(color::encode_trc(c.space, c.v), c.want, c.tolerance);
}

// The ProPhoto value is 0.001^(1/1.8) = 0.02154. The Adobe RGB tolerance is tight enough to tell
// its exact exponent, 563/256, which gives 0.72966, from a plain 2.2, which gives 0.72974.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeTrc,
    ::testing::Values(
        // The end of the linear segment belongs to it (<=).
        TrcCase{OutputSpace::Srgb, 0.0031308f, 12.92f * 0.0031308f, 0.0f, "srgb_linear_end"},
        TrcCase{OutputSpace::DisplayP3, 0.001f, 12.92f * 0.001f, 0.0f, "p3_linear_segment"},
        TrcCase{OutputSpace::Srgb, 0.18f, 0.46135613f, 1e-6f, "srgb_mid_grey"},
        // ProPhoto is a pure power, with no linear toe: not 16 * 0.001.
        TrcCase{OutputSpace::ProPhoto, 0.001f, 0.0215443f, 1e-6f, "prophoto_no_toe"},
        TrcCase{OutputSpace::AdobeRgb, 0.5f, 0.72965f, 1e-5f, "adobe_gamma_2_2"},
        TrcCase{OutputSpace::Srgb, -0.5f, 0.0f, 0.0f, "below_zero_clamps"},
        TrcCase{OutputSpace::AdobeRgb, 7.0f, 1.0f, 0.0f, "above_one_clamps"},
        TrcCase{OutputSpace::ProPhoto, 1.0f, 1.0f, 0.0f, "prophoto_one"},
        TrcCase{static_cast<OutputSpace>(7), 0.001f, 0.0215443f, 1e-6f,
                "higher_tags_are_prophoto"}));

TEST(OklabSaturate, FactorOneKeepsTheColourAndClampsNegatives) {
    const color::Vec3f p{0.7f, 0.2f, 0.05f};
    const color::Vec3f q = color::oklab_saturate(p, 1.0f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(q[c], p[c], 1e-5f);
    const color::Vec3f n = color::oklab_saturate({0.5f, -0.2f, 0.1f}, 1.0f);
    EXPECT_GE(n[1], 0.0f);
    EXPECT_NEAR(n[0], 0.5f, 1e-4f);
}

TEST(OklabSaturate, GreyStaysGreyAndZeroFactorMakesGrey) {
    // Oklab's published matrices put the D65 white about 1e-4 off the
    // neutral axis, which bounds how exactly a grey survives.
    for (const float k : {0.0f, 0.5f, 2.0f}) {
        const color::Vec3f g = color::oklab_saturate({0.3f, 0.3f, 0.3f}, k);
        for (const float v : g) EXPECT_NEAR(v, 0.3f, 3e-4f) << k;
    }
    // Only the equality of the channels is checked here, not the grey level they settle at.
    const color::Vec3f flat = color::oklab_saturate({0.7f, 0.2f, 0.05f}, 0.0f);
    EXPECT_NEAR(flat[0], flat[1], 1e-3f);
    EXPECT_NEAR(flat[1], flat[2], 1e-3f);
}

// The brightest channel is brought to 0.75 linear, which the sRGB curve encodes as 1.055 *
// 0.75^(1/2.4) - 0.055 = 0.8808. Doubling the base therefore has to give the same chip.
TEST(BaseSwatch, ShowsTheBrightestChannelAtLinearThreeQuarters) {
    const Rgb chip = color::base_swatch({0.2f, 0.1f, 0.05f}, std::nullopt);
    const float brightest = std::max({chip.r, chip.g, chip.b});
    EXPECT_FLOAT_EQ(brightest, color::encode_trc(OutputSpace::Srgb, 0.75f));
    EXPECT_NEAR(brightest, 0.8808f, 1e-4f);
    // The chip shows hue and saturation, not exposure.
    EXPECT_EQ(color::base_swatch({0.4f, 0.2f, 0.1f}, std::nullopt), chip);
    // An identity camera matrix changes nothing.
    const corvel_engine::Mat3f identity{
        {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    EXPECT_EQ(color::base_swatch({0.2f, 0.1f, 0.05f}, identity), chip);
}

TEST(BaseSwatch, NothingToShowIsBlack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(color::base_swatch({0.0f, 0.0f, 0.0f}, std::nullopt), Rgb{});
    // With no channel above 0 there is no brightest one to scale by, so black is expected.
    EXPECT_EQ(color::base_swatch({-1.0f, nan, -0.5f}, std::nullopt), Rgb{});
    // A NaN channel counts as 0; the others still show.
    const Rgb chip = color::base_swatch({0.2f, nan, 0.05f}, std::nullopt);
    EXPECT_EQ(chip, color::base_swatch({0.2f, 0.0f, 0.05f}, std::nullopt));
}

}  // namespace
