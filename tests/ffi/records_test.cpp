// Bridge records: encoded sizes, exact round trips (NaN payloads included),
// and whole-record failures.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "ffi/records/analysis.hpp"
#include "ffi/records/catalog.hpp"
#include "ffi/records/settings.hpp"

namespace ffi = corvel_engine::ffi;
using ffi_test::Bytes;
using ffi_test::cat;
using ffi_test::encode;
using ffi_test::read_failure;

namespace {

// Reinterprets the 32 bits instead of converting the number: 0x7FC01234 becomes a NaN with that
// exact payload, where a numeric conversion would give an ordinary value of about 2.1 billion.
float bits(std::uint32_t b) {
    return std::bit_cast<float>(b);
}

// Fills the matrix with the 3 × 3 identity and leaves the other fields at their defaults. The 123
// bytes expected of an analysis below are counted with these nine values in place.
ffi::Analysis analysis_with_matrix() {
    ffi::Analysis a;
    a.density_matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return a;
}

// Writes, reads back and writes again: the bytes must not change.
template <class T>
void expect_round_trip(const T& v) {
    // Bytes are compared, not records: a NaN never equals itself, so comparing the records as
    // values would fail even when the payload survived.
    const Bytes first = encode(v);
    const T back = ffi::lift<T>(first);
    EXPECT_EQ(encode(back), first);
}

}  // namespace

TEST(Records, EncodedSizes) {
    ffi::ConversionSettings rect;
    // The mode holds one alternative at a time, so the size moves by the payload of the chosen
    // one: 16 bytes more than the default for Rect, 12 for Values.
    rect.base.mode = ffi::BaseSetting::Rect{};
    ffi::ConversionSettings values;
    values.base.mode = ffi::BaseSetting::Values{};
    ffi::Analysis framed = analysis_with_matrix();
    // An absent optional already costs one byte, its presence flag, which is part of the 123.
    // Filling in both crops therefore adds just their contents, 2 × 16 = 32.
    framed.frame = ffi::CropRect{};
    framed.picture = ffi::CropRect{};
    ffi::Analysis with_sums = analysis_with_matrix();
    // Adds 80 bytes: nine 8-byte numbers make 72, and each of the two lists has a 4-byte count in
    // front.
    with_sums.slope_stats = ffi::SlopeStats{1, 2, 3, {1, 2, 3}, {4, 5, 6}};
    // Adds up to 3104: four 4-byte dimensions (16), a count and 8 pixel bytes (12), a count and
    // 768 histogram entries of 4 bytes (4 + 3072).
    ffi::PreviewImage preview{2, 1, 2, 1, std::vector<std::uint8_t>(8), std::vector<std::uint32_t>(768)};

    struct Case {
        const char* what;
        std::size_t size;
        std::size_t expected;
    };
    // The expected sizes are written out by hand, so a field that is added, dropped or changes
    // width in one of these records fails its row. Fields follow each other without padding, which
    // is why sizes such as 3, 5, 9 and 26 occur.
    const Case cases[] = {
        {"settings", encode(ffi::ConversionSettings{}).size(), 332},
        {"settings, base Rect", encode(rect).size(), 332 + 16},
        {"settings, base Values", encode(values).size(), 332 + 12},
        {"spot", encode(ffi::Spot{}).size(), 26},
        {"Look", encode(ffi::Look{}).size(), 42},
        {"analysis", encode(analysis_with_matrix()).size(), 123},
        {"analysis with frame and picture", encode(framed).size(), 123 + 32},
        {"analysis with slope sums", encode(with_sums).size(), 123 + 80},
        {"2 x 1 preview", encode(preview).size(), 3104},
        {"point", encode(ffi::Point{}).size(), 8},
        {"levels", encode(ffi::Levels{}).size(), 20},
        {"levels set", encode(ffi::LevelsSet{}).size(), 80},
        {"wheel", encode(ffi::Wheel{}).size(), 12},
        {"colour grading", encode(ffi::ColorGrading{}).size(), 56},
        {"scan profile", encode(ffi::ScanProfile{}).size(), 9},
        {"crop", encode(ffi::CropRect{}).size(), 16},
        {"orientation", encode(ffi::Orientation{}).size(), 3},
        {"rgb", encode(ffi::Rgb{}).size(), 12},
        {"sharpening", encode(ffi::Sharpening{}).size(), 12},
        {"vignette", encode(ffi::Vignette{}).size(), 20},
        {"grain", encode(ffi::Grain{}).size(), 12},
        {"auto tone", encode(ffi::AutoTone{}).size(), 24},
        {"film guess", encode(ffi::FilmGuess{}).size(), 5},
        {"size", encode(ffi::Size{}).size(), 8},
    };
    // EXPECT rather than ASSERT lets one run report each row that is off, named by its label.
    for (const Case& c : cases) EXPECT_EQ(c.size, c.expected) << c.what;
}

TEST(Records, NanPayloadsComeBackBitForBit) {
    // Bit 22, the top mantissa bit, is set here, which marks a quiet NaN.
    const float quiet = bits(0x7FC01234u);
    // Here bit 22 is clear, so the NaN is signalling. Arithmetic or a trip through double may
    // quieten it to 0xFFE00001, so this value shows whether the codec moves raw bits.
    const float signalling = bits(0xFFA00001u);
    ffi::ConversionSettings s;
    s.exposure = quiet;
    s.auto_exposure = signalling;
    s.neutral_point = ffi::Point{signalling, quiet};
    s.density_matrix = std::vector<float>(9, quiet);
    // Each optional part of the spot is filled in, so the NaNs also pass through a nested source,
    // mask and list of points and not just through top-level floats.
    s.spots.push_back(ffi::Spot{quiet,
                                signalling,
                                0.1f,
                                ffi::Point{quiet, quiet},
                                true,
                                ffi::SpotMask{quiet, 0, 1, 1, 2, 2, "0f"},
                                {{signalling, quiet}},
                                true,
                                quiet,
                                signalling,
                                false});
    s.adjustments.hsl.hue = {quiet, signalling};
    s.crop_ratio = quiet;
    s.look =
        ffi::Look{"id", "name", "", "", 1, true, {{quiet, 0}}, {}, {}, {}, std::vector<float>(9, signalling), quiet};

    const Bytes written = encode(s);
    const auto back = ffi::lift<ffi::ConversionSettings>(written);
    EXPECT_EQ(encode(back), written);
    // Equal bytes don't show which field a value landed in, so a few are checked by name: a plain
    // float, two optionals and one inside a list.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back.exposure), 0x7FC01234u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*back.auto_exposure), 0xFFA00001u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back.spots[0].opacity), 0xFFA00001u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*back.crop_ratio), 0x7FC01234u);

    ffi::Analysis a = analysis_with_matrix();
    a.auto_exposure = quiet;
    // The same check for a 64-bit field. The low bits 0xBAD would be lost if the value passed
    // through a float, whose mantissa has 23 bits against the 52 of a double.
    a.slope_stats = ffi::SlopeStats{std::bit_cast<double>(0x7FF8000000000BADull), 0, 0, {0, 0, 0}, {0, 0, 0}};
    expect_round_trip(a);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ffi::lift<ffi::Analysis>(encode(a)).slope_stats->n), 0x7FF8000000000BADull);
}

TEST(Records, EveryRecordRoundTrips) {
    // The sample values below differ from field to field where they can, and mix present with
    // absent optionals, so a reader that takes fields in another order than the writer tends to
    // show.
    expect_round_trip(
        ffi::RollRecord{"r", "/rolls/a", Bytes{1, 2}, "T", std::nullopt, 12, "{}", ffi::FilmType::BlackAndWhite});
    expect_round_trip(ffi::ImageRecord{"i", "a.nef", "{}", 3, "Red", "note", true});
    expect_round_trip(ffi::FoundImage{"i", "r", "/f", "a.nef", std::nullopt, 5, std::nullopt, "n", false});
    expect_round_trip(ffi::HistoryEntry{"h", -1, "{}", 2, std::nullopt, "v1"});
    // 1700000000000 is above 2^32, so a reader that kept 32 bits of it would change the second
    // encoding.
    expect_round_trip(ffi::ProjectRecord{"p", "Project", 4, 1700000000000});
    expect_round_trip(ffi::TagCount{"summer", 7});
    expect_round_trip(ffi::ImageTags{"i", {"a", "b"}});
    expect_round_trip(ffi::ImportedEdits{"a.nef", "{}", 1, "Blue"});
    expect_round_trip(ffi::ImageRename{"i", "b.nef"});
    expect_round_trip(ffi::Calibration{"c", "Light", "Nikon Z 9", "blank.nef", 5, 0.75f, 6000, 4000});
    expect_round_trip(ffi::SmartFolder{"builtin.bw", "Black & White",
                                       ffi::SmartRule{"", {ffi::FilmType::BlackAndWhite}, 0, std::nullopt, false, 30},
                                       true});
    expect_round_trip(ffi::SettingsChange{"Tone", "Exposure", "+0.00", "+0.30"});
    expect_round_trip(ffi::IndexRefresh{10, 2, true, false});
    expect_round_trip(ffi::ScanInfo{6000, 4000, true, "Nikon", "Z 9", "read as linear", {1, true, false}});
    expect_round_trip(ffi::DustCandidate{0.5f, 0.5f, 0.01f, 1.5f, ffi::SpotMask{0, 0, 1, 1, 3, 1, "05"}});
    expect_round_trip(ffi::ExportMetadata{"caption", std::nullopt, 4, "Green", {"a", "b"}, "2025-07"});
    expect_round_trip(ffi::PhotoMetadata{
        "cam", std::nullopt, "50 mm", "1/125 s", std::nullopt, std::nullopt, {{"Exposure", "F number", "f/8"}}});
    expect_round_trip(ffi::Preset{"id", "Warm", {ffi::PresetGroup::Tone, ffi::PresetGroup::Effects}, "{}"});
    expect_round_trip(ffi::ExportFormat{ffi::ExportFormat::Png16{}});
}

TEST(Records, HslBandsCrossWithTheirCount) {
    // The bands are a counted list, not a fixed array: three different lengths must each come back
    // as they went, with the untouched lists of the record still equal to their defaults.
    for (const std::size_t bands : {3u, 8u, 12u}) {
        ffi::Hsl hsl;
        hsl.hue.assign(bands, 1.0f);
        const auto back = ffi::lift<ffi::Hsl>(encode(hsl));
        EXPECT_EQ(back.hue.size(), bands);
        EXPECT_EQ(back, hsl);
    }
}

TEST(Records, WholeRecordFailsAtItsFirstBadByte) {
    const Bytes settings = encode(ffi::ConversionSettings{});
    EXPECT_EQ(ffi::lift<ffi::ConversionSettings>(settings), ffi::ConversionSettings{});
    // Lifting must use up the whole buffer. The record itself reads well here, and the single byte
    // left over fails it.
    EXPECT_EQ(read_failure<ffi::ConversionSettings>(cat(settings, Bytes{0})),
              "junk data left in buffer after lifting (count: 1)");
    // With the last byte cut off, each earlier field still reads; the last one needs 1 byte and
    // finds 0, which is what the message reports.
    EXPECT_EQ(read_failure<ffi::ConversionSettings>(Bytes(settings.begin(), settings.end() - 1)),
              "not enough bytes remaining in buffer (0 < 1)");

    Bytes spot = encode(ffi::Spot{});
    // 3 × 4 + 1 = 13. A Boolean is accepted as 0 or 1, so 2 is refused.
    spot[13] = 2;  // `fill`, after three floats and the absent source
    EXPECT_EQ(read_failure<ffi::Spot>(spot), "unexpected byte for Boolean");

    Bytes look = encode(ffi::Look{});
    // An empty string is just its 4-byte length, so the offset is 4 × 4 + 4 = 20. A new field
    // ahead of this one would shift it.
    look[4 * 4 + 4] = 2;  // `monochrome`, after four empty strings and the format version
    EXPECT_EQ(read_failure<ffi::Look>(look), "unexpected byte for Boolean");
}
