/*
 * Checks how TIFF, PNG and JPEG files become linear float RGB, and the decisions taken on the way.
 * The colour decision has three outcomes: samples kept as they are with a note, samples converted
 * to the working space, or samples linearised in their own primaries with a matrix to the working
 * space beside them. Most tests write a small file to a scratch directory and run it through
 * decode, while the negative tests hand synthetic scans straight to looks_like_color_negative.
 * Others cover TIFF layouts, damaged files and PNG colour chunks. The last test holds the fast
 * linearisation against the general float transform, which is its reference.
 */
#include "raw/raster.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>

#include "fixtures.hpp"
#include <lcms2.h>

#include "raw/profiles.hpp"
#include "raw/tiff_file.hpp"
#include "support/testdata.hpp"

namespace raster = corvel_engine::raster;
namespace profiles = corvel_engine::profiles;
namespace cms = corvel_engine::cms;
namespace tf = corvel_engine::tiff_file;
namespace fs = std::filesystem;
namespace core = corvel_engine::core;
using raw_fixtures::TiffSpec;

namespace {

// A w x h image of one colour (16-bit values), interleaved RGB.
std::vector<std::uint16_t> flat(std::uint32_t w, std::uint32_t h, std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    // Values are stored unscaled, so for an 8-bit file the caller passes 0 to 255.
    std::vector<std::uint16_t> s;
    for (std::uint32_t i = 0; i < w * h; ++i) s.insert(s.end(), {r, g, b});
    return s;
}

// A w x h image whose every sample differs (16-bit values).
std::vector<std::uint16_t> ramp(std::uint32_t w, std::uint32_t h, std::uint16_t channels = 3) {
    // Widening w first makes the whole product a size_t and keeps it from overflowing 32 bits.
    std::vector<std::uint16_t> s(std::size_t{w} * h * channels);
    // 797 is odd, so i * 797 takes each 16-bit value once before it repeats: samples differ as
    // long as there are at most 65,536 of them.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint16_t>((i * 797) % 65536);
    return s;
}

// Sets the value of a SHORT or LONG entry of the first directory of a
// little-endian TIFF in place; false when the tag is not there.
bool patch_short(std::vector<std::uint8_t>& bytes, std::uint16_t tag, std::uint16_t value) {
    // Bytes 4 to 7 of the header hold the offset of the first directory.
    const std::uint32_t ifd =
        bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<std::uint32_t>(bytes[7]) << 24);
    const auto count = static_cast<std::uint16_t>(bytes[ifd] | (bytes[ifd + 1] << 8));
    for (std::uint16_t i = 0; i < count; ++i) {
        // Two bytes of entry count, then twelve per entry: tag, type, count, and the value at byte
        // 8.
        const std::size_t e = ifd + 2 + 12u * i;
        if ((bytes[e] | (bytes[e + 1] << 8)) != tag) continue;
        // Writes the low two bytes only. In a LONG entry the upper two stay as they were, so the
        // old value must be below 65,536 for the new one to come out right.
        bytes[e + 8] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[e + 9] = static_cast<std::uint8_t>(value >> 8);
        return true;
    }
    return false;
}

std::expected<raster::Raster, corvel_engine::raw::Error> decode(const fs::path& p, bool half = false) {
    return raster::decode(p.string(), half);
}

// The colour decision, one fixture per rule.
struct ColorCase {
    const char* name;
    std::uint16_t bits;
    std::uint16_t r, g, b;  // 16-bit values (8-bit files take v / 257)
    // A function and not the bytes themselves, so a profile is built when its test runs and not
    // while the static test tables are set up.
    std::optional<std::vector<std::uint8_t>> (*icc)();
    std::optional<std::string_view> note;
    // Stands for two results at once: that a matrix is present and that profile_matrix is set.
    bool matrix;
    float red;  // expected first sample, or NaN to skip
};

void PrintTo(const ColorCase& c, std::ostream* os) {
    *os << c.name;
}

std::optional<std::vector<std::uint8_t>> no_profile() {
    return std::nullopt;
}
std::optional<std::vector<std::uint8_t>> adobe_rgb() {
    return profiles::icc_bytes(profiles::Builtin::AdobeRgb);
}
std::optional<std::vector<std::uint8_t>> rec2020_gamma() {
    return raw_fixtures::rgb_icc(2.2, true);
}
std::optional<std::vector<std::uint8_t>> garbage() {
    // Bytes that are no ICC profile at all, in contrast to cmyk(), which gives a profile for the
    // wrong kind of colour. The two lead to different notes.
    return std::vector<std::uint8_t>(500, 0x41);
}
std::optional<std::vector<std::uint8_t>> cmyk() {
    return raw_fixtures::cmyk_icc();
}

class ColorDecision : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorDecision, GivesTheNoteMatrixAndFlag) {
    const ColorCase& c = GetParam();
    const fs::path path = raw_fixtures::scratch_dir() / "scan.tif";
    TiffSpec spec;
    spec.width = spec.height = 32;
    spec.bits = c.bits;
    spec.icc = c.icc();
    // Brings 16-bit values to 8 bits: 65535 / 257 = 255 and 39321 / 257 = 153.
    const auto v = [&](std::uint16_t x) { return c.bits == 8 ? static_cast<std::uint16_t>(x / 257) : x; };
    raw_fixtures::write_tiff(path, spec, flat(32, 32, v(c.r), v(c.g), v(c.b)));

    const auto r = decode(path);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    // The expected note is copied into a string so that both sides have the same optional type and
    // can be compared.
    EXPECT_EQ(r->note, c.note ? std::optional<std::string>(std::string(*c.note)) : std::nullopt);
    EXPECT_EQ(r->image.matrix.has_value(), c.matrix);
    EXPECT_EQ(r->image.profile_matrix, c.matrix);
    if (!std::isnan(c.red)) {
        EXPECT_NEAR(r->image.data[0], c.red, 2e-3f);
    }
}

// Orange: R about 2.4 times B in the brightest pixels.
constexpr std::uint16_t orange_r = 39321, orange_g = 22938, orange_b = 16384;
// Marks a case whose first sample is not checked; std::isnan is needed to find it, as NaN equals
// nothing.
const float nan = std::numeric_limits<float>::quiet_NaN();

// The same orange is kept as linear in 16 bits but read as sRGB in 8, and a nearly grey 16-bit
// image is read as sRGB too: depth and colour decide together. 0.21764 is one half to the power
// 2.2. Adobe RGB keeps its primaries and gets a matrix, while the Rec. 2020 profile needs none.
INSTANTIATE_TEST_SUITE_P(Fixtures, ColorDecision,
                         ::testing::Values(ColorCase{"untagged_16bit_negative", 16, orange_r, orange_g, orange_b,
                                                     no_profile, raster::note_linear_raw, false, 39321.0f / 65535.0f},
                                           ColorCase{"untagged_8bit_negative_is_srgb", 8, orange_r, orange_g, orange_b,
                                                     no_profile, std::nullopt, false, nan},
                                           ColorCase{"untagged_16bit_positive_is_srgb", 16, 60000, 60000, 59000,
                                                     no_profile, std::nullopt, false, nan},
                                           ColorCase{"adobe_rgb_keeps_its_primaries", 16, 32768, 32768, 32768,
                                                     adobe_rgb, std::nullopt, true, 0.21764f},
                                           ColorCase{"rec2020_goes_straight_to_working", 16, 32768, 32768, 32768,
                                                     rec2020_gamma, std::nullopt, false, 0.21764f},
                                           ColorCase{"garbage_profile_is_srgb", 16, 32768, 32768, 32768, garbage,
                                                     raster::note_unreadable_profile, false, nan},
                                           ColorCase{"cmyk_profile_is_srgb", 16, 32768, 32768, 32768, cmyk,
                                                     raster::note_not_rgb_profile, false, nan}));

TEST(ColorDecision, AdobeRgbCarriesItsMatrixToWorking) {
    const fs::path path = raw_fixtures::scratch_dir() / "adobe.tif";
    TiffSpec spec;
    spec.icc = profiles::icc_bytes(profiles::Builtin::AdobeRgb);
    raw_fixtures::write_tiff(path, spec, flat(8, 8, 65535, 0, 0));
    const auto r = decode(path);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    // The expected matrix comes from the built-in profile and must equal exactly the one found
    // through the bytes embedded in the file.
    const auto m =
        raster::profile_matrix(profiles::make(profiles::Builtin::AdobeRgb), raster::linear_working_profile());
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(r->image.matrix, m);
    // Pure Adobe red stays (1, 0, 0) in its own primaries.
    EXPECT_NEAR(r->image.data[0], 1.0f, 1e-3f);
    EXPECT_NEAR(r->image.data[1], 0.0f, 1e-3f);
    // Adobe RGB's red lies inside Rec. 2020: mostly red, some green.
    EXPECT_GT((*m)[0][0], 0.8f);
    EXPECT_GT((*m)[1][0], 0.05f);
}

TEST(ColorDecision, UntaggedSrgbIsConvertedToWorking) {
    const fs::path path = raw_fixtures::scratch_dir() / "white.png";
    raw_fixtures::write_png(path, 4, 4, 8, flat(4, 4, 255, 255, 255));
    const auto r = decode(path);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    // White stays (1, 1, 1) from sRGB to the working space, so this checks the scale and the white
    // point, not the primaries.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(r->image.data[c], 1.0f, 1e-3f);
    EXPECT_FALSE(r->note.has_value());
    EXPECT_FALSE(r->image.matrix.has_value());
}

TEST(ColorDecision, AnUntaggedSixteenBitPngNegativeKeepsItsSamples) {
    const fs::path path = raw_fixtures::scratch_dir() / "negative.png";
    raw_fixtures::write_png(path, 16, 16, 16, flat(16, 16, orange_r, orange_g, orange_b));
    const auto r = decode(path);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(r->note, std::string(raster::note_linear_raw));
    // Exact equality shows that no transform touched the samples: they are the file's values
    // divided by 65535.
    EXPECT_EQ(r->image.data[0], static_cast<float>(orange_r) / 65535.0f);
    EXPECT_EQ(r->image.data[1], static_cast<float>(orange_g) / 65535.0f);
    EXPECT_EQ(r->image.data[2], static_cast<float>(orange_b) / 65535.0f);
}

TEST(ColorDecision, GrayJpegIsLinearisedByItsGrayProfile) {
    const fs::path path = raw_fixtures::scratch_dir() / "gray.jpg";
    std::vector<std::uint8_t> samples(16 * 16);
    // The first 128 samples are eight full rows, the height of a JPEG block, so each block holds a
    // single value and compression hardly changes it.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i < 128 ? 64 : 192);
    raw_fixtures::write_jpeg(path, 16, 16, 1, samples, raw_fixtures::gray_gamma_icc(2.2));
    const auto r = decode(path);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_FALSE(r->note.has_value());
    EXPECT_FALSE(r->image.matrix.has_value());
    // Pixel 0 lies in the dark half and pixel 200, in row 12, in the bright one.
    for (const std::size_t px : {std::size_t{0}, std::size_t{200}}) {
        const float* p = r->image.data.data() + 3 * px;
        // Grey is spread to three equal channels, and they must match exactly.
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        const float encoded = px < 128 ? 64.0f / 255.0f : 192.0f / 255.0f;
        // Decoding has to undo the profile's gamma: 64/255 becomes about 0.048 and 192/255 about
        // 0.536.
        EXPECT_NEAR(p[0], std::pow(encoded, 2.2f), 0.01f) << px;
    }
}

TEST(HalfSize, HalvesEachSideButKeepsAtLeastOnePixel) {
    // Sides are rounded down, so 8001 loses its last column, but a side of 1 stays 1. Each output
    // sample is the mean of its block: in the 4 x 2 grey image below, (1 + 2 + 5 + 6) / 4 = 3.5
    // and (3 + 4 + 7 + 8) / 4 = 5.5.
    EXPECT_EQ(raster::half_side(10000), 5000u);
    EXPECT_EQ(raster::half_side(8001), 4000u);
    EXPECT_EQ(raster::half_side(1), 1u);
    // 4 x 2 gray: two 2 x 2 blocks.
    EXPECT_EQ(raster::halve(corvel_engine::core::Samples{1, 2, 3, 4, 5, 6, 7, 8}, 4, 2, 1), (corvel_engine::core::Samples{3.5f, 5.5f}));
    // 1 x 5 RGB: a column one pixel wide stays one pixel wide.
    corvel_engine::core::Samples column;
    for (int i = 0; i < 5; ++i) column.insert(column.end(), {static_cast<float>(i), 0.0f, 1.0f});
    // Rows 0 and 1 average to a red of 0.5, rows 2 and 3 to 2.5. The fifth row has no partner and
    // is dropped.
    EXPECT_EQ(raster::halve(column, 1, 5, 3), (corvel_engine::core::Samples{0.5f, 0, 1, 2.5f, 0, 1}));
    // 5 x 1: a row one pixel high.
    EXPECT_EQ(raster::halve(corvel_engine::core::Samples{2, 4, 6, 8, 10}, 5, 1, 1), (corvel_engine::core::Samples{3, 7}));
}

TEST(NegativeTest, NeedsAHundredLitPixels) {
    corvel_engine::core::Samples s(99 * 3);
    for (std::size_t i = 0; i < s.size(); i += 3) {
        s[i] = 0.6f;
        s[i + 1] = 0.35f;
        s[i + 2] = 0.25f;
    }
    // 99 pixels of clear film orange are still too few for a verdict. One more of the same colour,
    // added below, turns the answer.
    EXPECT_FALSE(raster::looks_like_color_negative(s, 99));
    s.insert(s.end(), {0.6f, 0.35f, 0.25f});
    EXPECT_TRUE(raster::looks_like_color_negative(s, 100));
    // Black pixels do not count towards the hundred.
    corvel_engine::core::Samples dark(1000 * 3, 0.0f);
    // Lights the red of 99 pixels and leaves the other 901 black, so the total is far above a
    // hundred but the lit count is not.
    for (std::size_t i = 0; i < 99 * 3; i += 3) dark[i] = 0.6f;
    EXPECT_FALSE(raster::looks_like_color_negative(dark, 1000));
}

// A scan of `side` x `side` pixels of orange film, with grey light of
// `level` on the pixels `lit` picks.
template <class Lit>
corvel_engine::core::Samples film_with_light(std::size_t side, float level, Lit&& lit) {
    // Pixels are written row by row, so pixel (x, y) starts at sample 3 * (y * side + x). The
    // film's red is 0.6 / 0.25 = 2.4 times its blue.
    corvel_engine::core::Samples s;
    for (std::size_t y = 0; y < side; ++y) {
        for (std::size_t x = 0; x < side; ++x) {
            if (lit(x, y))
                s.insert(s.end(), {level, level, level});
            else
                s.insert(s.end(), {0.6f, 0.35f, 0.25f});
        }
    }
    return s;
}

TEST(NegativeTest, LooksAtTheBrightestPercentOnly) {
    // A bright grey highlight inside the picture over an orange base: the
    // highlight decides.
    corvel_engine::core::Samples s =
        film_with_light(40, 0.9f, [](std::size_t x, std::size_t y) { return x >= 15 && x < 25 && y >= 18 && y < 22; });
    // The highlight has 10 x 4 = 40 pixels. One percent of the 1600 is 16, so grey can fill that
    // share completely.
    EXPECT_FALSE(raster::looks_like_color_negative(s, 40));
    // NaN and infinite samples neither crash nor count.
    s.insert(s.end(), {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
    s.insert(s.end(), {std::numeric_limits<float>::infinity(), 0.0f, 1.0f});
    // The two extra pixels also leave a last row that is shorter than the width of 40.
    EXPECT_FALSE(raster::looks_like_color_negative(s, 40));
}

TEST(NegativeTest, BareLightRoundTheFilmIsNotFilm) {
    // A light table round the film, clipped or not, and a strip's sprocket
    // holes in its outer band: the film's own orange decides, so the scan is
    // read as linear like the same film in a plain holder.
    for (const float level : {1.0f, 0.9f}) {
        // The five-pixel border makes 3600 - 2500 = 1100 lit pixels. Counted as film, their grey
        // would outweigh the orange.
        const auto ring = film_with_light(60, level, [](std::size_t x, std::size_t y) {
            return x < 5 || y < 5 || x >= 55 || y >= 55;
        });
        EXPECT_TRUE(raster::looks_like_color_negative(ring, 60)) << level;
        // Three lit pixels of every six, in six rows, make 180 of 3600: 5 percent, which is still
        // more than the brightest percent.
        const auto holes = film_with_light(60, level, [](std::size_t x, std::size_t y) {
            return (y >= 3 && y < 6 && x % 6 < 3) || (y >= 54 && y < 57 && x % 6 < 3);
        });
        EXPECT_TRUE(raster::looks_like_color_negative(holes, 60)) << level;
    }
    // A light table falling off by a third toward one corner.
    corvel_engine::core::Samples falling = film_with_light(60, 1.0f, [](std::size_t x, std::size_t y) {
        return x < 5 || y < 5 || x >= 55 || y >= 55;
    });
    for (std::size_t p = 0; p < 3600; ++p) {
        // k falls from 1 in the first corner to 1 - 0.33 = 0.67 in the opposite one, where the
        // coordinates sum to 118. Film and light dim alike, so the light has no single level that
        // could be used to pick it out.
        const float k = 1.0f - 0.33f * static_cast<float>(p % 60 + p / 60) / 118.0f;
        for (std::size_t c = 0; c < 3; ++c) falling[3 * p + c] *= k;
    }
    EXPECT_TRUE(raster::looks_like_color_negative(falling, 60));
    // Grey light is not taken for bare light when it is dim beside the
    // scan's brightest level: a positive's grey whites still decide.
    const auto whites = film_with_light(60, 0.9f, [](std::size_t x, std::size_t y) {
        return (x < 5 || y < 5) || (x >= 20 && x < 40 && y >= 20 && y < 40);
    });
    EXPECT_FALSE(raster::looks_like_color_negative(whites, 60));
}

TEST(NegativeTest, TheRimOfBareLightIsNotFilm) {
    // Sprocket holes and a light table round the film, their edges blurred
    // into the film over two pixels (a turned strip, a scanner's optics):
    // the rim, lighter and less orange than the film, must not pass for its
    // brightest part.
    const auto blurred = [](std::size_t side, auto&& light_at) {
        corvel_engine::core::Samples s;
        for (std::size_t y = 0; y < side; ++y) {
            for (std::size_t x = 0; x < side; ++x) {
                // The share of light: 1 is bare light at 0.9, 0 is pure film. At 0.25 a pixel is
                // (0.675, 0.4875, 0.4125), brighter than the film but with red only 1.6 times blue
                // instead of 2.4.
                const float k = light_at(x, y);
                s.insert(s.end(), {k * 0.9f + (1 - k) * 0.6f, k * 0.9f + (1 - k) * 0.35f, k * 0.9f + (1 - k) * 0.25f});
            }
        }
        return s;
    };
    // Light within `d` pixels past the lit pixels' edge, falling off.
    const auto rim = [](std::ptrdiff_t d) { return d <= 0 ? 1.0f : d == 1 ? 0.6f : d == 2 ? 0.25f : 0.0f; };
    // The coordinates are made signed first, because the distances below go negative and would
    // wrap around in std::size_t.
    const auto holes = blurred(60, [&](std::size_t x, std::size_t y) {
        const auto px = static_cast<std::ptrdiff_t>(x % 8), py = static_cast<std::ptrdiff_t>(y);
        // 3 x 3 holes at columns 3-5 of every eight, rows 3-5 and 54-56.
        const std::ptrdiff_t dx = std::max<std::ptrdiff_t>({3 - px, px - 5, 0});
        // Distance to the nearer of the two rows of holes, zero inside either of them.
        const std::ptrdiff_t dy =
            std::min(std::max<std::ptrdiff_t>({3 - py, py - 5, 0}), std::max<std::ptrdiff_t>({54 - py, py - 56, 0}));
        // The larger of the two distances decides, which gives a square rim two pixels wide round
        // each hole.
        return rim(std::max(dx, dy));
    });
    EXPECT_TRUE(raster::looks_like_color_negative(holes, 60));
    const auto ring = blurred(60, [&](std::size_t x, std::size_t y) {
        const auto px = static_cast<std::ptrdiff_t>(x), py = static_cast<std::ptrdiff_t>(y);
        // The distance to the nearest edge, less 4: pixels 0 to 4 are fully lit, pixel 5 gets 0.6,
        // pixel 6 gets 0.25, and the rest is film.
        return rim(std::min({px, py, 59 - px, 59 - py}) - 4);
    });
    EXPECT_TRUE(raster::looks_like_color_negative(ring, 60));
}

// Scans large enough that the test reads a sample of their pixels: film in
// a plain holder, on a light table whose light blurs into the film's edge
// over three pixels, and a strip's sprocket holes blurred alike. The rim
// between light and film is lighter and less orange than the film, and
// there are more of its pixels than the brightest hundredth of the film's:
// left in, it would decide.
TEST(NegativeTest, TheVerdictsOnSampledScansWithBareLight) {
    // One and a half million pixels, against 3600 in the small scans above.
    constexpr std::size_t w = 1500, h = 1000;
    // Light `k` of the way from the film's `film` to grey light of 0.9.
    const auto scan = [&](const std::array<float, 3>& film, auto&& light_at) {
        corvel_engine::core::Samples s;
        // Reserves the 4.5 million floats at once, so the vector does not regrow while it is
        // filled.
        s.reserve(w * h * 3);
        for (std::size_t y = 0; y < h; ++y) {
            for (std::size_t x = 0; x < w; ++x) {
                const float k = light_at(static_cast<std::ptrdiff_t>(x), static_cast<std::ptrdiff_t>(y));
                // The picture: denser toward the middle in blocks.
                const float d = x > 150 && x < w - 150 && y > 150 && y < h - 150
                                    ? 0.3f + 0.5f * static_cast<float>((x / 40 + y / 30) % 5) / 4.0f
                                    : 0.0f;
                // Turns density into the share of light let through. The picture's densities run
                // from 0.3 to 0.8 in five steps, about 0.50 down to 0.16, while the 150-pixel
                // border stays at 1, which makes the clear film base the brightest film.
                const float t = std::pow(10.0f, -d);
                // Only the film's part is dimmed by the picture; the light reaches the scanner
                // directly.
                for (std::size_t c = 0; c < 3; ++c) s.push_back(k * 0.9f + (1.0f - k) * film[c] * t);
            }
        }
        return s;
    };
    // Past the edge of the light its share falls over three pixels: 0.7, 0.45, 0.2, then nothing.
    const auto blur = [](std::ptrdiff_t d) {
        return d <= 0 ? 1.0f : d == 1 ? 0.7f : d == 2 ? 0.45f : d == 3 ? 0.2f : 0.0f;
    };
    // Stands for the plain holder: no bare light anywhere.
    const auto nothing = [](std::ptrdiff_t, std::ptrdiff_t) { return 0.0f; };
    const auto table = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
        const auto right = static_cast<std::ptrdiff_t>(w) - 1 - x, bottom = static_cast<std::ptrdiff_t>(h) - 1 - y;
        // Fully lit where the nearest edge is at most 40 pixels away, then blurred into the film.
        return blur(std::min({x, y, right, bottom}) - 40);
    };
    const auto holes = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
        // 60 x 40 holes every 100 pixels, 20 pixels in from the top and the bottom.
        const std::ptrdiff_t px = x % 100, py = std::min(y, static_cast<std::ptrdiff_t>(h) - 1 - y);
        // Zero or less for px from 20 to 80 and py from 20 to 60. Because py counts from the
        // nearer of top and bottom, one test covers both rows of holes.
        return blur(std::max<std::ptrdiff_t>({20 - px, px - 80, 20 - py, py - 60}));
    };
    const std::array<float, 3> orange{0.6f, 0.35f, 0.25f}, grey{0.7f, 0.7f, 0.7f}, cyan{0.3f, 0.7f, 0.8f};
    EXPECT_TRUE(raster::looks_like_color_negative(scan(orange, nothing), w));
    EXPECT_TRUE(raster::looks_like_color_negative(scan(orange, table), w));
    EXPECT_TRUE(raster::looks_like_color_negative(scan(orange, holes), w));
    // The same light round a grey or cyan picture must not make it a negative: leaving out the
    // light has to leave the picture's own colour to decide.
    EXPECT_FALSE(raster::looks_like_color_negative(scan(grey, table), w));
    EXPECT_FALSE(raster::looks_like_color_negative(scan(grey, nothing), w));
    EXPECT_FALSE(raster::looks_like_color_negative(scan(cyan, table), w));
}

TEST(Profiles, TheBuiltInProfilesAreMatrixProfilesOfTheirSpaces) {
    EXPECT_TRUE(raster::matrix_shaper(raster::linear_working_profile()));
    EXPECT_TRUE(raster::already_working(raster::linear_working_profile()));
    EXPECT_TRUE(raster::already_working(profiles::make(profiles::Builtin::Bt2020)));
    for (const auto b : {profiles::Builtin::Srgb, profiles::Builtin::DisplayP3, profiles::Builtin::AdobeRgb,
                         profiles::Builtin::ProPhotoRgb}) {
        const cms::Profile p = profiles::make(b);
        EXPECT_TRUE(raster::matrix_shaper(p)) << static_cast<int>(b);
        // These are matrix profiles too, but with primaries other than the working space's, so an
        // image in one of them still needs a conversion or a matrix.
        EXPECT_FALSE(raster::already_working(p)) << static_cast<int>(b);
    }
}

TEST(Profiles, TransformLayoutReportsTheLibrarysError) {
    // A grey layout does not fit an RGB source profile, so the colour library cannot build the
    // transform. The failure must come back as an error of its own kind.
    const auto out = raster::transform_layout(corvel_engine::core::Samples(9, 0.5f), cms::Profile::srgb(),
                                              raster::linear_working_profile(), cms::Layout::Gray);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().kind, corvel_engine::raw::Error::Kind::ColorManagement);
}

// Direct and general TIFF reading give the same floats for every layout.
struct LayoutCase {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t bits;
    // 0 puts the whole image into one strip.
    std::uint32_t rows_per_strip;
    // The side of a square tile in pixels; 0 writes strips instead.
    std::uint32_t tile;
    bool separate;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class TiffLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TiffLayouts, ReadEverySampleInPlace) {
    const LayoutCase& c = GetParam();
    const fs::path path = raw_fixtures::scratch_dir() / "layout.tif";
    TiffSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.bits = c.bits;
    spec.rows_per_strip = c.rows_per_strip;
    spec.tile = c.tile;
    spec.separate_planes = c.separate;
    const auto samples = ramp(c.width, c.height);
    raw_fixtures::write_tiff(path, spec, samples);

    // The direct reader handles interleaved samples. For separate planes it must return nothing,
    // and decode further down still has to read the file by the general route.
    if (!c.separate) {
        const auto direct = raster::tiff_rgb_floats(path.string(), c.width, c.height);
        ASSERT_TRUE(direct.has_value());
        ASSERT_EQ(direct->size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // The ramp has 16-bit values, and an 8-bit file keeps the low byte of each, hence the
            // mask.
            const float want = c.bits == 8 ? static_cast<float>(samples[i] & 0xFF) / 255.0f
                                           : static_cast<float>(samples[i]) / 65535.0f;
            ASSERT_EQ((*direct)[i], want) << i;
        }
    } else {
        EXPECT_FALSE(raster::tiff_rgb_floats(path.string(), c.width, c.height).has_value());
    }
    const auto r = decode(path);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(r->image.width, c.width);
    EXPECT_EQ(r->image.height, c.height);
}

// The sizes are chosen to leave remainders. Eight rows in strips of three end with a strip of two.
// A 20 x 35 image in 16-pixel tiles takes two by three of them, with four columns used in the last
// tile across and three rows in the last one down.
INSTANTIATE_TEST_SUITE_P(Files, TiffLayouts,
                         ::testing::Values(LayoutCase{"one_strip_16", 10, 7, 16, 0, 0, false},
                                           LayoutCase{"short_last_strip_16", 10, 8, 16, 3, 0, false},
                                           LayoutCase{"short_last_strip_8", 10, 8, 8, 3, 0, false},
                                           LayoutCase{"tiles_overhang", 20, 35, 16, 0, 16, false},
                                           LayoutCase{"separate_planes", 10, 8, 16, 3, 0, true},
                                           LayoutCase{"separate_tiles", 20, 20, 16, 0, 16, true}));

TEST(TiffLayouts, SeparatePlanesDecodeLikeInterleaved) {
    const fs::path dir = raw_fixtures::scratch_dir();
    TiffSpec spec;
    spec.width = 20;
    spec.height = 20;
    const auto samples = ramp(20, 20);
    raw_fixtures::write_tiff(dir / "chunky.tif", spec, samples);
    // The same spec and samples are written again, so the two files differ in layout alone and
    // their decoded data must be equal to the last bit.
    spec.separate_planes = true;
    spec.tile = 16;
    raw_fixtures::write_tiff(dir / "planar.tif", spec, samples);
    const auto a = decode(dir / "chunky.tif");
    const auto b = decode(dir / "planar.tif");
    ASSERT_TRUE(a.has_value() && b.has_value());
    EXPECT_EQ(a->image.data, b->image.data);
}

TEST(TiffChunks, AChunkOutsideTheImageIsSkipped) {
    tf::Chunk inside;
    inside.x = 16;
    inside.y = 32;
    inside.width = inside.height = 16;
    const auto part = tf::clip(inside, 20, 35);
    ASSERT_TRUE(part.has_value());
    // The tile starts at (16, 32) in a 20 x 35 image: 20 - 16 = 4 columns and 35 - 32 = 3 rows are
    // left inside.
    EXPECT_EQ(part->columns, 4u);
    EXPECT_EQ(part->rows, 3u);
    tf::Chunk below = inside;
    // Row 35 is the first one below the image, so nothing of the tile remains and there is no part
    // to return.
    below.y = 35;
    EXPECT_FALSE(tf::clip(below, 20, 35).has_value());
    tf::Chunk far = inside;
    // 2^40 would become 0 if it were cut to 32 bits, and the chunk would then seem to lie inside
    // the image.
    far.x = std::uint64_t{1} << 40;
    EXPECT_FALSE(tf::clip(far, 20, 35).has_value());
}

TEST(TiffChunks, MoreStripsThanRowsNeverWriteOutsideTheImage) {
    // Eight one-row strips, then the height cut to four in the file: the
    // extra strips lie below the image.
    const fs::path path = raw_fixtures::scratch_dir() / "crafted.tif";
    TiffSpec spec;
    spec.width = 8;
    spec.height = 8;
    spec.rows_per_strip = 1;
    raw_fixtures::write_tiff(path, spec, ramp(8, 8));
    auto bytes = raw_fixtures::read_file(path);
    // Changes the height entry alone; the file still lists eight strips.
    ASSERT_TRUE(patch_short(bytes, 257, 4));
    raw_fixtures::write_file(path, bytes);
    const auto r = decode(path);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(r->image.width, 8u);
    EXPECT_EQ(r->image.height, 4u);
    // The width is unchanged, so the first 8 * 4 * 3 = 96 samples of the full ramp are the
    // expected content.
    const auto direct = raster::tiff_rgb_floats(path.string(), 8, 4);
    ASSERT_TRUE(direct.has_value());
    const auto samples = ramp(8, 8);
    ASSERT_EQ(direct->size(), 8u * 4u * 3u);
    for (std::size_t i = 0; i < direct->size(); ++i)
        EXPECT_EQ((*direct)[i], static_cast<float>(samples[i]) / 65535.0f) << i;
}

TEST(TiffChunks, AnUnknownCompressionIsUnsupported) {
    const fs::path path = raw_fixtures::scratch_dir() / "odd.tif";
    raw_fixtures::write_tiff(path, {}, ramp(8, 8));
    auto bytes = raw_fixtures::read_file(path);
    // Only the compression entry is changed, to a code the reader does not know; the rest of the
    // file stays valid. The user must then be told about the format, not about damage.
    ASSERT_TRUE(patch_short(bytes, 259, 50123));
    raw_fixtures::write_file(path, bytes);
    const auto r = decode(path);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().plain(path.string()), "This image file uses a format or compression Orvane can't read.");
}

TEST(PngCicp, AnUntrustworthyChunkIsDroppedBeforeDecoding) {
    const fs::path dir = raw_fixtures::scratch_dir();
    const auto samples = ramp(6, 5);
    raw_fixtures::write_png(dir / "plain.png", 6, 5, 16, samples);
    // The four bytes of a cICP chunk are primaries, transfer, matrix and range flag. PNG stores
    // RGB, so the matrix byte must be 0: here it is 1. The next file has a fifth byte, and the
    // last one is well formed.
    raw_fixtures::write_png(dir / "matrix1.png", 6, 5, 16, samples, std::vector<std::uint8_t>{9, 16, 1, 1});
    raw_fixtures::write_png(dir / "long.png", 6, 5, 16, samples, std::vector<std::uint8_t>{9, 16, 0, 1, 0});
    raw_fixtures::write_png(dir / "good.png", 6, 5, 16, samples, std::vector<std::uint8_t>{9, 16, 0, 1});
    EXPECT_FALSE(raster::png_needs_cicp_repair((dir / "plain.png").string()));
    EXPECT_TRUE(raster::png_needs_cicp_repair((dir / "matrix1.png").string()));
    EXPECT_TRUE(raster::png_needs_cicp_repair((dir / "long.png").string()));
    EXPECT_FALSE(raster::png_needs_cicp_repair((dir / "good.png").string()));

    // Cutting the chunk out must leave the file byte for byte as if it had never been written.
    EXPECT_EQ(raster::png_without_cicp(raw_fixtures::read_file(dir / "matrix1.png")),
              raw_fixtures::read_file(dir / "plain.png"));
    const auto plain = decode(dir / "plain.png");
    const auto repaired = decode(dir / "matrix1.png");
    ASSERT_TRUE(plain.has_value() && repaired.has_value());
    EXPECT_EQ(plain->image.data, repaired->image.data);

    // The PNG signature, then a cICP chunk of length 0 with only three of its four checksum bytes.
    // The cut must not run past the end, and the 8-byte signature is all that remains.
    const std::vector<std::uint8_t> tiny{137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 0, 'c', 'I', 'C', 'P', 1, 2, 3};
    EXPECT_EQ(raster::png_without_cicp(tiny), std::vector<std::uint8_t>(tiny.begin(), tiny.begin() + 8));
}

TEST(Content, AJpegNamedTifIsReadAsAJpeg) {
    const fs::path path = raw_fixtures::scratch_dir() / "really-a-jpeg.tif";
    // The content decides which reader is used, not the extension.
    raw_fixtures::write_jpeg(path, 8, 8, 3, std::vector<std::uint8_t>(8 * 8 * 3, 128));
    const auto r = decode(path);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(r->image.width, 8u);
}

TEST(RealFiles, OrientationValuesOfTheEightJpegs) {
    for (int v = 1; v <= 8; ++v) {
        const std::string rel = "jpeg/orientation/f" + std::to_string(v) + "-exif.jpg";
        ORVANE_REQUIRE_TESTDATA(rel);
        const auto r = decode(orvane_test::testdata(rel));
        ASSERT_TRUE(r.has_value()) << rel << ": " << r.error().text();
        // The file's orientation value is passed on in the result, where a caller can act on it.
        EXPECT_EQ(r->orientation, v) << rel;
    }
}

TEST(RealFiles, TheSameTiffInEveryLayoutGivesTheSamePixels) {
    ORVANE_REQUIRE_TESTDATA("tiff/tiff_16bit_RGB.tiff");
    const auto chunky = decode(orvane_test::testdata("tiff/tiff_16bit_RGB.tiff"));
    ASSERT_TRUE(chunky.has_value()) << chunky.error().text();
    for (const char* rel : {"tiff/tiff_strip_planar_16bit_RGB.tiff", "tiff/tiff_tiled_planar_16bit_RGB.tiff"}) {
        const auto other = decode(orvane_test::testdata(rel));
        ASSERT_TRUE(other.has_value()) << rel << ": " << other.error().text();
        // Planes, strips and tiles hold the same 16-bit numbers, so the results must be identical,
        // with no tolerance.
        EXPECT_EQ(other->image.data, chunky->image.data) << rel;
    }
    // 8-bit, 16-bit, tiled and PNG copies of one picture agree to 8-bit precision.
    const auto base = decode(orvane_test::testdata("tiff/video-001.tiff"));
    ASSERT_TRUE(base.has_value()) << base.error().text();
    for (const char* rel : {"tiff/video-001-16bit.tiff", "tiff/video-001-tile-64x64.tiff", "tiff/video-001.png"}) {
        const auto other = decode(orvane_test::testdata(rel));
        ASSERT_TRUE(other.has_value()) << rel << ": " << other.error().text();
        ASSERT_EQ(other->image.data.size(), base->image.data.size()) << rel;
        float worst = 0.0f;
        for (std::size_t i = 0; i < base->image.data.size(); ++i)
            worst = std::max(worst, std::fabs(other->image.data[i] - base->image.data[i]));
        // In linear light one 8-bit step near white on the sRGB curve is about 0.009, so the limit
        // allows for one such step.
        EXPECT_LT(worst, 0.01f) << rel;
    }
}

TEST(RealFiles, AdobeRgbJpegKeepsItsPrimaries) {
    ORVANE_REQUIRE_TESTDATA("jpeg/rocket-adobergb.jpg");
    const auto r = decode(orvane_test::testdata("jpeg/rocket-adobergb.jpg"));
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_TRUE(r->image.profile_matrix);
    ASSERT_TRUE(r->image.matrix.has_value());
    const auto m =
        raster::profile_matrix(profiles::make(profiles::Builtin::AdobeRgb), raster::linear_working_profile());
    // A small tolerance, because the file's embedded profile has its own rounded numbers, which
    // need not equal the built-in ones.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR((*r->image.matrix)[i][j], (*m)[i][j], 2e-3f);
}

TEST(RealFiles, DamagedTiffsAndExifNeverCrash) {
    for (const char* rel :
         {"tiff/malformed/minimal_IFD_with_endless_loop.tif", "tiff/malformed/minimal_IFD_incomplete.tif",
          "tiff/malformed/minimal_tag_points_outside_filesize.tif",
          "tiff/malformed/minimal_exifidf_offset_is_zero.tiff", "jpeg/corrupt/huge_tag_exif.jpg",
          "jpeg/corrupt/infinite_loop_exif.jpg", "jpeg/corrupt/max_uint32_exif.jpg", "tiff/rgba-float32-icc.tiff",
          "tiff/video-001-gray-16bit.tiff", "png/hdr_room-16bit-hlg-icc.png"}) {
        // Missing samples are passed over one at a time, so the rest are still tried.
        if (!fs::exists(orvane_test::testdata(rel))) continue;
        const auto r = decode(orvane_test::testdata(rel), true);
        if (r.has_value()) {
            // Either outcome is allowed, but it must be consistent: an image has three samples per
            // pixel even when the file is grey or has an alpha channel, and a failure has a text.
            EXPECT_EQ(r->image.data.size(), r->image.pixel_count() * 3) << rel;
        } else {
            EXPECT_FALSE(r.error().text().empty()) << rel;
        }
    }
}

}  // namespace

namespace {

// A matrix/tone-curve profile with the given primaries (D65 white) and one
// tone curve for all three channels, as a file would embed it.
cms::Profile shaper_profile(cmsCIExyYTRIPLE primaries, cmsToneCurve* curve) {
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE h = cmsCreateRGBProfile(&d65, &primaries, curves);
    // The new profile has its own copies of the curve, so freeing it once here is enough although
    // the array names it three times.
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    // With a null buffer the call only reports the size needed; the second call then fills the
    // bytes.
    cmsSaveProfileToMem(h, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(h, bytes.data(), &size);
    cmsCloseProfile(h);
    auto p = cms::Profile::from_icc(bytes);
    EXPECT_TRUE(p.has_value());
    return std::move(*p);
}

struct ShaperCase {
    const char* name;
    // A plain function pointer: the lambdas in the table capture nothing and convert to it.
    cms::Profile (*make)();
    bool embedded;  // read from a file's bytes, as the linearised profiles are
};

const cmsCIExyYTRIPLE srgb_primaries{{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};

const ShaperCase shaper_cases[] = {
    {"sRGB, parametric curves", [] { return cms::Profile::srgb(); }, false},
    {"sRGB primaries, parametric curve from a file",
     [] {
         // Parameters of lcms curve type 4 in order: gamma, a, b, c, d. The value is (a * x +
         // b)^gamma from d upward and c * x below, which is the sRGB curve.
         const double p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
         return shaper_profile(srgb_primaries, cmsBuildParametricToneCurve(nullptr, 4, p));
     },
     true},
    {"Adobe RGB, gamma curve",
     [] { return shaper_profile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, cmsBuildGamma(nullptr, 2.19921875)); },
     true},
    {"ProPhoto-like, gamma 1.8",
     [] { return shaper_profile({{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, cmsBuildGamma(nullptr, 1.8)); },
     true},
    {"table curve",
     [] {
         std::vector<cmsUInt16Number> table(1024);
         // Entry i holds (i / 1023)^2.2 scaled to 16 bits, so the last of the 1024 entries is
         // exactly 65535.
         for (std::size_t i = 0; i < table.size(); ++i)
             table[i] = static_cast<cmsUInt16Number>(std::lround(65535.0 * std::pow(i / 1023.0, 2.2)));
         return shaper_profile(srgb_primaries, cmsBuildTabulatedToneCurve16(nullptr, 1024, table.data()));
     },
     true},
};

// Every level of each channel (with the other channels at other levels),
// then a few samples that are no level (halved pixels, out of range).
core::Samples level_samples(std::uint32_t levels) {
    core::Samples s;
    for (std::uint32_t k = 0; k <= levels; ++k) {
        // With 255 levels, k = 1 gives the pixel (1, 252, 32). Both factors are odd and levels + 1
        // is a power of two here, so each channel still meets every level once. The larger product
        // can wrap in 32 bits, which does no harm because 65,536 divides 2^32.
        for (const std::uint32_t other : {k, (k * 7919u + 13u) % (levels + 1), (k * 104729u + 7u) % (levels + 1)})
            s.push_back(static_cast<float>(other) / static_cast<float>(levels));
    }
    // These values fall between levels, or almost at 0 or 1, so a lookup by level alone would get
    // them wrong.
    for (const float v : {0.5f / 255.0f, 127.5f / 255.0f, 0.3333f, 1e-7f, 0.99999f, 1.0f})
        s.insert(s.end(), {v, 1.0f - v, v * 0.5f});
    return s;
}

}  // namespace

// Linearising by the tone curves gives exactly the float transform's values
// to the linear copy of a profile read from a file, for 8-bit and 16-bit levels and any other
// sample; with the matrix to the working space it stays within 2e-7 of
// the transform (a few float roundings of values up to 1).
TEST(Linearise, MatchesTheFloatTransform) {
    const cms::Profile working = raster::linear_working_profile();
    for (const ShaperCase& c : shaper_cases) {
        const cms::Profile source = c.make();
        ASSERT_TRUE(raster::matrix_shaper(source)) << c.name;
        // raster::linear changes the profile it is given, so it works on a copy; the source must
        // keep its curves for the transforms below.
        auto linear_copy = source.copy();
        ASSERT_TRUE(linear_copy.has_value());
        raster::linear(*linear_copy);
        for (const std::uint32_t levels : {255u, 65535u}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << levels << " levels");
            const core::Samples in = level_samples(levels);

            // Source and target share their primaries, so the transform amounts to the tone curves
            // alone. That is why linearise gets no matrix in the next line.
            const auto own = raster::transform_layout(in, source, *linear_copy, cms::Layout::Rgb);
            const auto fast_own = raster::linearise(in, source, std::nullopt, levels);
            ASSERT_TRUE(own.has_value() && fast_own.has_value());
            ASSERT_EQ(own->size(), fast_own->size());
            std::size_t differ = 0;
            for (std::size_t i = 0; i < own->size(); ++i) differ += (*own)[i] != (*fast_own)[i];
            // Exact equality is asked only of profiles that were read from bytes. The sRGB profile
            // made in memory is held to the tolerance further down.
            if (c.embedded) EXPECT_EQ(differ, 0u);

            const auto to_working = raster::transform_layout(in, source, working, cms::Layout::Rgb);
            const auto fast_working =
                raster::linearise(in, source, raster::shaper_matrix(source, working), levels);
            ASSERT_TRUE(to_working.has_value() && fast_working.has_value());
            double worst = 0;
            // The difference is taken in double so that the subtraction adds no float rounding to
            // an error this small.
            for (std::size_t i = 0; i < to_working->size(); ++i)
                worst = std::max(worst, std::fabs(double{(*to_working)[i]} - double{(*fast_working)[i]}));
            EXPECT_LE(worst, 2e-7);
        }
    }
}
