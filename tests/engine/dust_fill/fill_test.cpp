/*
 * Exercises fill_spot, which repaints a dust spot in place and returns whether it did, and
 * fill::area, the rectangle its changes must stay within. Helpers build a spot in pixel units, a
 * grainy or ringed test image and a mask, and the tests compare the image before and after. The
 * ringed images show how far the fill spreads beyond an outline. Many comparisons are exact, since
 * pixels outside the fill must stay bit-identical and repeated runs must agree.
 */
#include "engine/dust_fill/fill.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/parallel.hpp"
#include "engine/dust/spot.hpp"
#include "engine/image/image.hpp"
#include "tests/engine/dust/frames.hpp"

namespace dust = corvel_engine::dust;
namespace fill = corvel_engine::dust_fill;
using corvel_engine::Point;
using corvel_engine::image::Image;

namespace {

constexpr std::uint32_t side = 120;

// Spots hold fractions of the image, so pixel units are divided by `side`. One divisor serves both
// axes because the test images are square: 60.5 becomes 60.5 / 120.
dust::Spot circle(float cx, float cy, float radius_px) {
    dust::Spot s;
    s.x = cx / static_cast<float>(side);
    s.y = cy / static_cast<float>(side);
    s.radius = radius_px / static_cast<float>(side);
    s.fill = true;
    return s;
}

// A grainy field with a dark speck of radius 3 at (60, 60).
Image specked() {
    Image im = dust_frames::grain_field(side, side, 0.03f);
    dust_frames::disc(im, 60.0f, 60.0f, 3.0f, {0.3f, 0.3f, 0.3f});
    return im;
}

float at(const Image& im, std::int64_t x, std::int64_t y, std::size_t c = 0) {
    return im.data[(static_cast<std::size_t>(y) * im.width + static_cast<std::size_t>(x)) * 3 + c];
}

// A mask of the given pixels of a side x side image.
dust::SpotMask mask_of(const std::vector<std::pair<int, int>>& pixels) {
    std::vector<std::size_t> cells;
    for (const auto& [x, y] : pixels) cells.push_back(static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x));
    // The result is dereferenced directly, so callers must pass pixels from which from_cells can
    // make a mask.
    return *dust::SpotMask::from_cells(cells, side, side);
}

TEST(Fill, DeclinesATinyImageAFlatCircleAndASpeckOffTheImage) {
    Image tiny(3, 10);
    std::fill(tiny.data.begin(), tiny.data.end(), 0.4f);
    const Image tiny_before = tiny;
    EXPECT_FALSE(fill::fill_spot(tiny, circle(1.0f, 5.0f, 2.0f)));
    EXPECT_EQ(tiny.data, tiny_before.data);

    Image flat(side, side);
    std::fill(flat.data.begin(), flat.data.end(), 0.4f);
    const Image flat_before = flat;
    EXPECT_FALSE(fill::fill_spot(flat, circle(60.0f, 60.0f, 5.0f)));
    auto off = circle(-30.0f, 60.0f, 5.0f);
    off.mask = mask_of({{0, 0}});
    // The bits are replaced after the mask is built, so its box stays while the outline selects
    // nothing. The centre, at x = -30, offers no pixel to fall back on either.
    off.mask->bits = "00";
    EXPECT_FALSE(fill::fill_spot(flat, off));
    EXPECT_EQ(flat.data, flat_before.data);
}

TEST(Fill, AStrokeOverAFlatAreaFillsItsWholeFootprint) {
    Image flat(side, side);
    std::fill(flat.data.begin(), flat.data.end(), 0.4f);
    auto stroke = circle(40.0f, 60.0f, 3.0f);
    // The path runs along y = 60 from x = 40 to x = 80. The pixel checked below is 20 pixels from
    // the spot's own position, so only the path brings it into the fill. The level is the same
    // flat 0.4 at which a plain circle is declined.
    stroke.path = {Point{40.0f / side, 0.5f}, Point{80.0f / side, 0.5f}};
    EXPECT_TRUE(fill::fill_spot(flat, stroke));
    EXPECT_NEAR(at(flat, 60, 60), 0.4f, 1e-4f);
}

TEST(Fill, RemovesASpeckAndChangesNothingOutsideItsArea) {
    Image im = specked();
    const Image before = im;
    // 60.5 is the centre of pixel 60, as pixel centres lie at half positions.
    const auto spot = circle(60.5f, 60.5f, 5.0f);
    ASSERT_TRUE(fill::fill_spot(im, spot));
    // In logs the tolerance is a ratio: 0.15 either way accepts about 0.344 to 0.465, well clear
    // of the speck's 0.12.
    EXPECT_NEAR(std::log(at(im, 60, 60)), std::log(0.4f), 0.15f);  // was ln 0.12

    const auto a = fill::area(spot, side, side);
    std::size_t changed = 0;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            for (std::size_t c = 0; c < 3; ++c) {
                if (at(im, x, y, c) == at(before, x, y, c)) continue;
                ++changed;
                // The area is half-open: a changed pixel may lie on min_x or min_y but not on
                // max_x or max_y.
                ASSERT_TRUE(static_cast<float>(x) >= a.min_x && static_cast<float>(x) < a.max_x &&
                            static_cast<float>(y) >= a.min_y && static_cast<float>(y) < a.max_y)
                    << x << ", " << y;
            }
    EXPECT_GT(changed, 3u * 29u);
}

TEST(Fill, RepeatsBitForBitOnAnyThread) {
    Image first = specked();
    const auto spot = circle(60.5f, 60.5f, 5.0f);
    ASSERT_TRUE(fill::fill_spot(first, spot));
    constexpr std::size_t copies = 8;
    std::vector<Image> images(copies, specked());
    corvel_engine::parallel::for_rows(copies, [&](std::size_t b, std::size_t e) {
        // Each step writes only its own image and reads the shared spot, so the steps need no
        // locking. The returned flag can be ignored because a declined fill would leave the speck
        // and fail the comparison below.
        for (std::size_t i = b; i < e; ++i) fill::fill_spot(images[i], spot);
    });
    for (const Image& im : images) EXPECT_EQ(im.data, first.data);
}

TEST(Fill, OpacityBlendsTheWholeRegionEvenly) {
    const auto full_spot = circle(60.5f, 60.5f, 5.0f);
    Image full = specked();
    ASSERT_TRUE(fill::fill_spot(full, full_spot));
    // At opacity 0 the fill still reports success although every pixel keeps its old value.
    for (const float o : {0.0f, 0.5f}) {
        auto spot = full_spot;
        spot.opacity = o;
        Image im = specked();
        const Image before = im;
        ASSERT_TRUE(fill::fill_spot(im, spot));
        for (std::size_t i = 0; i < im.data.size(); ++i) {
            const float old = before.data[i];
            // The comparison is exact, so the expected value is worked out in this order of
            // operations. With old = 0.12, full = 0.4 and o = 0.5 it is about 0.26.
            ASSERT_EQ(im.data[i], full.data[i] == old ? old : old + (full.data[i] - old) * o) << i;
        }
    }
}

TEST(Fill, AnOutlineThatSelectsNothingFillsTheCentrePixel) {
    Image im = specked();
    auto spot = circle(60.5f, 60.5f, 5.0f);
    spot.mask = mask_of({{10, 10}, {11, 10}});
    // With no pixel selected, the fill starts from the pixel under the spot's centre, (60, 60).
    // Pixel (70, 60), ten to the right, must stay as it was.
    spot.mask->bits = "00";
    const Image before = im;
    ASSERT_TRUE(fill::fill_spot(im, spot));
    EXPECT_NE(at(im, 60, 60), at(before, 60, 60));
    EXPECT_EQ(at(im, 70, 60), at(before, 70, 60));
}

// A square speck of side 4 at (58..61, 58..61) given by its outline, each
// pixel's ring being its 4-neighbour distance from the square; `shade`
// gives each ring's log offset from a flat level.
Image rings(float (*shade)(int)) {
    Image im(side, side);
    for (int y = 0; y < static_cast<int>(side); ++y)
        for (int x = 0; x < static_cast<int>(side); ++x) {
            // At most one term per axis is above zero. Pixel (56, 63) gives 2 + 0 + 0 + 2 = ring
            // 4, and a pixel inside the square gives ring 0.
            const int ring = std::max(0, 58 - x) + std::max(0, x - 61) + std::max(0, 58 - y) + std::max(0, y - 61);
            // A log offset multiplies the level: -1.2 gives 0.4 x 0.301, about 0.12, and 0 leaves
            // 0.4.
            const float v = 0.4f * std::exp(shade(ring));
            for (std::size_t c = 0; c < 3; ++c) im.data[(static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 3 + c] = v;
        }
    return im;
}

// The mask holds the same 4 x 4 square that ring distances are measured from. The radius of 8
// would reach well past it, so the tests on rings also show that the outline, not the circle, sets
// the fill's extent.
dust::Spot square_spot() {
    auto spot = circle(60.0f, 60.0f, 8.0f);
    std::vector<std::pair<int, int>> px;
    for (int y = 58; y <= 61; ++y)
        for (int x = 58; x <= 61; ++x) px.emplace_back(x, y);
    spot.mask = mask_of(px);
    return spot;
}

// Whether any pixel of ring `ring` changed.
bool ring_changed(const Image& a, const Image& b, int ring) {
    for (int y = 0; y < static_cast<int>(side); ++y)
        for (int x = 0; x < static_cast<int>(side); ++x) {
            // Has to match the formula in rings(), or the rings checked would not be the rings
            // painted.
            const int r = std::max(0, 58 - x) + std::max(0, x - 61) + std::max(0, 58 - y) + std::max(0, y - 61);
            if (r == ring && at(a, x, y) != at(b, x, y)) return true;
        }
    return false;
}

TEST(Fill, ARimLeaningLikeTheSpeckIsFilledOneRingBeyond) {
    // Rings 1 to 3 still dark: halo 3, the fill reaches ring 4.
    Image im = rings([](int r) { return r == 0 ? -1.2f : (r <= 3 ? -0.1f : (r == 4 ? 0.03f : 0.0f)); });
    const Image before = im;
    ASSERT_TRUE(fill::fill_spot(im, square_spot()));
    for (int r = 0; r <= 4; ++r) EXPECT_TRUE(ring_changed(im, before, r)) << r;
    for (int r = 5; r <= 12; ++r) EXPECT_FALSE(ring_changed(im, before, r)) << r;
    EXPECT_NEAR(at(im, 59, 59), 0.4f, 0.01f);
}

TEST(Fill, AStrongSpeckWithoutARimIsFilledTwoRingsOut) {
    // Ring 2 is marked brighter, so a fill that reaches it changes it.
    struct Case {
        float (*shade)(int);
        bool reaches_ring_2;
    };
    // The two cases differ only in the depth of the speck, so depth alone decides whether ring 2
    // is filled.
    const Case cases[] = {
        {[](int r) { return r == 0 ? -0.5f : (r == 2 ? 0.05f : 0.0f); }, false},
        {[](int r) { return r == 0 ? -1.5f : (r == 2 ? 0.05f : 0.0f); }, true},
    };
    for (const Case& c : cases) {
        Image im = rings(c.shade);
        const Image before = im;
        ASSERT_TRUE(fill::fill_spot(im, square_spot()));
        EXPECT_TRUE(ring_changed(im, before, 1));
        EXPECT_EQ(ring_changed(im, before, 2), c.reaches_ring_2);
        EXPECT_FALSE(ring_changed(im, before, 3));
    }
}

TEST(FillArea, CoversTheSpotItsMaskAndTenPixels) {
    dust::Spot s;
    s.x = 0.5f;
    s.y = 0.5f;
    // The centre is (500, 250) and each side lies 11 pixels from it.
    EXPECT_EQ(fill::area(s, 1000, 500), (fill::FillArea{489.0f, 239.0f, 511.0f, 261.0f}));
    // The mask's box with its margin starts at 0.1 x 1000 - 10 = 90 and 0.2 x 500 - 10 = 90, which
    // moves the left and top sides. Its far sides, 310 and 210, lie inside the spot's 511 and 261,
    // so those stay.
    s.mask = dust::SpotMask{{0.1f, 0.2f, 0.3f, 0.4f}, 1, 1, "01"};
    EXPECT_EQ(fill::area(s, 1000, 500), (fill::FillArea{90.0f, 90.0f, 511.0f, 261.0f}));
}

}  // namespace
