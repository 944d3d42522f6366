/*
 * Checks the measurements a dust search works from: local contrast, noise level, colour drop,
 * busyness of the surround and width of a rim. The frames are synthetic, so the expected numbers
 * come from hand arithmetic or from a slower method. An image goes through local_contrast, whose
 * contrast plane feeds noise and whose log samples feed channel_drops and edge_width. Other tests
 * pass a made-up contrast plane straight to the later steps, which keeps them independent of the
 * first. Many comparisons are exact, so even a change of rounding in the engine can fail them.
 */
#include "engine/dust/contrast.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "engine/dust/params.hpp"
#include "engine/image/image.hpp"
#include "frames.hpp"

namespace dust = corvel_engine::dust;
using corvel_engine::image::Image;
using dust::DustParams;
using dust::PixelRect;

namespace {

Image flat(std::uint32_t w, std::uint32_t h, float v = 0.3f) {
    Image im(w, h);
    std::fill(im.data.begin(), im.data.end(), v);
    return im;
}

// `i` counts pixels, not samples, hence the factor 3. No floor is applied here, so all three
// samples must be above zero.
float mean_log(const Image& im, std::size_t i) {
    const float* p = im.data.data() + 3 * i;
    return (std::log(p[0]) + std::log(p[1]) + std::log(p[2])) / 3.0f;
}

struct BoxCase {
    const char* name;
    std::uint32_t w, h;
    std::size_t radius;
};
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class LocalContrast : public ::testing::TestWithParam<BoxCase> {};

// The rolling rows of the integral image give exactly what the whole table
// gives, whatever the box and image sizes.
TEST_P(LocalContrast, MatchesTheWholeIntegralImage) {
    const BoxCase& c = GetParam();
    Image im = dust_frames::grain_field(c.w, c.h, 0.3f);
    // The three factors differ, so averaging the logs of the channels cannot be confused with
    // taking one channel alone.
    dust_frames::disc(im, static_cast<float>(c.w) / 2, static_cast<float>(c.h) / 2, 3, {0.2f, 0.5f, 0.9f});
    const auto out = dust::local_contrast(im, c.radius);
    ASSERT_EQ(out.contrast.size(), std::size_t{c.w} * c.h);
    ASSERT_EQ(out.log.size(), im.data.size());

    const std::size_t w = c.w, h = c.h, r = c.radius;
    // The extra first row and column stay zero, so a window touching the top or left edge needs no
    // special case.
    std::vector<double> table((w + 1) * (h + 1), 0.0);
    for (std::size_t y = 0; y < h; ++y) {
        double run = 0.0;
        for (std::size_t x = 0; x < w; ++x) {
            // `run` sums the current row only; adding the table entry from the row above turns it
            // into the sum of the whole rectangle above and to the left.
            run += static_cast<double>(mean_log(im, y * w + x));
            table[(y + 1) * (w + 1) + x + 1] = table[y * (w + 1) + x + 1] + run;
        }
    }
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            // The window is half-open and clipped to the image. The far edge is tested as r >= w -
            // x because x + r + 1 would wrap for the huge radius: with w = 17 and x = 3 it would
            // give 3 instead of 17.
            const std::size_t xa = x > r ? x - r : 0, xb = r >= w - x ? w : x + r + 1;
            const std::size_t ya = y > r ? y - r : 0, yb = r >= h - y ? h : y + r + 1;
            const double sum = table[yb * (w + 1) + xb] - table[ya * (w + 1) + xb] - table[yb * (w + 1) + xa] +
                               table[ya * (w + 1) + xa];
            // The divisor is the clipped window's own area, not the full box. The sum stays in
            // double until this one narrowing, which the exact comparison below depends on.
            const auto mean = static_cast<float>(sum / static_cast<double>((xb - xa) * (yb - ya)));
            ASSERT_EQ(out.contrast[y * w + x], mean - mean_log(im, y * w + x)) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalContrast,
                         ::testing::Values(BoxCase{"usual_box", 61, 47, 12},
                                           BoxCase{"box_taller_than_image", 40, 9, 12},
                                           BoxCase{"box_of_one", 13, 11, 0}, BoxCase{"single_row", 30, 1, 2},
                                           BoxCase{"huge_radius", 17, 19, std::size_t(-1)}));

TEST(LocalContrast, SingleDarkPixel) {
    const float d = 0.5f;
    Image im = flat(60, 60);
    // Both dark pixels sit d below the field in log units. They are more than 12 pixels apart, so
    // neither falls in the other's window.
    dust_frames::box(im, 30, 30, 31, 31, {std::exp(-d), std::exp(-d), std::exp(-d)});
    dust_frames::box(im, 0, 0, 1, 1, {std::exp(-d), std::exp(-d), std::exp(-d)});
    const auto out = dust::local_contrast(im, 12);
    // One of 625 box pixels in the middle, one of 169 in the corner's
    // clipped 13 x 13 window.
    EXPECT_NEAR(out.contrast[30 * 60 + 30], d * (1.0f - 1.0f / 625.0f), 1e-5f);
    // A neighbour's own value is unchanged but its window mean drops by d / 625 = 0.0008, so its
    // contrast goes slightly negative. Positive contrast means darker than the surround.
    EXPECT_NEAR(out.contrast[30 * 60 + 31], -d / 625.0f, 1e-6f);
    EXPECT_NEAR(out.contrast[0], d * (1.0f - 1.0f / 169.0f), 1e-5f);
}

TEST(LocalContrast, ValuesOfZeroOrBelowAreFloored) {
    Image im = flat(4, 4);
    // Zero, a negative and a NaN all have to end at the same floor; a single one let through would
    // spread to the mean of each window that covers the pixel.
    im.data[0] = 0.0f;
    im.data[1] = -3.0f;
    im.data[2] = std::numeric_limits<float>::quiet_NaN();
    const auto out = dust::local_contrast(im, 12);
    const float floor_log = std::log(0.00001f);
    EXPECT_EQ(out.log[0], floor_log);
    EXPECT_EQ(out.log[1], floor_log);
    EXPECT_EQ(out.log[2], floor_log);
    for (const float c : out.contrast) EXPECT_TRUE(std::isfinite(c));
}

TEST(LocalContrast, InconsistentImageGivesNothing) {
    Image im = flat(10, 10);
    // Leaves 299 samples where 10 x 10 x 3 = 300 are needed.
    im.data.pop_back();
    EXPECT_TRUE(dust::local_contrast(im, 12).contrast.empty());
    EXPECT_FALSE(dust::SearchContext::make({}, im));
}

TEST(SearchContext, ReducesToTheWorkingSize) {
    DustParams p;
    p.work_size = 100;
    const auto ctx = dust::SearchContext::make(p, flat(250, 120));
    ASSERT_TRUE(ctx);
    // 250 / 100 is rounded up to 3, since halving would leave 125, above the working size. 250 / 3
    // and 120 / 3 then give 83 and 40.
    EXPECT_EQ(ctx->width, 83u);  // reduced by 3
    EXPECT_EQ(ctx->height, 40u);
    EXPECT_EQ(ctx->contrast.size(), 83u * 40u);
    p.work_size = 200;
    EXPECT_FALSE(dust::SearchContext::make(p, flat(250, 63))) << "31 rows after halving";
    // The shorter side must keep at least 32 pixels: 31 is refused here and 32 x 32 is accepted
    // below.
    EXPECT_FALSE(dust::SearchContext::make({}, flat(500, 31)));
    EXPECT_TRUE(dust::SearchContext::make({}, flat(32, 32)));
}

TEST(Noise, UniformImageHasTheFloor) {
    const auto out = dust::local_contrast(flat(120, 100), 12);
    for (const float c : out.contrast) ASSERT_EQ(c, 0.0f);
    EXPECT_EQ(dust::noise({}, out.contrast, 120, {0, 0, 120, 100}), 0.004f);
}

TEST(Noise, NeedsAWholeBlockInsideTheRectangle) {
    const std::vector<float> contrast(100 * 100, 0.5f);
    // A rectangle 48 pixels wide holds no block, whether or not it starts at 0, and gets the
    // fallback of 0.05. One more pixel each way is enough for a block.
    EXPECT_EQ(dust::noise({}, contrast, 100, {0, 0, 48, 100}), 0.05f);
    EXPECT_EQ(dust::noise({}, contrast, 100, {10, 0, 58, 100}), 0.05f);
    EXPECT_EQ(dust::noise({}, contrast, 100, {0, 0, 49, 49}), 1.4826f * 0.5f);
    DustParams no_blocks;
    no_blocks.noise_block = 0;
    EXPECT_EQ(dust::noise(no_blocks, contrast, 100, {0, 0, 100, 100}), 0.05f);
}

TEST(Noise, LowerQuartileOfTheBlockMedians) {
    // Four blocks whose samples (every second row and column) have medians
    // 0.4, 0.1, 0.3 and 0.2 in block order; the odd pixels are never read.
    const std::size_t w = 97;
    // The filler is far above the levels, so reading an odd row or column would shift a median
    // visibly.
    std::vector<float> contrast(w * w, 9.0f);
    // The negative level counts as 0.1, which shows that the medians are taken over absolute
    // values.
    const float level[2][2] = {{0.4f, -0.1f}, {0.3f, 0.2f}};
    for (std::size_t y = 0; y < 96; y += 2)
        for (std::size_t x = 0; x < 96; x += 2) contrast[y * w + x] = level[y / 48][x / 48];
    // Sorted, the medians are 0.1, 0.2, 0.3, 0.4. The default picks the second, a quantile of 2
    // the third (index 4 / 2).
    EXPECT_EQ(dust::noise({}, contrast, w, {0, 0, w, w}), 1.4826f * 0.2f);
    DustParams median;
    median.noise_quantile = 2;
    EXPECT_EQ(dust::noise(median, contrast, w, {0, 0, w, w}), 1.4826f * 0.3f);
    DustParams top;
    top.noise_quantile = 0;  // the largest median
    EXPECT_EQ(dust::noise(top, contrast, w, {0, 0, w, w}), 1.4826f * 0.4f);
}

TEST(ChannelDrops, DarkSpeckOnALightSurround) {
    Image im = flat(40, 40, 1.0f);
    dust_frames::disc(im, 20.5f, 20.5f, 2, {0.5f, 0.25f, 0.5f});
    const auto logs = dust::local_contrast(im, 12).log;
    std::vector<std::size_t> pixels;
    // Selects the same 13 pixels that the disc darkened. For x = 18 the unsigned x - 20 wraps, but
    // its square wraps back to 4, so the test still holds.
    for (std::size_t y = 18; y <= 22; ++y)
        for (std::size_t x = 18; x <= 22; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) <= 4) pixels.push_back(y * 40 + x);
    // The surround has log 0, so each drop is minus the log of the channel's factor: 0.5 gives log
    // 2 and 0.25 gives log 4. The last argument is the sign, and -1 flips the result.
    const auto drops = dust::channel_drops(pixels, logs, 40, 20.0f, 20.0f, 2.0f, 3.0f, pixels.size(), 1.0f);
    EXPECT_NEAR(drops[0], std::log(2.0f), 1e-6f);
    EXPECT_NEAR(drops[1], std::log(4.0f), 1e-6f);
    const auto bright = dust::channel_drops(pixels, logs, 40, 20.0f, 20.0f, 2.0f, 3.0f, pixels.size(), -1.0f);
    EXPECT_EQ(bright[0], -drops[0]);

    // A ring wholly outside the image counts as 0: the drop is minus the inside mean.
    const auto outside = dust::channel_drops(pixels, logs, 40, -50.0f, -50.0f, 2.0f, 3.0f, pixels.size(), 1.0f);
    EXPECT_NEAR(outside[0], -std::log(0.5f), 1e-6f);
}

TEST(Busyness, FlatSurroundIsQuiet) {
    const std::vector<float> contrast(100 * 100, 0.25f);
    const auto b = dust::busyness(contrast, 100, 100, {}, 50.0f, 50.0f, 2.0f);
    EXPECT_EQ(b.value, 0.0f);
    // Rings at 6, 10, 15 and 21 px: 16, 16, 22 and 31 points.
    EXPECT_EQ(b.samples, 16u + 16u + 22u + 31u);
    // With the centre this far out, no ring point lands on the image, and points outside are not
    // counted.
    EXPECT_EQ(dust::busyness(contrast, 100, 100, {}, -100.0f, -100.0f, 2.0f).samples, 0u);

    std::vector<float> checks(100 * 100);
    // Neighbouring pixels alternate between 0.1 and -0.1, the opposite extreme to the flat plane
    // above.
    for (std::size_t i = 0; i < checks.size(); ++i) checks[i] = ((i % 100 + i / 100) % 2) != 0 ? 0.1f : -0.1f;
    EXPECT_GT(dust::busyness(checks, 100, 100, {}, 50.0f, 50.0f, 2.0f).value, 0.05f);
}

TEST(EdgeWidth, SharpRimSoftRimAndFlat) {
    Image sharp = flat(60, 60, 1.0f);
    dust_frames::disc(sharp, 30, 30, 4, {0.5f, 0.5f, 0.5f});
    const auto s = dust::edge_width(dust::local_contrast(sharp, 12).log, 60, 60, 30, 30, 4, 7);
    EXPECT_TRUE(s.sharp);
    EXPECT_LE(s.width, 1.0f);

    Image soft = flat(60, 60, 1.0f);
    dust_frames::soft_disc(soft, 30, 30, 4.0f, 0.7f);
    const auto f = dust::edge_width(dust::local_contrast(soft, 12).log, 60, 60, 30, 30, 4, 7);
    EXPECT_TRUE(f.sharp);
    // The logs of soft_disc follow a Gaussian exactly. It falls to 80 % at 0.668 sigma and to 20 %
    // at 1.794 sigma, a distance of 1.126 sigma. The `sharp` flag is set for this soft rim too, so
    // it is the width that tells the two discs apart.
    EXPECT_NEAR(f.width, 4.0f * 1.126f, 0.5f) << "20 % to 80 % of a Gaussian's fall";

    EXPECT_FALSE(dust::edge_width(dust::local_contrast(flat(60, 60), 12).log, 60, 60, 30, 30, 4, 7).sharp);
}

}  // namespace
