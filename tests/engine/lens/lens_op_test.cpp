/*
 * Tests LensOp, which turns lens sliders and an image size into the factors used for vignetting
 * gain, distortion and colour fringe scaling. make() clamps the sliders and derives the factors;
 * gain() and from_scan() then work from them at positions measured in pixels, and
 * apply_vignetting() runs the gain over an image. Pixel centres lie at half coordinates, so the
 * middle pixel of an odd-sized image sits exactly on the optical centre.
 */
#include "engine/lens/lens_op.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "engine/image/image.hpp"

namespace lens = corvel_engine::lens;
namespace img = corvel_engine::image;

namespace {

img::Image grey(std::uint32_t w, std::uint32_t h, float v) {
    img::Image im(w, h);
    for (float& s : im.data) s = v;
    return im;
}

// Lens sliders; the rest at their defaults.
lens::LensCorrection sliders(float vignetting, float midpoint, float distortion, float red_cyan = 0.0f,
                             float blue_yellow = 0.0f) {
    lens::LensCorrection lc;
    lc.vignetting = vignetting;
    lc.vignetting_midpoint = midpoint;
    lc.distortion = distortion;
    lc.red_cyan = red_cyan;
    lc.blue_yellow = blue_yellow;
    return lc;
}

const float* at(const img::Image& im, std::uint32_t x, std::uint32_t y) {
    return im.data.data() + (std::size_t{y} * im.width + x) * 3;
}

TEST(LensOp, NeutralSlidersChangeNothing) {
    const lens::LensOp op = lens::LensOp::make({}, 300, 200);
    EXPECT_FALSE(op.has_geometry());
    EXPECT_EQ(op.stops, 0.0f);
    img::Image im = grey(7, 5, 0.3f);
    // Sample 4 is the green of pixel (1, 0). It makes the image uneven, so the comparison also
    // notices samples that are moved or mixed.
    im.data[4] = 0.9f;
    const img::Image before = im;
    lens::apply_vignetting(im, op);
    EXPECT_EQ(im.data, before.data);
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {12.5f, 170.0f}, {299.0f, 3.0f}}) {
        const auto p = op.from_scan(x, y);
        // Exact equality: with neutral sliders a position has to come back unchanged, without
        // rounding from a trip through normalised coordinates.
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, y);
    }
}

TEST(LensOp, VignettingDoublesTheCornersAndKeepsTheCentre) {
    lens::LensCorrection lc;
    lc.vignetting = 100.0f;
    lc.vignetting_midpoint = 0.0f;
    const lens::LensOp op = lens::LensOp::make(lc, 9, 7);
    // At full vignetting the gain is one stop at distance 1, the half diagonal, so a corner gets
    // 2^1 = 2.
    EXPECT_FLOAT_EQ(op.gain(0.0f, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(op.gain(9.0f, 7.0f), 2.0f);
    // Half way to a corner, exponent 2: 2^(0.5^2).
    EXPECT_NEAR(op.gain(4.5f + 2.25f, 3.5f + 1.75f), 1.1892071f, 1e-6f);

    img::Image im = grey(9, 7, 0.5f);
    lens::apply_vignetting(im, op);
    EXPECT_EQ(at(im, 4, 3)[1], 0.5f);  // centred exactly on the optical centre
    EXPECT_GT(at(im, 0, 0)[0], 0.5f * 1.5f);
    // The centre of pixel (0, 0) is at (0.5, 0.5), short of the true corner. Its distance is 5 /
    // 5.70 = 0.877 half diagonals, so the gain is 2^(0.877^2), about 1.70, and the sample becomes
    // about 0.85.
    EXPECT_LT(at(im, 0, 0)[0], 1.0f);
    EXPECT_EQ(at(im, 0, 0)[0], at(im, 8, 6)[2]);  // symmetric, all channels alike
}

struct ClampCase {
    const char* name;
    // The sliders under test, and the in-range sliders that must produce the same operator.
    lens::LensCorrection given, same_as;
};
void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.name;
}

class LensClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(LensClamp, OutOfRangeSlidersActAsTheirLimit) {
    // Both operators use the same image size, so a difference in any compared factor can only come
    // from the sliders. Clamping before the arithmetic makes the results equal bit for bit.
    const auto a = lens::LensOp::make(GetParam().given, 3000, 2000);
    const auto b = lens::LensOp::make(GetParam().same_as, 3000, 2000);
    EXPECT_EQ(a.k, b.k);
    EXPECT_EQ(a.stops, b.stops);
    EXPECT_EQ(a.power, b.power);
    EXPECT_EQ(a.scale_r, b.scale_r);
    EXPECT_EQ(a.scale_b, b.scale_b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LensClamp,
    ::testing::Values(ClampCase{"vignetting_150", sliders(150.0f, 50.0f, 0.0f), sliders(100.0f, 50.0f, 0.0f)},
                      ClampCase{"midpoint_minus_20", sliders(10.0f, -20.0f, 0.0f), sliders(10.0f, 0.0f, 0.0f)},
                      ClampCase{"midpoint_250", sliders(10.0f, 250.0f, 0.0f), sliders(10.0f, 100.0f, 0.0f)},
                      ClampCase{"distortion_minus_400", sliders(0.0f, 50.0f, -400.0f), sliders(0.0f, 50.0f, -100.0f)},
                      ClampCase{"fringes_beyond_100", sliders(0.0f, 50.0f, 0.0f, 101.0f, -300.0f),
                                sliders(0.0f, 50.0f, 0.0f, 100.0f, -100.0f)}));

TEST(LensOp, DistortionIsUndoneByFromScan) {
    const lens::LensOp op = lens::LensOp::make(sliders(0.0f, 50.0f, 100.0f), 3000, 2000);
    EXPECT_FLOAT_EQ(op.k, 0.05f);
    // A scan corner comes from farther out on the corrected image...
    const auto p = op.from_scan(0.0f, 0.0f);
    EXPECT_LT(p.x, 0.0f);
    EXPECT_LT(p.y, 0.0f);
    // ...and the forward sampling rule takes it back to the corner.
    const float qx = p.x - op.center_x, qy = p.y - op.center_y;
    // Distance is measured in half diagonals, and the factor shrinks it by k times its square. For
    // a scan corner, from_scan has to solve r * (1 - 0.05 * r^2) = 1, which gives r of about 1.06,
    // so p lies outside the image.
    const float f = 1.0f - op.k * (qx * qx + qy * qy) * op.inv_half_diagonal * op.inv_half_diagonal;
    EXPECT_NEAR(op.center_x + qx * f, 0.0f, 1e-3f);
    EXPECT_NEAR(op.center_y + qy * f, 0.0f, 1e-3f);
    // The centre stays.
    EXPECT_EQ(op.from_scan(1500.0f, 1000.0f).x, 1500.0f);
}

// k stays 0 here, so has_geometry() must look at the channel scales as well. Testing k alone would
// skip the fringe correction. The red slider leaves the blue scale at 1.
TEST(LensOp, AFringeSliderAloneIsGeometry) {
    const lens::LensOp op = lens::LensOp::make(sliders(0.0f, 50.0f, 0.0f, 100.0f), 3000, 2000);
    EXPECT_TRUE(op.has_geometry());
    EXPECT_FLOAT_EQ(op.scale_r, 0.998f);
    EXPECT_EQ(op.k, 0.0f);
    EXPECT_EQ(op.scale_b, 1.0f);
}

TEST(LensOp, AZeroSizeCountsAsOnePixel) {
    const lens::LensOp op = lens::LensOp::make({}, 0, 0);
    EXPECT_EQ(op.center_x, 0.5f);
    EXPECT_EQ(op.center_y, 0.5f);
    // A 1 x 1 image has a half diagonal of sqrt(2) / 2, whose inverse is sqrt(2). Counting zero as
    // one pixel avoids a division by zero.
    EXPECT_FLOAT_EQ(op.inv_half_diagonal, std::sqrt(2.0f));
}

}  // namespace
