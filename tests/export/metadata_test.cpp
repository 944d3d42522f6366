/*
 * Checks the metadata written into exported pictures, from the fields of a Metadata value to the
 * bytes in the file. One group covers the EXIF block and the date rules behind it, another the XMP
 * packet and its text cleaning. The rest covers the carriers: a sink that slips a block into a
 * stream at an offset, the PNG chunk and the JPEG segment. Small blocks are compared byte for
 * byte, and larger EXIF blocks are read back with the fixtures' own directory reader.
 */
#include "export/metadata.hpp"

#include <gtest/gtest.h>

#include "export/jpeg_writer.hpp"
#include "export/png_writer.hpp"
#include "export/sink.hpp"
#include "helpers.hpp"

namespace corvel_engine::export_ {
namespace {

using export_test::Field;
using export_test::le;
using export_test::read_ifd;

// The header takes 8 bytes, the count 2, the entry 12 and the next-directory offset 4, so the text
// starts at 26, or 0x1A. Its 12 characters and the NUL make the count 13 (0x0D), and one padding
// byte brings the block to 40.
TEST(ExifBlock, DefaultBlockIsTheFortyBytesOfSoftwareOnly) {
    const std::vector<std::uint8_t> expected = {
        0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,                          // header
        0x01, 0x00,                                                              // one entry
        0x31, 0x01, 0x02, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x1A, 0x00, 0x00, 0x00,  // Software
        0x00, 0x00, 0x00, 0x00,                                                  // no next directory
        'O',  'r',  'v',  'a',  'n',  'e',  ' ',  '0',  '.',  '1',  '.',  '0',  0x00, 0x00};
    EXPECT_EQ(exif_block(Metadata{}), expected);
}

TEST(ExifBlock, DateAddsAnExifDirectoryAfterIfd0) {
    Metadata m;
    m.description = "Caf\xC3\xA9 at dusk";
    m.make = "Nikon";
    m.model = "Z 7";
    m.date_taken = "2024-05-17 09:03:41";
    const std::vector<std::uint8_t> b = exif_block(m);
    const auto ifd0 = read_ifd(b, 8);
    // Checked first, and fatally, because at() throws on a missing tag.
    ASSERT_EQ(ifd0.size(), 5u);
    // The two bytes of the accented letter are dropped, leaving 11 characters. The explicit length
    // of 12 takes in the NUL that is stored as part of the value.
    EXPECT_EQ(ifd0.at(0x010E).text(), std::string("Caf at dusk", 12));
    EXPECT_EQ(ifd0.at(0x010F).text(), std::string("Nikon", 6));
    // Three characters and the NUL fill exactly four bytes, so this value sits inside the entry
    // itself instead of in the data area.
    EXPECT_EQ(ifd0.at(0x0110).text(), std::string("Z 7", 4));
    EXPECT_EQ(ifd0.at(0x0131).text(), std::string("Orvane 0.1.0", 13));
    const Field& pointer = ifd0.at(0x8769);
    EXPECT_EQ(pointer.type, 4);
    const std::uint32_t exif_at = le(pointer.value, 0, 4);
    // The 8-byte header, 2-byte count and 4-byte next offset make 14, and five entries of 12 add
    // 60, so the second directory starts at 74. With three entries it takes 2 + 36 + 4 = 42 bytes,
    // which puts the first data at 116.
    EXPECT_EQ(exif_at, 14u + 12u * 5u);
    const auto exif = read_ifd(b, exif_at);
    ASSERT_EQ(exif.size(), 3u);
    EXPECT_EQ(exif.at(0x9000).type, 7);
    // This type carries no terminating NUL, so the four characters are the whole value.
    EXPECT_EQ(exif.at(0x9000).text(), "0232");
    EXPECT_EQ(exif.at(0x9003).text(), std::string("2024:05:17 09:03:41", 20));
    EXPECT_EQ(exif.at(0x9004).count, 20u);
    // The data area starts right after the EXIF directory.
    EXPECT_EQ(le(b, 8 + 2 + 12 * 0 + 8, 4), exif_at + 2 + 12 * 3 + 4);
}

TEST(ExifDate, ReadsTheDigitsOfTheDateTaken) {
    // The digits are read in order and the separators ignored. Missing trailing digits count as
    // zeros, so a lone second "4" becomes 40, not 04, and digits past the seconds are dropped.
    // Out-of-range parts reject the whole date, and so does a year of 1800 or earlier. A day-first
    // date puts its digits in the wrong places and is rejected too.
    const struct {
        const char* taken;
        std::optional<std::string> date;
    } cases[] = {
        {"2024-05-17 09:03:41", "2024:05:17 09:03:41"},
        {"2024-05-17 09:03", "2024:05:17 09:03:00"},
        {"2024-05-17 09:03:4", "2024:05:17 09:03:40"},
        {"2024:05:17 09:03:41.123", "2024:05:17 09:03:41"},
        {"17.05.2024", std::nullopt},
        {"2024-13-01 10:00:00", std::nullopt},
        {"1800-01-01 10:00:00", std::nullopt},
        {"1801-01-01 10:00:00", "1801:01:01 10:00:00"},
        {"2024-05-00 10:00:00", std::nullopt},
        {"2024-05-17 24:00:00", std::nullopt},
        {"2024-05-17 10:60:00", std::nullopt},
        {"2024-05-17 10:00:60", std::nullopt},
    };
    for (const auto& c : cases) {
        Metadata m;
        m.date_taken = c.taken;
        EXPECT_EQ(m.exif_date(), c.date) << c.taken;
    }
    EXPECT_EQ(Metadata{}.exif_date(), std::nullopt);
}

TEST(XmpPacket, EveryFieldInItsPlace) {
    Metadata m;
    m.description = "Tom & Jerry's <best>";
    m.rating = 9;
    m.label = "Red";
    m.keywords = {"film", "Kodak \"Gold\""};
    m.roll_date = "2025-07";
    // Rating 9 comes out limited to 5. The roll date fills DateCreated because no date taken is
    // set. Markup characters and both kinds of quote are escaped in element text as well.
    const std::string golden =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
        "    xmp:CreatorTool=\"Orvane 0.1.0\"\n"
        "    xmp:Rating=\"5\"\n"
        "    xmp:Label=\"Red\"\n"
        "    photoshop:DateCreated=\"2025-07\">\n"
        "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Tom &amp; Jerry&apos;s &lt;best&gt;"
        "</rdf:li></rdf:Alt></dc:description>\n"
        "   <dc:subject><rdf:Bag><rdf:li>film</rdf:li><rdf:li>Kodak &quot;Gold&quot;</rdf:li></rdf:Bag>"
        "</dc:subject>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>";
    EXPECT_EQ(xmp_packet(m), golden);
}

TEST(XmpPacket, EmptyMetadataCarriesTheSoftwareOnly) {
    Metadata m;
    m.description = "";
    const std::string x = xmp_packet(m);
    // The closing bracket right after the software name shows that no further attribute follows.
    EXPECT_NE(x.find("    xmp:CreatorTool=\"Orvane 0.1.0\">\n"), std::string::npos);
    EXPECT_NE(x.find("<rdf:li xml:lang=\"x-default\"></rdf:li>"), std::string::npos);
    for (const char* absent : {"Rating", "Label", "DateCreated", "dc:subject"}) {
        EXPECT_EQ(x.find(absent), std::string::npos) << absent;
    }
    // These 19 characters are the closing instruction, so the packet ends without a line break.
    EXPECT_EQ(x.substr(x.size() - 19), "<?xpacket end=\"w\"?>");
}

TEST(XmpPacket, RollDateOnlyInItsFormsAndOnlyWithoutADateTaken) {
    // A roll date is judged by its shape alone: four digits, then optional two-digit groups up to
    // a day, so 2025-99-99 passes and 2025-7 does not. A date taken suppresses it just when that
    // date can be read, which is why the day-first one still lets the roll date through.
    const struct {
        const char* roll;
        const char* taken;
        bool written;
    } cases[] = {
        {"2025", nullptr, true},       {"2025-07", nullptr, true},   {"2025-07-14", nullptr, true},
        {"2025-99-99", nullptr, true}, {"2025-7", nullptr, false},   {"July 2025", nullptr, false},
        {"2025-07-", nullptr, false},  {"2025-07-14-01", nullptr, false},
        {"2025-07", "2024-05-17 09:03:41", false}, {"2025-07", "17.05.2024", true},
    };
    for (const auto& c : cases) {
        Metadata m;
        m.roll_date = c.roll;
        if (c.taken != nullptr) m.date_taken = c.taken;
        const bool written =
            xmp_packet(m).find(std::string("photoshop:DateCreated=\"") + c.roll + "\"") != std::string::npos;
        EXPECT_EQ(written, c.written) << c.roll;
        if (c.taken != nullptr && !c.written) {
            // Looks for the bare attribute name, so a DateCreated filled from another source would
            // fail as well.
            EXPECT_EQ(xmp_packet(m).find("DateCreated"), std::string::npos);
        }
    }
}

TEST(TextCleaning, XmlAndAsciiDropWhatTheyCannotCarry) {
    EXPECT_EQ(xml("a\"&'<>b"), "a&quot;&amp;&apos;&lt;&gt;b");
    EXPECT_EQ(xml("tab\tlf\ncr\r"), "tab\tlf\ncr\r");
    // The length is given because a plain literal would end at the embedded NUL. The control
    // characters and 0x7F disappear, leaving "nul".
    EXPECT_EQ(xml(std::string("n\0u\x01l\x1F\x7F", 7)), "nul");
    // U+0085 is a control character and is dropped, while U+00A0, the no-break space, is kept
    // although it lies just above that range.
    EXPECT_EQ(xml("c1\xC2\x85 \xC2\xA0 caf\xC3\xA9"), "c1 \xC2\xA0 caf\xC3\xA9");
    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD instead of
    // vanishing.
    EXPECT_EQ(xml("bad \xFF byte"), "bad \xEF\xBF\xBD byte");
    // Unlike the XML form, this one keeps 0x7F. The NUL must go, since it would end the text early
    // for a reader.
    EXPECT_EQ(ascii_text(std::string("Caf\xC3\xA9\0!\x7F", 8)), "Caf!\x7F");
    EXPECT_EQ(ascii_text("Tom & Jerry's <best>"), "Tom & Jerry's <best>");
}

TEST(InsertAt, PutsTheBlockOnceAtItsOffsetWhateverTheWrites) {
    const std::vector<std::uint8_t> stream = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<std::uint8_t> expected = {0, 1, 2, 3, 0xAA, 0xBB, 4, 5, 6, 7, 8, 9};
    // With offset 4, pieces of 3 straddle the insertion point, pieces of 4 end exactly on it, and
    // 10 delivers the stream at once.
    for (const std::size_t piece : {1u, 3u, 4u, 10u}) {
        MemorySink out;
        InsertAt insert(out, 4, {0xAA, 0xBB});
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            ASSERT_TRUE(insert.write(std::span(stream).subspan(at, std::min(piece, stream.size() - at))));
            // An empty write may land right at the offset, and it must neither lose the block nor
            // insert it twice.
            ASSERT_TRUE(insert.write({}));
        }
        EXPECT_EQ(out.bytes, expected) << piece;
    }
    MemorySink out;
    // The stream ends after 10 bytes and never reaches offset 40, so the block is left out and the
    // write still succeeds.
    InsertAt short_stream(out, 40, {0xAA});
    ASSERT_TRUE(short_stream.write(stream));
    EXPECT_EQ(out.bytes, stream);
}

TEST(PngXmpChunk, HasTheKeywordHeaderAndCrc) {
    const std::vector<std::uint8_t> chunk = xmp_itxt_chunk("<x/>");
    // Length, type and CRC take 4 bytes each and the text 4. The 22 in between are the
    // 17-character keyword and five zero bytes.
    ASSERT_EQ(chunk.size(), 4u + 4u + 22u + 4u + 4u);
    // The length is big-endian and counts the data alone, without type and CRC: 22 + 4 = 26.
    EXPECT_EQ(chunk[3], 26);
    EXPECT_EQ(std::string(chunk.begin() + 4, chunk.begin() + 25), "iTXtXML:com.adobe.xmp");
    EXPECT_EQ(std::vector<std::uint8_t>(chunk.begin() + 25, chunk.begin() + 30), std::vector<std::uint8_t>(5, 0));
    EXPECT_EQ(std::string(chunk.begin() + 30, chunk.begin() + 34), "<x/>");
}

TEST(JpegXmpSegment, LengthLimitAndInsertionPoint) {
    // The 16-bit length counts its own 2 bytes and a 29-byte identifier besides the text, which
    // leaves 65535 - 31 for the packet. The marker adds 2 bytes outside the count. One more
    // character no longer fits and gives an empty segment.
    EXPECT_EQ(xmp_app1_segment(std::string(65535 - 31, 'x')).size(), 65535u + 2u);
    EXPECT_TRUE(xmp_app1_segment(std::string(65535 - 30, 'x')).empty());
    // The smallest possible segment: a length of 2 covers just the length field. In the first case
    // below, APP0 starts at 2 and ends at 2 + 2 + 4 = 8, so the new bytes go in there.
    const std::vector<std::uint8_t> seg = {0xFF, 0xE1, 0x00, 0x02};
    const struct {
        std::vector<std::uint8_t> in;
        std::vector<std::uint8_t> out;
    } cases[] = {
        // SOI, APP0 (len 4), DQT: after APP0.
        {{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 1, 2, 0xFF, 0xDB, 0, 2},
         {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 1, 2, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xDB, 0, 2}},
        // No application segment: right after SOI.
        {{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x02}, {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xDB, 0x00, 0x02}},
        // A segment length running past the end: at the end.
        {{0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF}, {0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF, 0xFF, 0xE1, 0x00, 0x02}},
        // Too short to look at: after SOI.
        {{0xFF, 0xD8}, {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> jpeg = c.in;
        insert_after_app_segments(jpeg, seg);
        EXPECT_EQ(jpeg, c.out);
    }
}

}  // namespace
}  // namespace corvel_engine::export_
