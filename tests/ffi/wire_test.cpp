// The wire form: exact bytes of values, and the exact texts of read failures.
#include "ffi/wire.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "ffi/records/analysis.hpp"
#include "ffi/records/catalog.hpp"
#include "ffi/records/error.hpp"
#include "ffi/records/settings.hpp"

namespace ffi = corvel_engine::ffi;
using ffi_test::Bytes;
using ffi_test::cat;
using ffi_test::encode;
using ffi_test::hex;
using ffi_test::read_failure;
using ffi_test::text;

// Numbers go out with the highest byte first, so 0x1234 becomes 12 34. Strings and sequences start
// with a 4-byte count, optionals with a tag byte of 00 or 01, and enums are a 4-byte number that
// starts at 1. Changing any of these breaks whoever reads the bytes on the other side.
TEST(Wire, ValuesHaveTheirExactBytes) {
    struct Case {
        const char* what;
        // Filled while the table is built, so every encoding runs before the first comparison; an
        // exception in one ends the test with no case compared.
        Bytes written;
        Bytes expected;
    };
    // Each absent optional takes one 00 byte and the film type is itself optional, so Positive is
    // written as tag 01 and then 00000004. The whole record is 4+4+1+1+1+8+1+5 = 25 bytes.
    ffi::RollRecord roll{"", "", std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, ffi::FilmType::Positive};
    ffi::RollRecord with_bookmark = roll;
    // The bookmark is the first field after the two strings. Its single 00 becomes tag 01, count
    // 00000003 and the three bytes, and the later fields move along unchanged.
    with_bookmark.folder_bookmark = Bytes{0xAA, 0xBB, 0xCC};
    // Leaves the last field absent, so the two rolls cover both forms of it: 01 00000004 and a
    // lone 00.
    with_bookmark.film_type.reset();
    // A variant's payload follows its number directly: JPEG 85 is variant 2 and then the byte
    // 0x55, while TIFF has nothing after its number. The three floats of base Values carry no
    // count, unlike a sequence.
    const Case cases[] = {
        {"empty string", encode(std::string()), hex("00 00 00 00")},
        {"absent optional string", encode(std::optional<std::string>()), hex("00")},
        {"present empty string", encode(std::optional<std::string>("")), hex("01 00 00 00 00")},
        {"empty sequence", encode(std::vector<ffi::Spot>()), hex("00 00 00 00")},
        {"first variant", encode(ffi::FilmType::ColorNegative), hex("00 00 00 01")},
        {"Slide", encode(ffi::FilmType::Slide), hex("00 00 00 03")},
        {"f32 1.0", encode(1.0f), hex("3F 80 00 00")},
        {"i64 1", encode(std::int64_t{1}), hex("00 00 00 00 00 00 00 01")},
        {"i32 -2", encode(std::int32_t{-2}), hex("FF FF FF FE")},
        {"u16", encode(std::uint16_t{0x1234}), hex("12 34")},
        {"f64 1.0", encode(1.0), hex("3F F0 00 00 00 00 00 00")},
        {"string", encode(std::string("ab")), hex("00 00 00 02 61 62")},
        {"orientation", encode(ffi::Orientation{2, false, true}), hex("02 00 01")},
        {"Conversion group", encode(ffi::PresetGroup::Conversion), hex("00 00 00 01")},
        {"Effects group", encode(ffi::PresetGroup::Effects), hex("00 00 00 0B")},
        {"EditMark Keep", encode(ffi::EditMark::Keep), hex("00 00 00 01")},
        {"JPEG 85", encode(ffi::ExportFormat{ffi::ExportFormat::Jpeg{85}}), hex("00 00 00 02 55")},
        {"TIFF", encode(ffi::ExportFormat{ffi::ExportFormat::Tiff16{}}), hex("00 00 00 01")},
        {"sure slide", encode(ffi::FilmGuess{ffi::FilmType::Slide, true}), hex("00 00 00 03 01")},
        {"size", encode(ffi::Size{6000, 4000}), hex("00 00 17 70 00 00 0F A0")},
        {"base Values", encode(ffi::BaseSetting{ffi::BaseSetting::Values{{1.0f, 0.0f, 0.0f}}}),
         hex("00 00 00 03 3F800000 00000000 00000000")},
        {"roll without bookmark, Positive", encode(roll),
         hex("00000000 00000000 00 00 00 0000000000000000 00 01 00000004")},
        {"roll with a 3-byte bookmark", encode(with_bookmark),
         hex("00000000 00000000 01 00000003 AABBCC 00 00 0000000000000000 00 00")},
        {"export error", encode(ffi::CorvelError{ffi::CorvelError::Kind::Export, "no"}),
         cat(hex("00 00 00 02 00 00 00 02"), text("no"))},
    };
    // EXPECT rather than ASSERT, so one wrong encoding doesn't hide the others; the name tells
    // which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

TEST(Wire, ReadFailuresHaveTheirExactTexts) {
    struct Case {
        const char* what;
        // Holds the read itself, not its result, so it runs in the loop below. The rows read
        // different types, and the function wrapper gives them one common type.
        std::function<std::string()> failure;
        std::string expected;
    };
    // One row captures this by reference, so it must be declared before the table and outlive the
    // loop.
    const Bytes string_10_of_3 = cat(hex("00 00 00 0A"), text("abc"));
    // Enum rows try numbers just outside the valid range, such as 0 and 5 for FilmType, and the
    // text shows the number as signed: FF FF FF FD reads as -3. A string is checked against its
    // whole length at once (3 < 10), but a byte sequence item by item: with count 3 and two bytes
    // present, both are read and the third fails with 0 < 1. A value that reads well still fails
    // if bytes remain after it.
    const Case cases[] = {
        {"leftover byte after an optional",
         [] { return read_failure<std::optional<std::string>>(hex("01 00 00 00 01 61 FF")); },
         "junk data left in buffer after lifting (count: 1)"},
        {"FilmType 0", [] { return read_failure<ffi::FilmType>(hex("00 00 00 00")); },
         "Invalid FilmType enum value: 0"},
        {"FilmType 5", [] { return read_failure<ffi::FilmType>(hex("00 00 00 05")); },
         "Invalid FilmType enum value: 5"},
        {"FilmType -3", [] { return read_failure<ffi::FilmType>(hex("FF FF FF FD")); },
         "Invalid FilmType enum value: -3"},
        {"string count -1", [] { return read_failure<std::string>(hex("FF FF FF FF")); },
         "number too small to fit in target type"},
        {"sequence count -1", [] { return read_failure<std::vector<float>>(hex("80 00 00 00")); },
         "number too small to fit in target type"},
        {"string of 10 with 3 left", [&] { return read_failure<std::string>(string_10_of_3); },
         "not enough bytes remaining in buffer (3 < 10)"},
        {"bytes of 3 with 2 left", [] { return read_failure<std::vector<std::uint8_t>>(hex("00 00 00 03 01 02")); },
         "not enough bytes remaining in buffer (0 < 1)"},
        {"u32 with 2 left", [] { return read_failure<std::uint32_t>(hex("01 02")); },
         "not enough bytes remaining in buffer (2 < 4)"},
        {"empty buffer", [] { return read_failure<ffi::FilmType>(Bytes{}); },
         "not enough bytes remaining in buffer (0 < 4)"},
        {"bool 2", [] { return read_failure<bool>(hex("02")); }, "unexpected byte for Boolean"},
        {"option tag 2", [] { return read_failure<std::optional<float>>(hex("02")); },
         "unexpected tag byte for Option"},
        {"dye set 2", [] { return read_failure<ffi::ScanProfile>(hex("01 00000001 00000002")); },
         "Invalid DyeSet enum value: 2"},
        {"light 7", [] { return read_failure<ffi::ScanLight>(hex("00000007")); }, "Invalid ScanLight enum value: 7"},
        {"base 4", [] { return read_failure<ffi::BaseSetting>(hex("00000004")); }, "Invalid BaseSetting enum value: 4"},
        {"balance 3", [] { return read_failure<ffi::BalanceMode>(hex("00000003")); },
         "Invalid BalanceMode enum value: 3"},
        {"preset group 12", [] { return read_failure<ffi::PresetGroup>(hex("0000000C")); },
         "Invalid PresetGroup enum value: 12"},
        {"preset group 0", [] { return read_failure<ffi::PresetGroup>(hex("00000000")); },
         "Invalid PresetGroup enum value: 0"},
        {"warning 4", [] { return read_failure<ffi::AnalysisWarning>(hex("00000004")); },
         "Invalid AnalysisWarning enum value: 4"},
        {"output space 5", [] { return read_failure<ffi::OutputSpace>(hex("00000005")); },
         "Invalid OutputSpace enum value: 5"},
        {"export format 4", [] { return read_failure<ffi::ExportFormat>(hex("00000004")); },
         "Invalid ExportFormat enum value: 4"},
        {"export format with a spare byte", [] { return read_failure<ffi::ExportFormat>(hex("00000001 00 00")); },
         "junk data left in buffer after lifting (count: 2)"},
        {"edit mark 4", [] { return read_failure<ffi::EditMark>(hex("00000004")); }, "Invalid EditMark enum value: 4"},
        {"bad UTF-8 inside a string", [] { return read_failure<std::string>(hex("00000003 61 FF 62")); },
         "invalid utf-8 sequence of 1 bytes from index 1"},
        {"UTF-8 cut short", [] { return read_failure<std::string>(hex("00000003 61 E2 82")); },
         "incomplete utf-8 byte sequence from index 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.failure(), c.expected) << c.what;
}

TEST(Wire, Utf8FaultsNameLengthAndIndex) {
    struct Case {
        Bytes bytes;
        // Empty means the bytes are valid UTF-8.
        std::optional<std::string> fault;
    };
    // The length counts the bytes that still formed a possible character before the fault. In 61
    // 62 E2 82 41, E2 82 could go on but 41 cannot continue it, giving 2 bytes from index 2. In E2
    // 28 A1 the second byte already fails, giving 1. Input that ends inside a character that was
    // possible so far is incomplete instead, as with F0 90 8C.
    const Case cases[] = {
        {text("plain"), std::nullopt},
        {hex("E2 82 AC"), std::nullopt},     // €
        {hex("F0 90 8D 88"), std::nullopt},  // 𐍈
        {hex("61 C3"), "incomplete utf-8 byte sequence from index 1"},
        {hex("FF"), "invalid utf-8 sequence of 1 bytes from index 0"},
        {hex("C0 80"), "invalid utf-8 sequence of 1 bytes from index 0"},     // overlong
        {hex("ED A0 80"), "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
        {hex("E2 28 A1"), "invalid utf-8 sequence of 1 bytes from index 0"},
        {hex("61 62 E2 82 41"), "invalid utf-8 sequence of 2 bytes from index 2"},
        {hex("F0 90 28 BC"), "invalid utf-8 sequence of 2 bytes from index 0"},
        {hex("F0 90 8C 28"), "invalid utf-8 sequence of 3 bytes from index 0"},
        {hex("F0 90 8C"), "incomplete utf-8 byte sequence from index 0"},
        {hex("F4 90 80 80"), "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
        {hex("80"), "invalid utf-8 sequence of 1 bytes from index 0"},
    };
    // The rows have no names, so a failure prints the bytes themselves.
    for (const Case& c : cases) EXPECT_EQ(ffi::utf8_fault(c.bytes), c.fault) << ::testing::PrintToString(c.bytes);
}

TEST(Wire, HugeCountsFailWithoutAllocating) {
    // A count far beyond the bytes: refused at the first missing item.
    EXPECT_EQ(read_failure<std::vector<ffi::Spot>>(hex("7F FF FF FF")), "not enough bytes remaining in buffer (0 < 4)");
    // 7F FF FF FF is 2147483647, the largest count that isn't negative, so the sign check lets it
    // through. The single byte present is read as the first item, and the second finds 0 bytes
    // left.
    EXPECT_EQ(read_failure<std::vector<std::uint8_t>>(hex("7F FF FF FF 00")),
              "not enough bytes remaining in buffer (0 < 1)");
    // A string needs all its bytes together, so the one byte present is still unread and the text
    // says 1, not 0.
    EXPECT_EQ(read_failure<std::string>(hex("7F FF FF FF 00")),
              "not enough bytes remaining in buffer (1 < 2147483647)");
}

// Counts are read back as signed 32-bit numbers. 2147483648 would be written as 80 00 00 00, which
// the reader refuses as negative, so the writer has to stop it first.
TEST(Wire, CountsAboveTheLimitCannotBeWritten) {
    ffi::Writer w;
    // The shift is done in size_t because 1 << 31 does not fit in a 32-bit int.
    EXPECT_THROW(w.count(std::size_t{1} << 31), std::length_error);
    // The highest count allowed. Only the count is written, with no items behind it, so the limit
    // is tested without gigabytes of data.
    EXPECT_NO_THROW(w.count((std::size_t{1} << 31) - 1));
}
