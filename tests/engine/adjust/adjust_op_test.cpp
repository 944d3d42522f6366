/*
 * Builds adjustment steps from plain settings and checks the pixels they produce. AdjustOp::make
 * gives an empty result when the settings change nothing, and otherwise a step whose tables, hsl
 * and grading parts can be present or absent separately. Pixels go in and come out as linear
 * light, so the tests use linear() to state values as they would be displayed. The last test goes
 * to GradingOp directly and reads its tone weights.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/adjust/adjust_op.hpp"

namespace adj = corvel_engine::adjust;
using corvel_engine::Rgb;

namespace {

// apply changes the pixel in place; taking it by value lets a test pass a literal and get the
// result back.
Rgb applied(const adj::AdjustOp& op, Rgb p) {
    op.apply(p);
    return p;
}

float linear(float display) { return std::pow(display, 2.2f); }

TEST(AdjustOp, NeutralAdjustmentsMakeNoStep) {
    // Hue, blending and balance have no effect while all saturations are zero, so setting them
    // must still count as neutral.
    EXPECT_FALSE(adj::AdjustOp::make(adj::Adjustments{}));
    adj::Adjustments hue_only;
    hue_only.grading.midtones.hue = 200.0f;
    hue_only.grading.blending = 10.0f;
    hue_only.grading.balance = 40.0f;
    EXPECT_FALSE(adj::AdjustOp::make(hue_only));
}

TEST(AdjustOp, AStraightCurveWithPointsStillBuildsIdentityTables) {
    adj::Adjustments a;
    // These points describe the line output = input, but the presence of points is enough for
    // tables to be built.
    a.curves.green = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    const auto op = adj::AdjustOp::make(a);
    ASSERT_TRUE(op);
    ASSERT_TRUE(op->tables);
    EXPECT_FALSE(op->hsl);
    EXPECT_FALSE(op->grading);
    const Rgb out = applied(*op, {0.18f, 0.5f, 0.02f});
    EXPECT_NEAR(out.r, 0.18f, 1e-5f);
    EXPECT_NEAR(out.g, 0.5f, 1e-5f);
    EXPECT_NEAR(out.b, 0.02f, 1e-5f);
}

TEST(AdjustOp, LevelsActInDisplayGamma) {
    adj::Adjustments a;
    a.levels.rgb.in_white = 0.5f;  // display 0.5 becomes white
    const auto op = adj::AdjustOp::make(a);
    ASSERT_TRUE(op);
    // Display 0.25 divided by the white point 0.5 gives display 0.5, about 0.218 linear. Scaling
    // the linear value instead would give about 0.095. The input 2.0 lies beyond white and is held
    // at 1.
    const Rgb out = applied(*op, {linear(0.25f), linear(0.5f), 2.0f});
    EXPECT_NEAR(out.r, linear(0.5f), 1e-4f);
    // Entry 511.5 of the table lies between two samples around the white point.
    EXPECT_NEAR(out.g, 1.0f, 2e-3f);
    EXPECT_NEAR(out.b, 1.0f, 1e-5f);
}

TEST(AdjustOp, RedSaturationDownTurnsPureRedGrey) {
    adj::Adjustments a;
    a.hsl.saturation[0] = -100.0f;
    const auto op = adj::AdjustOp::make(a);
    ASSERT_TRUE(op && op->hsl);
    const Rgb out = applied(*op, {1.0f, 0.0f, 0.0f});
    // 0.2627 is red's weight in the luma sum, so pure red without chroma leaves that display value
    // in all three channels.
    const float grey = linear(0.2627f);
    EXPECT_NEAR(out.r, grey, 1e-4f);
    EXPECT_NEAR(out.g, grey, 1e-4f);
    EXPECT_NEAR(out.b, grey, 1e-4f);
    // A grey pixel has no hue: HSL leaves it as it is.
    const Rgb g = applied(*op, {0.3f, 0.3f, 0.3f});
    EXPECT_NEAR(g.r, 0.3f, 1e-5f);
    EXPECT_NEAR(g.b, 0.3f, 1e-5f);
}

TEST(AdjustOp, HueHalfwayBetweenTwoBandsTakesHalfOfEach) {
    adj::Adjustments a;
    a.hsl.saturation[0] = -100.0f;  // red
    const auto op = adj::AdjustOp::make(a);
    ASSERT_TRUE(op);
    // Build a display-gamma pixel whose opponent angle lies halfway between
    // the red and orange band centres, with chroma 0.2.
    const auto angles = adj::band_angles();
    const float mid = (angles[0] + angles[1]) / 2.0f;
    const float y = 0.4f, cr = 0.2f * std::cos(mid), cb = -0.2f * std::sin(mid);
    // Solves the luma sum for green, so the pixel has exactly luma y along with the chosen red and
    // blue differences.
    const float r = y + cr, b = y + cb, g = (y - 0.2627f * r - 0.0593f * b) / 0.678f;
    const Rgb out = applied(*op, {linear(r), linear(g), linear(b)});
    // Saturation halves: the opponent pair shrinks to half.
    const float r2 = std::pow(out.r, 0.45454544f), b2 = std::pow(out.b, 0.45454544f);
    const float g2 = std::pow(out.g, 0.45454544f);
    const float y2 = 0.2627f * r2 + 0.678f * g2 + 0.0593f * b2;
    EXPECT_NEAR(y2, y, 1e-4f);
    // Halfway between the bands, red's -100 counts half, leaving a factor of 1 - 0.5 = 0.5, with
    // luma unchanged.
    EXPECT_NEAR(r2 - y2, cr * 0.5f, 1e-4f);
    EXPECT_NEAR(b2 - y2, cb * 0.5f, 1e-4f);
}

TEST(AdjustOp, GradingTintsMoveGreyPixels) {
    adj::Adjustments a;
    a.grading.global.saturation = 100.0f;  // hue 0: towards red
    const auto op = adj::AdjustOp::make(a);
    ASSERT_TRUE(op && op->grading);
    const Rgb out = applied(*op, {0.2f, 0.2f, 0.2f});
    EXPECT_GT(out.r, 0.2f);
    EXPECT_LT(out.b, 0.2f);
}

TEST(GradingOp, BalanceMovesTheToneRanges) {
    adj::ColorGrading g;
    g.shadows.saturation = 50.0f;
    g.balance = 100.0f;
    const auto op = adj::GradingOp::make(g);
    EXPECT_FLOAT_EQ(op.shadows_end, 0.53f);
    EXPECT_FLOAT_EQ(op.highlights_start, 0.87f);
    EXPECT_FLOAT_EQ(op.half_width, 0.14f);
    // The shadows blend ends at 0.53 + 0.14 = 0.67 and the highlights blend starts at 0.87 - 0.14
    // = 0.73, so 0.7 lies between them and gets the full midtone weight.
    const auto dark = op.weights(0.0f), light = op.weights(1.0f), middle = op.weights(0.7f);
    EXPECT_EQ(dark[0], 1.0f);
    EXPECT_EQ(dark[2], 0.0f);
    // The highlights blend reaches past 1 (0.87 + 0.14), so white gets almost all of it.
    EXPECT_GT(light[2], 0.99f);
    EXPECT_EQ(light[0], 0.0f);
    EXPECT_EQ(middle[1], 1.0f);
    EXPECT_EQ(middle[3], 1.0f);
}

}  // namespace
