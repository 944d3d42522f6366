#include "engine/geometry/crop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "engine/analysis/analysis.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"

namespace geo = corvel_engine::geometry;
namespace lens = corvel_engine::lens;
using corvel_engine::analysis::Analysis;
using corvel_engine::settings::ConversionSettings;
using corvel_engine::settings::CropRect;

namespace {

constexpr CropRect whole{0.0f, 0.0f, 1.0f, 1.0f};

void expect_rect_near(const CropRect& got, const CropRect& want, float tol) {
    EXPECT_NEAR(got.x0, want.x0, tol);
    EXPECT_NEAR(got.y0, want.y0, tol);
    EXPECT_NEAR(got.x1, want.x1, tol);
    EXPECT_NEAR(got.y1, want.y1, tol);
}

lens::LensCorrection lens_sliders(float distortion, float red_cyan = 0.0f) {
    lens::LensCorrection lc;
    lc.distortion = distortion;
    lc.red_cyan = red_cyan;
    return lc;
}

ConversionSettings plain() {
    ConversionSettings s;
    s.auto_crop = false;
    return s;
}

TEST(EffectiveCrop, WithoutGeometryTheRectangleIsPassedOnUntouched) {
    const Analysis none;
    EXPECT_EQ(geo::effective_crop(plain(), none, 3000, 2000), std::nullopt);

    ConversionSettings user = plain();
    user.crop = CropRect{0.7f, -0.2f, 0.1f, 1.4f};  // inverted and out of range: stored as is
    EXPECT_EQ(geo::effective_crop(user, none, 3000, 2000), user.crop);

    // Vignetting is no geometry.
    user.lens.vignetting = 80.0f;
    EXPECT_EQ(geo::effective_crop(user, none, 3000, 2000), user.crop);
}

TEST(EffectiveCrop, AutoCropPrefersThePictureFromProcessThree) {
    Analysis a;
    a.frame = CropRect{0.1f, 0.2f, 0.9f, 0.8f};
    a.picture = CropRect{0.15f, 0.25f, 0.85f, 0.75f};
    ConversionSettings s;
    s.auto_crop = true;
    s.process_version = 3;
    EXPECT_EQ(geo::effective_crop(s, a, 3000, 2000), a.picture);

    // Before process 3 the frame, moved in by 0.5 % of its size.
    s.process_version = 2;
    const auto frame = geo::effective_crop(s, a, 3000, 2000);
    ASSERT_TRUE(frame);
    expect_rect_near(*frame, {0.104f, 0.203f, 0.896f, 0.797f}, 1e-6f);

    // The user's crop overrides both.
    s.crop = CropRect{0.3f, 0.3f, 0.6f, 0.6f};
    EXPECT_EQ(geo::effective_crop(s, a, 3000, 2000), s.crop);

    // Auto crop off: nothing.
    s.crop.reset();
    s.auto_crop = false;
    EXPECT_EQ(geo::effective_crop(s, a, 3000, 2000), std::nullopt);
}

// Where canvas point (x, y) (pixels) comes from on the scan when the canvas
// is turned by `degrees` about the centre, worked out independently.
std::pair<double, double> turned_back(double x, double y, double w, double h, double degrees) {
    const double t = degrees * 3.14159265358979323846 / 180.0;
    const double dx = x - w / 2.0, dy = y - h / 2.0;
    return {dx * std::cos(t) + dy * std::sin(t) + w / 2.0, dy * std::cos(t) - dx * std::sin(t) + h / 2.0};
}

TEST(EffectiveCrop, StraighteningKeepsTheCropOnScanPixels) {
    ConversionSettings s = plain();
    s.straighten = 5.0f;
    const std::uint32_t w = 3000, h = 2000;
    const auto r = geo::effective_crop(s, Analysis{}, w, h);
    ASSERT_TRUE(r);
    // Centred, the canvas's aspect, smaller than the canvas.
    EXPECT_NEAR(r->x0 + r->x1, 1.0f, 1e-6f);
    EXPECT_NEAR(r->y0 + r->y1, 1.0f, 1e-6f);
    EXPECT_NEAR(r->x1 - r->x0, r->y1 - r->y0, 1e-6f);
    EXPECT_LT(r->x1 - r->x0, 0.95f);
    EXPECT_GT(r->x1 - r->x0, 0.7f);
    // Every corner and edge midpoint lands at least 1.5 pixels inside.
    double closest = 1e9;
    for (const double u : {0.0, 0.5, 1.0})
        for (const double v : {0.0, 0.5, 1.0}) {
            const double cx = (r->x0 + u * (r->x1 - r->x0)) * w;
            const double cy = (r->y0 + v * (r->y1 - r->y0)) * h;
            const auto [sx, sy] = turned_back(cx, cy, w, h, 5.0);
            closest = std::min({closest, sx, sy, w - sx, h - sy});
        }
    EXPECT_GE(closest, 1.5 - 1e-3);
    // And it is the largest such rectangle, to within a pixel.
    EXPECT_LT(closest, 2.5);
}

// How far, in scan pixels, the rectangle's corners and edge midpoints come
// from inside `area` (fractions of the scan) on a canvas turned by
// `degrees`: negative when one of them comes from outside.
double inside_area_by(const CropRect& r, const CropRect& area, double w, double h, double degrees) {
    double closest = 1e9;
    for (const double u : {0.0, 0.5, 1.0})
        for (const double v : {0.0, 0.5, 1.0}) {
            if (u == 0.5 && v == 0.5) continue;
            const double cx = (r.x0 + u * (r.x1 - r.x0)) * w;
            const double cy = (r.y0 + v * (r.y1 - r.y0)) * h;
            const auto [sx, sy] = turned_back(cx, cy, w, h, degrees);
            closest = std::min({closest, sx - area.x0 * w, sy - area.y0 * h, area.x1 * w - sx, area.y1 * h - sy});
        }
    return closest;
}

struct TurnedAreaCase {
    const char* name;
    std::uint32_t process_version;
    float degrees;
};
void PrintTo(const TurnedAreaCase& c, std::ostream* os) {
    *os << c.name;
}

class TurnedDetectedArea : public ::testing::TestWithParam<TurnedAreaCase> {};

// A straightened frame keeps no film rebate: the detected area's rectangle
// is the largest one of its aspect and centre inside the turned area.
TEST_P(TurnedDetectedArea, KeepsTheRebateOutOfTheCorners) {
    const TurnedAreaCase& c = GetParam();
    const std::uint32_t w = 3000, h = 2000;
    Analysis a;
    a.frame = CropRect{0.05f, 0.06f, 0.93f, 0.95f};
    a.picture = CropRect{0.08f, 0.1f, 0.9f, 0.92f};
    ConversionSettings s;
    s.process_version = c.process_version;
    s.straighten = c.degrees;

    ConversionSettings level = s;
    level.straighten = 0.0f;
    const auto unturned = geo::effective_crop(level, a, w, h);
    ASSERT_TRUE(unturned);
    const CropRect area = c.process_version > 2 ? *a.picture : *unturned;

    const auto r = geo::effective_crop(s, a, w, h);
    ASSERT_TRUE(r);
    // The unturned rectangle's centre and aspect.
    EXPECT_NEAR(r->x0 + r->x1, unturned->x0 + unturned->x1, 1e-5f);
    EXPECT_NEAR(r->y0 + r->y1, unturned->y0 + unturned->y1, 1e-5f);
    EXPECT_NEAR((r->x1 - r->x0) / (r->y1 - r->y0), (unturned->x1 - unturned->x0) / (unturned->y1 - unturned->y0),
                1e-4f);
    // Inside the turned area, and the largest such rectangle to within a pixel.
    const double inside = inside_area_by(*r, area, w, h, c.degrees);
    EXPECT_GE(inside, -1e-2);
    EXPECT_LT(inside, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnedDetectedArea,
                         ::testing::Values(TurnedAreaCase{"picture_plus_5", 3, 5.0f},
                                           TurnedAreaCase{"picture_minus_8", 3, -8.0f},
                                           TurnedAreaCase{"frame_plus_5", 2, 5.0f},
                                           TurnedAreaCase{"frame_minus_8", 2, -8.0f}));

TEST(EffectiveCrop, TheUsersCropIsOnlyKeptOnTheTurnedScan) {
    const std::uint32_t w = 3000, h = 2000;
    Analysis a;
    a.picture = CropRect{0.08f, 0.1f, 0.9f, 0.92f};
    ConversionSettings s;
    s.straighten = 5.0f;
    // A crop drawn over the picture and its rebate is kept as drawn where
    // it lies on the scan.
    s.crop = *a.picture;
    const auto r = geo::effective_crop(s, a, w, h);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, geo::constrain_crop(*a.picture, lens::LensOp::make({}, w, h), w, h, 5.0f));
    EXPECT_EQ(*r, *a.picture);
}

TEST(EffectiveCrop, ALensCorrectedLevelAreaIsOnlyCarriedOntoTheCanvas) {
    const std::uint32_t w = 3000, h = 2000;
    Analysis a;
    a.picture = CropRect{0.08f, 0.1f, 0.9f, 0.92f};
    ConversionSettings s;
    s.lens = lens_sliders(-60.0f, 40.0f);
    const auto op = lens::LensOp::make(s.lens, w, h);
    const auto r = geo::effective_crop(s, a, w, h);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, geo::constrain_crop(geo::frame_on_canvas(*a.picture, op, w, h), op, w, h, 0.0f));
}

// ---- A shape asked for the crop ------------------------------------------------

// Width over height of a rectangle of a w x h canvas, in pixels.
double pixel_ratio(const CropRect& r, double w, double h) {
    return (r.x1 - r.x0) * w / ((r.y1 - r.y0) * h);
}

double share(const CropRect& r) {
    return static_cast<double>(r.x1 - r.x0) * static_cast<double>(r.y1 - r.y0);
}

struct LevelRatioCase {
    const char* name;
    bool auto_crop;
    std::optional<CropRect> crop;
    float ratio;
    CropRect want;
};
void PrintTo(const LevelRatioCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelRatio : public ::testing::TestWithParam<LevelRatioCase> {};

// Level, the box is the largest of its shape centred in the user's crop, in
// the detected picture, or in the whole canvas.
TEST_P(LevelRatio, IsTheLargestBoxOfItsShape) {
    const LevelRatioCase& c = GetParam();
    Analysis a;
    a.picture = CropRect{0.08f, 0.1f, 0.9f, 0.92f};
    ConversionSettings s;
    s.auto_crop = c.auto_crop;
    s.crop = c.crop;
    s.crop_ratio = c.ratio;
    const auto r = geo::effective_crop(s, a, 3000, 2000);
    ASSERT_TRUE(r);
    expect_rect_near(*r, c.want, 1e-5f);
    EXPECT_NEAR(pixel_ratio(*r, 3000, 2000), c.ratio, 1e-4);
    // The same at any scan size of that shape.
    const auto half = geo::effective_crop(s, a, 1500, 1000);
    ASSERT_TRUE(half);
    expect_rect_near(*half, c.want, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelRatio,
    ::testing::Values(
        LevelRatioCase{"square_in_the_canvas", false, std::nullopt, 1.0f, {1.0f / 6, 0.0f, 5.0f / 6, 1.0f}},
        LevelRatioCase{"wide_in_the_canvas", false, std::nullopt, 16.0f / 9, {0.0f, 0.078125f, 1.0f, 0.921875f}},
        LevelRatioCase{"upright_in_the_canvas", false, std::nullopt, 2.0f / 3, {5.0f / 18, 0.0f, 13.0f / 18, 1.0f}},
        LevelRatioCase{"square_in_the_picture", true, std::nullopt, 1.0f,
                       {0.49f - 0.82f / 3, 0.1f, 0.49f + 0.82f / 3, 0.92f}},
        LevelRatioCase{"square_in_the_users_crop", true, CropRect{0.2f, 0.1f, 0.8f, 0.9f}, 1.0f,
                       {0.5f - 0.8f / 3, 0.1f, 0.5f + 0.8f / 3, 0.9f}},
        LevelRatioCase{"the_crops_own_shape", false, CropRect{0.2f, 0.1f, 0.8f, 0.9f}, 9.0f / 8,
                       {0.2f, 0.1f, 0.8f, 0.9f}}));

// A ratio that is no shape is not asked for; an inverted crop is passed on.
TEST(EffectiveCrop, AnUnusableRatioLeavesTheCropAsItWas) {
    Analysis a;
    a.picture = CropRect{0.08f, 0.1f, 0.9f, 0.92f};
    for (const float straighten : {0.0f, 5.0f}) {
        ConversionSettings s;
        s.straighten = straighten;
        const auto plain_crop = geo::effective_crop(s, a, 3000, 2000);
        for (const float ratio : {0.0f, -1.5f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
            s.crop_ratio = ratio;
            EXPECT_EQ(geo::effective_crop(s, a, 3000, 2000), plain_crop) << ratio;
        }
    }
    ConversionSettings inverted;
    inverted.crop = CropRect{0.7f, 0.2f, 0.1f, 0.9f};
    inverted.crop_ratio = 1.5f;
    EXPECT_EQ(geo::effective_crop(inverted, a, 3000, 2000), inverted.crop);
}

struct TurnedRatioCase {
    const char* name;
    float ratio;
    float degrees;
};
void PrintTo(const TurnedRatioCase& c, std::ostream* os) {
    *os << c.name;
}

class TurnedRatio : public ::testing::TestWithParam<TurnedRatioCase> {};

// Straightened, the box is placed anew in the turned picture itself: its
// shape, the picture's centre, no rebate in its corners, and as large as
// that allows, so a shape other than the picture's keeps more than a box
// fitted into the picture's own turned rectangle.
TEST_P(TurnedRatio, FillsTheTurnedPicture) {
    const TurnedRatioCase& c = GetParam();
    const std::uint32_t w = 3000, h = 2000;
    Analysis a;
    a.picture = CropRect{0.08f, 0.1f, 0.9f, 0.92f};
    ConversionSettings s;
    s.straighten = c.degrees;
    s.crop_ratio = c.ratio;
    const auto r = geo::effective_crop(s, a, w, h);
    ASSERT_TRUE(r);
    EXPECT_NEAR(pixel_ratio(*r, w, h), c.ratio, 1e-3 * c.ratio);
    EXPECT_NEAR(r->x0 + r->x1, a.picture->x0 + a.picture->x1, 1e-5f);
    EXPECT_NEAR(r->y0 + r->y1, a.picture->y0 + a.picture->y1, 1e-5f);
    const double inside = inside_area_by(*r, *a.picture, w, h, c.degrees);
    EXPECT_GE(inside, -1e-2);
    EXPECT_LT(inside, 1.0);
    // Within what a view of the uncropped frame shows.
    ConversionSettings uncropped = plain();
    uncropped.straighten = c.degrees;
    const auto view = geo::effective_crop(uncropped, a, w, h);
    ASSERT_TRUE(view);
    EXPECT_TRUE(r->x0 >= view->x0 && r->y0 >= view->y0 && r->x1 <= view->x1 && r->y1 <= view->y1);

    // The box of that shape fitted into what the picture alone keeps.
    ConversionSettings alone = s;
    alone.crop_ratio.reset();
    const auto kept = geo::effective_crop(alone, a, w, h);
    ASSERT_TRUE(kept);
    const double kept_ratio = pixel_ratio(*kept, w, h);
    const double fitted = share(*kept) * std::min(c.ratio / kept_ratio, kept_ratio / c.ratio);
    const bool own_shape = std::abs(c.ratio / kept_ratio - 1.0) < 1e-3;
    if (own_shape)
        EXPECT_NEAR(share(*r), share(*kept), 1e-4);
    else
        EXPECT_GT(share(*r), fitted * 1.02);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnedRatio,
                         ::testing::Values(TurnedRatioCase{"square_plus_8", 1.0f, 8.0f},
                                           TurnedRatioCase{"square_minus_5", 1.0f, -5.0f},
                                           TurnedRatioCase{"four_by_three_plus_8", 4.0f / 3, 8.0f},
                                           TurnedRatioCase{"wide_minus_8", 16.0f / 9, -8.0f},
                                           TurnedRatioCase{"upright_plus_8", 2.0f / 3, 8.0f},
                                           TurnedRatioCase{"the_pictures_own_shape_plus_8", 1.5f, 8.0f}));

// Without a picture the box is the largest of its shape in what a view of
// the uncropped frame shows: the turned scan's largest picture of its own
// shape. Inside a user's crop it is the crop's box of that shape, kept on
// the turned scan; lens correction keeps the shape too.
TEST(EffectiveCrop, AnAskedRatioHoldsOnTheTurnedOrCorrectedScan) {
    const std::uint32_t w = 3000, h = 2000;
    ConversionSettings s = plain();
    s.straighten = -8.0f;
    const auto view = geo::effective_crop(s, Analysis{}, w, h);
    ASSERT_TRUE(view);
    s.crop_ratio = 1.0f;
    const auto r = geo::effective_crop(s, Analysis{}, w, h);
    ASSERT_TRUE(r);
    EXPECT_NEAR(pixel_ratio(*r, w, h), 1.0, 1e-3);
    EXPECT_NEAR(r->y0, view->y0, 1e-6f);
    EXPECT_NEAR(r->y1, view->y1, 1e-6f);
    EXPECT_NEAR(r->x0 + r->x1, 1.0f, 1e-6f);
    EXPECT_GE(inside_area_by(*r, whole, w, h, -8.0), 1.5 - 1e-2);
    // A shape wider than the view's is as wide as the view.
    s.crop_ratio = 2.0f;
    const auto wide = geo::effective_crop(s, Analysis{}, w, h);
    ASSERT_TRUE(wide);
    EXPECT_NEAR(wide->x0, view->x0, 1e-6f);
    EXPECT_NEAR(pixel_ratio(*wide, w, h), 2.0, 1e-3);
    s.crop_ratio = 1.0f;

    // A square in a crop of 1800 x 1200 pixels, turned within the scan.
    s.crop = CropRect{0.2f, 0.2f, 0.8f, 0.8f};
    const auto in_crop = geo::effective_crop(s, Analysis{}, w, h);
    ASSERT_TRUE(in_crop);
    expect_rect_near(*in_crop, CropRect{0.3f, 0.2f, 0.7f, 0.8f}, 1e-5f);

    ConversionSettings corrected = plain();
    corrected.lens = lens_sliders(-60.0f, 40.0f);
    corrected.crop_ratio = 1.25f;
    const auto lensed = geo::effective_crop(corrected, Analysis{}, w, h);
    ASSERT_TRUE(lensed);
    EXPECT_NEAR(pixel_ratio(*lensed, w, h), 1.25, 1e-3);
    EXPECT_NEAR(lensed->x0 + lensed->x1, 1.0f, 1e-5f);
    EXPECT_GT(lensed->y0, 0.0f);
}

TEST(ConstrainCropToArea, HoldsTheRectangleInsideTheTurnedArea) {
    const std::uint32_t w = 3000, h = 2000;
    const auto none = lens::LensOp::make({}, w, h);
    const CropRect area{0.1f, 0.1f, 0.9f, 0.9f};
    // Level: only the scan counts.
    EXPECT_EQ(geo::constrain_crop_to_area(area, area, none, w, h, 0.0f), area);
    EXPECT_EQ(geo::constrain_crop_to_area(whole, area, none, w, h, 0.0f), whole);
    // Turned: shrunk about its centre into the turned area.
    const CropRect r = geo::constrain_crop_to_area(area, area, none, w, h, 3.0f);
    EXPECT_NEAR(r.x0 + r.x1, 1.0f, 1e-6f);
    EXPECT_NEAR(r.y0 + r.y1, 1.0f, 1e-6f);
    EXPECT_GT(r.x0, area.x0);
    const double inside = inside_area_by(r, area, w, h, 3.0);
    EXPECT_GE(inside, -1e-2);
    EXPECT_LT(inside, 1.0);
    // A rectangle whose centre lies outside the area shrinks to nothing.
    const CropRect off =
        geo::constrain_crop_to_area({0.0f, 0.0f, 0.1f, 0.1f}, {0.5f, 0.5f, 0.9f, 0.9f}, none, w, h, 3.0f);
    EXPECT_FLOAT_EQ(off.x0, off.x1);
    EXPECT_FLOAT_EQ(off.y0, off.y1);
}

TEST(ConstrainCrop, ShrinksForPincushionCorrectionOnly) {
    const std::uint32_t w = 3000, h = 2000;
    // Barrel correction samples inside the scan: the canvas stays whole.
    const auto barrel = lens::LensOp::make(lens_sliders(100.0f), w, h);
    EXPECT_EQ(geo::constrain_crop(whole, barrel, w, h, 0.0f), whole);
    // Pincushion correction samples corners from beyond the scan.
    const auto pincushion = lens::LensOp::make(lens_sliders(-100.0f), w, h);
    const CropRect r = geo::constrain_crop(whole, pincushion, w, h, 0.0f);
    EXPECT_GT(r.x0, 0.0f);
    EXPECT_LT(r.x1, 1.0f);
    EXPECT_NEAR(r.x0 + r.x1, 1.0f, 1e-6f);
    EXPECT_NEAR((r.x1 - r.x0), (r.y1 - r.y0), 1e-6f);
}

TEST(ConstrainCrop, NotEvenTheCentreFitsGivesAnEmptyRectangle) {
    const auto none = lens::LensOp::make({}, 3000, 2000);
    // A rectangle centred off the scan.
    const CropRect r = geo::constrain_crop({1.2f, 0.4f, 1.6f, 0.6f}, none, 3000, 2000, 10.0f);
    EXPECT_FLOAT_EQ(r.x0, r.x1);
    EXPECT_FLOAT_EQ(r.y0, r.y1);
}

TEST(FrameOnCanvas, TheFrameIsCarriedInsideItsCorrectedEdges) {
    const std::uint32_t w = 3000, h = 2000;
    const CropRect frame{0.05f, 0.1f, 0.95f, 0.9f};
    EXPECT_EQ(geo::frame_on_canvas(frame, lens::LensOp::make(lens_sliders(0.0f, 50.0f), w, h), w, h), frame);

    const auto op = lens::LensOp::make(lens_sliders(70.0f), w, h);
    const CropRect r = geo::frame_on_canvas(frame, op, w, h);
    // Each edge's corrected points lie on or outside the new edge, and the
    // edge touches the innermost of them.
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float left = frame.x0 * fw, right = frame.x1 * fw, top = frame.y0 * fh, bottom = frame.y1 * fh;
    const float mx = (left + right) / 2, my = (top + bottom) / 2;
    float inner_left = -1e9f;
    for (const float y : {top, my, bottom}) inner_left = std::max(inner_left, op.from_scan(left, y).x / fw);
    float inner_bottom = 1e9f;
    for (const float x : {left, mx, right}) inner_bottom = std::min(inner_bottom, op.from_scan(x, bottom).y / fh);
    EXPECT_FLOAT_EQ(r.x0, inner_left);
    EXPECT_FLOAT_EQ(r.y1, inner_bottom);
    // Barrel correction moves everything away from the centre.
    EXPECT_LT(r.x0, frame.x0);
    EXPECT_GT(r.y1, frame.y1);
}

struct ShownCase {
    const char* name;
    std::optional<CropRect> crop;
    CropRect want;
};
void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.name;
}

class ShownCrop : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownCrop, IsWhatTheRendererCuts) {
    const ShownCase& c = GetParam();
    EXPECT_EQ(geo::shown_crop(c.crop, 300, 200), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownCrop,
    ::testing::Values(
        ShownCase{"none", std::nullopt, whole},
        ShownCase{"in_range", CropRect{0.1f, 0.2f, 0.7f, 0.9f}, {0.1f, 0.2f, 0.7f, 0.9f}},
        ShownCase{"out_of_range", CropRect{-0.5f, 0.2f, 1.5f, 2.0f}, {0.0f, 0.2f, 1.0f, 1.0f}},
        ShownCase{"inverted", CropRect{0.8f, 0.2f, 0.3f, 0.9f}, whole},
        ShownCase{"zero_size", CropRect{0.4f, 0.4f, 0.4f, 0.4f}, whole},
        ShownCase{"under_two_pixels", CropRect{0.5f, 0.1f, 0.504f, 0.9f}, whole},
        ShownCase{"entirely_outside", CropRect{1.2f, 0.0f, 1.5f, 1.0f}, whole},
        ShownCase{"nan_edge_counts_as_zero", CropRect{std::nanf(""), 0.0f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.5f, 1.0f}}));

TEST(ShownCrop, MatchesTheImageCrop) {
    // Image::crop keeps the whole image exactly when shown_crop says so, and
    // otherwise keeps the clamped rectangle to the nearest pixel.
    const std::uint32_t w = 40, h = 30;
    const corvel_engine::image::Image im(w, h);
    for (const CropRect r : {CropRect{-0.2f, 0.5f, 0.6f, 1.3f}, CropRect{0.9f, 0.0f, 0.1f, 1.0f},
                             CropRect{0.5f, 0.5f, 0.52f, 0.9f}, CropRect{0.25f, 0.1f, 0.75f, 0.9f}}) {
        const CropRect shown = geo::shown_crop(r, w, h);
        const auto cut = im.crop(r);
        EXPECT_NEAR(static_cast<float>(cut.width), (shown.x1 - shown.x0) * static_cast<float>(w), 1.0f);
        EXPECT_NEAR(static_cast<float>(cut.height), (shown.y1 - shown.y0) * static_cast<float>(h), 1.0f);
    }
}

}  // namespace
