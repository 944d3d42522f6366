/*
 * Follows a file from its name to the picture or to the sentence a user reads when it can't be
 * opened. The extension picks the camera RAW or the raster reader, decode runs it, and a failure
 * comes back as an Error with two wordings: text() for the technical one and plain(path) for the
 * user. Since plain looks at the file on disk as well as at the error, the tests put real files in
 * a scratch folder first. Tests that start from third-party samples depend on the test data being
 * there.
 */
#include "raw/decode.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "fixtures.hpp"
#include "support/testdata.hpp"

namespace raw = corvel_engine::raw;
namespace fs = std::filesystem;
using corvel_engine::settings::Orientation;

namespace {

struct ReaderCase {
    const char* path;
    raw::Reader reader;
};

// GoogleTest finds this by argument-dependent lookup and shows the path for a failing case;
// without it the struct would be printed as raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.path;
}

class ReaderChoice : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderChoice, FollowsTheExtensionOnly) {
    EXPECT_EQ(raw::reader_for(GetParam().path), GetParam().reader);
}

// Only the last extension counts, in any ASCII case: scan.tif.nef is camera RAW although .tif is
// in the name. Whatever isn't a known raster extension falls to the RAW reader, including no
// extension, a bare dot, a name that is only .png, and non-ASCII or invalid UTF-8 bytes. The
// literal with \x8F is split because the f after it would otherwise be read as part of the hex
// escape.
INSTANTIATE_TEST_SUITE_P(
    Names, ReaderChoice,
    ::testing::Values(ReaderCase{"/scans/scan.TIF", raw::Reader::Raster}, ReaderCase{"scan.Tiff", raw::Reader::Raster},
                      ReaderCase{"scan.JPEG", raw::Reader::Raster}, ReaderCase{"a.b/scan.jpg", raw::Reader::Raster},
                      ReaderCase{"scan.png", raw::Reader::Raster}, ReaderCase{"scan.tif.nef", raw::Reader::CameraRaw},
                      ReaderCase{"scan", raw::Reader::CameraRaw}, ReaderCase{"scan.", raw::Reader::CameraRaw},
                      ReaderCase{"dir/.png", raw::Reader::CameraRaw},
                      ReaderCase{"scan.t\xC3\x8F"
                                 "f",
                                 raw::Reader::CameraRaw},
                      ReaderCase{"scan.\xFFpng", raw::Reader::CameraRaw}));

TEST(ExifOrientation, FollowsTheTable) {
    // Indexed by the EXIF value. The first number counts clockwise quarter turns, so 6 gives 1 and
    // 8 gives 3; the mirrored values 2, 4, 5 and 7 set one of the flags. 1 is upright, and 0 and 9
    // lie outside the EXIF range of 1 to 8, so all three give the default.
    const Orientation expected[10] = {{},
                                      {},
                                      {0, true, false},
                                      {2, false, false},
                                      {0, false, true},
                                      {1, true, false},
                                      {1, false, false},
                                      {1, false, true},
                                      {3, false, false},
                                      {}};
    // The value is printed as int, since a uint8_t would be streamed as a character.
    for (std::uint8_t v = 0; v < 10; ++v) EXPECT_EQ(raw::orientation_from_exif(v), expected[v]) << int{v};
    EXPECT_EQ(raw::orientation_from_exif(255), Orientation{});
}

TEST(ErrorText, NamesTheKind) {
    EXPECT_EQ(raw::Error::libraw("Input/output error").text(), "LibRaw: Input/output error");
    // The kind doesn't show in this text; it matters to plain(), which picks its sentence by it.
    EXPECT_EQ(raw::Error::read(raw::ReadKind::Limits, "image size exceeds limit").text(),
              "could not read image: image size exceeds limit");
    EXPECT_EQ(raw::Error::color_management("bad").text(), "color management: bad");
    // A plain message gets no prefix.
    EXPECT_EQ(raw::Error::plain_message("path contains a NUL byte").text(), "path contains a NUL byte");
}

// One error and the sentence expected for it. The file name matters too, since the same error can
// be worded differently for another extension.
struct SentenceCase {
    const char* name;
    const char* file;  // in the scratch folder, holding a few bytes
    raw::Error error;
    const char* sentence;
};

void PrintTo(const SentenceCase& c, std::ostream* os) {
    *os << c.name;
}

class PlainSentence : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(PlainSentence, WordsTheErrorForTheUser) {
    const SentenceCase& c = GetParam();
    const fs::path path = raw_fixtures::scratch_dir() / c.file;
    // Any few bytes will do, but there must be some: for an empty or missing file plain() reports
    // that instead of the error under test.
    raw_fixtures::write_file(path, {1, 2, 3});
    EXPECT_EQ(c.error.plain(path.string()), c.sentence);
}

// RAW and raster files get different advice, so a mix-up of the two readers shows up in the
// sentence.
const char* const damaged_raw = "The file looks incomplete or damaged. Try copying it from the card or scanner again.";
const char* const damaged_raster = "The image file looks incomplete or damaged. Try exporting or copying it again.";

// LibRaw errors are told apart by their text, raster errors by their ReadKind, which is why the
// latter can carry just "x". The same LibRaw text gives one sentence for scan.nef and another for
// frame.DNG. A text with no sentence of its own is quoted in parentheses with its first letter
// lowered: "Libraw internal mempool overflowed" becomes "libraw internal mempool overflowed".
// "Unsufficient" is LibRaw's own spelling and has to match it.
INSTANTIATE_TEST_SUITE_P(
    Errors, PlainSentence,
    ::testing::Values(
        SentenceCase{"not_raw", "scan.nef", raw::Error::libraw("Unsupported file format or not RAW file"),
                     "This isn't a camera RAW file Orvane can read."},
        SentenceCase{"dng", "frame.DNG", raw::Error::libraw("Unsupported file format or not RAW file"),
                     "This kind of DNG can't be opened yet. Merged DNGs (HDR, panorama) and JPEG XL\u2013compressed "
                     "DNGs aren't supported."},
        SentenceCase{"corrupt", "a.cr2", raw::Error::libraw("Corrupted data or unexpected EOF"), damaged_raw},
        SentenceCase{"io", "a.cr2", raw::Error::libraw("Input/output error"), damaged_raw},
        SentenceCase{"memory", "a.cr2", raw::Error::libraw("Unsufficient memory"), "This file is too large to open."},
        SentenceCase{"too_big", "a.cr2", raw::Error::libraw("Image too big for processing"),
                     "This file is too large to open."},
        SentenceCase{"guard", "a.cr2", raw::Error::libraw("image too big (40000 \u00d7 30000 pixels)"),
                     "This file is too large to open."},
        SentenceCase{"mempool", "a.cr2", raw::Error::libraw("Libraw internal mempool overflowed"),
                     "The file couldn't be read (libraw internal mempool overflowed)."},
        SentenceCase{"no_image", "a.cr2", raw::Error::libraw("no image produced"),
                     "The file couldn't be read (no image produced)."},
        SentenceCase{"limits", "a.tif", raw::Error::read(raw::ReadKind::Limits, "x"),
                     "This image is too large to open on this computer."},
        SentenceCase{"unsupported", "a.tif", raw::Error::read(raw::ReadKind::Unsupported, "x"),
                     "This image file uses a format or compression Orvane can't read."},
        SentenceCase{"decoding", "a.tif", raw::Error::read(raw::ReadKind::Decoding, "x"), damaged_raster},
        SentenceCase{"read_io", "a.tif", raw::Error::read(raw::ReadKind::Io, "x"), damaged_raster},
        SentenceCase{"color", "a.tif", raw::Error::color_management("no transform"),
                     "The file's color profile can't be used (no transform)."},
        SentenceCase{"message", "a.cr2", raw::Error::plain_message("path contains a NUL byte"),
                     "The file couldn't be read (path contains a NUL byte)."}));

TEST(PlainSentence, AnEmptyOrMissingFileExplainsAnyError) {
    const fs::path dir = raw_fixtures::scratch_dir();
    const fs::path empty = dir / "empty.cr2";
    raw_fixtures::write_file(empty, {});
    // This error would normally say the file isn't camera RAW; the state of the file takes
    // precedence over it.
    const raw::Error e = raw::Error::libraw("Unsupported file format or not RAW file");
    EXPECT_EQ(e.plain(empty.string()), "The file is empty (0 bytes).");
    EXPECT_EQ(e.plain((dir / "gone.cr2").string()), "The file is missing or can't be read.");
    // A missing folder reads the same as a missing file.
    EXPECT_EQ(e.plain((dir / "no-folder" / "x.cr2").string()), "The file is missing or can't be read.");
}

// Bad input of every kind, through the entry, to the sentence.
struct BadFile {
    const char* name;
    // Name the bytes are written under; its extension, not the sample's, decides which reader gets
    // them.
    const char* file;
    const char* sample;  // third-party file the bad file is made from, or ""
    std::size_t keep;    // bytes of it kept (0: all)
    const char* sentence;
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadInput : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadInput, GivesTheSentenceAndNeverCrashes) {
    const BadFile& c = GetParam();
    std::vector<std::uint8_t> bytes;
    // With no sample the vector stays empty and a file of zero bytes is written.
    if (*c.sample != '\0') {
        ORVANE_REQUIRE_TESTDATA(c.sample);
        bytes = raw_fixtures::read_file(orvane_test::testdata(c.sample));
        // Only ever shortens: a keep at or above the sample's size leaves it whole, where resize
        // would pad it with zeros.
        if (c.keep > 0 && c.keep < bytes.size()) bytes.resize(c.keep);
    }
    const fs::path path = raw_fixtures::scratch_dir() / c.file;
    raw_fixtures::write_file(path, bytes);
    const auto d = raw::decode(path.string(), true);
    ASSERT_FALSE(d.has_value());
    // The technical text is printed on a mismatch, since several errors share one sentence.
    EXPECT_EQ(d.error().plain(path.string()), c.sentence) << d.error().text();
}

// Three sorts of damage: empty files, sound files under the wrong extension, and files cut short
// or malformed. A JPEG named photo.nef goes to the RAW reader and is refused there, while a RAW
// file named frame.jpg fails in the raster reader. A CR2 cut after 300 bytes must still read as
// damaged, not as a file of an unknown kind.
INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(
        BadFile{"empty_raw", "empty.nef", "", 0, "The file is empty (0 bytes)."},
        BadFile{"empty_tiff", "empty.tif", "", 0, "The file is empty (0 bytes)."},
        BadFile{"jpeg_named_raw", "photo.nef", "jpeg/orientation/f1-exif.jpg", 0,
                "This isn't a camera RAW file Orvane can read."},
        BadFile{"jpeg_named_dng", "photo.dng", "jpeg/orientation/f1-exif.jpg", 0,
                "This kind of DNG can't be opened yet. Merged DNGs (HDR, panorama) and JPEG XL\u2013compressed DNGs "
                "aren't supported."},
        BadFile{"raw_named_tiff", "frame.jpg", "raw/RAW_KODAK_C330_FORMAT_NONE_YRGB.raw", 0,
                "This image file uses a format or compression Orvane can't read."},
        BadFile{"truncated_cr2", "cut.CR2", "raw/IMG_5952.CR2", 4000000, damaged_raw},
        BadFile{"truncated_cr2_header", "cut.CR2", "raw/IMG_5952.CR2", 300, damaged_raw},
        BadFile{"truncated_tiff", "cut.tif", "tiff/kodim07-lzw.tif", 4000, damaged_raster},
        BadFile{"truncated_png", "cut.png", "png/flower-pixel6-gps-srgb.png", 100000, damaged_raster},
        BadFile{"truncated_jpeg", "cut.jpg", "photos/cincinnati-bridge.jpg", 60000, damaged_raster},
        BadFile{"jpeg_header_cut", "cut.jpg", "jpeg/truncated-headers/FailedHash-NoDate-sep-remembory.jpg", 0,
                damaged_raster},
        BadFile{"tiff_without_directory", "x.tif", "tiff/malformed/minimal_without_IFD.tif", 0, damaged_raster},
        BadFile{"tiff_directory_outside", "x.tif", "tiff/malformed/minimal_IFD_points_outside_filesize.tif", 0,
                damaged_raster},
        BadFile{"stripped_cr3", "x.cr3", "raw/metadata-only/CanonRaw.cr3", 0, damaged_raw}));

// Both readers are tried, .tif and .nef, since each meets the missing file in its own way but the
// user should see one sentence.
TEST(BadInput, ADeletedFileIsMissing) {
    const fs::path path = raw_fixtures::scratch_dir() / "gone.tif";
    const auto d = raw::decode(path.string(), false);
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().plain(path.string()), "The file is missing or can't be read.");
    const auto r = raw::decode((path.parent_path() / "gone.nef").string(), false);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().plain((path.parent_path() / "gone.nef").string()), "The file is missing or can't be read.");
}

TEST(BadInput, APathWithANulByteIsRefusedByTheRawReader) {
    // The length is given because a string built from the literal alone would end at the NUL and
    // hold just "scan"; all nine characters are needed.
    const std::string path("scan\0.nef", 9);
    const auto d = raw::decode(path, false);
    ASSERT_FALSE(d.has_value());
    // Compared as a whole Error, so the kind has to match along with the message.
    EXPECT_EQ(d.error(), raw::Error::plain_message("path contains a NUL byte"));
}

TEST(Decode, ARasterFileCarriesItsOrientationAndNoCamera) {
    ORVANE_REQUIRE_TESTDATA("jpeg/orientation/f6-exif.jpg");
    const auto d = raw::decode(orvane_test::testdata("jpeg/orientation/f6-exif.jpg").string(), false);
    ASSERT_TRUE(d.has_value()) << d.error().text();
    EXPECT_TRUE(d->from_raster);
    // One clockwise quarter turn, the table's entry for EXIF value 6.
    EXPECT_EQ(d->orientation, (Orientation{1, false, false}));
    EXPECT_TRUE(d->make.empty());
    EXPECT_TRUE(d->model.empty());
    // The turn is reported, not applied: the stored pixels stay as they are.
    EXPECT_EQ(d->image.width, 80u);
    // Had the turn been applied, the image would be 40 wide and 80 high.
    EXPECT_EQ(d->image.height, 40u);
}

}  // namespace
