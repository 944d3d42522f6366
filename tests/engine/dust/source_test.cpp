#include "engine/dust/source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/dust/params.hpp"
#include "engine/image/image.hpp"

namespace dust = corvel_engine::dust;
using corvel_engine::Point;
using corvel_engine::image::Image;

namespace {

Image uniform(std::uint32_t w, std::uint32_t h, float v = 0.3f) {
    Image im(w, h);
    std::fill(im.data.begin(), im.data.end(), v);
    return im;
}

TEST(SuggestSource, OnAUniformImageTheFirstDirectionWins) {
    struct Case {
        float radius;
        float step_px;  // 2.6 R
    };
    // A radius of 0 counts as 1.5 pixels.
    const Case cases[] = {{0.05f, 2.6f * 10.0f}, {0.0f, 2.6f * 1.5f}};
    const Image im = uniform(200, 100);
    for (const Case& c : cases) {
        const Point p = dust::suggest_source(im, 0.25f, 0.5f, c.radius);
        EXPECT_FLOAT_EQ(p.x, (50.0f + c.step_px) / 200.0f);
        EXPECT_FLOAT_EQ(p.y, 0.5f);
    }
}

TEST(SuggestSource, NearTheRightBorderItLooksElsewhere) {
    // Radius 5 px, candidates 13 px away: those at 0, 30 and 60 degrees lie
    // off the image, so the first of the rest (90 degrees, straight down) wins.
    const Image im = uniform(100, 100);
    const Point p = dust::suggest_source(im, 0.95f, 0.5f, 0.05f);
    EXPECT_NEAR(p.x, 0.95f, 1e-6f);
    EXPECT_FLOAT_EQ(p.y, 0.63f);
}

TEST(SuggestSource, WithNowhereToGoItPointsToTheRight) {
    const Image im = uniform(12, 12);
    const Point p = dust::suggest_source(im, 11.5f / 12.0f, 11.5f / 12.0f, 0.25f);
    EXPECT_FLOAT_EQ(p.x, (11.5f + 2.6f * 3.0f) / 12.0f);
    EXPECT_FLOAT_EQ(p.y, 11.5f / 12.0f);
    auto none = dust::DustParams{};
    none.source_directions = 0;
    EXPECT_FLOAT_EQ(dust::suggest_source_with(none, uniform(200, 100), 0.25f, 0.5f, 0.05f).x, (50.0f + 26.0f) / 200.0f);
    EXPECT_GT(dust::suggest_source(im, 0.5f, 0.5f, 1e30f).x, 1.0f);  // a ring far larger than the image
}

TEST(SuggestSource, FollowsTextureNotBrightness) {
    // Horizontal stripes, brightening steadily to the right: only a sideways
    // move keeps the stripes in register, and it lands somewhere brighter.
    Image im(200, 120);
    for (std::uint32_t y = 0; y < 120; ++y)
        for (std::uint32_t x = 0; x < 200; ++x) {
            const float v = (0.2f + 0.1f * std::sin(0.7f * static_cast<float>(y))) * std::exp(0.03f * static_cast<float>(x));
            for (std::size_t c = 0; c < 3; ++c) im.data[(std::size_t{y} * 200 + x) * 3 + c] = v;
        }
    // Radius 10 px, candidates 26 px away; those to the left are off the image.
    const Point p = dust::suggest_source(im, 20.0f / 200.0f, 60.0f / 120.0f, 10.0f / 200.0f);
    EXPECT_FLOAT_EQ(p.x, (20.0f + 26.0f) / 200.0f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
}

}  // namespace
