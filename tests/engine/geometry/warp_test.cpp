#include "engine/geometry/warp.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/image/image.hpp"

namespace geo = corvel_engine::geometry;
namespace img = corvel_engine::image;
namespace lens = corvel_engine::lens;

namespace {

// Pixel (x, y) holds (1 + x, 1 + y, 100 + 10 y + x): never black, and each
// sample says where it came from.
img::Image numbered(std::uint32_t w, std::uint32_t h) {
    img::Image im(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            float* p = im.data.data() + (std::size_t{y} * w + x) * 3;
            p[0] = 1.0f + static_cast<float>(x);
            p[1] = 1.0f + static_cast<float>(y);
            p[2] = 100.0f + static_cast<float>(10 * y + x);
        }
    return im;
}

lens::LensCorrection vignetting_only() {
    lens::LensCorrection lc;
    lc.vignetting = 50.0f;
    return lc;
}

lens::LensCorrection fringes(float red_cyan, float blue_yellow) {
    lens::LensCorrection lc;
    lc.red_cyan = red_cyan;
    lc.blue_yellow = blue_yellow;
    return lc;
}

const float* at(const img::Image& im, std::uint32_t x, std::uint32_t y) {
    return im.data.data() + (std::size_t{y} * im.width + x) * 3;
}

TEST(Warp, WithoutGeometryItIsAPlainCopy) {
    img::Image scan = numbered(5, 3);
    scan.matrix = corvel_engine::Mat3f{{{2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    scan.profile_matrix = true;
    const img::Image out = geo::warp(scan, lens::LensOp::make(vignetting_only(), 5, 3), 0.0f);
    EXPECT_EQ(out.data, scan.data);
    EXPECT_EQ(out.matrix, scan.matrix);
    EXPECT_TRUE(out.profile_matrix);
}

TEST(Warp, AQuarterTurnTurnsASquareScanClockwise) {
    constexpr std::uint32_t n = 6;
    const img::Image scan = numbered(n, n);
    const img::Image out = geo::straighten(scan, 90.0f);
    ASSERT_EQ(out.width, n);
    ASSERT_EQ(out.height, n);
    // Canvas pixel (x, y) shows scan pixel (y, n - 1 - x): the scan's top
    // row runs down the canvas's right column. On the outermost ring the
    // sample point can land a rounding error outside the scan, which is
    // black by the sampling rule; everything else matches.
    int matched_on_ring = 0;
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x) {
            const bool ring = x == 0 || y == 0 || x == n - 1 || y == n - 1;
            const float* got = at(out, x, y);
            const float* want = at(scan, y, n - 1 - x);
            if (ring && got[0] == 0.0f && got[1] == 0.0f && got[2] == 0.0f) continue;
            matched_on_ring += ring;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-3f) << x << "," << y << " " << c;
        }
    EXPECT_GE(matched_on_ring, 10);
}

TEST(Warp, CanvasTheTurnedScanDoesNotCoverIsBlack) {
    const img::Image scan = numbered(6, 2);
    const img::Image out = geo::straighten(scan, 90.0f);
    // Turned, the scan is 2 wide and 6 high about the centre: it covers
    // canvas columns 2 and 3 only.
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 6; ++x) {
            const bool covered = x == 2 || x == 3;
            EXPECT_EQ(at(out, x, y)[2] > 0.0f, covered) << x << "," << y;
        }
}

TEST(Warp, AChannelScaleAloneResamplesAndBlacksEdgeSamples) {
    const img::Image scan = numbered(100, 100);
    // Blue is sampled 0.2 % farther out: the corner's blue sample leaves the
    // scan; red, sampled inwards, and green stay on it.
    const auto op = lens::LensOp::make(fringes(100.0f, -100.0f), 100, 100);
    const img::Image out = geo::warp(scan, op, 0.0f);
    EXPECT_EQ(at(out, 0, 0)[2], 0.0f);
    EXPECT_EQ(at(out, 0, 0)[1], at(scan, 0, 0)[1]);
    EXPECT_GT(at(out, 0, 0)[0], at(scan, 0, 0)[0]);  // drawn from slightly inside
    EXPECT_NEAR(at(out, 50, 50)[2], at(scan, 50, 50)[2], 0.02f);
}

TEST(SampleBilinear, BlendsNeighboursAndIsBlackOffTheScan) {
    const img::Image scan = numbered(4, 3);
    EXPECT_FLOAT_EQ(geo::sample_bilinear(scan, 0, {1.5f, 1.5f}), 2.0f);  // a pixel centre
    EXPECT_FLOAT_EQ(geo::sample_bilinear(scan, 0, {1.75f, 0.5f}), 2.25f);
    EXPECT_FLOAT_EQ(geo::sample_bilinear(scan, 1, {2.0f, 2.0f}), 2.5f);
    EXPECT_FLOAT_EQ(geo::sample_bilinear(scan, 0, {3.5f, 2.5f}), 4.0f);  // last centre
    EXPECT_EQ(geo::sample_bilinear(scan, 0, {0.49f, 1.0f}), 0.0f);
    EXPECT_EQ(geo::sample_bilinear(scan, 0, {3.51f, 1.0f}), 0.0f);
    EXPECT_EQ(geo::sample_bilinear(scan, 0, {1.0f, std::numeric_limits<float>::quiet_NaN()}), 0.0f);
}

}  // namespace
