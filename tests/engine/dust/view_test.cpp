/*
 * Pins down dust::visualize, which turns a picture into a grey map of the same size where local
 * contrast shows as brightness. The tests build synthetic pictures, run them through the function
 * and check the map's values exactly, in one case recomputing them from dust::local_contrast. A
 * uniform or inconsistent picture has to give a map of zeros.
 */
#include "engine/dust/view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/dust/contrast.hpp"
#include "engine/dust/params.hpp"
#include "frames.hpp"

namespace dust = corvel_engine::dust;
using dust_frames::Image;

namespace {

TEST(DustView, UniformPictureIsBlack) {
    Image im(120, 90);
    std::fill(im.data.begin(), im.data.end(), 0.25f);
    // Set on the input so that the check below shows the map does not carry it over.
    im.matrix = corvel_engine::Mat3f{};
    const Image map = dust::visualize(im, 50.0f);
    EXPECT_EQ(map.width, 120u);
    EXPECT_EQ(map.height, 90u);
    EXPECT_FALSE(map.matrix);
    EXPECT_FALSE(map.flat_field);
    EXPECT_TRUE(std::all_of(map.data.begin(), map.data.end(), [](float v) { return v == 0.0f; }));
}

TEST(DustView, SpecksShowWhiteAndMoreAtHigherSensitivity) {
    Image im = dust_frames::grain_field(200, 150, 0.02f);
    dust_frames::disc(im, 60, 75, 3, dust_frames::grey_dark);
    dust_frames::disc(im, 140, 75, 3, {2.0f, 2.0f, 2.0f});
    const Image low = dust::visualize(im, 0.0f), high = dust::visualize(im, 100.0f);
    // Dark and bright specks alike; grey values equal in all channels.
    EXPECT_EQ(low.data[(75 * 200 + 60) * 3], 1.0f);
    EXPECT_EQ(low.data[(75 * 200 + 140) * 3], 1.0f);
    float sum_low = 0.0f, sum_high = 0.0f;
    for (std::size_t i = 0; i < low.pixel_count(); ++i) {
        EXPECT_EQ(low.data[3 * i], low.data[3 * i + 2]);
        // Raising the sensitivity may only brighten a pixel of the map, never darken it.
        EXPECT_GE(high.data[3 * i], low.data[3 * i]);
        sum_low += low.data[3 * i];
        sum_high += high.data[3 * i];
    }
    EXPECT_GT(sum_high, 1.5f * sum_low) << "grain starts to show";
}

TEST(DustView, MapIsLinearBetweenPointSixAndOnePointEightThresholds) {
    // Below 49 rows there is no noise block: the noise is 0.05 and at
    // sensitivity 100 the threshold is max(4 x 0.05, 0.06) = 0.2.
    Image im = dust_frames::grain_field(100, 40, 0.05f);
    const Image map = dust::visualize(im, 100.0f);
    const auto contrast = dust::local_contrast(im, 12).contrast;
    for (std::size_t i = 0; i < contrast.size(); ++i) {
        // The ramp runs from 0.12 to 0.36: a contrast of 0.24, of either sign, gives (0.24 - 0.12)
        // / 0.24 = 0.5.
        const float expected = std::clamp((std::fabs(contrast[i]) - 0.6f * 0.2f) / (1.2f * 0.2f), 0.0f, 1.0f);
        ASSERT_EQ(map.data[3 * i], expected) << i;
    }
}

TEST(DustView, InconsistentPictureIsBlack) {
    Image im(10, 10);
    // A 10 x 10 picture needs 300 values; the map is sized from width and height, not from these
    // 5.
    im.data.resize(5);
    const Image map = dust::visualize(im, 50.0f);
    EXPECT_EQ(map.data.size(), 300u);
    EXPECT_TRUE(std::all_of(map.data.begin(), map.data.end(), [](float v) { return v == 0.0f; }));
}

}  // namespace
