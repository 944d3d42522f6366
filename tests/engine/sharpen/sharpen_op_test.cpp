/*
 * Checks the sharpening stage in two steps: building an operation from amount, radius and masking
 * at a given scale, then running it in place over an RGB float picture. The first tests compare
 * the numbers an operation holds (half a Gaussian kernel, a detail strength and a masking knee)
 * with values worked out beforehand. The later ones sharpen small synthetic pictures and read
 * single pixels back. The last swaps the plane allocator for one that throws on a chosen call,
 * steered by a counter that the test sets before each run.
 */
#include "engine/sharpen/sharpen_op.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "engine/image/image.hpp"

namespace sh = corvel_engine::sharpen;
namespace img = corvel_engine::image;

namespace {

img::Image grey(std::uint32_t w, std::uint32_t h, float v) {
    img::Image im(w, h);
    for (float& s : im.data) s = v;
    return im;
}

// Samples are interleaved, three floats a pixel, with no padding between rows. Pixel (9, 4) of a
// picture 20 wide starts at (4 * 20 + 9) * 3 = 267. Widening y first keeps the product out of
// 32-bit arithmetic.
float* at(img::Image& im, std::uint32_t x, std::uint32_t y) {
    return im.data.data() + (std::size_t{y} * im.width + x) * 3;
}

void set(img::Image& im, std::uint32_t x, std::uint32_t y, float r, float g, float b) {
    float* p = at(im, x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// The operation stores the centre weight and one side of a symmetric kernel, so a weight past
// index 0 counts twice.
float kernel_sum(const sh::SharpenOp& op) {
    float half = 0.0f;
    for (std::size_t k = 1; k < op.weights.size(); ++k) half += op.weights[k];
    return op.weights[0] + 2.0f * half;
}

// A missing operation is reported with ADD_FAILURE because the fatal ASSERT macros cannot be used
// in a function that returns a value. The caller then carries on with a default operation, in a
// test already marked as failed.
sh::SharpenOp op_for(float amount, float radius, float masking, float scale = 1.0f) {
    const auto op = sh::SharpenOp::make({amount, radius, masking}, scale);
    if (!op) ADD_FAILURE() << "no operation";
    return op.value_or(sh::SharpenOp{});
}

TEST(SharpenOpMake, OffOrTooSmallGivesNone) {
    EXPECT_FALSE(sh::SharpenOp::make({0.0f, 1.0f, 0.0f}, 1.0f));
    EXPECT_FALSE(sh::SharpenOp::make({-5.0f, 1.0f, 0.0f}, 1.0f));
    // NaN compares false with everything, so a bare "amount <= 0" check would let it through.
    EXPECT_FALSE(sh::SharpenOp::make({std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f}, 1.0f));
    EXPECT_FALSE(sh::SharpenOp::make({100.0f, 0.3f, 0.0f}, 0.3f));  // sigma 0.09
}

TEST(SharpenOpMake, GaussianWeightsFromTheCentreOut) {
    const sh::SharpenOp op = op_for(50.0f, 1.0f, 0.0f);
    ASSERT_EQ(op.weights.size(), 4u);
    // With sigma 1 the raw values exp(-k * k / 2) are 1, 0.6065, 0.1353 and 0.0111. Counting both
    // sides they sum to about 2.506, and dividing by that gives these weights.
    const float want[] = {0.3990f, 0.2420f, 0.0540f, 0.0044f};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(op.weights[i], want[i], 1e-4f) << i;
    EXPECT_FLOAT_EQ(op.detail, 0.5f);
    EXPECT_EQ(op.knee, 0.0f);

    // Just above the cut-off: one tap each side, all weight in the centre.
    const sh::SharpenOp tiny = op_for(50.0f, 0.3f, 0.0f, 0.34f);
    ASSERT_EQ(tiny.weights.size(), 2u);
    // Sigma is 0.3 * 0.34 = 0.102, which makes the neighbour's raw value about exp(-48), far too
    // small to show beside 1.
    EXPECT_NEAR(tiny.weights[0], 1.0f, 1e-6f);
    EXPECT_NEAR(tiny.weights[1], 0.0f, 1e-6f);
}

TEST(SharpenOpMake, KernelIsCutAtFifteenAndSumsToOne) {
    for (const auto& [radius, scale] : {std::pair{5.0f, 1.0f}, {5.0f, 2.0f}, {1.3f, 0.7f}, {0.5f, 1.0f}}) {
        const sh::SharpenOp op = op_for(100.0f, radius, 0.0f, scale);
        EXPECT_LE(op.half_width(), sh::max_half_width);
        // Cutting the tails loses weight, so the kernel must be normalised over the taps that
        // remain; otherwise flat areas would change.
        EXPECT_NEAR(kernel_sum(op), 1.0f, 1e-6f) << radius << " at " << scale;
    }
    // Sigma 1 takes three taps a side, so sigma 5 lands exactly on 15. Scale 2 doubles sigma to
    // 10, and there the limit really cuts.
    EXPECT_EQ(op_for(100.0f, 5.0f, 0.0f).half_width(), 15u);
    EXPECT_EQ(op_for(100.0f, 5.0f, 0.0f, 2.0f).half_width(), 15u);
}

struct ClampCase {
    const char* name;
    sh::Sharpening given, same_as;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ClampCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.name;
}

class SharpenClamp : public ::testing::TestWithParam<ClampCase> {};

// The comparison is exact, so an out-of-range setting has to be limited before it enters the
// arithmetic: amount 200 must give the very same operation as 150.
TEST_P(SharpenClamp, ActsAsTheLimit) {
    const auto a = sh::SharpenOp::make(GetParam().given, 1.0f);
    const auto b = sh::SharpenOp::make(GetParam().same_as, 1.0f);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->weights, b->weights);
    EXPECT_EQ(a->detail, b->detail);
    EXPECT_EQ(a->knee, b->knee);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharpenClamp,
                         ::testing::Values(ClampCase{"amount_200", {200.0f, 1.0f, 0.0f}, {150.0f, 1.0f, 0.0f}},
                                           ClampCase{"masking_minus_10", {50.0f, 1.0f, -10.0f}, {50.0f, 1.0f, 0.0f}},
                                           ClampCase{"masking_250", {50.0f, 1.0f, 250.0f}, {50.0f, 1.0f, 100.0f}},
                                           ClampCase{"radius_0_1", {50.0f, 0.1f, 0.0f}, {50.0f, 0.3f, 0.0f}},
                                           ClampCase{"radius_8", {50.0f, 8.0f, 0.0f}, {50.0f, 5.0f, 0.0f}}));

TEST(SharpenOpMake, LimitsOfDetailAndKnee) {
    // Amount 200 is held at 150, and 150 / 100 gives 1.5. Masking 250 is held at 100, where the
    // knee reaches 0.06.
    EXPECT_FLOAT_EQ(op_for(200.0f, 1.0f, 250.0f).detail, 1.5f);
    EXPECT_FLOAT_EQ(op_for(200.0f, 1.0f, 250.0f).knee, 0.06f);
}

TEST(Brightness, IsLumaInDisplayGamma) {
    EXPECT_EQ(sh::brightness(0.0f, 0.0f, 0.0f), 0.0f);
    // A negative base with a fractional exponent makes pow return NaN, so negative light has to
    // become zero first.
    EXPECT_EQ(sh::brightness(-1.0f, -1.0f, -1.0f), 0.0f);
    EXPECT_NEAR(sh::brightness(1.0f, 1.0f, 1.0f), 1.0f, 1e-6f);
    // With equal channels the luma weights add up to one and drop out, leaving the gamma curve
    // alone: 0.18 comes out near 0.459.
    EXPECT_NEAR(sh::brightness(0.18f, 0.18f, 0.18f), std::pow(0.18f, 1.0f / 2.2f), 1e-6f);
    EXPECT_GT(sh::brightness(4.0f, 4.0f, 4.0f), 1.0f);  // not limited
}

TEST(Sharpen, UniformAndTinyImagesStayTheSame) {
    // Radius 2 reaches several pixels each way, so on the one-pixel sides the kernel runs over
    // both borders at once.
    const sh::SharpenOp op = op_for(150.0f, 2.0f, 0.0f);
    for (const auto& [w, h] : {std::pair{1u, 1u}, {1u, 9u}, {9u, 1u}, {40u, 30u}}) {
        img::Image im = grey(w, h, 0.4f);
        ASSERT_TRUE(sh::sharpen(im, op));
        for (const float v : im.data) ASSERT_NEAR(v, 0.4f, 2e-6f) << w << "x" << h;
    }
    img::Image empty;
    EXPECT_TRUE(sh::sharpen(empty, op));
}

TEST(Sharpen, AnEdgeGetsSteeperAndKeepsItsColour) {
    // Left half dark orange, right half light orange, a vertical edge.
    img::Image im(20, 8);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) {
            const float v = x < 10 ? 0.1f : 0.6f;
            set(im, x, y, v, 0.5f * v, 0.2f * v);
        }
    ASSERT_TRUE(sh::sharpen(im, op_for(100.0f, 1.0f, 0.0f)));
    const float* dark = at(im, 9, 4);
    const float* light = at(im, 10, 4);
    EXPECT_LT(dark[0], 0.1f);   // undershoot on the dark side
    EXPECT_GT(light[0], 0.6f);  // overshoot on the light side
    // Unchanged ratios between channels mean one common factor per pixel. Sharpening the channels
    // separately could shift the colour along the edge.
    EXPECT_NEAR(dark[1] / dark[0], 0.5f, 1e-5f);
    EXPECT_NEAR(light[2] / light[0], 0.2f, 1e-5f);
    // Far from the edge nothing changes.
    EXPECT_NEAR(at(im, 0, 4)[0], 0.1f, 1e-6f);
    EXPECT_NEAR(at(im, 19, 4)[0], 0.6f, 1e-6f);
    // The picture's own top and bottom edges repeat outwards: every row
    // comes out alike, with no fringe from outside the image.
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) ASSERT_EQ(at(im, x, y)[0], at(im, x, 0)[0]) << x << "," << y;
}

TEST(Sharpen, BlackStaysBlackAndNothingGoesNegative) {
    img::Image im = grey(9, 9, 1.0f);
    set(im, 4, 4, 0.0f, 0.0f, 0.0f);           // black, surrounded by white
    set(im, 2, 2, 0.0005f, 0.0005f, 0.0005f);  // very dark, beside white
    ASSERT_TRUE(sh::sharpen(im, op_for(150.0f, 1.0f, 0.0f)));
    EXPECT_EQ(at(im, 4, 4)[0], 0.0f);
    // The white surroundings push the target brightness of this pixel below zero; it has to stop
    // at exactly 0.
    EXPECT_EQ(at(im, 2, 2)[1], 0.0f);  // driven to black, not below
    for (const float v : im.data) EXPECT_GE(v, 0.0f);
}

TEST(Sharpen, MaskingSparesGrainButNotEdges) {
    // Faint noise on grey with one strong edge.
    img::Image base(32, 32);
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) {
            // A fixed formula places the grain on about one pixel in five, so each run sees the
            // same picture.
            const float noise = ((x * 7 + y * 13) % 5 == 0) ? 0.004f : 0.0f;
            const float v = (x < 16 ? 0.2f : 0.7f) + noise;
            set(base, x, y, v, v, v);
        }
    img::Image plain_mask = base, masked = base;
    ASSERT_TRUE(sh::sharpen(plain_mask, op_for(100.0f, 1.0f, 0.0f)));
    ASSERT_TRUE(sh::sharpen(masked, op_for(100.0f, 1.0f, 100.0f)));
    const auto change = [&](const img::Image& im, std::uint32_t x, std::uint32_t y) {
        const std::size_t i = (std::size_t{y} * 32 + x) * 3;
        return std::fabs(im.data[i] - base.data[i]);
    };
    // In the flat area masking holds the grain back a lot...
    float flat_plain = 0.0f, flat_masked = 0.0f;
    // Columns 3 to 10 keep more than the kernel's three-pixel reach from the step between columns
    // 15 and 16, so the edge adds nothing to these sums.
    for (std::uint32_t y = 4; y < 28; ++y)
        for (std::uint32_t x = 3; x < 11; ++x) {
            flat_plain += change(plain_mask, x, y);
            flat_masked += change(masked, x, y);
        }
    EXPECT_LT(flat_masked, 0.2f * flat_plain);
    // ...while the edge is sharpened nearly as much.
    EXPECT_GT(change(masked, 15, 16), 0.7f * change(plain_mask, 15, 16));
}

// An allocator that fails at its n-th call.
int calls_left = 0;
// The counter drops before it is tested, so 1 fails the first call and 3 the third. Once it is
// past zero, later calls succeed.
std::unique_ptr<float[]> failing_plane(std::size_t count) {
    if (--calls_left == 0) throw std::bad_alloc();
    return std::make_unique<float[]>(count);
}

TEST(Sharpen, RunningOutOfMemoryIsAnErrorAndLeavesThePicture) {
    // Each pass must end in an error, so sharpening has to request at least three planes; with
    // fewer, the last pass would succeed and break the assertion.
    for (int fail_at = 1; fail_at <= 3; ++fail_at) {
        img::Image im = grey(16, 12, 0.3f);
        set(im, 5, 5, 0.9f, 0.9f, 0.9f);
        // Copied before the call, so samples written ahead of the failing allocation would show up
        // in the comparison.
        const img::Image before = im;
        calls_left = fail_at;
        const auto result = sh::detail::sharpen_with(im, op_for(100.0f, 1.0f, 0.0f), failing_plane);
        ASSERT_FALSE(result) << fail_at;
        EXPECT_EQ(result.error().message, "not enough memory to sharpen the 16 x 12 picture");
        EXPECT_EQ(im.data, before.data);
    }
}

}  // namespace
