/*
 * Checks the vignette and grain effects, from coefficients to whole images. EffectsOp::make turns
 * the user settings into an operation, or into none if nothing would change; apply_pixel works on
 * one pixel given its place in the picture, and apply runs over an image or a region of one.
 * Single-pixel tests pin the strengths and shapes, while the image tests require regions and
 * previews to match the full picture exactly, which holds only if the effects depend on picture
 * position.
 */
#include "engine/effects/effects_op.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/image/image.hpp"

namespace fx = corvel_engine::effects;
namespace img = corvel_engine::image;
using corvel_engine::Rgb;

namespace {

fx::EffectsOp vignette_op(float amount, float midpoint = 50.0f, float feather = 50.0f, float roundness = 0.0f,
                          float highlights = 0.0f) {
    // The settings take roundness before feather, the reverse of this helper's parameters.
    const auto op = fx::EffectsOp::make({amount, midpoint, roundness, feather, highlights}, {});
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // and a default operation lets the test run on.
    if (!op) ADD_FAILURE() << "no operation";
    return op.value_or(fx::EffectsOp{});
}

fx::EffectsOp grain_op(float amount, float size = 25.0f, float roughness = 50.0f) {
    const auto op = fx::EffectsOp::make({}, {amount, size, roughness});
    if (!op) ADD_FAILURE() << "no operation";
    return op.value_or(fx::EffectsOp{});
}

// The factor the vignette gives a grey pixel at picture pixel (x, y).
float factor_at(const fx::EffectsOp& op, float x, float y, float w, float h, float grey = 0.2f) {
    Rgb p{grey, grey, grey};
    // The last two arguments are the full-size pixels per pixel and the grain strength factor; 1
    // and 1 mean full size.
    op.apply_pixel(p, x, y, w, h, 1.0f, 1.0f);
    return p.g / grey;
}

img::Image ramp(std::uint32_t w, std::uint32_t h) {
    img::Image im(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Red rises along x and green along y, so a pixel taken from the wrong place shows up
            // in a comparison.
            float* p = im.data.data() + (std::size_t{y} * w + x) * 3;
            p[0] = 0.05f + 0.9f * static_cast<float>(x) / static_cast<float>(w);
            p[1] = 0.05f + 0.9f * static_cast<float>(y) / static_cast<float>(h);
            p[2] = 0.3f;
        }
    return im;
}

TEST(EffectsOpMake, NothingToDoGivesNone) {
    EXPECT_FALSE(fx::EffectsOp::make({}, {}));
    // A negative grain amount counts as no grain, unlike the vignette, where the sign chooses
    // between darkening and lightening.
    EXPECT_FALSE(fx::EffectsOp::make({}, {-5.0f, 25.0f, 50.0f}));
    const auto grain_only = fx::EffectsOp::make({}, {10.0f, 25.0f, 50.0f});
    ASSERT_TRUE(grain_only);
    EXPECT_EQ(grain_only->amount, 0.0f);
    EXPECT_TRUE(fx::EffectsOp::make({-1.0f, 50.0f, 0.0f, 50.0f, 0.0f}, {}));
}

TEST(EffectsOpMake, ShapeAndGrainCoefficients) {
    EXPECT_FLOAT_EQ(vignette_op(-50.0f, 50.0f, 50.0f, -100.0f).power, 8.0f);
    EXPECT_FLOAT_EQ(vignette_op(-50.0f, 50.0f, 50.0f, 100.0f).power, 2.0f);
    // A cell is 0.75 full-resolution pixels at size 0 and 4 at size 100.
    EXPECT_FLOAT_EQ(1.0f / grain_op(50.0f, 0.0f).cells, 0.75f);
    EXPECT_FLOAT_EQ(1.0f / grain_op(50.0f, 100.0f).cells, 4.0f);
    // A size of 400 gives the same cell as 100, so sizes above the range are limited.
    EXPECT_FLOAT_EQ(1.0f / grain_op(50.0f, 400.0f).cells, 4.0f);
    EXPECT_FLOAT_EQ(grain_op(100.0f, 25.0f, 0.0f).norm, 1.17f);
    EXPECT_FLOAT_EQ(grain_op(150.0f).strength, 0.13f);
}

TEST(Vignette, DarkensToAQuarterBeyondTheTransition) {
    const fx::EffectsOp op = vignette_op(-100.0f);
    // Corner of a large picture: d close to the square root of 2, beyond 1.2.
    EXPECT_FLOAT_EQ(factor_at(op, 0.0f, 0.0f, 1000.0f, 1000.0f), 0.25f);
    // Centre: d below the start of the transition at 0.5.
    EXPECT_EQ(factor_at(op, 500.0f, 500.0f, 1001.0f, 1001.0f), 1.0f);
    // Midpoint 0, feather 100: the transition starts below 0 and reaches the centre.
    EXPECT_LT(factor_at(vignette_op(-100.0f, 0.0f, 100.0f), 500.0f, 500.0f, 1001.0f, 1001.0f), 1.0f);
}

TEST(Vignette, LightensCornersByOneAndAHalfStops) {
    // One and a half stops is a factor of 2 to the power 1.5, about 2.828.
    EXPECT_FLOAT_EQ(factor_at(vignette_op(100.0f), 999.0f, 0.0f, 1000.0f, 1000.0f), 2.8284271f);
}

TEST(Vignette, HighlightsKeepBrightAreas) {
    const fx::EffectsOp op = vignette_op(-100.0f, 50.0f, 50.0f, 0.0f, 100.0f);
    // At highlights 100, a grey of 1 or more keeps its value even in the darkest corner.
    EXPECT_EQ(factor_at(op, 0.0f, 0.0f, 1000.0f, 1000.0f, 1.0f), 1.0f);
    EXPECT_EQ(factor_at(op, 0.0f, 0.0f, 1000.0f, 1000.0f, 3.0f), 1.0f);
    // g = 0.5 (linear 0.5^2.2) and below: the plain darkening.
    EXPECT_FLOAT_EQ(factor_at(op, 0.0f, 0.0f, 1000.0f, 1000.0f, std::pow(0.5f, 2.2f)), 0.25f);
}

TEST(Vignette, FullRoundnessIsACircleInPixels) {
    const fx::EffectsOp op = vignette_op(-100.0f, 20.0f, 50.0f, 100.0f);
    // 3:2 picture: 300 pixels right of the centre and 300 below lie on one circle.
    const float w = 901.0f, h = 601.0f;
    // Pixel centres 450.5 and 300.5 are the exact middle of 901 x 601, so both samples are 300
    // pixels out along one axis. An ellipse fitted to the picture would darken them differently.
    const float right = factor_at(op, 450.0f + 300.0f, 300.0f, w, h);
    const float below = factor_at(op, 450.0f, 300.0f + 300.0f, w, h);
    EXPECT_LT(right, 1.0f);
    EXPECT_NEAR(right, below, 1e-5f);
}

TEST(GrainLattice, PinnedValues) {
    // Corner (0, 0), seed 1: hashed from HASH_SEED alone.
    EXPECT_EQ(fx::lattice(0, 0, 1), -1210540.0f / 8388608.0f);
    // Corner (-1, 0): all 32 bits of ix set.
    EXPECT_EQ(fx::lattice(0xFFFFFFFFu, 0, 1), 5223495.0f / 8388608.0f);
    EXPECT_EQ(fx::lattice(0, 0, 2), -2357447.0f / 8388608.0f);
    EXPECT_EQ(fx::lattice(5, 7, 1), 2194674.0f / 8388608.0f);
    // Value noise passes through the lattice at whole positions, also negative ones.
    EXPECT_EQ(fx::value_noise(0.0f, 0.0f, 1), fx::lattice(0, 0, 1));
    EXPECT_EQ(fx::value_noise(-1.0f, 0.0f, 1), fx::lattice(0xFFFFFFFFu, 0, 1));
    // -0.5 has to round down to corner -1 with a fraction of 0.5. Rounding towards zero would pick
    // the wrong pair of corners.
    EXPECT_EQ(fx::value_noise(-0.5f, 0.0f, 1), 0.5f * (fx::lattice(0xFFFFFFFFu, 0, 1) + fx::lattice(0, 0, 1)));
}

TEST(Grain, NoiseStaysWithinItsBound) {
    for (const float roughness : {0.0f, 100.0f}) {
        const fx::EffectsOp op = grain_op(50.0f, 10.0f, roughness);
        // The bound allows a second layer weighted by `fine`: 1.17 at fine = 0, and about 1.65 at
        // fine = 1.
        const float bound = 1.17f * (1.0f + op.fine) / std::sqrt(1.0f + op.fine * op.fine);
        float largest = 0.0f;
        for (int i = 0; i < 4000; ++i) {
            // Positions run from -300 to about 1180 across, so negative coordinates are covered
            // too.
            const float n = op.noise(static_cast<float>(i) * 0.37f - 300.0f, static_cast<float>(i % 97) * 1.3f);
            largest = std::max(largest, std::fabs(n));
        }
        EXPECT_LE(largest, bound);
        // Guards against noise that passes the bound only by being close to zero.
        EXPECT_GT(largest, 0.3f * bound);
    }
}

TEST(Grain, LeavesBlackAndKeepsColourRatios) {
    const fx::EffectsOp op = grain_op(100.0f);
    Rgb black{0.0f, 0.0f, 0.0f};
    op.apply_pixel(black, 3.0f, 4.0f, 100.0f, 100.0f, 1.0f, 1.0f);
    EXPECT_EQ(black, (Rgb{0.0f, 0.0f, 0.0f}));
    int changed = 0;
    for (int x = 0; x < 50; ++x) {
        Rgb p{0.4f, 0.2f, 0.1f};
        op.apply_pixel(p, static_cast<float>(x), 7.0f, 100.0f, 100.0f, 1.0f, 1.0f);
        // Equal ratios show that grain scales the three channels by one common factor and shifts
        // no colour.
        EXPECT_NEAR(p.g / p.r, 0.5f, 1e-5f);
        EXPECT_NEAR(p.b / p.r, 0.25f, 1e-5f);
        changed += p.r != 0.4f;
    }
    EXPECT_GT(changed, 40);
}

TEST(Grain, ARegionGetsTheSamePixelsAsTheWholePicture) {
    // Both effects are on because each depends on position: the vignette on the distance from the
    // picture's centre, the grain on the pixel's coordinates.
    const auto op = fx::EffectsOp::make({-60.0f, 50.0f, 30.0f, 50.0f, 0.0f}, {80.0f, 10.0f, 50.0f});
    ASSERT_TRUE(op);
    const img::Image picture = ramp(96, 64);
    img::Image whole = picture;
    fx::apply(whole, *op, 0.5f);

    constexpr std::uint32_t rx = 17, ry = 9, rw = 40, rh = 30;
    img::Image region(rw, rh);
    for (std::uint32_t y = 0; y < rh; ++y)
        for (std::uint32_t x = 0; x < rw; ++x)
            for (std::uint32_t c = 0; c < 3; ++c)
                region.data[(std::size_t{y} * rw + x) * 3 + c] =
                    picture.data[(std::size_t{ry + y} * 96 + rx + x) * 3 + c];
    // The region is told its offset and the size of the whole picture. Without them the vignette
    // would centre on the 40 x 30 region and the grain would start from its corner.
    fx::apply(region, *op, 0.5f, {rx, ry, 96, 64});
    for (std::uint32_t y = 0; y < rh; ++y)
        for (std::uint32_t x = 0; x < rw; ++x)
            for (std::uint32_t c = 0; c < 3; ++c)
                ASSERT_EQ(region.data[(std::size_t{y} * rw + x) * 3 + c],
                          whole.data[(std::size_t{ry + y} * 96 + rx + x) * 3 + c])
                    << x << "," << y;
}

TEST(Grain, APreviewSamplesTheExportsGrain) {
    // At a third of full size, preview pixel x has its centre on full-size
    // pixel 3x + 1's centre: both get the same grain on the same grey.
    const fx::EffectsOp op = grain_op(100.0f, 100.0f);
    const float scale = 1.0f / 3.0f;
    // The positions must agree to the last bit, so the inverse of the rounded scale has to be
    // exactly 3.
    ASSERT_EQ(1.0f / scale, 3.0f);
    img::Image preview(20, 10), full(60, 30);
    for (float& v : preview.data) v = 0.25f;
    for (float& v : full.data) v = 0.25f;
    fx::apply(preview, op, scale);
    fx::apply(full, op, 1.0f);
    int differing = 0;
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) {
            const float p = preview.data[(std::size_t{y} * 20 + x) * 3];
            // The last preview pixel, (19, 9), is compared with (58, 28) of the 60 x 30 image.
            ASSERT_EQ(p, full.data[(std::size_t{3 * y + 1} * 60 + 3 * x + 1) * 3]) << x << "," << y;
            differing += p != preview.data[0];
        }
    EXPECT_GT(differing, 100);  // and it is grain, not a constant
}

TEST(Grain, FineGrainIsWeakenedOnSmallPreviews) {
    // Size 0 (0.75-pixel cells) at a quarter of full size: a quarter strength.
    const fx::EffectsOp op = grain_op(100.0f, 0.0f);
    img::Image preview(1, 1);
    preview.data = {0.2f, 0.2f, 0.2f};
    fx::apply(preview, op, 0.25f);
    Rgb want{0.2f, 0.2f, 0.2f};
    // At a quarter of full size each preview pixel spans 4 full-size pixels, and the grain gets a
    // factor of 0.25.
    op.apply_pixel(want, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f, 0.25f);
    EXPECT_EQ(preview.data[0], want.r);
    Rgb full_strength{0.2f, 0.2f, 0.2f};
    op.apply_pixel(full_strength, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f, 1.0f);
    // Shows that the strength factor changes this pixel, so the equality above does test the
    // weakening.
    EXPECT_NE(preview.data[0], full_strength.r);
}

}  // namespace
