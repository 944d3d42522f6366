/*
 * Checks how the analyses of single frames merge into one base, one range and one set of slopes
 * for a roll. `frame` builds an analysis by hand, so a test sets just the numbers and warnings it
 * is about, while `line` builds sample sums that lie exactly on given slopes. The cases cover an
 * empty roll, which frames take part, values that cannot be used, and when pooled samples replace
 * the frames' own slopes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/analysis/roll.hpp"

namespace an = corvel_engine::analysis;
using corvel_engine::Rgb;

namespace {

an::Analysis frame(float base, float range, Rgb slopes, std::vector<an::AnalysisWarning> warnings = {}) {
    an::Analysis a;
    a.base = {base, base / 2, base / 4};
    a.black = {0.0f, 0.0f, 0.0f};
    a.white = {range, range, range};
    a.slopes = slopes;
    a.warnings = std::move(warnings);
    return a;
}

TEST(Roll, EmptyRollGivesNothing) {
    EXPECT_FALSE(an::roll_base({}));
    EXPECT_FALSE(an::roll_range({}));
    EXPECT_FALSE(an::roll_slopes({}));
}

TEST(Roll, FramesWithoutACleanBorderAreLeftOut) {
    // The slopes show whether the borderless frame was dropped: with it red would be the median of
    // 0.6, 0.8 and 0.9, so 0.8 instead of 0.9. A BareLightDominant warning does not drop a frame.
    const std::vector<an::Analysis> roll = {
        frame(0.5f, 1.6f, {0.9f, 1.0f, 1.1f}),
        frame(0.9f, 2.5f, {0.6f, 1.0f, 1.4f}, {an::AnalysisWarning::NoFilmBorder}),
        frame(0.6f, 1.8f, {0.8f, 1.0f, 1.2f}, {an::AnalysisWarning::BareLightDominant}),
    };
    // Two clean frames: the upper of the two values.
    EXPECT_EQ(an::roll_base(roll)->r, 0.6f);
    EXPECT_FLOAT_EQ(*an::roll_range(roll), 1.8f);
    // Per channel the upper median (0.9, 1.0, 1.2), then mean 1.
    const Rgb s = *an::roll_slopes(roll);
    const float mean = (0.9f + 1.0f + 1.2f) / 3.0f;
    EXPECT_FLOAT_EQ(s.r, 0.9f / mean);
    EXPECT_FLOAT_EQ(s.b, 1.2f / mean);
}

TEST(Roll, AllFramesCountWhenNoneIsClean) {
    const std::vector<an::Analysis> roll = {
        frame(0.5f, 1.6f, {1, 1, 1}, {an::AnalysisWarning::NoFilmBorder}),
        frame(0.7f, 1.8f, {1, 1, 1}, {an::AnalysisWarning::BaseNearClipping}),
        frame(0.9f, 2.0f, {1, 1, 1}, {an::AnalysisWarning::NoFilmBorder}),
    };
    EXPECT_EQ(an::roll_base(roll)->r, 0.7f);
}

TEST(Roll, RangesThatAreNotPositiveAndFiniteAreLeftOut) {
    std::vector<an::Analysis> roll = {frame(0.5f, 0.0f, {1, 1, 1}), frame(0.5f, NAN, {1, 1, 1})};
    EXPECT_FALSE(an::roll_range(roll));
    roll.push_back(frame(0.5f, 1.7f, {1, 1, 1}));
    EXPECT_FLOAT_EQ(*an::roll_range(roll), 1.7f);
}

TEST(Roll, SlopesAreClampedAndNormalisedToMeanOne) {
    const std::vector<an::Analysis> roll = {frame(0.5f, 1.6f, {2.4f, 1.0f, 0.4f})};
    const Rgb s = *an::roll_slopes(roll);
    // Red 2.4 is clamped to 1.8 and blue 0.4 to 0.5, so the mean divided by is (1.8 + 1.0 + 0.5) /
    // 3 = 1.1.
    EXPECT_NEAR(s.r, 1.8f / 1.1f, 1e-6f);
    EXPECT_NEAR(s.g, 1.0f / 1.1f, 1e-6f);
    EXPECT_NEAR(s.b, 0.5f / 1.1f, 1e-6f);
    const std::vector<an::Analysis> odd = {frame(0.5f, 1.6f, {NAN, 1.0f, 1.0f})};
    EXPECT_FLOAT_EQ(an::roll_slopes(odd)->r, 1.0f);
}

// Slope sums of samples on d_c = slope_c * m.
an::SlopeStats line(double n, std::array<double, 3> slope) {
    an::SlopeStats st;
    st.n = n;
    for (int i = 0; i < static_cast<int>(n); ++i) {
        // m cycles through 0 to 0.99 and the lines pass through 0, so a fit gets back the slopes
        // put in.
        const double m = (i % 100) / 100.0;
        st.sum_m += m;
        st.sum_mm += m * m;
        for (std::size_t c = 0; c < 3; ++c) {
            st.sum_d[c] += slope[c] * m;
            st.sum_dm[c] += slope[c] * m * m;
        }
    }
    return st;
}

TEST(Roll, PooledFitNeedsHalfTheRollWithEnoughSamples) {
    std::vector<an::Analysis> roll(10, frame(0.5f, 1.6f, {1.0f, 1.0f, 1.0f}));
    for (int i = 0; i < 6; ++i) roll[static_cast<std::size_t>(i)].slope_stats = line(1000, {0.8, 1.0, 1.2});
    Rgb s = *an::roll_slopes(roll);
    EXPECT_NEAR(s.r, 0.8f, 1e-5f);
    EXPECT_NEAR(s.b, 1.2f, 1e-5f);
    // Four pooled frames are too few: the median of the frames' own slopes.
    roll[4].slope_stats.reset();
    // One sample under 1000 takes frame 5 out, and frame 4 has no sums now, which leaves frames 0
    // to 3.
    roll[5].slope_stats = line(999, {0.8, 1.0, 1.2});
    s = *an::roll_slopes(roll);
    EXPECT_FLOAT_EQ(s.r, 1.0f);
}

}  // namespace
