// The byte form: worked examples, the reader's fixed error texts, lenient
// UTF-8 and the generic optional, sequence and enumeration rules.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "Samples.h"

namespace {

using namespace ClientTest;
using namespace CorvelCore;

// Numbers are written with the high byte first, and 0.25f has the bits 3E800000. A string is a
// four-byte length followed by its bytes with no terminator, so "sky" gives 00000003 73 6B 79,
// followed here by the eight-byte count.
TEST(ClientWire, WorkedExamples) {
    EXPECT_EQ(hexOf(bytesOf(Point{0.25f, 1.0f})), "3E 80 00 00 3F 80 00 00");
    EXPECT_EQ(hexOf(bytesOf(TagCount{.name = "sky", .count = 3})), "00 00 00 03 73 6B 79 00 00 00 00 00 00 00 03");
    EXPECT_EQ(hexOf(bytesOf(std::optional<std::string>("ok"))), "01 00 00 00 02 6F 6B");
    EXPECT_EQ(hexOf(bytesOf(std::optional<std::string>())), "00");
    // A four-byte case tag, then the case's own field: the quality 90 is the single byte 5A.
    EXPECT_EQ(hexOf(bytesOf(ExportFormat{ExportFormat::Jpeg{90}})), "00 00 00 02 5A");
    // The sign bit is kept, so negative zero doesn't turn into plain zero.
    EXPECT_EQ(hexOf(bytesOf(-0.0f)), "80 00 00 00");
    EXPECT_EQ(hexOf(bytesOf(std::int64_t{1})), "00 00 00 00 00 00 00 01");
    EXPECT_EQ(hexOf(bytesOf(std::uint16_t{0x1234})), "12 34");
    EXPECT_EQ(hexOf(bytesOf(Bytes{7, 8})), "00 00 00 02 07 08");
}

TEST(ClientWire, EmptyAndAbsentValues) {
    EXPECT_EQ(hexOf(bytesOf(std::string())), "00 00 00 00");
    EXPECT_EQ(readAll<std::string>(hex("00000000")), "");
    // A present but empty sequence is the tag 01 and a zero count, while an absent one is the
    // single byte 00. The two must stay distinct when read back.
    EXPECT_EQ(hexOf(bytesOf(std::optional<std::vector<float>>(std::vector<float>{}))), "01 00 00 00 00");
    EXPECT_EQ(readAll<std::optional<std::vector<float>>>(hex("0100000000")), std::vector<float>{});
    EXPECT_EQ(readAll<std::optional<std::vector<float>>>(hex("00")), std::nullopt);
    EXPECT_EQ(hexOf(bytesOf(std::optional<float>(1.0f))), "01 3F 80 00 00");
    EXPECT_EQ(hexOf(bytesOf(std::optional<std::uint32_t>(7))), "01 00 00 00 07");
}

// Reading is more lenient here than for an optional, whose tag 2 is rejected in FixedErrorTexts,
// though both write just 00 or 01.
TEST(ClientWire, BoolReadsAnyNonZeroByteAsTrue) {
    EXPECT_TRUE(readAll<bool>(hex("02")));
    EXPECT_FALSE(readAll<bool>(hex("00")));
    EXPECT_EQ(hexOf(bytesOf(true)), "01");
    EXPECT_EQ(hexOf(bytesOf(false)), "00");
}

TEST(ClientWire, FixedErrorTexts) {
    struct Case {
        const char* what;
        std::string error;
        std::string expected;
    };
    // Running out of bytes gives overflow: an Rgb needs 12 and gets 11. Bytes remaining after a
    // complete value give leftover. FilmType tags run from 1 to 4, so 0, 5 and FFFFFFFF, which is
    // -1, are all refused.
    const Case cases[] = {
        {"Rgb from 11 bytes", readError<Rgb>(hex("3F800000 3F800000 3F8000")), overflow},
        {"string shorter than its count", readError<std::string>(hex("00000005 6F6B")), overflow},
        {"bytes shorter than their count", readError<Bytes>(hex("00000003 0102")), overflow},
        {"count cut short", readError<std::vector<float>>(hex("0000")), overflow},
        {"one byte too many", readError<Point>(hex("3E800000 3F800000 00")), leftover},
        {"optional tag 2", readError<std::optional<float>>(hex("02 3F800000")), badOptionalTag},
        {"enumeration tag 0", readError<FilmType>(hex("00000000")), badEnumTag},
        {"enumeration tag past the last", readError<FilmType>(hex("00000005")), badEnumTag},
        {"negative enumeration tag", readError<FilmType>(hex("FFFFFFFF")), badEnumTag},
        {"a bad element fails the sequence", readError<std::vector<FilmType>>(hex("00000002 00000001 00000009")),
         badEnumTag},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;
}

TEST(ClientWire, CaseWithoutFieldsIsFollowedByTheNextValue) {
    const std::vector<FilmType> types{FilmType::slide, FilmType::colorNegative, FilmType::positive};
    // The count 3, then the tags 3, 1 and 4 back to back, with no padding or length after a case
    // that has no fields.
    EXPECT_EQ(hexOf(bytesOf(types)), "00 00 00 03 00 00 00 03 00 00 00 01 00 00 00 04");
    EXPECT_EQ(readAll<std::vector<FilmType>>(bytesOf(types)), types);
}

TEST(ClientWire, IllFormedUtf8IsReplaced) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        Bytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {hex("61 C3"), "a" + fffd},                                  // cut short at the end
        {hex("E2 82 78"), fffd + "x"},                               // one replacement for the maximal subpart
        {hex("ED A0 80"), fffd + fffd + fffd},                       // a surrogate is three ill-formed bytes
        {hex("C0 AF"), fffd + fffd},                                 // an overlong form
        {hex("F0 9F 98 80"), "\xF0\x9F\x98\x80"},                    // well formed, kept
        {hex("63 61 66 C3 A9"), "caf\xC3\xA9"},
    };
    // The frame is put together by hand, a count and then the raw bytes, so ill-formed text
    // reaches the reader exactly as listed.
    for (const Case& c : cases) {
        Writer w;
        w.count(c.bytes.size());
        Bytes framed(w.written().begin(), w.written().end());
        framed.insert(framed.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(readAll<std::string>(framed), c.text) << hexOf(c.bytes);
    }
}

TEST(ClientWire, SequenceCountBeyondTheBytesFailsWithoutReservingIt) {
    // A count of 2^31 - 1 elements over four bytes.
    EXPECT_EQ(readError<std::vector<ConversionSettings>>(hex("7FFFFFFF 00000000")), overflow);
}

// Counts are signed: FFFFFFFF is -1 and 80000000 the lowest value. Unlike an oversized count,
// these end the process instead of giving an error text, so each call runs in a child process
// whose error output is matched.
TEST(ClientWireDeathTest, NegativeCountStopsTheProcess) {
    EXPECT_DEATH((void)readAll<std::string>(hex("FFFFFFFF")), "negative count");
    EXPECT_DEATH((void)readAll<std::vector<float>>(hex("80000000")), "negative count");
}

}  // namespace
