/*
 * Checks the steps that turn linear float pixels into output samples: fitting the colour into the
 * gamut, encoding it to 16 bits for an output space, and reducing that to 8 bits. The small steps
 * are compared with worked numbers. The whole-image functions are mostly compared with the small
 * ones, so a wrong sample in the image tests points at how pixels are walked or packed and not at
 * the colour maths.
 */
#include "engine/output/encode.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "engine/image/image.hpp"

namespace out = corvel_engine::output;
namespace img = corvel_engine::image;
using corvel_engine::settings::FilmType;
using corvel_engine::settings::OutputSpace;

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Samples are interleaved, three floats per pixel, so this buffer must hold exactly three values
// to match the 1 x 1 size.
img::Image one_pixel(float r, float g, float b) {
    img::Image im(1, 1);
    im.data = {r, g, b};
    return im;
}

img::Image grey(float v) {
    return one_pixel(v, v, v);
}

TEST(To8bit, RoundsAndCaps) {
    // The pairs fit (v + 128) / 256 in whole numbers, capped at 255. 383 gives 511 / 256 = 1 and
    // 384 gives 512 / 256 = 2; 65535 would give 256 without the cap.
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {
        {0, 0},       {127, 0},     {128, 1},     {383, 1},    {384, 2},
        {32767, 128}, {65151, 254}, {65152, 255}, {65535, 255}};
    for (const auto& [v, want] : cases) EXPECT_EQ(out::to_8bit(v), want) << v;
}

TEST(To8bit, ASequenceConvertsSampleBySample) {
    // The cast wraps i * 37 at 65536. Because 37 is odd, the first 65536 samples visit every
    // 16-bit value once, so this length covers the full input range. The odd length also leaves a
    // remainder for any even block size.
    std::vector<std::uint16_t> samples(100'003);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint16_t>(i * 37);
    const auto bytes = out::to_8bit(samples);
    ASSERT_EQ(bytes.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(bytes[i], out::to_8bit(samples[i])) << i;
}

// Shared by the compress_gamut and fit_gamut tables. PrintTo makes GoogleTest show the case name
// in a failure instead of raw bytes.
struct GamutCase {
    const char* name;
    out::Vec3f in, want;
};
void PrintTo(const GamutCase& c, std::ostream* os) {
    *os << c.name;
}

class CompressGamut : public ::testing::TestWithParam<GamutCase> {};

TEST_P(CompressGamut, Compresses) {
    const auto& c = GetParam();
    const out::Vec3f got = out::compress_gamut(c.in);
    // The expected values are written to six decimals, hence a tolerance instead of exact
    // equality.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 2e-6f) << i;
}

// The results fit a distance (max - c) / max from the largest channel: up to 0.8 it is left alone,
// 1.0 becomes 0.930644 and 1.3 becomes 1.0. For {2, 1, 0} blue has distance 1.0 and becomes 2 *
// 0.069356; dividing all channels by 2 then gives {1, 0.5, 0.069356}. Without a positive channel
// there is no such distance, and the colour passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompressGamut,
    ::testing::Values(GamutCase{"scaled_down_after", {2.0f, 1.0f, 0.0f}, {1.0f, 0.5f, 0.069356f}},
                      GamutCase{"zeros_lifted", {1.0f, 0.0f, 0.0f}, {1.0f, 0.069356f, 0.069356f}},
                      GamutCase{"limit_maps_to_boundary", {1.0f, 0.5f, -0.3f}, {1.0f, 0.5f, 0.0f}},
                      GamutCase{"threshold_not_compressed", {1.0f, 0.2f, 0.2f}, {1.0f, 0.2f, 0.2f}},
                      GamutCase{
                          "all_non_positive_unchanged", {-0.5f, 0.0f, -2.0f}, {-0.5f, 0.0f, -2.0f}},
                      GamutCase{"in_gamut_unchanged", {0.5f, 0.3f, 0.45f}, {0.5f, 0.3f, 0.45f}}));

TEST(CompressGamut, StronglyNegativeChannelsEndJustBelowZero) {
    // Blue lies at distance 101, far past the 1.3 that maps to zero. The compressed distance must
    // stay below 1.0802873, so the channel ends between -0.0802873 and 0. Compression alone
    // therefore doesn't guarantee non-negative output.
    const out::Vec3f got = out::compress_gamut({1.0f, 0.5f, -100.0f});
    EXPECT_LT(got[2], 0.0f);
    EXPECT_GT(got[2], 1.0f - 1.0802873f);
}

class FitGamutKeep : public ::testing::TestWithParam<GamutCase> {};

TEST_P(FitGamutKeep, ClipsNegativesAndScalesDown) {
    const auto& c = GetParam();
    const out::Vec3f got = out::fit_gamut(c.in, out::Gamut::Keep);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << i;
}

// Negatives and NaN become 0 first, then a largest channel above 1 divides all three. {nan, 0.4,
// 3} turns into {0, 0.4, 3} and then {0, 0.4 / 3, 1}, which keeps the ratio between the remaining
// channels.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitGamutKeep,
    ::testing::Values(GamutCase{"bright_and_negative", {2.0f, 1.0f, -0.5f}, {1.0f, 0.5f, 0.0f}},
                      GamutCase{"in_range", {0.5f, 0.2f, 0.1f}, {0.5f, 0.2f, 0.1f}},
                      GamutCase{"nan_becomes_zero", {nan, 0.4f, 3.0f}, {0.0f, 0.4f / 3.0f, 1.0f}}));

TEST(FitGamut, CompressIsCompressGamut) {
    const out::Vec3f p{2.0f, 1.0f, -0.2f};
    EXPECT_EQ(out::fit_gamut(p, out::Gamut::Compress), out::compress_gamut(p));
}

// Both conditions are needed for Keep: a positive film type and a first argument of at least 2.
// Slides compress even at 3.
TEST(GamutFor, KeepsOnlyPositivesFromModelTwo) {
    EXPECT_EQ(out::gamut_for(2, FilmType::Positive), out::Gamut::Keep);
    EXPECT_EQ(out::gamut_for(3, FilmType::Positive), out::Gamut::Keep);
    EXPECT_EQ(out::gamut_for(1, FilmType::Positive), out::Gamut::Compress);
    EXPECT_EQ(out::gamut_for(3, FilmType::Slide), out::Gamut::Compress);
    EXPECT_EQ(out::gamut_for(3, FilmType::ColorNegative), out::Gamut::Compress);
}

struct EncodeCase {
    const char* name;
    OutputSpace space;
    float linear;
    std::uint16_t want;
};
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodeGrey : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeGrey, GivesTheSampleInEveryChannel) {
    const auto& c = GetParam();
    // Equal channels have no distance from the largest one, so both gamut modes must give the same
    // sample and one expected value serves for both.
    for (const auto gamut : {out::Gamut::Compress, out::Gamut::Keep}) {
        const auto s = out::encode_u16_for(grey(c.linear), c.space, gamut);
        ASSERT_EQ(s.size(), 3u);
        for (const auto v : s) EXPECT_EQ(v, c.want);
    }
}

// Grey depends on the transfer curve alone, which is why sRGB and Display P3 agree. For 0.18 in
// sRGB, 1.055 * 0.18^(1/2.4) - 0.055 is about 0.46135, times 65535 gives 30235. The linear-end
// case sits on the straight part of the curve: 0.0031308 * 12.92 * 65535 rounds to 2651.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeGrey,
    ::testing::Values(EncodeCase{"srgb_018", OutputSpace::Srgb, 0.18f, 30235},
                      EncodeCase{"p3_018", OutputSpace::DisplayP3, 0.18f, 30235},
                      EncodeCase{"adobe_018", OutputSpace::AdobeRgb, 0.18f, 30050},
                      EncodeCase{"prophoto_018", OutputSpace::ProPhoto, 0.18f, 25278},
                      EncodeCase{"srgb_linear_end", OutputSpace::Srgb, 0.0031308f, 2651},
                      EncodeCase{"srgb_one", OutputSpace::Srgb, 1.0f, 65535},
                      EncodeCase{"p3_one", OutputSpace::DisplayP3, 1.0f, 65535},
                      EncodeCase{"adobe_one", OutputSpace::AdobeRgb, 1.0f, 65535},
                      EncodeCase{"prophoto_one", OutputSpace::ProPhoto, 1.0f, 65535},
                      EncodeCase{"srgb_zero", OutputSpace::Srgb, 0.0f, 0},
                      EncodeCase{"prophoto_negative", OutputSpace::ProPhoto, -0.5f, 0},
                      EncodeCase{"adobe_nan", OutputSpace::AdobeRgb, nan, 0},
                      EncodeCase{"srgb_far_above_one", OutputSpace::Srgb, 40.0f, 65535}));

TEST(EncodeU16For, AnEmptyImageGivesNoSamples) {
    EXPECT_TRUE(out::encode_u16_for(img::Image(), OutputSpace::Srgb, out::Gamut::Keep).empty());
}

TEST(EncodeU16For, ANanSampleEncodesAsBlack) {
    const auto s =
        out::encode_u16_for(one_pixel(0.5f, nan, 0.5f), OutputSpace::Srgb, out::Gamut::Compress);
    // With Compress a single NaN channel blackens the whole pixel, while fit_gamut with Keep
    // zeroes just that channel.
    EXPECT_EQ(s, (corvel_engine::core::Buffer<std::uint16_t>{0, 0, 0}));
}

// A 313 x 211 image of varied, partly out-of-gamut colours.
img::Image varied() {
    img::Image im(313, 211);
    // The fixed seed repeats the same image within a build. The standard leaves the distribution's
    // exact output to the library, so tests using this image compare results with each other and
    // not with stored numbers.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-0.3f, 1.6f);
    for (float& v : im.data) v = dist(rng);
    return im;
}

TEST(EncodeU16For, EveryPixelIsEncodedOnItsOwn) {
    // The pool's split must not matter: the whole image encodes exactly as
    // its pixels do one at a time.
    const auto im = varied();
    for (const auto space : {OutputSpace::Srgb, OutputSpace::ProPhoto}) {
        const auto all = out::encode_u16_for(im, space, out::Gamut::Compress);
        ASSERT_EQ(all.size(), im.data.size());
        // The step is a multiple of 3, so i lands on a red sample; taking one pixel in 97 checks
        // 681 of the 66043.
        for (std::size_t i = 0; i < im.data.size(); i += 3 * 97) {
            const auto single = out::encode_u16_for(
                one_pixel(im.data[i], im.data[i + 1], im.data[i + 2]), space, out::Gamut::Compress);
            ASSERT_EQ(all[i], single[0]) << i;
            ASSERT_EQ(all[i + 1], single[1]) << i;
            ASSERT_EQ(all[i + 2], single[2]) << i;
        }
    }
}

TEST(EncodeU16, IsEncodeU16ForWithCompression) {
    const auto im = varied();
    EXPECT_EQ(out::encode_u16(im, OutputSpace::AdobeRgb),
              out::encode_u16_for(im, OutputSpace::AdobeRgb, out::Gamut::Compress));
    // Shows that the image has colours on which the two modes differ; otherwise the equality above
    // would prove nothing about the mode chosen.
    EXPECT_NE(out::encode_u16(im, OutputSpace::AdobeRgb),
              out::encode_u16_for(im, OutputSpace::AdobeRgb, out::Gamut::Keep));
}

TEST(EncodeRgba8Into, IsTheEightBitFormOfTheSixteenBitSamples) {
    img::Image im = varied();
    // These indices put the special values in red of pixel 0, green of pixel 1 and blue of pixel
    // 2.
    im.data[0] = nan;
    im.data[4] = -std::numeric_limits<float>::infinity();
    im.data[8] = std::numeric_limits<float>::infinity();
    const std::size_t pixels = im.data.size() / 3;
    for (const auto space : {OutputSpace::Srgb, OutputSpace::DisplayP3, OutputSpace::AdobeRgb, OutputSpace::ProPhoto}) {
        for (const auto gamut : {out::Gamut::Compress, out::Gamut::Keep}) {
            const auto samples = out::encode_u16_for(im, space, gamut);
            // The caller supplies four bytes per pixel. Filling them with 7 shows that alpha is
            // really written as 255 and not left over.
            std::vector<std::uint8_t> rgba(pixels * 4, 7);
            out::encode_rgba8_into(im, space, gamut, rgba);
            for (std::size_t i = 0; i < pixels; ++i) {
                ASSERT_EQ(rgba[i * 4], out::to_8bit(samples[i * 3])) << i;
                ASSERT_EQ(rgba[i * 4 + 1], out::to_8bit(samples[i * 3 + 1])) << i;
                ASSERT_EQ(rgba[i * 4 + 2], out::to_8bit(samples[i * 3 + 2])) << i;
                ASSERT_EQ(rgba[i * 4 + 3], 255) << i;
            }
        }
    }
}

}  // namespace
