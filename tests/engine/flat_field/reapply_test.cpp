/*
 * Checks reapply, which changes an image in place from one calibration to another by multiplying
 * each value by the new gain over the old one, a null calibration counting as a gain of 1. Seeded
 * random images and grids supply the input. Results are compared bit for bit where the arithmetic
 * is exact or can be repeated in the same order, and within a relative tolerance where several
 * roundings add up.
 */
#include "engine/flat_field/reapply.hpp"

#include <span>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/flat_field/flat_field.hpp"
#include "engine/image/image.hpp"

namespace ff = corvel_engine::flat_field;
namespace img = corvel_engine::image;
using corvel_engine::Rgb;
using ff::FlatField;

namespace {

// A calibration with gains drawn at random from 1..4.
FlatField random_field(std::uint32_t gw, std::uint32_t gh, unsigned seed) {
    // A fixed seed makes runs repeatable, but the standard leaves the distribution's algorithm to
    // the library, so the values may differ between platforms and no test should rely on
    // particular ones.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> gain(1.0f, 4.0f);
    FlatField f;
    f.source_width = 300;
    f.source_height = 200;
    f.grid_width = gw;
    f.grid_height = gh;
    f.gains.resize(std::size_t{3} * gw * gh);
    for (float& g : f.gains) g = gain(rng);
    return f;
}

FlatField constant_field(float g) {
    FlatField f;
    f.source_width = f.source_height = 100;
    f.grid_width = f.grid_height = 3;
    // 27 is 3 channels for each of 3 x 3 cells and has to follow the grid size set above.
    f.gains.assign(27, g);
    return f;
}

// An image of varied values, some above 1 and some negative.
img::Image random_image(std::uint32_t w, std::uint32_t h, unsigned seed) {
    std::mt19937 rng(seed);
    // Values outside 0..1 would reveal any clamping of the image during a reapply.
    std::uniform_real_distribution<float> value(-0.1f, 1.5f);
    img::Image im(w, h);
    for (float& v : im.data) v = value(rng);
    return im;
}

// Comparing bits is stricter than comparing floats: 0 and -0 count as different, and identical
// NaNs as equal.
void expect_bits_equal(std::span<const float> got, std::span<const float> want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i])) << i;
    }
}

// The tolerance scales with the wanted value, so a wanted 0 has to be met exactly.
void expect_close(std::span<const float> got, std::span<const float> want, float relative) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_NEAR(got[i], want[i], relative * std::fabs(want[i])) << i;
    }
}

TEST(FlatFieldReapply, WithoutCalibrationsOrPixelsChangesNothing) {
    const auto a = random_field(4, 3, 1);
    auto im = random_image(31, 17, 2);
    const auto before = im.data;
    ff::reapply(im, nullptr, nullptr);
    expect_bits_equal(im.data, before);
    ff::reapply(im, &a, &a);  // every ratio is exactly 1
    expect_bits_equal(im.data, before);

    img::Image empty;
    ff::reapply(empty, nullptr, &a);
    EXPECT_TRUE(empty.data.empty());
    // 4 x 4 pixels hold 48 floats, while the claimed 5 x 4 would need 60.
    img::Image inconsistent = random_image(4, 4, 3);
    inconsistent.width = 5;  // more pixels claimed than held: not read
    const auto held = inconsistent.data;
    ff::reapply(inconsistent, nullptr, &a);
    expect_bits_equal(inconsistent.data, held);
}

// Multiplying by 2 or 0.5 changes just the exponent of these floats, so exact equality can be
// demanded. The second call passes the same calibration as the old one and thereby undoes the
// first.
TEST(FlatFieldReapply, DoublesAndHalvesWithGainsOfTwo) {
    const auto two = constant_field(2.0f);
    auto im = random_image(20, 10, 4);
    const auto before = im.data;
    ff::reapply(im, nullptr, &two);
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(im.data[i], 2.0f * before[i]) << i;
    ff::reapply(im, &two, nullptr);
    expect_bits_equal(im.data, before);
}

TEST(FlatFieldReapply, AppliesEachPixelsOwnGainAtItsCentre) {
    // Odd sizes, grids that do not divide them.
    const auto from = random_field(5, 3, 5);
    const auto to = random_field(7, 4, 6);
    const std::uint32_t w = 37;
    const std::uint32_t h = 23;
    auto im = random_image(w, h, 7);
    const auto before = im.data;
    ff::reapply(im, &from, &to);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Pixel x covers x / w to (x + 1) / w, and its gain is taken in the middle: column 0
            // of 37 samples at 0.5 / 37, not at 0.
            const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            const Rgb g0 = from.gain(fx, fy);
            const Rgb g1 = to.gain(fx, fy);
            const std::size_t i = (std::size_t{y} * w + x) * 3;
            // The ratio is formed first and then multiplied, as exact equality requires. Computing
            // g1 * value / g0 instead could round differently in the last bit.
            ASSERT_EQ(im.data[i], (g1.r / g0.r) * before[i]) << x << "," << y;
            ASSERT_EQ(im.data[i + 1], (g1.g / g0.g) * before[i + 1]) << x << "," << y;
            ASSERT_EQ(im.data[i + 2], (g1.b / g0.b) * before[i + 2]) << x << "," << y;
        }
    }
}

TEST(FlatFieldReapply, UsesTheCornerCellAtTheCornerAndTheMeanAtTheCentre) {
    FlatField f;
    f.source_width = f.source_height = 2;
    f.grid_width = f.grid_height = 2;
    f.gains = {1.0f, 2.0f, 3.0f, 2.0f, 2.0f, 2.0f, 3.0f, 2.0f, 1.0f, 4.0f, 4.0f, 4.0f};
    img::Image im(9, 7);
    // With every value at 1, the result is the applied gain itself.
    std::fill(im.data.begin(), im.data.end(), 1.0f);
    ff::reapply(im, nullptr, &f);
    // The first pixel's centre is at 1/18 across and 1/14 down, outside the first cell's centre at
    // 0.25, so that cell's gains apply unmixed.
    EXPECT_EQ(im.data[0], 1.0f);
    EXPECT_EQ(im.data[1], 2.0f);
    EXPECT_EQ(im.data[2], 3.0f);
    // Column 4 of 9 and row 3 of 7 have their centre at exactly (0.5, 0.5). Red is then (1 + 2 + 3
    // + 4) / 4 = 2.5, and green and blue also average 2.5.
    const std::size_t centre = (3 * 9 + 4) * 3;
    EXPECT_FLOAT_EQ(im.data[centre], 2.5f);
    EXPECT_FLOAT_EQ(im.data[centre + 1], 2.5f);
    EXPECT_FLOAT_EQ(im.data[centre + 2], 2.5f);
}

TEST(FlatFieldReapply, SwitchesAndRestoresUpToRounding) {
    const auto a = random_field(96, 64, 8);
    const auto b = random_field(12, 8, 9);
    const auto decoded = random_image(150, 100, 10);

    // Apply a, switch to b, remove b: back to the decoded values.
    auto im = decoded;
    ff::reapply(im, nullptr, &a);
    // Takes the direct route from a to b in one call, while stepwise goes through the uncorrected
    // image. Both have to agree up to rounding.
    auto via_b = im;
    ff::reapply(via_b, &a, &b);
    auto stepwise = im;
    ff::reapply(stepwise, &a, nullptr);
    expect_close(stepwise.data, decoded.data, 1e-6f);
    ff::reapply(stepwise, nullptr, &b);
    // Twice the earlier tolerance, because each side of this comparison has gathered rounding
    // errors of its own.
    expect_close(via_b.data, stepwise.data, 2e-6f);
    ff::reapply(via_b, &b, nullptr);
    expect_close(via_b.data, decoded.data, 2e-6f);
}

TEST(FlatFieldReapply, LeavesTheRestOfTheImageAlone) {
    auto im = random_image(8, 6, 11);
    im.matrix = corvel_engine::Mat3f{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    im.profile_matrix = true;
    // Its gains of 3 differ from the gains of 2 applied below, and the final check compares
    // pointers. Reapplying must therefore leave the image's recorded calibration as it was, even
    // though the pixels now carry another one.
    const auto recorded = std::make_shared<const FlatField>(constant_field(3.0f));
    im.flat_field = recorded;
    const auto two = constant_field(2.0f);
    ff::reapply(im, nullptr, &two);
    EXPECT_EQ(im.width, 8u);
    EXPECT_EQ(im.height, 6u);
    EXPECT_EQ(im.data.size(), 8u * 6u * 3u);
    EXPECT_EQ(im.matrix, (corvel_engine::Mat3f{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
    EXPECT_TRUE(im.profile_matrix);
    EXPECT_EQ(im.flat_field, recorded);
}

}  // namespace
