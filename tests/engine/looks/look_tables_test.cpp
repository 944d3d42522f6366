/*
 * Verifies the two precomputed parts of a look: the three per-channel tone tables and the colour
 * matrix. look_tables() samples the master curve followed by the channel's own curve, and the
 * tests rebuild the same composition with adjust::Curve to compare entry by entry.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/adjust/curve.hpp"
#include "engine/looks/look_tables.hpp"

namespace adjust = corvel_engine::adjust;
namespace looks = corvel_engine::looks;
using corvel_engine::Mat3f;
using corvel_engine::Rgb;

namespace {

TEST(LookTables, EmptyCurvesGiveIdentityTables) {
    const adjust::ToneTables t = looks::look_tables(looks::Look{});
    for (const auto& table : t) {
        for (std::size_t i = 0; i < adjust::tone_table_size; ++i) {
            // Entry i stands for the input i / 1023, so the last entry is exactly 1.
            EXPECT_NEAR(table[i], static_cast<float>(i) / 1023.0f, 1e-6f) << i;
        }
    }
}

TEST(LookTables, MasterCurveAloneWhenTheChannelCurveIsEmpty) {
    looks::Look look;
    look.curve_rgb = {{0.5f, 0.4f}};  // darkens
    look.curve_g = {{0.5f, 0.6f}};
    const adjust::ToneTables t = looks::look_tables(look);
    const auto master = adjust::Curve::from_points(look.curve_rgb);
    for (std::size_t i = 0; i < adjust::tone_table_size; ++i) {
        // The empty red curve is the straight line, exact up to rounding.
        EXPECT_NEAR(t[0][i], master.eval(adjust::table_input(i)), 1e-6f) << i;
        // Red and blue both have empty curves and go through the same steps, so their entries must
        // match exactly, not just closely.
        EXPECT_EQ(t[2][i], t[0][i]) << i;
    }
    EXPECT_LT(t[0][512], adjust::table_input(512));
}

TEST(LookTables, ChannelCurveActsAfterTheMasterCurve) {
    looks::Look look;
    look.curve_rgb = {{0.25f, 0.1f}, {0.75f, 0.8f}};
    look.curve_b = {{0.2f, 0.35f}, {0.6f, 0.55f}};
    const adjust::ToneTables t = looks::look_tables(look);
    const auto master = adjust::Curve::from_points(look.curve_rgb);
    const auto blue = adjust::Curve::from_points(look.curve_b);
    for (const std::size_t i : {0u, 200u, 511u, 800u, 1023u}) {
        EXPECT_EQ(t[2][i], blue.eval(master.eval(adjust::table_input(i)))) << i;
    }
    // Guards the test itself: at this entry the two orders give different values, so the equality
    // above really does prove the order.
    EXPECT_NE(t[2][200], master.eval(blue.eval(adjust::table_input(200))));
}

TEST(LookMatrix, RowsGiveChannelsAndNegativeOrNanBecomesZero) {
    const Mat3f m = {{{1.2f, -0.1f, -0.1f}, {-0.5f, 1.0f, -0.5f}, {0.0f, 0.0f, 1.0f}}};
    const Rgb out = looks::apply_matrix(m, {1.0f, 0.2f, 0.4f});
    EXPECT_FLOAT_EQ(out.r, 1.2f - 0.02f - 0.04f);
    EXPECT_EQ(out.g, 0.0f);  // -0.5 + 0.2 - 0.2 < 0
    EXPECT_EQ(out.b, 0.4f);
    const Rgb nan_in = looks::apply_matrix(m, {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f});
    // Blue turns to 0 as well, although its row multiplies red by 0: 0 * NaN is still NaN, so one
    // bad channel reaches all three rows.
    EXPECT_EQ(nan_in, (Rgb{0.0f, 0.0f, 0.0f}));
}

}  // namespace
