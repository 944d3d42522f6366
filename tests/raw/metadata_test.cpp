/*
 * Checks how EXIF data or a LibRaw header becomes a photo's summary (camera, exposure, lens, date,
 * location) and its grouped list of fields. The text helpers are tested first on their own, then
 * from_exif_block on blocks that exif_block assembles byte by byte from Entry values, then
 * md::read on real files. Blocks made by hand allow contents such as a zero exposure time or a
 * comment in another coding. Results are looked up by display name, so a change to a field's name
 * shows up here as a missing field.
 */
#include "raw/metadata.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testdata.hpp"

namespace md = corvel_engine::metadata;
namespace fs = std::filesystem;

namespace {

// Dates taken from LibRaw's header are written in local time, so a test that compares one must fix
// the zone before it calls md::read.
void use_utc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// A little-endian TIFF-structured EXIF block: IFD0, with the EXIF and GPS
// directories it points to.
struct Entry {
    // The directory is sorted by this number before it is written, so callers may list entries in
    // any order.
    std::uint16_t tag;
    std::uint16_t type;  // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7 UNDEFINED
    // Counts values of the given type, not bytes: three rationals have a count of 3 and 24 bytes
    // of data.
    std::uint32_t count;
    // The value's bytes, already little-endian and without padding; exif_block pads them or moves
    // them out of the entry.
    std::vector<std::uint8_t> data;
};

// The count includes the terminating zero, as TIFF requires: "E-M1" has a count of 5 and so no
// longer fits inside its entry.
Entry ascii(std::uint16_t tag, const std::string& s) {
    std::vector<std::uint8_t> d(s.begin(), s.end());
    d.push_back(0);
    return {tag, 2, static_cast<std::uint32_t>(d.size()), d};
}

// Writes numerator then denominator, four bytes each, low byte first: 285/10 becomes 1D 01 00 00
// 0A 00 00 00.
Entry rationals(std::uint16_t tag, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values) {
    std::vector<std::uint8_t> d;
    for (const auto& [n, dn] : values)
        for (const std::uint32_t v : {n, dn})
            for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return {tag, 5, static_cast<std::uint32_t>(values.size()), d};
}

Entry short_value(std::uint16_t tag, std::uint16_t v) {
    return {tag, 3, 1, {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)}};
}

// Adds no terminator and keeps embedded zeros, so callers must build the string with an explicit
// length; a plain literal would end at its first zero.
Entry undefined(std::uint16_t tag, const std::string& bytes) {
    return {tag, 7, static_cast<std::uint32_t>(bytes.size()), std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// Lays out an 8-byte header, then IFD0, EXIF and GPS, then a pool with the values too long for
// their entries. The offsets are worked out from the entry counts before a byte is written. The
// vectors come by value because they are sorted here and ifd0 gains pointer entries.
std::vector<std::uint8_t> exif_block(std::vector<Entry> ifd0, std::vector<Entry> exif, std::vector<Entry> gps) {
    // Two bytes of entry count, twelve per entry, four for the next directory's offset. Six
    // entries take 2 + 72 + 4 = 78 bytes, so with six in IFD0 the EXIF directory starts at 8 + 78
    // = 86.
    const auto ifd_size = [](std::size_t n) { return 2 + 12 * n + 4; };
    const bool has_exif = !exif.empty(), has_gps = !gps.empty();
    // The pointer entries are counted before they exist, because their own size moves the
    // directories they point to.
    const std::size_t n0 = ifd0.size() + (has_exif ? 1 : 0) + (has_gps ? 1 : 0);
    const std::uint32_t exif_at = static_cast<std::uint32_t>(8 + ifd_size(n0));
    const std::uint32_t gps_at = static_cast<std::uint32_t>(exif_at + (has_exif ? ifd_size(exif.size()) : 0));
    std::uint32_t data_at = static_cast<std::uint32_t>(gps_at + (has_gps ? ifd_size(gps.size()) : 0));
    const auto long_entry = [](std::uint16_t tag, std::uint32_t v) {
        return Entry{tag,
                     4,
                     1,
                     {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}};
    };
    // An empty directory gets neither a pointer nor any bytes, so the offset computed for it goes
    // unused.
    if (has_exif) ifd0.push_back(long_entry(34665, exif_at));
    if (has_gps) ifd0.push_back(long_entry(34853, gps_at));
    // "II" for little-endian, the TIFF number 42, then the offset of IFD0, which follows at byte
    // 8.
    std::vector<std::uint8_t> out{'I', 'I', 42, 0, 8, 0, 0, 0};
    std::vector<std::uint8_t> data;
    const auto put16 = [&](std::uint16_t v) {
        out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    };
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (std::vector<Entry>* ifd : {&ifd0, &exif, &gps}) {
        if (ifd->empty()) continue;
        // TIFF wants the tags in ascending order, and the pointers were appended at the end.
        std::sort(ifd->begin(), ifd->end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        put16(static_cast<std::uint16_t>(ifd->size()));
        for (const Entry& e : *ifd) {
            put16(e.tag);
            put16(e.type);
            put32(e.count);
            // A value of up to four bytes stands in the entry itself, filled up with zeros on the
            // right. A longer one goes to the pool and the entry holds its offset.
            if (e.data.size() <= 4) {
                std::vector<std::uint8_t> v = e.data;
                v.resize(4, 0);
                out.insert(out.end(), v.begin(), v.end());
            } else {
                // The offset must be taken before the bytes are appended, while data.size() is
                // still the start of this value.
                put32(data_at + static_cast<std::uint32_t>(data.size()));
                data.insert(data.end(), e.data.begin(), e.data.end());
                // Keeps the next value on an even offset; the padding byte is not part of the
                // count written above.
                if (data.size() % 2 != 0) data.push_back(0);
            }
        }
        // No next directory: EXIF and GPS are reached through their pointer entries, not through
        // this chain.
        put32(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool has_field(const md::PhotoMetadata& m, std::string_view name) {
    return std::any_of(m.fields.begin(), m.fields.end(), [&](const md::MetaField& f) { return f.name == name; });
}

// Returns the first match, or null. The pointer leads into m.fields, so m has to outlive it.
const md::MetaField* field(const md::PhotoMetadata& m, std::string_view name) {
    for (const auto& f : m.fields)
        if (f.name == name) return &f;
    return nullptr;
}

TEST(CameraName, MakesABrandOfTheMake) {
    struct Case {
        const char *make, *model;
        std::optional<std::string> camera;
    };
    // A make is reduced to its brand and recased, and is not repeated when the model already
    // begins with it: "NIKON CORPORATION" with "NIKON Z 9" gives "Nikon Z 9". If one part is empty
    // the other stands alone, and two blank parts give no name.
    const Case cases[] = {{"NIKON CORPORATION", "NIKON Z 9", "Nikon Z 9"},
                          {"Canon", "Canon EOS R5", "Canon EOS R5"},
                          {"SONY", "ILCE-7RM4", "Sony ILCE-7RM4"},
                          {"OLYMPUS IMAGING CORP.", "E-M1", "Olympus E-M1"},
                          {"FUJIFILM", "X-T5 ", "Fujifilm X-T5"},
                          {"", "Scanner", "Scanner"},
                          {"Leica", "", "Leica"},
                          {"  ", " ", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(md::camera_name(c.make, c.model), c.camera) << c.make << " / " << c.model;
}

TEST(Numbers, ShutterAndTrimmedNumbers) {
    // At most one decimal is kept, and a decimal of zero is dropped.
    EXPECT_EQ(md::trim_num(8.0), "8");
    EXPECT_EQ(md::trim_num(5.6), "5.6");
    EXPECT_EQ(md::trim_num(2.85), "2.9");
    // Short times become a fraction with a rounded denominator: 1 / 0.008 = 125, and 1 / 0.3 =
    // 3.33 gives 3. By 0.5 s the decimal form is in use, and a time of zero gives an empty text.
    EXPECT_EQ(md::shutter(0.008), "1/125 s");
    EXPECT_EQ(md::shutter(0.3), "1/3 s");
    EXPECT_EQ(md::shutter(0.5), "0.5 s");
    EXPECT_EQ(md::shutter(30.0), "30 s");
    EXPECT_EQ(md::shutter(0.0), "");
}

TEST(FieldName, SplitsTheStandardNameIntoWords) {
    // A run of capitals such as GPS or ISO stays one word, and later words become lower case.
    // "Exif" and "YCbCr" do not follow from the capitals alone: one becomes EXIF, the other must
    // not be split.
    const std::pair<const char*, const char*> cases[] = {{"FNumber", "F number"},
                                                         {"ExposureTime", "Exposure time"},
                                                         {"GPSLatitudeRef", "GPS latitude ref"},
                                                         {"ISOSpeed", "ISO speed"},
                                                         {"ExifVersion", "EXIF version"},
                                                         {"FocalLengthIn35mmFilm", "Focal length in 35mm film"},
                                                         {"YCbCrPositioning", "YCbCr positioning"},
                                                         {"Make", "Make"}};
    for (const auto& [tag, name] : cases) EXPECT_EQ(md::field_name(tag), name);
}

TEST(ReadableDate, ColonAndDayFirstForms) {
    EXPECT_EQ(md::readable_date("2024:05:17 09:03:41", false), "2024-05-17 09:03:41");
    EXPECT_EQ(md::readable_date("2024:05:17", false), "2024-05-17");
    // The day-first form is accepted only with the flag set. Text that is not a valid date in an
    // accepted form, such as day 32 or a one-digit day, comes back unchanged.
    EXPECT_EQ(md::readable_date("17.05.2024 09:03", true), "2024-05-17 09:03");
    EXPECT_EQ(md::readable_date("17.05.2024 09:03", false), "17.05.2024 09:03");
    EXPECT_EQ(md::readable_date("32.05.2024 09:03", true), "32.05.2024 09:03");
    EXPECT_EQ(md::readable_date("2024:05:1", false), "2024:05:1");
}

TEST(Summary, FromAHandMadeExifBlock) {
    const std::string long_text(500, 'x');
    // The user comment is 12 bytes: an 8-byte coding prefix, then two 16-bit characters. The
    // explicit length keeps the zeros between them.
    const auto block =
        exif_block({ascii(0x010F, "OLYMPUS IMAGING CORP.  "), ascii(0x0110, "E-M1"), ascii(0x010E, long_text),
                    short_value(0x0112, 6)},
                   {rationals(0x829A, {{0, 1}}), rationals(0x829D, {{0, 1}}), short_value(0x8827, 64),
                    ascii(0x9003, "17.05.2024 09:03:41"), undefined(0x9286, std::string("UNICODE\0x\0y\0", 12)),
                    rationals(0x920A, {{285, 10}})},
                   {ascii(1, "S"), rationals(2, {{52, 1}, {31, 1}, {12, 1}}), ascii(3, "E"),
                    rationals(4, {{13, 1}, {24, 1}, {18, 1}})});
    const auto m = md::from_exif_block(block);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->camera, "Olympus E-M1");
    EXPECT_EQ(m->make, "OLYMPUS IMAGING CORP.");
    EXPECT_EQ(m->focal_length, "28.5 mm");
    // An exposure time of 0 adds nothing; an f-number of 0 still counts.
    EXPECT_EQ(m->exposure, "f/0 \u00b7 ISO 64");
    EXPECT_EQ(m->date_taken, "2024-05-17 09:03:41");
    // Degrees, minutes and seconds are combined: 52 + 31/60 + 12/3600 = 52.52 and 13 + 24/60 +
    // 18/3600 = 13.405. The references S and E appear as letters, not as a sign.
    EXPECT_EQ(m->location, "52.5200\u00b0 S, 13.4050\u00b0 E");
    const md::MetaField* description = field(*m, "Image description");
    ASSERT_NE(description, nullptr);
    // Of the 500 characters 160 are kept, and the ellipsis comes on top of them.
    EXPECT_EQ(description->value, std::string(160, 'x') + "\u2026");
    EXPECT_EQ(description->group, "Description");
    EXPECT_FALSE(has_field(*m, "User comment"));  // not in ASCII coding
    EXPECT_FALSE(has_field(*m, "EXIF tag"));
    // Display order: Camera, Lens, Exposure, Date, Location, Image, Description.
    std::vector<std::string> groups;
    // A group is recorded whenever it differs from the one before, so a group whose fields were
    // split up would appear twice and fail the comparison.
    for (const auto& f : m->fields)
        if (groups.empty() || groups.back() != f.group) groups.push_back(f.group);
    EXPECT_EQ(groups,
              (std::vector<std::string>{"Camera", "Lens", "Exposure", "Date", "Location", "Image", "Description"}));
}

TEST(Summary, AnAsciiUserCommentIsListed) {
    // Eight bytes of coding prefix and the seven of " hello " make 15. Both the prefix and the
    // outer blanks have to go.
    const auto block =
        exif_block({ascii(0x010F, "Canon")}, {undefined(0x9286, std::string("ASCII\0\0\0 hello ", 15))}, {});
    const auto m = md::from_exif_block(block);
    ASSERT_TRUE(m.has_value());
    const md::MetaField* f = field(*m, "User comment");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->value, "hello");
    EXPECT_EQ(f->group, "Description");
}

TEST(Summary, OfARawHeader) {
    corvel_engine::libraw::RawHeader h;
    h.make = "Canon";
    h.model = "EOS 30D";
    h.date = "2009-07-21 13:03:20";
    // Rounded for display: 640.5 becomes ISO 641. The shutter of 0.0025 s below becomes 1/400.
    h.iso = 640.5f;
    h.shutter = 0.0025f;
    h.aperture = 22.0f;
    h.focal_length = 22.0f;
    const md::PhotoMetadata m = md::from_header(h);
    EXPECT_EQ(m.camera, "Canon EOS 30D");
    EXPECT_EQ(m.exposure, "1/400 s \u00b7 f/22 \u00b7 ISO 641");
    EXPECT_FALSE(m.lens.has_value());
    std::vector<std::string> names;
    for (const auto& f : m.fields) names.push_back(f.name);
    // These names capitalise each word ("Focal Length"), unlike those made from EXIF tags
    // ("Exposure time"), so a lookup by name has to match the source of the data.
    EXPECT_EQ(names, (std::vector<std::string>{"Make", "Model", "Focal Length", "Exposure", "Date Taken"}));
}

TEST(RealFiles, AJpegWithExifSummarisesAndListsItsFields) {
    ORVANE_REQUIRE_TESTDATA("jpeg/has-lens-info-iphone4s.jpg");
    const md::PhotoMetadata m = md::read(orvane_test::testdata("jpeg/has-lens-info-iphone4s.jpg").string());
    EXPECT_EQ(m.camera, "Apple iPhone 4S");
    EXPECT_EQ(m.exposure, "1/1284 s \u00b7 f/2.4 \u00b7 ISO 50");
    EXPECT_EQ(m.focal_length, "4.3 mm");
    EXPECT_EQ(m.lens, "iPhone 4S back camera 4.28mm f/2.4");
    EXPECT_EQ(m.date_taken, "2014-09-01 15:03:47");
    EXPECT_EQ(m.location, "59.3325\u00b0 N, 18.0649\u00b0 E");
    ASSERT_FALSE(m.fields.empty());
    // Raw offsets, directory pointers and the maker's private block mean nothing to a reader, so
    // they must not be listed.
    for (const char* hidden : {"Maker note", "Strip offsets", "Strip byte counts", "JPEG interchange format",
                               "JPEG interchange format length", "EXIF tag", "GPS tag"})
        EXPECT_FALSE(has_field(m, hidden)) << hidden;
    const std::vector<std::string> order{"Camera",   "Lens",  "Exposure",    "Date",
                                         "Location", "Image", "Description", "Other"};
    // Walks the fields with a rank that may stay or rise but not fall. A group missing from the
    // list gets rank 8, order.size(), and stops the test.
    std::size_t last = 0;
    for (const auto& f : m.fields) {
        const auto rank = static_cast<std::size_t>(std::find(order.begin(), order.end(), f.group) - order.begin());
        ASSERT_LT(rank, order.size()) << f.group;
        EXPECT_GE(rank, last) << f.name;
        last = rank;
    }
    const md::MetaField* time = field(m, "Exposure time");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->group, "Exposure");
}

TEST(RealFiles, AJpegWithoutExifIsEmpty) {
    ORVANE_REQUIRE_TESTDATA("jpeg/icc-profile-nonlatin-desc.jpeg");
    // A file without EXIF and a path that does not exist both give a default PhotoMetadata; read
    // returns no separate error.
    EXPECT_EQ(md::read(orvane_test::testdata("jpeg/icc-profile-nonlatin-desc.jpeg").string()), md::PhotoMetadata{});
    EXPECT_EQ(md::read(orvane_test::testdata("jpeg/no-such-file.jpg").string()), md::PhotoMetadata{});
}

TEST(RealFiles, StrippedRawSamplesStillHaveTheirMetadata) {
    ORVANE_REQUIRE_TESTDATA("raw/metadata-only");
    use_utc();
    const std::pair<const char*, const char*> cameras[] = {
        {"raw/metadata-only/Nikon.nef", "Nikon D70"},
        {"raw/metadata-only/DNG.dng", "Canon EOS 350D DIGITAL"},
        {"raw/metadata-only/Panasonic.rw2", "Panasonic DMC-LX3"},
        {"raw/metadata-only/IMG_1361.dng", "Apple iPhone 12 Pro"},
        {"raw/metadata-only/CanonRaw.cr2", "Canon EOS 350D DIGITAL"}};
    // These samples lie in the directory whose files must be refused when decoded as images; their
    // metadata has to be readable regardless.
    for (const auto& [rel, camera] : cameras) {
        const md::PhotoMetadata m = md::read(orvane_test::testdata(rel).string());
        EXPECT_EQ(m.camera, camera) << rel;
        EXPECT_FALSE(m.fields.empty()) << rel;
    }
    // exiv2 does not read CR3: LibRaw's header fills in.
    const md::PhotoMetadata cr3 = md::read(orvane_test::testdata("raw/metadata-only/CanonRaw.cr3").string());
    EXPECT_EQ(cr3.camera, "Canon EOS M50");
    EXPECT_EQ(cr3.exposure, "1/80 s \u00b7 f/3.5 \u00b7 ISO 12800");
    EXPECT_EQ(cr3.date_taken, "2018-02-21 12:08:56");
    EXPECT_EQ(cr3.lens, "EF-M15-45mm f/3.5-6.3 IS STM");
}

TEST(RealFiles, HostileExifNeverCrashes) {
    for (const char* rel : {"jpeg/corrupt/huge_tag_exif.jpg", "jpeg/corrupt/infinite_loop_exif.jpg",
                            "jpeg/corrupt/max_uint32_exif.jpg", "jpeg/gps-as-ascii-malformed.jpg",
                            "tiff/malformed/minimal_IFD_with_endless_loop.tif", "raw/metadata-only/Sigma.x3f"}) {
        // Skips a missing sample by itself, so the others still run. For those present, returning
        // at all is the main result, and any field that is listed must have a text.
        if (!fs::exists(orvane_test::testdata(rel))) continue;
        const md::PhotoMetadata m = md::read(orvane_test::testdata(rel).string());
        for (const auto& f : m.fields) EXPECT_FALSE(f.value.empty()) << rel;
    }
}

}  // namespace
