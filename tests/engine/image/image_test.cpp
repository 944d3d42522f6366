/*
 * Checks the image container and its size-changing operations: building from a sample buffer, box,
 * bilinear and area reduction, and cropping. Most pixel checks start from numbered(), whose
 * samples encode their own coordinates, so a value read through at() tells which source pixels
 * went into it. with_carried_fields() adds a matrix, a shared flat field and a flag, which the
 * operations are expected to hand on to their results. Size rules and refusals run from case
 * tables; rounding, clamping and empty images have tests of their own.
 */
#include "engine/image/image.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/flat_field/flat_field.hpp"

namespace img = corvel_engine::image;
using corvel_engine::settings::CropRect;

namespace {

// An image whose pixel (x, y) is (x, y, 1000 + x + y): every sample says
// where it came from.
img::Image numbered(std::uint32_t w, std::uint32_t h) {
    img::Image im(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Samples are interleaved, three per pixel, row by row. Widening y to size_t first
            // keeps the product out of 32-bit arithmetic.
            float* p = im.data.data() + (std::size_t{y} * w + x) * 3;
            p[0] = static_cast<float>(x);
            p[1] = static_cast<float>(y);
            p[2] = 1000.0f + static_cast<float>(x + y);
        }
    }
    return im;
}

// Points at the first of the pixel's three channels. There is no bounds check, and the pointer
// lives only as long as the image's buffer, so callers pass a named image rather than a temporary.
const float* at(const img::Image& im, std::uint32_t x, std::uint32_t y) {
    return im.data.data() + (std::size_t{y} * im.width + x) * 3;
}

img::Image with_carried_fields(img::Image im) {
    im.matrix = corvel_engine::Mat3f{{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}}};
    // Each call makes a new flat field, so the returned image is its sole owner. The use_count
    // check in CarryMatrixFlatFieldAndFlag relies on that.
    im.flat_field = std::make_shared<corvel_engine::flat_field::FlatField>();
    im.profile_matrix = true;
    return im;
}

TEST(ImageFromData, TakesTheSamplesOverWithoutExtras) {
    corvel_engine::core::Samples samples(2 * 3 * 3, 0.5f);
    // The address has to be taken before the move; afterwards it is compared with the image's
    // buffer to show that the same memory was adopted.
    const float* buffer = samples.data();
    const auto im = img::Image::from_data(3, 2, std::move(samples));
    // This must be an ASSERT, because the lines below dereference im. The streamed error is
    // evaluated only when the assertion fails.
    ASSERT_TRUE(im.has_value()) << im.error().message;
    EXPECT_EQ(im->width, 3u);
    EXPECT_EQ(im->height, 2u);
    EXPECT_EQ(im->data.data(), buffer);  // not copied
    EXPECT_FALSE(im->matrix);
    EXPECT_FALSE(im->flat_field);
    EXPECT_FALSE(im->profile_matrix);
}

struct BadData {
    const char* name;
    std::uint32_t width, height;
    // Counts floats, not pixels: a 2 x 2 image needs 12, so the cases with 11 and 13 miss it by
    // one on either side.
    std::size_t samples;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the case name in its
// output instead of raw bytes.
void PrintTo(const BadData& c, std::ostream* os) {
    *os << c.name;
}

class ImageFromDataRefuses : public ::testing::TestWithParam<BadData> {};

TEST_P(ImageFromDataRefuses, WithASentence) {
    const auto& c = GetParam();
    const auto im = img::Image::from_data(c.width, c.height, corvel_engine::core::Samples(c.samples));
    ASSERT_FALSE(im.has_value());
    EXPECT_FALSE(im.error().message.empty());
}

// The zero-side cases pass 0 samples, which equals 3 * w * h, so a count comparison alone would
// accept them. In the last two cases the product taken modulo 2^32 equals the given count: 3 *
// (2^32 - 1)^2 leaves 3, and 3 * 2^62 leaves 0. A check done in 32 bits would therefore let both
// through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFromDataRefuses,
    ::testing::Values(BadData{"zero_width", 0, 4, 0}, BadData{"zero_height", 4, 0, 0},
                      BadData{"one_sample_short", 2, 2, 11}, BadData{"one_sample_long", 2, 2, 13},
                      // 3 * w * h overflows 64 bits: must be caught, not wrapped to a small count.
                      BadData{"size_overflows", 0xFFFFFFFFu, 0xFFFFFFFFu, 3},
                      BadData{"wrapped_count", 0x80000000u, 0x80000000u, 0}));

TEST(ImageFromData, CountMismatchNamesTheProblem) {
    const auto im = img::Image::from_data(2, 2, corvel_engine::core::Samples(5));
    ASSERT_FALSE(im.has_value());
    // find() returns npos when the text is absent, so this asks only that the message contains the
    // phrase and leaves room for added details.
    EXPECT_NE(im.error().message.find("image buffer size does not match dimensions"),
              std::string::npos);
}

TEST(ImageNew, IsZeroFilledWithoutCarriedFields) {
    const img::Image im(4, 3);
    EXPECT_EQ(im.data, corvel_engine::core::Samples(36, 0.0f));
    EXPECT_FALSE(im.matrix);
    EXPECT_FALSE(im.flat_field);
    EXPECT_FALSE(im.profile_matrix);
}

TEST(ImageDownscaleTo, ReducesByTheSmallestSufficientFactor) {
    const auto small = img::Image(6000, 4000).downscale_to(1600);  // factor ceil(6000 / 1600) = 4
    EXPECT_EQ(small.width, 1500u);
    EXPECT_EQ(small.height, 1000u);

    // With factor 3000 the 2000-pixel side does not fill even one block, yet the result keeps one
    // row: a side is not allowed to reach zero.
    const auto dot = img::Image(3000, 2000).downscale_to(0);  // edge 0 acts as 1: factor 3000
    EXPECT_EQ(dot.width, 1u);
    EXPECT_EQ(dot.height, 1u);
}

TEST(ImageDownscaleTo, EdgeAtOrAboveTheLongSideGivesAnEqualCopy) {
    const auto im = numbered(30, 20);
    // Edge 30 is the boundary: the factor is ceil(30 / 30) = 1. Larger edges must not enlarge the
    // image.
    for (const std::uint32_t edge : {30u, 31u, 5000u}) {
        const auto copy = im.downscale_to(edge);
        EXPECT_EQ(copy.width, 30u);
        EXPECT_EQ(copy.height, 20u);
        EXPECT_EQ(copy.data, im.data);
    }
}

TEST(ImageBoxDownscale, AveragesWholeBlocksAndDropsTheRemainder) {
    const auto out = numbered(5, 3).box_downscale(2);
    ASSERT_EQ(out.width, 2u);
    ASSERT_EQ(out.height, 1u);
    // Rows 0-1, columns 0-1 then 2-3; column 4 and row 2 take no part.
    EXPECT_FLOAT_EQ(at(out, 0, 0)[0], 0.5f);
    EXPECT_FLOAT_EQ(at(out, 0, 0)[1], 0.5f);
    EXPECT_FLOAT_EQ(at(out, 0, 0)[2], 1001.0f);
    // Columns 2 and 3 average to 2.5 and rows 0 and 1 to 0.5, so the third channel must be 1000 +
    // 2.5 + 0.5 = 1003.
    EXPECT_FLOAT_EQ(at(out, 1, 0)[0], 2.5f);
    EXPECT_FLOAT_EQ(at(out, 1, 0)[1], 0.5f);
    EXPECT_FLOAT_EQ(at(out, 1, 0)[2], 1003.0f);
}

// Here the block is cut to the image instead of being dropped as a remainder. The mean of x over
// 0..4 is 2, of y over 0..2 is 1, and the third channel follows as 1003.
TEST(ImageBoxDownscale, FactorBeyondBothSidesGivesTheMeanOfEverything) {
    const auto out = numbered(5, 3).box_downscale(10);
    ASSERT_EQ(out.width, 1u);
    ASSERT_EQ(out.height, 1u);
    EXPECT_FLOAT_EQ(at(out, 0, 0)[0], 2.0f);
    EXPECT_FLOAT_EQ(at(out, 0, 0)[1], 1.0f);
    EXPECT_FLOAT_EQ(at(out, 0, 0)[2], 1003.0f);
}

TEST(ImageBoxDownscale, FactorZeroActsAsOne) {
    const auto im = numbered(4, 3);
    EXPECT_EQ(im.box_downscale(0).data, im.data);
}

// The edge is the limit for the longer side, whichever that is; out_width and out_height are the
// expected result.
struct ResizeCase {
    std::uint32_t width, height, edge, out_width, out_height;
};
void PrintTo(const ResizeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << "_to_" << c.edge;
}

class ImageResizeLongEdge : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ImageResizeLongEdge, GivesTheExpectedSize) {
    const auto& c = GetParam();
    const auto out = img::Image(c.width, c.height).resize_long_edge(c.edge);
    EXPECT_EQ(out.width, c.out_width);
    EXPECT_EQ(out.height, c.out_height);
    EXPECT_EQ(out.data.size(), std::size_t{3} * c.out_width * c.out_height);
}

// The short side follows the long one by rounding: 800 * 1000 / 1200 = 666.67 gives 667. For the
// 1000 x 1 image, 1 * 10 / 1000 rounds to 0 and is raised to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageResizeLongEdge,
    ::testing::Values(
        // No box step (1200 / 1000 < 2), bilinear to 1000 x 667.
        ResizeCase{1200, 800, 1000, 1000, 667},
        // Box by 6 to 1000 x 666, then bilinear to 1000 x 667: the short side grows a pixel.
        ResizeCase{6000, 4000, 1000, 1000, 667}, ResizeCase{600, 400, 100, 100, 67},
        // Portrait keeps its orientation.
        ResizeCase{400, 600, 100, 67, 100},
        // Never enlarges; 0 means no limit.
        ResizeCase{1200, 800, 1200, 1200, 800}, ResizeCase{1200, 800, 5000, 1200, 800},
        ResizeCase{1200, 800, 0, 1200, 800},
        // A very thin image keeps at least one row.
        ResizeCase{1000, 1, 10, 10, 1}));

TEST(ImageResizeLongEdge, ResamplesBilinearlyWithCentresAligned) {
    // A ramp along x is reproduced exactly by bilinear sampling, so each
    // output column shows the source position it sampled.
    const auto out = numbered(4, 2).resize_long_edge(3);
    ASSERT_EQ(out.width, 3u);
    ASSERT_EQ(out.height, 2u);  // round(2 * 3 / 4) = 2 (1.5 rounds away from zero)
    // Source width over output width. The three columns sample positions 0.1667, 1.5 and 2.8333,
    // all within 0..3, so no clamping at the border disturbs the comparison.
    const float ratio = 4.0f / 3.0f;
    for (std::uint32_t x = 0; x < 3; ++x) {
        const float s = (static_cast<float>(x) + 0.5f) * ratio - 0.5f;
        EXPECT_NEAR(at(out, x, 0)[0], s, 1e-6f) << x;
    }
}

TEST(ImageResizeLongEdge, SampleValuesOfAConstantImageStay) {
    img::Image im(1200, 800);
    for (float& v : im.data) v = 0.25f;
    // 1200 / 333 is about 3.6, large enough for a box step before the bilinear one. Weights that
    // did not add up to one in either step would shift the constant.
    const auto out = im.resize_long_edge(333);
    for (const float v : out.data) ASSERT_FLOAT_EQ(v, 0.25f);
}

TEST(ImageAreaResized, EachPixelIsTheMeanOfTheAreaItCovers) {
    // Three columns into two: each output column covers one and a half
    // source columns, the middle one shared half and half.
    const auto out = numbered(3, 2).area_resized(2, 2);
    ASSERT_EQ(out.width, 2u);
    ASSERT_EQ(out.height, 2u);
    EXPECT_NEAR(at(out, 0, 0)[0], (0.0f + 0.5f * 1.0f) / 1.5f, 1e-6f);
    EXPECT_NEAR(at(out, 1, 0)[0], (0.5f * 1.0f + 2.0f) / 1.5f, 1e-6f);
    // The height is unchanged, so row 1 covers exactly source row 1 and no neighbour leaks in.
    EXPECT_NEAR(at(out, 1, 1)[1], 1.0f, 1e-6f);
    // A whole factor is the box mean.
    const auto halved = numbered(8, 6).area_resized(4, 3);
    // Output pixel (2, 1) covers source columns 4 and 5 and rows 2 and 3, hence 4.5 and 2.5.
    EXPECT_NEAR(at(halved, 2, 1)[0], 4.5f, 1e-5f);
    EXPECT_NEAR(at(halved, 2, 1)[1], 2.5f, 1e-5f);
    // The same size is a copy.
    EXPECT_EQ(numbered(5, 4).area_resized(5, 4).data, numbered(5, 4).data);
}

TEST(ImageAreaResized, KeepsTheMeanAndAConstantImage) {
    img::Image flat(1201, 799);
    for (float& v : flat.data) v = 0.25f;
    // The loop's range binds directly to a data member of the temporary, which keeps the whole
    // temporary image alive until the loop ends. Going through a function that returns a reference
    // would not.
    for (const float v : flat.area_resized(851, 566).data) ASSERT_NEAR(v, 0.25f, 1e-6f);
    const auto ramp = numbered(997, 661);
    const auto out = ramp.area_resized(410, 272);
    // Summed in double: 410 * 272 values averaging 498 come to about 5.6e7, beyond 2^24, where a
    // float no longer holds every integer.
    double sum = 0;
    for (std::size_t i = 0; i < out.pixel_count(); ++i) sum += out.data[i * 3];
    EXPECT_NEAR(sum / static_cast<double>(out.pixel_count()), 498.0, 0.01);  // the mean of x over 0..996
}

TEST(ImageAreaResized, APartIsThosePixelsOfTheWhole) {
    const auto im = with_carried_fields(numbered(517, 389));
    const auto whole = im.area_resized(300, 226);
    // Boxes are half-open. They cover the full image, a single row, the last column alone and a
    // region touching the bottom edge.
    for (const img::PixelBox box : {img::PixelBox{0, 0, 300, 226}, img::PixelBox{17, 40, 133, 41},
                                    img::PixelBox{299, 0, 300, 226}, img::PixelBox{120, 200, 290, 226}}) {
        const auto part = im.area_resized_part(300, 226, box);
        ASSERT_EQ(part.width, box.width());
        ASSERT_EQ(part.height, box.height());
        EXPECT_EQ(part.matrix, im.matrix);
        // Exact equality is intended: a pixel's value may not depend on which box it was computed
        // for, or images assembled from parts would differ from the whole.
        for (std::uint32_t y = 0; y < part.height; ++y)
            for (std::uint32_t x = 0; x < part.width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(at(part, x, y)[c], at(whole, x + box.x0, y + box.y0)[c]) << x << "," << y;
    }
}

TEST(ImageCrop, RoundsFractionsHalfAwayFromZero) {
    const auto out = numbered(101, 101).crop({0.25f, 0.25f, 0.75f, 0.75f});
    // X0 = round(25.25) = 25, X1 = round(75.75) = 76.
    ASSERT_EQ(out.width, 51u);
    ASSERT_EQ(out.height, 51u);
    EXPECT_EQ(at(out, 0, 0)[0], 25.0f);
    EXPECT_EQ(at(out, 0, 0)[1], 25.0f);
    // X1 is exclusive: the last output column, 50, comes from source column 25 + 50 = 75, one
    // before X1 = 76.
    EXPECT_EQ(at(out, 50, 50)[0], 75.0f);
    EXPECT_EQ(at(out, 50, 50)[1], 75.0f);
}

// The rectangle holds left, top, right and bottom as fractions of the image size.
struct WholeCropCase {
    const char* name;
    CropRect rect;
};
void PrintTo(const WholeCropCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageCropKeepsWholeImage : public ::testing::TestWithParam<WholeCropCase> {};

TEST_P(ImageCropKeepsWholeImage, ForDegenerateRectangles) {
    const auto im = numbered(100, 80);
    const auto out = im.crop(GetParam().rect);
    EXPECT_EQ(out.width, 100u);
    EXPECT_EQ(out.height, 80u);
    EXPECT_EQ(out.data, im.data);
}

// Each rectangle must yield the full image. "inverted" has its right edge left of its left edge;
// "entirely_outside" clamps to x from 1 to 1, zero wide. The one-pixel cases round to 50..51 in x
// and 40..41 in y, so a crop needs at least two pixels on each side to take effect.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageCropKeepsWholeImage,
    ::testing::Values(WholeCropCase{"inverted", {0.8f, 0.1f, 0.2f, 0.9f}},
                      WholeCropCase{"one_pixel_wide", {0.5f, 0.1f, 0.51f, 0.9f}},
                      WholeCropCase{"one_pixel_high", {0.1f, 0.5f, 0.9f, 0.51f}},
                      WholeCropCase{"clamped_to_everything", {-0.5f, -1.0f, 2.0f, 3.0f}},
                      WholeCropCase{"entirely_outside", {1.5f, 0.0f, 2.5f, 1.0f}}));

TEST(ImageCrop, ClampsCoordinatesBeforeRounding) {
    // Clamping gives x from 0 to 0.5 and y from 0.5 to 1, so columns 0..49 and rows 40..79 remain.
    const auto out = numbered(100, 80).crop({-0.2f, 0.5f, 0.5f, 1.7f});
    ASSERT_EQ(out.width, 50u);
    ASSERT_EQ(out.height, 40u);
    EXPECT_EQ(at(out, 0, 0)[0], 0.0f);
    EXPECT_EQ(at(out, 0, 0)[1], 40.0f);
}

TEST(ImageOperations, CarryMatrixFlatFieldAndFlag) {
    const auto im = with_carried_fields(numbered(60, 40));
    // Several calls leave the size as it is: downscale_to(100), resize_long_edge(0) and the
    // inverted crop. They are listed because a path that merely copies has to carry the fields
    // too.
    const std::vector<img::Image> results = {im.downscale_to(10),
                                             im.downscale_to(100),
                                             im.box_downscale(3),
                                             im.resize_long_edge(25),
                                             im.resize_long_edge(0),
                                             im.area_resized(31, 17),
                                             im.crop({0.1f, 0.1f, 0.6f, 0.6f}),
                                             im.crop({0.6f, 0.1f, 0.1f, 0.6f}),
                                             im.derived(7, 5),
                                             img::Image(im)};
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& r = results[i];
        EXPECT_EQ(r.matrix, im.matrix) << i;
        EXPECT_EQ(r.flat_field, im.flat_field) << i;  // shared, not copied
        EXPECT_TRUE(r.profile_matrix) << i;
        EXPECT_EQ(r.data.size(), std::size_t{3} * r.width * r.height) << i;
    }
    // One owner per result plus im itself. The temporaries of the initializer list are gone by
    // now, so an extra count would mean a reference kept elsewhere.
    EXPECT_EQ(im.flat_field.use_count(), static_cast<long>(results.size()) + 1);
}

// The source has non-zero samples, so the zeros show that derived() takes over the carried fields
// but no pixels. 3 * 9 pixels make 81 samples.
TEST(ImageDerived, IsZeroFilledAtTheNewSize) {
    const auto d = with_carried_fields(numbered(6, 4)).derived(3, 9);
    EXPECT_EQ(d.width, 3u);
    EXPECT_EQ(d.height, 9u);
    EXPECT_EQ(d.data, corvel_engine::core::Samples(81, 0.0f));
}

// from_data refuses zero sides, but default construction still gives an image without samples, so
// each operation has to cope with one.
TEST(ImageOperations, AnEmptyImageStaysEmpty) {
    const img::Image empty;
    EXPECT_TRUE(empty.box_downscale(4).data.empty());
    EXPECT_TRUE(empty.downscale_to(4).data.empty());
    EXPECT_TRUE(empty.resize_long_edge(4).data.empty());
    EXPECT_TRUE(empty.crop({0.0f, 0.0f, 1.0f, 1.0f}).data.empty());
}

}  // namespace
