/*
 * Checks two numeric helpers of the fill on small inputs worked out by hand: a median with a
 * spread estimate, including how NaN is ordered, and a Gaussian blur that must preserve total and
 * level.
 */
#include "engine/dust_fill/filters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace fill = corvel_engine::dust_fill;

namespace {

TEST(FillMedianMad, TakesTheUpperMiddleAndScalesTheMad) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> values;
        float median, sigma;
    };
    // Row one sorts to 1, 2, 3, 100 and takes the upper middle, 3. The deviations 0, 1, 2, 97 give
    // 2, and 2 x 1.4826 = 2.9652. In the last row the negative NaN comes first, so the median is
    // 1; its deviation sorts last, leaving 1 in the middle.
    const Case cases[] = {
        {{3.0f, 1.0f, 2.0f, 100.0f}, 3.0f, 2.9652f},
        {{5.0f}, 5.0f, 0.0f},
        {{2.0f, 1.0f, nan}, 2.0f, 1.4826f},    // NaN sorts last
        {{2.0f, 1.0f, -nan}, 1.0f, 1.4826f},   // negative NaN sorts first
    };
    for (const Case& c : cases) {
        const auto r = fill::median_mad(c.values);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->median, c.median);
        EXPECT_FLOAT_EQ(r->sigma, c.sigma);
    }
    EXPECT_FALSE(fill::median_mad({}));
}

TEST(FillGaussian, KeepsMassAndLevelAndATinySigmaChangesNothing) {
    constexpr std::size_t n = 31;
    std::vector<float> impulse(n * n, 0.0f);
    impulse[15 * n + 15] = 1.0f;
    const auto blurred = fill::gaussian(impulse, n, n, 2.0f);
    EXPECT_NEAR(std::accumulate(blurred.begin(), blurred.end(), 0.0), 1.0, 1e-5);
    EXPECT_GT(blurred[15 * n + 15], blurred[15 * n + 16]);
    EXPECT_FLOAT_EQ(blurred[15 * n + 16], blurred[16 * n + 15]);

    const std::vector<float> level(n * 7, 0.5f);
    // The grid is not square and has borders everywhere near, so swapped sides or weights lost at
    // an edge would show as a level other than 0.5.
    for (const float v : fill::gaussian(level, n, 7, 1.3f)) EXPECT_NEAR(v, 0.5f, 1e-6f);
    EXPECT_EQ(fill::gaussian(impulse, n, n, 0.04f), impulse);
}

}  // namespace
