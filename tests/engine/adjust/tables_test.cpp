/*
 * Checks the three tone tables, one per colour channel, that combine levels and curves. The tests
 * start with whether tables are needed at all, then cover apply_levels alone, the order in which
 * lut chains levels and curves, and how lookup reads between entries. Entry i stands for the input
 * i / 1023, and the expected values are built on that spacing. The last test covers the gamma
 * conversions around the tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "engine/adjust/curve.hpp"
#include "engine/adjust/tables.hpp"

namespace adjust = corvel_engine::adjust;
using corvel_engine::Point;

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(ToneTables, DefaultsNeedNoTablesAndGiveIdentity) {
    const adjust::LevelsSet levels;
    const adjust::Curves curves;
    EXPECT_FALSE(adjust::needs_tables(levels, curves));
    const adjust::ToneTables t = adjust::lut(levels, curves);
    for (const auto& table : t) {
        for (std::size_t i = 0; i < adjust::tone_table_size; ++i) {
            EXPECT_NEAR(table[i], static_cast<float>(i) / 1023.0f, 1e-6f) << i;
        }
        // The ends must be exact, while the entries between them may carry rounding from the
        // curve.
        EXPECT_EQ(table[0], 0.0f);
        EXPECT_EQ(table[1023], 1.0f);
    }
}

TEST(ToneTables, AnyPointOrChangedLevelNeedsTables) {
    adjust::Curves straight;
    // Giving points counts as a change by itself; their shape is not examined.
    straight.blue = {{0, 0}, {1, 1}};  // straight, but given
    EXPECT_TRUE(adjust::needs_tables({}, straight));
    adjust::LevelsSet levels;
    levels.green.out_black = 0.02f;
    EXPECT_TRUE(adjust::needs_tables(levels, {}));
}

struct LevelsCase {
    const char* name;
    // Brace order: input black, input white, gamma, output black, output white.
    adjust::Levels levels;
    float x;
    float expected;
};

void PrintTo(const LevelsCase& c, std::ostream* os) { *os << c.name; }

class LevelsMapping : public ::testing::TestWithParam<LevelsCase> {};

TEST_P(LevelsMapping, MapsAsExpected) {
    const auto& c = GetParam();
    // Dividing by a range of 0.001 enlarges float rounding a thousandfold, so the tolerance is
    // wider than elsewhere.
    EXPECT_NEAR(adjust::apply_levels(c.levels, c.x), c.expected, 1e-4f);
}

// The input range is stretched and held to 0..1, raised to 1 / gamma, then fitted to the output
// range. So 0.4 in 0.2..0.6 gives 0.5, gamma 2 turns 0.25 into 0.5, and 0.5 in the output range
// 0.1..0.5 gives 0.1 + 0.5 * 0.4 = 0.3. In degenerate_mid, 0.0005 / 0.001 gives 0.5. Gamma held at
// 0.1 gives 0.5 to the power 10, and held at 10 the power 0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelsMapping,
    ::testing::Values(
        LevelsCase{"neutral", {0, 1, 1, 0, 1}, 0.37f, 0.37f},
        LevelsCase{"input_range", {0.2f, 0.6f, 1, 0, 1}, 0.4f, 0.5f},
        LevelsCase{"below_black", {0.2f, 0.6f, 1, 0, 1}, 0.1f, 0.0f},
        LevelsCase{"above_white", {0.2f, 0.6f, 1, 0, 1}, 0.9f, 1.0f},
        LevelsCase{"gamma_brightens", {0, 1, 2, 0, 1}, 0.25f, 0.5f},
        LevelsCase{"output_range", {0, 1, 1, 0.1f, 0.5f}, 0.5f, 0.3f},
        // in_white equal to in_black divides by 0.001, never by 0.
        LevelsCase{"degenerate_at_black", {0.5f, 0.5f, 1, 0, 1}, 0.5f, 0.0f},
        LevelsCase{"degenerate_mid", {0.5f, 0.5f, 1, 0, 1}, 0.5005f, 0.5f},
        LevelsCase{"degenerate_inverted", {0.6f, 0.4f, 1, 0, 1}, 0.7f, 1.0f},
        // gamma held within 0.1..10
        LevelsCase{"gamma_0_is_0.1", {0, 1, 0, 0, 1}, 0.5f, 0.0009765625f},
        LevelsCase{"gamma_50_is_10", {0, 1, 50, 0, 1}, 0.5f, 0.933033f}));

TEST(ToneTables, OrderIsMasterLevelsChannelLevelsMasterCurveChannelCurve) {
    adjust::LevelsSet levels;
    // Every stage bends the values differently, so swapping two of them shows in the result.
    levels.rgb = {0.1f, 0.9f, 1.5f, 0, 1};
    levels.red = {0, 1, 0.7f, 0.05f, 0.8f};
    adjust::Curves curves;
    curves.rgb = {{0.3f, 0.2f}, {0.7f, 0.85f}};
    curves.red = {{0.5f, 0.65f}};
    const adjust::ToneTables t = adjust::lut(levels, curves);

    const auto master = adjust::Curve::from_points(curves.rgb);
    const auto red = adjust::Curve::from_points(curves.red);
    for (const std::size_t i : {0u, 100u, 400u, 700u, 1023u}) {
        const float x = static_cast<float>(i) / 1023.0f;
        // Read from the inside out: the innermost call is applied first. Exact equality holds
        // because the test makes the same calls on the same floats as the table.
        EXPECT_EQ(t[0][i], red.eval(master.eval(adjust::apply_levels(levels.red, adjust::apply_levels(levels.rgb, x)))));
        // Green and blue have neither levels nor curves of their own.
        EXPECT_NEAR(t[1][i], master.eval(adjust::apply_levels(levels.rgb, x)), 1e-6f);
        EXPECT_EQ(t[2][i], t[1][i]);
    }
    // Any other order gives another table.
    const float x = 400.0f / 1023.0f;
    EXPECT_NE(t[0][400], master.eval(red.eval(adjust::apply_levels(levels.rgb, adjust::apply_levels(levels.red, x)))));
}

TEST(ToneTables, LookupHoldsTheInputAndBlendsNeighbours) {
    adjust::ToneTable table{};
    // Squares make the slope differ between entries, so reading from the wrong pair would show.
    // Position 10.5 lies between 100 and 121 and gives 110.5.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i * i);
    EXPECT_EQ(adjust::lookup(table, 0.0f), 0.0f);
    EXPECT_EQ(adjust::lookup(table, -2.0f), 0.0f);
    EXPECT_EQ(adjust::lookup(table, 1.0f), 1023.0f * 1023.0f);
    EXPECT_EQ(adjust::lookup(table, 7.0f), 1023.0f * 1023.0f);
    EXPECT_NEAR(adjust::lookup(table, 10.5f / 1023.0f), (100.0f + 121.0f) / 2.0f, 1e-3f);
    // NaN stays NaN, and nothing outside the table is read.
    EXPECT_TRUE(std::isnan(adjust::lookup(table, nan)));
}

TEST(ToneTables, DisplayGammaTakesNegativeAndNanAsZero) {
    // A negative base with a fractional exponent makes pow return NaN, so negative input has to
    // become 0 beforehand.
    EXPECT_EQ(adjust::to_display_gamma(-0.5f), 0.0f);
    EXPECT_EQ(adjust::to_display_gamma(nan), 0.0f);
    EXPECT_EQ(adjust::to_linear(-0.5f), 0.0f);
    EXPECT_EQ(adjust::to_linear(nan), 0.0f);
    EXPECT_EQ(adjust::to_display_gamma(1.0f), 1.0f);
    // The exponent is 1 / 2.2 as a float.
    EXPECT_FLOAT_EQ(adjust::to_display_gamma(0.5f), std::pow(0.5f, 0.45454544f));
    EXPECT_NEAR(adjust::to_linear(adjust::to_display_gamma(0.18f)), 0.18f, 1e-6f);
    EXPECT_EQ(adjust::table_input(1023), 1.0f);
    EXPECT_EQ(adjust::table_input(512), 512.0f / 1023.0f);
}

}  // namespace
