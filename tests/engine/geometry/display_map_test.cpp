/*
 * Checks that scan_to_display and display_to_scan undo each other, and that both agree with the
 * picture the renderer cuts. Points are fractions, of the scan on one side and of the shown
 * picture on the other, and crop, straightening, lens distortion and orientation lie between them.
 * Mapping to the scan gives a plain point, while mapping to the display gives an optional that is
 * empty for a point the crop hides. The last group fills a real image and crops it, so that
 * unusable crops are compared with actual pixels.
 */
#include "engine/geometry/display_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"

namespace geo = corvel_engine::geometry;
namespace img = corvel_engine::image;
using corvel_engine::Point;
using corvel_engine::analysis::Analysis;
using corvel_engine::settings::ConversionSettings;
using corvel_engine::settings::CropRect;
using corvel_engine::settings::Orientation;

namespace {

constexpr std::uint32_t W = 3000, H = 2000;

// With auto crop off, no detected area comes into play, so the mapping depends only on what each
// test sets itself.
ConversionSettings plain() {
    ConversionSettings s;
    s.auto_crop = false;
    return s;
}

TEST(DisplayMap, WithNothingSetThePictureIsTheScan) {
    const ConversionSettings s = plain();
    EXPECT_EQ(geo::effective_crop(s, Analysis{}, W, H), std::nullopt);
    EXPECT_EQ(geo::scan_to_display(s, Analysis{}, W, H, 0.5f, 0.5f), (Point{0.5f, 0.5f}));
    EXPECT_EQ(geo::display_to_scan(s, Analysis{}, W, H, 0.25f, 0.75f), (Point{0.25f, 0.75f}));
}

struct TurnCase {
    const char* name;
    Orientation orientation;
    // Display fraction, x to the right and y down, at which scan point (0, 0) appears.
    Point picture_top_left_shows_at;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the type
// it prints.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(DisplayTurn, ThePictureCornerLandsWhereTheTurnPutsIt) {
    ConversionSettings s = plain();
    s.orientation = GetParam().orientation;
    const auto p = geo::scan_to_display(s, Analysis{}, W, H, 0.0f, 0.0f);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, GetParam().picture_top_left_shows_at);
    const Point back = geo::display_to_scan(s, Analysis{}, W, H, p->x, p->y);
    EXPECT_EQ(back, (Point{0.0f, 0.0f}));
}

// The flip acts after the turn: a quarter turn takes the corner to (1, 0) and the horizontal flip
// then takes it to (0, 0), whereas flipping first would end at (1, 1). Turns count modulo four, so
// 5 behaves as 1.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayTurn,
                         ::testing::Values(TurnCase{"none", {0, false, false}, {0.0f, 0.0f}},
                                           TurnCase{"quarter", {1, false, false}, {1.0f, 0.0f}},
                                           TurnCase{"quarter_flipped", {1, true, false}, {0.0f, 0.0f}},
                                           TurnCase{"half", {2, false, false}, {1.0f, 1.0f}},
                                           TurnCase{"three_quarters", {3, false, false}, {0.0f, 1.0f}},
                                           TurnCase{"five_is_one", {5, false, false}, {1.0f, 0.0f}},
                                           TurnCase{"flip_vertical", {0, false, true}, {0.0f, 1.0f}}));

TEST(DisplayMap, PointsOutsideTheCropAreNotShown) {
    ConversionSettings s = plain();
    s.crop = CropRect{0.25f, 0.25f, 0.75f, 0.75f};
    EXPECT_EQ(geo::scan_to_display(s, Analysis{}, W, H, 0.1f, 0.5f), std::nullopt);
    EXPECT_EQ(geo::scan_to_display(s, Analysis{}, W, H, 0.5f, 0.8f), std::nullopt);
    // The crop's own edges still count as shown. Here x is (0.25 - 0.25) / 0.5 = 0 and y is (0.75
    // - 0.25) / 0.5 = 1.
    EXPECT_EQ(geo::scan_to_display(s, Analysis{}, W, H, 0.25f, 0.75f), (Point{0.0f, 1.0f}));
    const auto mid = geo::scan_to_display(s, Analysis{}, W, H, 0.5f, 0.5f);
    ASSERT_TRUE(mid);
    EXPECT_FLOAT_EQ(mid->x, 0.5f);
}

struct RoundTrip {
    std::uint8_t turns;
    bool flip_h, flip_v;
    float straighten;
    float distortion;
};
// The turns are widened to int because a std::uint8_t would be streamed as a character.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << "turns " << int{c.turns} << " flips " << c.flip_h << c.flip_v << " straighten " << c.straighten
        << " distortion " << c.distortion;
}

class DisplayRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DisplayRoundTrip, DisplayToScanAndBackReturnsThePoint) {
    const RoundTrip& c = GetParam();
    ConversionSettings s = plain();
    s.orientation = {c.turns, c.flip_h, c.flip_v};
    s.straighten = c.straighten;
    s.lens.distortion = c.distortion;
    s.lens.red_cyan = 40.0f;  // fringes do not move the green reference
    // Off centre and with unequal sides, so swapped axes or a mirrored offset would not cancel out
    // in the round trip.
    s.crop = CropRect{0.1f, 0.05f, 0.85f, 0.9f};
    for (const float x : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f})
        for (const float y : {0.0f, 0.31f, 0.5f, 0.92f, 1.0f}) {
            const Point scan = geo::display_to_scan(s, Analysis{}, W, H, x, y);
            const auto back = geo::scan_to_display(s, Analysis{}, W, H, scan.x, scan.y);
            // Corner points may come back a hair outside 0..1; move them in
            // a little to ask about the inside.
            const float xi = 0.999f * x + 0.0005f, yi = 0.999f * y + 0.0005f;
            // The inset turns 0 into 0.0005 and 1 into 0.9995, so this point must come back, while
            // the one on the border is compared only if it does.
            const Point inner = geo::display_to_scan(s, Analysis{}, W, H, xi, yi);
            const auto inner_back = geo::scan_to_display(s, Analysis{}, W, H, inner.x, inner.y);
            ASSERT_TRUE(inner_back) << x << "," << y;
            EXPECT_NEAR(inner_back->x, xi, 1e-4f) << x << "," << y;
            EXPECT_NEAR(inner_back->y, yi, 1e-4f) << x << "," << y;
            if (back) {
                EXPECT_NEAR(back->x, x, 1e-4f);
                EXPECT_NEAR(back->y, y, 1e-4f);
            }
        }
}

// Gives 4 x 2 x 3 x 3 = 72 cases. The vertical flip is tied to odd turns, which covers both of its
// values without doubling the count.
std::vector<RoundTrip> round_trips() {
    std::vector<RoundTrip> cases;
    for (std::uint8_t turns = 0; turns < 4; ++turns)
        for (const bool flip_h : {false, true})
            for (const float straighten : {0.0f, 5.0f, -31.0f})
                for (const float distortion : {0.0f, 100.0f, -60.0f})
                    cases.push_back({turns, flip_h, turns % 2 == 1, straighten, distortion});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayRoundTrip, ::testing::ValuesIn(round_trips()));

// Where the renderer's crop of a W x H canvas starts and ends, in fractions:
// cut an image whose pixels know their column and row.
CropRect cut_by_renderer(const std::optional<CropRect>& crop, std::uint32_t w, std::uint32_t h) {
    img::Image canvas(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Widening y first keeps the index product out of 32-bit arithmetic.
            float* p = canvas.data.data() + (std::size_t{y} * w + x) * 3;
            p[0] = static_cast<float>(x);
            p[1] = static_cast<float>(y);
        }
    const img::Image cut = crop ? canvas.crop(*crop) : canvas;
    const float* first = cut.data.data();
    // Needs a cut of at least one pixel, since the last one is found by counting back from the
    // end.
    const float* last = cut.data.data() + (cut.pixel_count() - 1) * 3;
    // Adding one moves from the last pixel's index to its far edge: uncropped at width 60, the
    // last column is 59 and x1 becomes 60 / 60 = 1.
    return {first[0] / static_cast<float>(w), first[1] / static_cast<float>(h),
            (last[0] + 1.0f) / static_cast<float>(w), (last[1] + 1.0f) / static_cast<float>(h)};
}

struct BadCrop {
    const char* name;
    CropRect crop;
};
void PrintTo(const BadCrop& c, std::ostream* os) {
    *os << c.name;
}

class DisplayMapBadCrop : public ::testing::TestWithParam<BadCrop> {};

TEST_P(DisplayMapBadCrop, PointsLandWhereTheRendererShowsThePicture) {
    // Kept small because cut_by_renderer allocates and fills a canvas of this size.
    constexpr std::uint32_t w = 60, h = 40;
    ConversionSettings s = plain();
    s.crop = GetParam().crop;
    s.orientation = {1, false, false};
    // The stored crop is handed on as stored...
    EXPECT_EQ(geo::effective_crop(s, Analysis{}, w, h), s.crop);
    // ...but the shown picture's corners map to the corners of what the
    // renderer keeps (to the pixel it rounds to).
    const CropRect cut = cut_by_renderer(s.crop, w, h);
    // After one clockwise quarter turn the picture's top left shows at the display's top right,
    // (1, 0), and its bottom right at (0, 1).
    const Point tl = geo::display_to_scan(s, Analysis{}, w, h, 1.0f, 0.0f);  // turned once
    const Point br = geo::display_to_scan(s, Analysis{}, w, h, 0.0f, 1.0f);
    EXPECT_NEAR(tl.x, cut.x0, 0.5f / w);
    EXPECT_NEAR(tl.y, cut.y0, 0.5f / h);
    EXPECT_NEAR(br.x, cut.x1, 0.5f / w);
    EXPECT_NEAR(br.y, cut.y1, 0.5f / h);
    // A point in the middle of what is shown maps there and back.
    const Point centre = geo::display_to_scan(s, Analysis{}, w, h, 0.5f, 0.5f);
    const auto back = geo::scan_to_display(s, Analysis{}, w, h, centre.x, centre.y);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, 0.5f, 1e-5f);
    EXPECT_NEAR(back->y, 0.5f, 1e-5f);
}

// The out-of-range crop is clamped to {0, 0.5, 0.5, 1}, which on 60 x 40 is columns 0 to 29 and
// rows 20 to 39. The other three leave no usable area, so the whole canvas is shown.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayMapBadCrop,
                         ::testing::Values(BadCrop{"inverted", {0.8f, 0.9f, 0.2f, 0.1f}},
                                           BadCrop{"zero_size", {0.3f, 0.3f, 0.3f, 0.3f}},
                                           BadCrop{"out_of_range", {-0.25f, 0.5f, 0.5f, 1.75f}},
                                           BadCrop{"far_outside", {2.0f, 2.0f, 3.0f, 3.0f}}));

}  // namespace
