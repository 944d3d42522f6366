/*
 * Runs single pixels through LookOp, which applies a look's matrix, curves, saturation or
 * monochrome setting and blends the result with the incoming pixel by an amount. Each call of
 * applied() builds a new operator and works on its own copy of the pixel, so the tests share no
 * state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/looks/builtin.hpp"
#include "engine/looks/look_op.hpp"

namespace lk = corvel_engine::looks;
using corvel_engine::Rgb;

namespace {

Rgb applied(const lk::Look& look, float amount, Rgb p) {
    lk::LookOp::make(look, amount).apply(p);
    return p;
}

TEST(LookOp, DefaultLookKeepsTonesWithinRangeAndHoldsBrighterOnes) {
    for (const float v : {0.0f, 0.001f, 0.18f, 0.5f, 0.9f, 1.0f}) {
        const Rgb out = applied(lk::Look{}, 1.0f, {v, v * 0.5f, v * 0.25f});
        EXPECT_NEAR(out.r, v, 1e-5f);
        EXPECT_NEAR(out.g, v * 0.5f, 1e-5f);
        EXPECT_NEAR(out.b, v * 0.25f, 1e-5f);
    }
    // The result is held to 0..1, so 4.0 ends at 1 and -0.5 at 0, even though the default look
    // changes no tone within range.
    const Rgb bright = applied(lk::Look{}, 1.0f, {4.0f, -0.5f, 1.0f});
    EXPECT_NEAR(bright.r, 1.0f, 1e-6f);
    EXPECT_EQ(bright.g, 0.0f);
}

TEST(LookOp, AmountZeroLeavesThePixelUntouched) {
    // NaN and a negative value would not survive the normal path, so finding both again shows that
    // amount 0 bypasses it. NaN never equals itself, hence isnan below.
    const Rgb p{0.3f, std::nanf(""), -2.0f};
    const Rgb out = applied(lk::builtin_looks()[0], 0.0f, p);
    EXPECT_EQ(out.r, p.r);
    EXPECT_TRUE(std::isnan(out.g));
    EXPECT_EQ(out.b, p.b);
    // Amounts are held within 0..1.
    const Rgb over = applied(lk::builtin_looks()[2], 1.7f, {0.2f, 0.3f, 0.4f});
    const Rgb full = applied(lk::builtin_looks()[2], 1.0f, {0.2f, 0.3f, 0.4f});
    EXPECT_EQ(over, full);
}

TEST(LookOp, HalfAmountBlendsWithTheIncomingPixel) {
    const lk::Look ektar = lk::builtin_looks()[2];
    const Rgb p{0.2f, 0.3f, 0.4f};
    const Rgb full = applied(ektar, 1.0f, p);
    const Rgb half = applied(ektar, 0.5f, p);
    EXPECT_FLOAT_EQ(half.r, p.r + (full.r - p.r) * 0.5f);
    EXPECT_FLOAT_EQ(half.b, p.b + (full.b - p.b) * 0.5f);
}

TEST(LookOp, MonochromeAndSaturation) {
    const Rgb mono = applied(lk::builtin_looks()[6], 1.0f, {0.6f, 0.2f, 0.1f});
    EXPECT_EQ(mono.r, mono.g);
    EXPECT_EQ(mono.g, mono.b);

    lk::Look grey;
    grey.saturation = -3.0f;  // held at -1: no colour left
    const Rgb g = applied(grey, 1.0f, {0.6f, 0.2f, 0.1f});
    EXPECT_NEAR(g.r, g.g, 1e-6f);
    EXPECT_NEAR(g.g, g.b, 1e-6f);

    lk::Look vivid;
    vivid.saturation = 1.0f;
    const Rgb v = applied(vivid, 1.0f, {0.6f, 0.2f, 0.1f});
    EXPECT_GT(v.r, 0.6f - 1e-5f);
    EXPECT_GE(v.b, 0.0f);
}

TEST(LookOp, MatrixResultsBelowZeroAreHeldAtZero) {
    lk::Look m;
    m.matrix = corvel_engine::Mat3f{{{1.0f, 0.0f, 0.0f}, {-1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    // Green is -1.0 * 0.5 + 0.5 * 0.2 = -0.4 before it is held at zero; red passes through the
    // identity row.
    const Rgb out = applied(m, 1.0f, {0.5f, 0.2f, 0.3f});
    EXPECT_EQ(out.g, 0.0f);
    EXPECT_NEAR(out.r, 0.5f, 1e-5f);
}

}  // namespace
