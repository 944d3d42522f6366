/*
 * Checks how a list of points becomes a curve and what that curve returns. Points go through
 * from_points, and the tests then compare the resulting knots, the tangents or the values from
 * eval, while sample_curve goes straight from points to a list of outputs. Two parameterised
 * suites read their inputs and expected values from case tables. Outputs at a chosen knot are
 * compared exactly, and a tolerance of 1e-6 is allowed where interpolation can round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/adjust/curve.hpp"

namespace adjust = corvel_engine::adjust;
using corvel_engine::Point;

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Pairs the two coordinate arrays so that one comparison covers both. The loop runs over xs and
// indexes ys with the same i, so ys must be at least as long.
std::vector<Point> knots(const adjust::Curve& c) {
    std::vector<Point> out;
    for (std::size_t i = 0; i < c.xs().size(); ++i) out.push_back({c.xs()[i], c.ys()[i]});
    return out;
}

struct KnotCase {
    const char* name;
    std::vector<Point> points;
    // The complete expected list, including the end knots that from_points adds itself.
    std::vector<Point> knots;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of raw bytes.
void PrintTo(const KnotCase& c, std::ostream* os) { *os << c.name; }

class CurveKnots : public ::testing::TestWithParam<KnotCase> {};

TEST_P(CurveKnots, PreparesPointsAndCompletesTheEnds) {
    const auto& c = GetParam();
    const adjust::Curve curve = adjust::Curve::from_points(c.points);
    EXPECT_EQ(knots(curve), c.knots);
    // One tangent per knot, added ends included.
    EXPECT_EQ(curve.ms().size(), c.knots.size());
}

// The near-duplicate cases bracket the minimum distance: 0.50006 is 0.00006 from the kept 0.5 and
// goes, while 0.50012 is 0.00012 from it and stays, although it is close to the dropped point. In
// held_within_0_1 the point (1.5, -0.2) becomes (1, 0) and so takes the place of the default end
// (1, 1).
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveKnots,
    ::testing::Values(
        KnotCase{"empty", {}, {{0, 0}, {1, 1}}},
        KnotCase{"single", {{0.5f, 0.7f}}, {{0, 0}, {0.5f, 0.7f}, {1, 1}}},
        KnotCase{"unsorted", {{0.8f, 0.9f}, {0.2f, 0.1f}}, {{0, 0}, {0.2f, 0.1f}, {0.8f, 0.9f}, {1, 1}}},
        KnotCase{"close_pair_first_wins", {{0.3f, 0.2f}, {0.30005f, 0.9f}}, {{0, 0}, {0.3f, 0.2f}, {1, 1}}},
        KnotCase{"equal_x_listing_order", {{0.3f, 0.9f}, {0.3f, 0.2f}}, {{0, 0}, {0.3f, 0.9f}, {1, 1}}},
        KnotCase{"compared_with_last_kept",
                 {{0.5f, 0.1f}, {0.50006f, 0.2f}, {0.50012f, 0.3f}},
                 {{0, 0}, {0.5f, 0.1f}, {0.50012f, 0.3f}, {1, 1}}},
        KnotCase{"held_within_0_1", {{1.5f, -0.2f}}, {{0, 0}, {1, 0}}},
        KnotCase{"ends_given", {{0, 0.1f}, {0.5f, 0.5f}, {1, 0.9f}}, {{0, 0.1f}, {0.5f, 0.5f}, {1, 0.9f}}},
        KnotCase{"nan_points_dropped",
                 {{nan, 0.5f}, {0.4f, 0.6f}, {0.6f, nan}},
                 {{0, 0}, {0.4f, 0.6f}, {1, 1}}},
        KnotCase{"only_nan_is_straight", {{nan, nan}}, {{0, 0}, {1, 1}}},
        KnotCase{"infinities_held",
                 {{-std::numeric_limits<float>::infinity(), 0.5f}, {std::numeric_limits<float>::infinity(), 2}},
                 {{0, 0.5f}, {1, 1}}}));

TEST(Curve, NanPointsLeaveAUsableCurve) {
    const adjust::Curve curve = adjust::Curve::from_points(std::vector<Point>{{0.5f, nan}, {0.25f, 0.5f}});
    // 33 samples step by 1/32, so x = 0.5, where the dropped point lay, is among them.
    for (const float y : adjust::sample_curve(std::vector<Point>{{0.5f, nan}, {0.25f, 0.5f}}, 33)) {
        EXPECT_FALSE(std::isnan(y));
    }
    EXPECT_EQ(curve.eval(0.25f), 0.5f);
}

TEST(Curve, PassesThroughItsKnotsAndHoldsTheInput) {
    const adjust::Curve curve = adjust::Curve::from_points(std::vector<Point>{{0.5f, 0.6f}});
    EXPECT_EQ(curve.eval(0.0f), 0.0f);
    EXPECT_EQ(curve.eval(0.5f), 0.6f);
    EXPECT_EQ(curve.eval(1.0f), 1.0f);
    // Beyond the ends the curve keeps the output of the nearest end knot and does not extrapolate.
    EXPECT_EQ(curve.eval(1.5f), 1.0f);
    EXPECT_EQ(curve.eval(-3.0f), 0.0f);
}

TEST(Curve, EmptyListIsTheStraightLine) {
    const adjust::Curve curve = adjust::Curve::from_points({});
    for (int i = 0; i <= 100; ++i) {
        const float x = static_cast<float>(i) / 100.0f;
        EXPECT_NEAR(curve.eval(x), x, 1e-6f);
    }
}

TEST(Curve, FlatSegmentStaysFlat) {
    const adjust::Curve curve = adjust::Curve::from_points(std::vector<Point>{{0.2f, 0.5f}, {0.6f, 0.5f}});
    // The added end (0, 0) is knot 0, so the two given points are knots 1 and 2. Their outer
    // secants are 2.5 and 1.25, yet the flat one between them forces both tangents to 0.
    EXPECT_EQ(curve.ms()[1], 0.0f);
    EXPECT_EQ(curve.ms()[2], 0.0f);
    for (int i = 0; i <= 40; ++i) EXPECT_EQ(curve.eval(0.2f + 0.01f * static_cast<float>(i)), 0.5f);
}

// A steep step between two gentle segments: unlimited tangents would swing
// below and above the neighbouring knots.
TEST(Curve, RisingPointsGiveARisingCurveWithoutOvershoot) {
    // Listed out of order on purpose. Sorted, the secant from 0.45 to 0.55 is 0.9 / 0.1 = 9,
    // against about 0.07 on either side.
    const std::vector<Point> points = {{0.45f, 0.05f}, {0.55f, 0.95f}, {0.3f, 0.04f}, {0.7f, 0.96f}};
    const adjust::Curve curve = adjust::Curve::from_points(points);
    float previous = curve.eval(0.0f);
    for (int i = 1; i <= 2000; ++i) {
        const float x = static_cast<float>(i) / 2000.0f;
        const float y = curve.eval(x);
        // No tolerance here: even a dip the size of a rounding step between neighbouring samples
        // fails.
        EXPECT_GE(y, previous) << "x " << x;
        previous = y;
    }
    // Between two knots the curve stays between their outputs.
    for (std::size_t k = 0; k + 1 < curve.xs().size(); ++k) {
        for (int j = 0; j <= 50; ++j) {
            const float x = curve.xs()[k] + (curve.xs()[k + 1] - curve.xs()[k]) * static_cast<float>(j) / 50.0f;
            EXPECT_GE(curve.eval(x), curve.ys()[k] - 1e-6f);
            EXPECT_LE(curve.eval(x), curve.ys()[k + 1] + 1e-6f);
        }
    }
}

TEST(Curve, TangentsAreTheMeanOfTheSecantsOrFlatAtATurn) {
    // Secants 1.4 and 0.6: the inner tangent is their mean.
    const adjust::Curve rising = adjust::Curve::from_points(std::vector<Point>{{0.5f, 0.7f}});
    // An end knot has one neighbour, so it takes that segment's secant: 0.7 / 0.5 = 1.4 here and
    // 0.3 / 0.5 = 0.6 at the other end.
    EXPECT_FLOAT_EQ(rising.ms()[0], 1.4f);
    EXPECT_FLOAT_EQ(rising.ms()[1], 1.0f);
    EXPECT_FLOAT_EQ(rising.ms()[2], 0.6f);
    // Up then down: the peak is flat.
    const adjust::Curve peak =
        adjust::Curve::from_points(std::vector<Point>{{0, 0}, {0.5f, 0.8f}, {1, 0.2f}});
    // The secants are 1.6 and -1.2. Their mean of 0.2 would push the curve above the peak, so a
    // change of sign gives 0 instead.
    EXPECT_EQ(peak.ms()[1], 0.0f);
}

struct SampleCase {
    const char* name;
    std::vector<Point> points;
    std::size_t count;
    std::vector<float> values;
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class SampleCurve : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleCurve, EvaluatesEvenlyFromZeroToOne) {
    EXPECT_EQ(adjust::sample_curve(GetParam().points, GetParam().count), GetParam().values);
}

// A count of 3 samples x = 0, 0.5 and 1. A count of 1 has no step to divide by and reads x = 0
// only; its point at (0, 0.3) tells that reading apart from the default end at 0.
INSTANTIATE_TEST_SUITE_P(Cases, SampleCurve,
                         ::testing::Values(SampleCase{"count_0", {{0.5f, 0.6f}}, 0, {}},
                                           SampleCase{"count_1_at_zero", {{0, 0.3f}}, 1, {0.3f}},
                                           SampleCase{"three_through_a_point", {{0.5f, 0.6f}}, 3, {0, 0.6f, 1}}));

}  // namespace
