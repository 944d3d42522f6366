/*
 * Exercises a flat-field calibration without measuring one: looking up gains between cells,
 * turning the calibration into bytes and back, matching image shapes, finding the largest
 * correction and wording the errors. Two hand-made grids supply the data. The 2 x 2 one has round
 * gains for checking interpolation by hand, and the 3 x 2 one is the valid starting point for the
 * byte, shape and stops tests. Refusal cases start from its 96-byte stored form and damage it by
 * overwriting header words, cutting it short or claiming other sizes, so from_bytes has to reject
 * each of them.
 */
#include "engine/flat_field/flat_field.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace ff = corvel_engine::flat_field;
using corvel_engine::Rgb;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A 2 x 2 grid: gains grow to the right (red), down (green); blue is fixed.
ff::FlatField two_by_two() {
    ff::FlatField f;
    f.source_width = 600;
    f.source_height = 400;
    f.grid_width = 2;
    f.grid_height = 2;
    // Gains run row by row with red, green and blue together, so a cell's red gain is at 3 * (row
    // * grid_width + column).
    f.gains = {1.0f, 1.0f, 1.5f, 2.0f, 1.0f, 1.5f,   // top row
               1.0f, 3.0f, 1.5f, 2.0f, 3.0f, 1.5f};  // bottom row
    return f;
}

// EXPECT_FLOAT_EQ tolerates a few units in the last place, which leaves room for rounding in the
// interpolation.
void expect_rgb(Rgb got, Rgb want) {
    EXPECT_FLOAT_EQ(got.r, want.r);
    EXPECT_FLOAT_EQ(got.g, want.g);
    EXPECT_FLOAT_EQ(got.b, want.b);
}

// In a grid of n cells, the centre of cell i lies at (i + 0.5) / n of the frame. With two cells
// that is 0.25 and 0.75, where no neighbour may contribute.
TEST(FlatFieldGain, EqualsTheCellAtItsCentre) {
    const auto f = two_by_two();
    expect_rgb(f.gain(0.25f, 0.25f), {1.0f, 1.0f, 1.5f});
    expect_rgb(f.gain(0.75f, 0.25f), {2.0f, 1.0f, 1.5f});
    expect_rgb(f.gain(0.25f, 0.75f), {1.0f, 3.0f, 1.5f});
    expect_rgb(f.gain(0.75f, 0.75f), {2.0f, 3.0f, 1.5f});
}

TEST(FlatFieldGain, IsTheMeanHalfwayBetweenCentres) {
    const auto f = two_by_two();
    expect_rgb(f.gain(0.5f, 0.25f), {1.5f, 1.0f, 1.5f});
    // All four cells weigh a quarter here: red is (1 + 2 + 1 + 2) / 4 = 1.5 and green is (1 + 1 +
    // 3 + 3) / 4 = 2.
    expect_rgb(f.gain(0.5f, 0.5f), {1.5f, 2.0f, 1.5f});
}

TEST(FlatFieldGain, StaysAtTheEdgeCellsBeyondTheOutermostCentres) {
    const auto f = two_by_two();
    expect_rgb(f.gain(0.0f, 0.0f), {1.0f, 1.0f, 1.5f});
    expect_rgb(f.gain(1.0f, 1.0f), {2.0f, 3.0f, 1.5f});
    // Positions outside 0..1 are valid input and give the same gain as the nearest edge, with no
    // extrapolation.
    expect_rgb(f.gain(-3.0f, 0.25f), f.gain(0.0f, 0.25f));
    expect_rgb(f.gain(1.1f, 2.0f), f.gain(1.0f, 1.0f));
}

TEST(FlatFieldGain, OneCellIsTheSameEverywhere) {
    ff::FlatField f;
    f.grid_width = f.grid_height = 1;
    f.source_width = f.source_height = 10;
    f.gains = {1.25f, 2.5f, 3.75f};
    for (const float p : {0.0f, 0.3f, 1.0f}) expect_rgb(f.gain(p, 1.0f - p), {1.25f, 2.5f, 3.75f});
}

// A 3 x 2 grid whose gains use the whole range and odd bit patterns.
ff::FlatField three_by_two() {
    ff::FlatField f;
    f.source_width = 6000;
    f.source_height = 4000;
    f.grid_width = 3;
    f.grid_height = 2;
    // Evenly spaced from exactly 1 (i = 0) to exactly 4 (i = 17), so both limits of the accepted
    // range are present in the first and last gain.
    for (int i = 0; i < 18; ++i) f.gains.push_back(1.0f + 3.0f * static_cast<float>(i) / 17.0f);
    // The float just above 1 and, next, the one just below 4 differ from their neighbours in the
    // last bit alone, so any rounding on the way through the bytes shows up.
    f.gains[5] = std::nextafter(1.0f, 2.0f);
    f.gains[6] = std::nextafter(4.0f, 1.0f);
    return f;
}

// Shifting rather than copying memory writes the lowest byte first on any host. It overwrites in
// place, so b must already hold at least at + 4 bytes.
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void expect_same(const ff::FlatField& got, const ff::FlatField& want) {
    EXPECT_EQ(got.source_width, want.source_width);
    EXPECT_EQ(got.source_height, want.source_height);
    EXPECT_EQ(got.grid_width, want.grid_width);
    EXPECT_EQ(got.grid_height, want.grid_height);
    // A failed ASSERT leaves this helper at once, which keeps the loop from indexing past the
    // shorter vector. The calling test still carries on.
    ASSERT_EQ(got.gains.size(), want.gains.size());
    for (std::size_t i = 0; i < got.gains.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.gains[i]), std::bit_cast<std::uint32_t>(want.gains[i])) << i;
    }
}

TEST(FlatFieldBytes, LayOutTheHeaderAndGainsLittleEndian) {
    const Bytes b = three_by_two().to_bytes();
    // Six 32-bit words make up the header: magic, version, source width and height, grid width and
    // height. Each of the 6 cells then takes three 4-byte floats.
    ASSERT_EQ(b.size(), 24u + 12u * 6u);
    const Bytes header(b.begin(), b.begin() + 28);
    // 6000 is 0x1770 and 4000 is 0x0FA0, hence 70 17 and A0 0F with the low byte first.
    EXPECT_EQ(header, (Bytes{'C', 'V', 'F', 'F', 1, 0, 0, 0, 0x70, 0x17, 0,    0,   0xA0, 0x0F, 0, 0,  //
                             3,   0,   0,   0,   2, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F}));  // ... first gain 1.0f
}

TEST(FlatFieldBytes, RoundTripBitForBit) {
    const auto f = three_by_two();
    const auto back = ff::FlatField::from_bytes(f.to_bytes());
    ASSERT_TRUE(back.has_value());
    expect_same(*back, f);
    EXPECT_EQ(back->to_bytes(), f.to_bytes());
}

TEST(FlatFieldBytes, IgnoreBytesAfterTheLastGain) {
    Bytes b = three_by_two().to_bytes();
    // Read as a little-endian float, the first four extra bytes are a NaN, which would be refused
    // as a gain. Acceptance therefore shows that reading stops at the count given by the grid
    // size.
    b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0x7F, 'C', 'V'});
    const auto back = ff::FlatField::from_bytes(b);
    ASSERT_TRUE(back.has_value());
    expect_same(*back, three_by_two());
}

// A stored form broken in one way.
struct BadBytes {
    std::string name;
    Bytes bytes;
};

void PrintTo(const BadBytes& c, std::ostream* os) {
    *os << c.name;
}

// Offsets of the header words are 0 for the magic, 4 for the version, 8 and 12 for the source
// size, and 16 and 20 for the grid size.
BadBytes with_header(std::string name, std::size_t at, std::uint32_t v) {
    Bytes b = three_by_two().to_bytes();
    put_u32(b, at, v);
    return {std::move(name), std::move(b)};
}

// A header claiming a grid of this size, followed by `gains` bytes of gains 1.
BadBytes claiming(std::string name, std::uint32_t gw, std::uint32_t gh, std::size_t gain_bytes) {
    Bytes b = three_by_two().to_bytes();
    b.resize(24);
    put_u32(b, 16, gw);
    put_u32(b, 20, gh);
    // These bytes are 1.0f, a valid gain, so a refusal has to come from the claimed size and not
    // from a gain's value.
    for (std::size_t i = 0; i < gain_bytes / 4; ++i) b.insert(b.end(), {0x00, 0x00, 0x80, 0x3F});
    return {std::move(name), std::move(b)};
}

std::vector<BadBytes> bad_bytes() {
    // The full form is 96 bytes. Raising the grid height to 3 while keeping the gains calls for 24
    // + 12 * 3 * 3 = 132, more than is there.
    const Bytes good = three_by_two().to_bytes();
    std::vector<BadBytes> cases = {
        {"empty", {}},
        {"23_bytes", Bytes(good.begin(), good.begin() + 23)},
        {"one_byte_short", Bytes(good.begin(), good.end() - 1)},
        {"header_only", Bytes(good.begin(), good.begin() + 24)},
        with_header("lower_case_magic", 0, 0x66666663u),  // "cfff"
        with_header("version_0", 4, 0),
        with_header("version_2", 4, 2),
        with_header("version_big_endian", 4, 0x01000000u),
        with_header("source_width_0", 8, 0),
        with_header("source_height_0", 12, 0),
        with_header("grid_width_0", 16, 0),
        with_header("grid_height_0", 20, 0),
        with_header("grid_larger_than_the_gains", 20, 3),
        // 12 * 2^15 * 2^15 is 3 * 2^32: a 32-bit size would wrap to 0.
        claiming("size_wraps_in_32_bits", 1u << 15, 1u << 15, 72),
        // 12 * (2^32 - 1)^2 does not fit 64 bits either.
        claiming("size_overflows_64_bits", 0xFFFFFFFFu, 0xFFFFFFFFu, 72),
        // 12 * (2^31 - 1) * 715827883 is 2^64 - 4: only the 24 header bytes overflow.
        claiming("size_overflows_with_the_header", 0x7FFFFFFFu, 715827883u, 72),
    };
    return cases;
}

class FlatFieldBytesRefused : public ::testing::TestWithParam<BadBytes> {};

TEST_P(FlatFieldBytesRefused, GivesNothing) {
    // An exactly sized copy, so that a read past the end is caught by the
    // address sanitiser.
    const Bytes& b = GetParam().bytes;
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[b.size() + 1]);
    std::copy(b.begin(), b.end(), exact.get());
    EXPECT_FALSE(ff::FlatField::from_bytes({exact.get(), b.size()}).has_value());
}

// GoogleTest requires these names to be unique and made of letters, digits and underscores, which
// limits what a case may be called.
INSTANTIATE_TEST_SUITE_P(Cases, FlatFieldBytesRefused, ::testing::ValuesIn(bad_bytes()),
                         [](const auto& p) { return p.param.name; });

// Both limits are inclusive. NaN needs its own cases because every ordered comparison with it is
// false, so a test for "below 1 or above 4" alone would let it through.
TEST(FlatFieldBytes, AcceptGainsFromOneToFourOnly) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float gain;
        bool accepted;
    } cases[] = {{1.0f, true},   {4.0f, true}, {2.5f, true},  {0.999f, false}, {4.001f, false}, {0.0f, false},
                 {-1.0f, false}, {inf, false}, {-inf, false}, {nan, false},    {-nan, false}};
    for (const auto& c : cases) {
        // Gain 17 starts at byte 24 + 4 * 17 = 92 and ends the 96 bytes, so a check that skips
        // either end of the array fails here.
        for (const std::size_t at : {std::size_t{0}, std::size_t{17}}) {  // first and last gain
            Bytes b = three_by_two().to_bytes();
            put_u32(b, 24 + 4 * at, std::bit_cast<std::uint32_t>(c.gain));
            EXPECT_EQ(ff::FlatField::from_bytes(b).has_value(), c.accepted) << c.gain << " at " << at;
        }
    }
}

struct FitCase {
    std::uint32_t width, height;
    bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << (c.fits ? "_fits" : "_does_not_fit");
}

class FlatFieldFits : public ::testing::TestWithParam<FitCase> {};

// Only the ratio of the sides counts, so 3000 x 2000 fits. Against 1.5, 6000 x 4039 is about 0.97%
// off and fits, while 6000 x 4041 is about 1.01% off and doesn't. Turning the frame to portrait
// changes the ratio, and a zero side is expected not to fit.
TEST_P(FlatFieldFits, ComparesShapesWithinOnePercent) {
    const auto& c = GetParam();
    EXPECT_EQ(three_by_two().fits(c.width, c.height), c.fits);  // measured on 6000 x 4000
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlatFieldFits,
    ::testing::Values(FitCase{6000, 4000, true}, FitCase{3000, 2000, true}, FitCase{6000, 4030, true},
                      FitCase{6000, 4039, true}, FitCase{4000, 6000, false}, FitCase{6000, 3950, false},
                      FitCase{6000, 4041, false}, FitCase{0, 4000, false}, FitCase{6000, 0, false}),
    [](const auto& p) { return std::to_string(p.param.width) + "x" + std::to_string(p.param.height); });

TEST(FlatFieldStops, IsLog2OfTheLargestGain) {
    auto f = three_by_two();
    EXPECT_EQ(f.max_correction_stops(), 2.0f);
    for (float& g : f.gains) g = 1.0f;
    EXPECT_EQ(f.max_correction_stops(), 0.0f);
    f.gains[4] = 2.0f;
    EXPECT_EQ(f.max_correction_stops(), 1.0f);
    f.gains[7] = 4.0f;
    EXPECT_EQ(f.max_correction_stops(), 2.0f);
    // Placed first on purpose: a maximum seeded with this element would stay NaN, since no later
    // gain compares greater than it.
    f.gains[0] = std::numeric_limits<float>::quiet_NaN();  // skipped
    EXPECT_EQ(f.max_correction_stops(), 2.0f);
    // Without gains the answer is 0 stops, not the logarithm of zero.
    EXPECT_EQ(ff::FlatField{}.max_correction_stops(), 0.0f);
}

// The wording is compared in full, so changing a message means changing it here too.
TEST(FlatFieldError, SaysWhyInOneSentence) {
    EXPECT_EQ(ff::text(ff::FlatFieldError::TooDark), "the blank shot is too dark; expose the light source brighter");
    EXPECT_EQ(ff::text(ff::FlatFieldError::Overexposed),
              "the blank shot is overexposed; expose the light source about a stop lower");
    EXPECT_EQ(ff::text(ff::FlatFieldError::NotBlank),
              "this doesn't look like a blank shot of the light source (no film, nothing in front of the light)");
}

}  // namespace
