// Exported files read back through libtiff, libpng and libjpeg, and the
// writer's promises about the target and its temporary file.
#include "export/writer.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "engine/image/image.hpp"
#include "engine/output/encode.hpp"
#include "export/icc.hpp"
#include "export/sink.hpp"
#include "export/temp_file.hpp"
#include "helpers.hpp"

namespace corvel_engine::export_ {
namespace {

using export_test::file_bytes;
using export_test::icc_without_time;
using export_test::names_in;
using export_test::pattern;
using settings::OutputSpace;

Metadata full_metadata() {
    Metadata m;
    // The bytes C3 A9 are one letter in UTF-8, and the ampersand is a character XML must escape.
    // So this value shows both what an ASCII-only tag does with other letters and how the XMP
    // packet carries them.
    m.description = "Caf\xC3\xA9 & friends";
    m.software = "Orvane 0.9.1";
    m.rating = 4;
    m.keywords = {"street"};
    m.make = "Fujifilm";
    m.model = "X-T5";
    // Given with dashes in the date; the TIFF test expects it back with colons, as EXIF writes
    // dates.
    m.date_taken = "2024-05-17 09:03:41";
    return m;
}

// Finds the packet by searching the raw file, so it works for TIFF, PNG and JPEG alike as long as
// the packet is stored uncompressed and in one piece. Gives an empty string when either marker is
// absent, which then compares unequal to a real packet.
std::string xmp_of(const std::vector<std::uint8_t>& bytes) {
    const std::string s(bytes.begin(), bytes.end());
    const auto begin = s.find("<?xpacket begin");
    const auto end = s.find("<?xpacket end=\"w\"?>");
    if (begin == std::string::npos || end == std::string::npos) return {};
    // The end marker is 19 characters long, so adding 19 keeps it in the result.
    return s.substr(begin, end + 19 - begin);
}

TEST(TiffExport, LibtiffReadsPixelsTagsProfileAndExifDirectory) {
    const auto dir = export_test::scratch();
    const auto path = dir / "frame.tif";
    const auto samples = pattern(5, 3);
    const Metadata m = full_metadata();
    ASSERT_TRUE(write_encoded(path, 5, 3, samples, OutputSpace::AdobeRgb, Format::Tiff16, 90, m));

    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    std::uint32_t w = 0, h = 0;
    std::uint16_t bps = 0, spp = 0, photometric = 0, compression = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(std::tie(w, h, bps, spp, photometric, compression),
              std::make_tuple(5u, 3u, std::uint16_t{16}, std::uint16_t{3}, std::uint16_t{PHOTOMETRIC_RGB},
                              std::uint16_t{COMPRESSION_NONE}));
    std::vector<std::uint16_t> read(samples.size());
    // The pointer steps in samples, not bytes: a row is 5 pixels of 3 samples, so row 2 starts at
    // sample 30 of the 45.
    for (std::uint32_t y = 0; y < h; ++y) ASSERT_EQ(TIFFReadScanline(tif, read.data() + y * 15, y), 1);
    EXPECT_EQ(read, samples);

    std::uint32_t icc_size = 0;
    void* icc = nullptr;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_ICCPROFILE, &icc_size, &icc), 1);
    const auto expected_icc = icc_profile(OutputSpace::AdobeRgb);
    ASSERT_TRUE(expected_icc);
    // The profile bytes belong to libtiff and last only until the file is closed, so they are
    // copied here. An ICC header carries a creation time and the expected profile is built
    // separately, hence icc_without_time on both sides.
    EXPECT_EQ(icc_without_time({static_cast<std::uint8_t*>(icc), static_cast<std::uint8_t*>(icc) + icc_size}),
              icc_without_time(*expected_icc));
    char* text = nullptr;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_SOFTWARE, &text), 1);
    EXPECT_STREQ(text, "Orvane 0.9.1");
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text), 1);
    // The accented letter is dropped from the ASCII tag, not replaced, while the ampersand stays
    // as it is. The XMP packet checked below is compared whole instead.
    EXPECT_STREQ(text, "Caf & friends");
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_MAKE, &text), 1);
    EXPECT_STREQ(text, "Fujifilm");
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_MODEL, &text), 1);
    EXPECT_STREQ(text, "X-T5");
    std::uint32_t xmp_size = 0;
    void* xmp = nullptr;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_XMLPACKET, &xmp_size, &xmp), 1);
    // The tag is a counted run of bytes, not a terminated string, so the length libtiff reports
    // has to be used.
    EXPECT_EQ(std::string(static_cast<char*>(xmp), xmp_size), xmp_packet(m));
    toff_t exif_at = 0;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_EXIFIFD, &exif_at), 1);
    // Offset 8 is right behind the TIFF header, so the EXIF directory comes first in the file and
    // the main directory lies further on. The raw check at the end of this test reads the
    // directory at the same offset.
    EXPECT_EQ(exif_at, 8u);
    EXPECT_FALSE(TIFFReadDirectory(tif));  // one image only
    // From here the handle's current directory is the EXIF one. The main image's tags, and the
    // check that no second image follows, therefore have to come before this call.
    ASSERT_TRUE(TIFFReadEXIFDirectory(tif, exif_at));
    ASSERT_EQ(TIFFGetField(tif, EXIFTAG_DATETIMEORIGINAL, &text), 1);
    EXPECT_STREQ(text, "2024:05:17 09:03:41");
    ASSERT_EQ(TIFFGetField(tif, EXIFTAG_DATETIMEDIGITIZED, &text), 1);
    EXPECT_STREQ(text, "2024:05:17 09:03:41");
    TIFFClose(tif);

    // The ICC and XMP tags are BYTE; the EXIF directory has the two dates only.
    const auto bytes = file_bytes(path);
    // Bytes 4 to 7 of the header hold the offset of the first directory, read here as a
    // little-endian number.
    const auto ifd0 = export_test::read_ifd(bytes, export_test::le(bytes, 4, 4));
    // Tag 34675 is the ICC profile, 700 the XMP packet and 34665 the pointer to the EXIF
    // directory; field type 1 is BYTE and 4 is LONG. The libtiff reads above do not show the
    // stored type, so the raw entries are looked at.
    EXPECT_EQ(ifd0.at(34675).type, 1);
    EXPECT_EQ(ifd0.at(700).type, 1);
    EXPECT_EQ(ifd0.at(34665).type, 4);
    EXPECT_EQ(export_test::read_ifd(bytes, 8).size(), 2u);
}

TEST(TiffExport, WithoutADateThereIsNoExifDirectory) {
    const auto dir = export_test::scratch();
    Metadata m;
    // A roll date alone names just a month. It reaches the XMP packet as photoshop:DateCreated but
    // does not bring an EXIF directory with it.
    m.roll_date = "2025-07";
    ASSERT_TRUE(write_encoded(dir / "a.tif", 2, 2, pattern(2, 2), OutputSpace::Srgb, Format::Tiff16, 0, m));
    const auto bytes = file_bytes(dir / "a.tif");
    const auto ifd0 = export_test::read_ifd(bytes, export_test::le(bytes, 4, 4));
    EXPECT_EQ(ifd0.count(34665), 0u);
    EXPECT_EQ(ifd0.count(270), 0u);
    // No software name was set, so this is the default one. The length 13 is the 12 visible
    // characters plus the terminating zero byte, which is part of a TIFF ASCII value.
    EXPECT_EQ(ifd0.at(305).text(), std::string("Orvane 0.1.0", 13));
    EXPECT_NE(xmp_of(bytes).find("photoshop:DateCreated=\"2025-07\""), std::string::npos);
}

struct PngRead {
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> icc, exif;
    std::uint32_t width = 0, height = 0;
    int depth = 0, color = 0;
};

// Returns a default PngRead, with width and depth 0, when the file cannot be opened, so the
// caller's comparisons fail without a separate flag. The sample buffer counts on three 16-bit
// channels per pixel.
PngRead read_png(const std::filesystem::path& path) {
    PngRead r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back to this point with a nonzero value. The reading
    // is then skipped and control goes on to the cleanup, which frees the reader and closes the
    // file on either path.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        r.width = png_get_image_width(png, info);
        r.height = png_get_image_height(png, info);
        r.depth = png_get_bit_depth(png, info);
        r.color = png_get_color_type(png, info);
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        // The pointer refers to memory owned by the info structure, which is destroyed below, so
        // the bytes are copied out. The EXIF block is treated the same way.
        if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0) r.icc.assign(profile, profile + length);
        png_bytep exif = nullptr;
        png_uint_32 exif_length = 0;
        if (png_get_eXIf_1(png, info, &exif_length, &exif) != 0) r.exif.assign(exif, exif + exif_length);
        // PNG stores 16-bit samples with the high byte first. The swap gives them in the order a
        // little-endian machine expects for uint16_t, and it has to be set before the first row is
        // read.
        png_set_swap(png);
        r.samples.resize(std::size_t{r.width} * r.height * 3);
        for (std::uint32_t y = 0; y < r.height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(r.samples.data() + std::size_t{y} * r.width * 3), nullptr);
        }
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return r;
}

TEST(PngExport, LibpngReadsPixelsProfileAndExifAfterTheXmpChunk) {
    const auto dir = export_test::scratch();
    const auto samples = pattern(7, 4);
    const Metadata m = full_metadata();
    ASSERT_TRUE(write_encoded(dir / "a.png", 7, 4, samples, OutputSpace::DisplayP3, Format::Png16, 0, m));
    const PngRead r = read_png(dir / "a.png");
    EXPECT_EQ(r.width, 7u);
    EXPECT_EQ(r.depth, 16);
    EXPECT_EQ(r.color, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(r.samples, samples);
    EXPECT_EQ(icc_without_time(r.icc), icc_without_time(*icc_profile(OutputSpace::DisplayP3)));
    // The eXIf chunk holds the block exactly as exif_block gives it, without the six-byte "Exif"
    // prefix that the JPEG test looks for.
    EXPECT_EQ(r.exif, exif_block(m));

    // Chunk order: IHDR, then the XMP iTXt at byte 33, then iCCP and eXIf.
    const auto bytes = file_bytes(dir / "a.png");
    std::vector<std::string> chunks;
    // The walk starts behind the 8-byte signature. A chunk is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte checksum, so each step is 12 plus the data length. IHDR holds 13
    // bytes of data, which puts the second chunk at 8 + 12 + 13 = 33.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        chunks.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (chunks.size() == 2) {
            EXPECT_EQ(at, 33u);
        }
        at += 12 + ((std::size_t{bytes[at]} << 24) | (std::size_t{bytes[at + 1]} << 16) |
                    (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3]);
    }
    // Five names up to the first IDAT and a closing IEND make six. The check also keeps begin() +
    // 5 below within the vector; further IDAT chunks may lie between, so their number is not
    // fixed.
    ASSERT_GE(chunks.size(), 6u);
    EXPECT_EQ((std::vector<std::string>(chunks.begin(), chunks.begin() + 5)),
              (std::vector<std::string>{"IHDR", "iTXt", "iCCP", "eXIf", "IDAT"}));
    EXPECT_EQ(chunks.back(), "IEND");
    EXPECT_EQ(xmp_of(bytes), xmp_packet(m));
}

struct JpegRead {
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> icc;
    std::uint32_t width = 0, height = 0;
    // Set to -1 when a component's sampling factors are not 1 by 1, so one comparison with 3
    // covers both the channel count and full-resolution colour.
    int components = 0;
    bool ok = false;
};

JpegRead read_jpeg(const std::vector<std::uint8_t>& bytes) {
    JpegRead r;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);  // the fixtures are well-formed
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // libjpeg drops application segments unless told to keep them, so this has to come before the
    // header is read. ICC profiles travel in APP2, and 0xFFFF keeps each segment at full length.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    JOCTET* icc = nullptr;
    unsigned icc_len = 0;
    // Joins the profile from the saved APP2 segments. The result is allocated with malloc and
    // belongs to the caller, hence the free after copying.
    if (jpeg_read_icc_profile(&cinfo, &icc, &icc_len)) {
        r.icc.assign(icc, icc + icc_len);
        std::free(icc);
    }
    r.components = cinfo.num_components;
    for (int i = 0; i < cinfo.num_components; ++i) {
        if (cinfo.comp_info[i].h_samp_factor != 1 || cinfo.comp_info[i].v_samp_factor != 1) r.components = -1;
    }
    jpeg_start_decompress(&cinfo);
    r.width = cinfo.output_width;
    r.height = cinfo.output_height;
    r.samples.resize(std::size_t{r.width} * r.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg advances output_scanline as it delivers rows, so the row pointer is worked out
        // anew from it each time round.
        JSAMPROW row = r.samples.data() + std::size_t{cinfo.output_scanline} * r.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // The standard error handler ends the process on a fatal error, so this line is reached only
    // when the decoding ran to its end.
    r.ok = true;
    return r;
}

// The markers up to the first that is not an application segment.
std::vector<std::string> leading_markers(const std::vector<std::uint8_t>& b) {
    std::vector<std::string> out;
    // Skips the two bytes of the start-of-image marker, which has no length field.
    std::size_t at = 2;
    while (at + 4 <= b.size() && b[at] == 0xFF) {
        // The big-endian length counts its own two bytes but not the two marker bytes, which is
        // why the step below is 2 + length.
        const std::size_t length = (std::size_t{b[at + 2]} << 8) | b[at + 3];
        // Application markers start at 0xE0, so 0xE2 becomes APP2. Another kind of marker gets a
        // number that cannot match either: 0xC4 gives "APP-28", which makes an unexpected segment
        // visible in the list.
        std::string name = b[at + 1] == 0xDB ? "DQT" : "APP" + std::to_string(b[at + 1] - 0xE0);
        // EXIF and XMP share the APP1 marker and are told apart by the first payload byte: EXIF
        // begins with "Exif", XMP with a namespace address starting in lower-case "h".
        if (b[at + 1] == 0xE1) name += b[at + 4] == 'E' ? " Exif" : " XMP";
        out.push_back(name);
        if (b[at + 1] == 0xDB) break;
        at += 2 + length;
    }
    return out;
}

TEST(JpegExport, SegmentOrderProfileAndPixels) {
    const auto dir = export_test::scratch();
    // The whole image is one flat colour, so JPEG compression has no detail to lose and the pixels
    // can be held to a narrow tolerance.
    std::vector<std::uint16_t> samples(16 * 8 * 3);
    for (std::size_t i = 0; i < samples.size(); i += 3) {
        samples[i] = 50000;
        samples[i + 1] = 20000;
        samples[i + 2] = 8000;
    }
    const Metadata m = full_metadata();
    ASSERT_TRUE(write_encoded(dir / "a.jpg", 16, 8, samples, OutputSpace::ProPhoto, Format::Jpeg, 95, m));
    const auto bytes = file_bytes(dir / "a.jpg");
    EXPECT_EQ(leading_markers(bytes), (std::vector<std::string>{"APP0", "APP1 Exif", "APP2", "APP1 XMP", "DQT"}));
    const std::vector<std::uint8_t> exif = exif_block(m);
    // The explicit length 6 keeps the two zero bytes of the prefix; without it the string would
    // end after "Exif".
    const std::string exif_segment = std::string("Exif\0\0", 6) + std::string(exif.begin(), exif.end());
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(exif_segment), std::string::npos);
    EXPECT_EQ(xmp_of(bytes), xmp_packet(m));

    const JpegRead r = read_jpeg(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.components, 3);
    EXPECT_EQ(icc_without_time(r.icc), icc_without_time(*icc_profile(OutputSpace::ProPhoto)));
    const int expected[3] = {output::to_8bit(50000), output::to_8bit(20000), output::to_8bit(8000)};
    // Samples are interleaved, so i % 3 picks the channel's expected value. The tolerance of 2
    // leaves room for rounding in the colour conversion and the quantisation.
    for (std::size_t i = 0; i < r.samples.size(); ++i) EXPECT_NEAR(r.samples[i], expected[i % 3], 2) << i;
}

// The quantisation tables of a JPEG file (its DQT segments, in order): what
// the quality setting decides. The rest of the file carries the time of
// writing, so two writes a second apart differ there.
std::vector<std::uint8_t> quantisation_tables(const std::vector<std::uint8_t>& jpeg) {
    std::vector<std::uint8_t> tables;
    std::size_t i = 2;  // after SOI
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const std::uint8_t marker = jpeg[i + 1];
        const std::size_t length = (std::size_t{jpeg[i + 2]} << 8) | jpeg[i + 3];
        // The data behind a start-of-scan header has no length to step by, so the walk ends there.
        // It also ends at a segment that claims to run past the end of the file, before anything
        // is copied from it.
        if (marker == 0xDA || i + 2 + length > jpeg.size()) break;  // start of scan
        // Marker and length bytes are copied along with the table, 2 + length bytes in all, so the
        // result is empty only when no such segment was found.
        if (marker == 0xDB) tables.insert(tables.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + length);
        i += 2 + length;
    }
    return tables;
}

TEST(JpegExport, QualityIsHeldWithinOneToHundred) {
    const auto dir = export_test::scratch();
    const auto samples = pattern(16, 16);
    // Writes a file at the given quality and returns its tables. The checks inside are EXPECT
    // because ASSERT returns without a value, which a lambda with a result cannot do.
    const auto bytes_at = [&](std::uint8_t quality) {
        const auto path = dir / ("q" + std::to_string(quality) + ".jpg");
        EXPECT_TRUE(write_encoded(path, 16, 16, samples, OutputSpace::Srgb, Format::Jpeg, quality, {}));
        const auto tables = quantisation_tables(file_bytes(path));
        EXPECT_FALSE(tables.empty());
        return tables;
    };
    // Quality 0 has to act as 1, and 101 and 255 as 100. The last comparison, 50 against 100,
    // shows that the tables do change with quality, without which the equalities would prove
    // nothing.
    EXPECT_EQ(bytes_at(0), bytes_at(1));
    EXPECT_EQ(bytes_at(101), bytes_at(100));
    EXPECT_EQ(bytes_at(255), bytes_at(100));
    EXPECT_NE(bytes_at(50), bytes_at(100));
}

TEST(Export, OverWideImageFailsOnlyAsJpeg) {
    const auto dir = export_test::scratch();
    const auto samples = pattern(70000, 1);
    const auto jpeg = write_encoded(dir / "wide.jpg", 70000, 1, samples, OutputSpace::Srgb, Format::Jpeg, 90, {});
    ASSERT_FALSE(jpeg);
    EXPECT_EQ(jpeg.error().text(), "encode: Maximum supported image dimension is 65500 pixels");
    EXPECT_TRUE(write_encoded(dir / "wide.tif", 70000, 1, samples, OutputSpace::Srgb, Format::Tiff16, 90, {}));
    EXPECT_TRUE(write_encoded(dir / "wide.png", 70000, 1, samples, OutputSpace::Srgb, Format::Png16, 90, {}));
    // The refused JPEG leaves neither a target nor a temporary file, so just the two other formats
    // are listed, in sorted order.
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"wide.png", "wide.tif"}));
}

TEST(Export, LargeXmpPacketIsLeftOutOfJpegOnly) {
    const auto dir = export_test::scratch();
    Metadata m;
    m.keywords.assign(5000, "keyword");  // about 70,000 bytes of packet
    // A JPEG segment's length field has 16 bits, so a packet of more than 65535 bytes cannot fit
    // in one segment. This makes sure the keywords really take it past that.
    ASSERT_GT(xmp_packet(m).size(), 65535u);
    const auto samples = pattern(8, 8);
    for (const auto& [name, format, has_xmp] : {std::tuple{"a.tif", Format::Tiff16, true},
                                                std::tuple{"a.png", Format::Png16, true},
                                                std::tuple{"a.jpg", Format::Jpeg, false}}) {
        ASSERT_TRUE(write_encoded(dir / name, 8, 8, samples, OutputSpace::Srgb, format, 90, m));
        // For the JPEG the write succeeds but xmp_of finds no packet and gives an empty string, so
        // the comparison is false, as has_xmp says.
        EXPECT_EQ(xmp_of(file_bytes(dir / name)) == xmp_packet(m), has_xmp) << name;
    }
}

TEST(Export, WriteCarriesTheDefaultSoftwareOnly) {
    const auto dir = export_test::scratch();
    auto image = image::Image::from_data(2, 1, {0.5f, 0.2f, 0.1f, 1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(image);
    ASSERT_TRUE(write(dir / "a.png", *image, OutputSpace::Srgb, Format::Png16, 0));
    const PngRead r = read_png(dir / "a.png");
    // write takes no metadata, so both blocks must equal those of a default Metadata.
    EXPECT_EQ(r.exif, exif_block(Metadata{}));
    EXPECT_EQ(xmp_of(file_bytes(dir / "a.png")), xmp_packet(Metadata{}));
    const auto encoded = output::encode_u16(*image, OutputSpace::Srgb);
    EXPECT_TRUE(std::ranges::equal(r.samples, encoded));
}

TEST(Export, UnknownFormatOrSpaceIsRefusedBeforeTouchingTheDisk) {
    const auto dir = export_test::scratch();
    const auto samples = pattern(2, 2);
    // The value 7 is cast into the enumeration to get past the type system, as a bad code from
    // outside would.
    const auto format = write_encoded(dir / "a.tif", 2, 2, samples, OutputSpace::Srgb, static_cast<Format>(7), 0, {});
    ASSERT_FALSE(format);
    EXPECT_EQ(format.error().kind, ErrorKind::Encode);
    const auto space = write_encoded(dir / "a.tif", 2, 2, samples, static_cast<OutputSpace>(7), Format::Tiff16, 0, {});
    ASSERT_FALSE(space);
    EXPECT_EQ(space.error().text(), "ICC profile: unknown output space 7");
    EXPECT_TRUE(names_in(dir).empty());
    // The pairs sit at the upper edge of each range: format 2 is accepted and 3 is not, space 3 is
    // accepted and 4 is not.
    EXPECT_EQ(format_from_code(2), Format::Png16);
    EXPECT_EQ(format_from_code(3), std::nullopt);
    EXPECT_EQ(space_from_code(3), OutputSpace::ProPhoto);
    EXPECT_EQ(space_from_code(4), std::nullopt);
}

TEST(Export, MissingFolderIsAnIoErrorAndCreatesNothing) {
    const auto dir = export_test::scratch();
    const auto r = write_encoded(dir / "absent" / "a.tif", 2, 2, pattern(2, 2), OutputSpace::Srgb, Format::Tiff16, 0, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "io: No such file or directory");
    // The absent parent folder is not created on the way to the error.
    EXPECT_TRUE(names_in(dir).empty());
}

TEST(Export, ReplacesTheTargetAndSkipsLeftoverTemporaryNames) {
    const auto dir = export_test::scratch();
    const auto target = dir / "photo.tif";
    { std::ofstream(target) << "old"; }
    // Leftovers with the names the next counter values would give.
    for (std::uint64_t n = 0; n < 400; ++n) {
        const auto leftover = temp_path(target, static_cast<long>(::getpid()), n);
        // Just the even counter values are taken, so a writer that meets one must try again: if 6
        // is taken, 7 is free. The files are fresh, so the removal of old leftovers does not touch
        // them.
        if (n % 2 == 0) std::ofstream(leftover) << "x";
    }
    const auto before = names_in(dir).size();
    ASSERT_TRUE(write_encoded(target, 3, 3, pattern(3, 3), OutputSpace::Srgb, Format::Tiff16, 0, {}));
    // The target was there already and is replaced, so the count stays at 201: the 200 leftovers
    // and the photo.
    EXPECT_EQ(names_in(dir).size(), before);
    // A little-endian TIFF starts with "II", so the old text is gone.
    EXPECT_EQ(file_bytes(target)[0], 'I');
    EXPECT_EQ(temp_path(target, 812, 0).filename(), ".photo.tif.812-0.corvel-partial");
}

// Keeping an existing target: refused before the encoding when the file is
// there at the start, and by the final move when it appears meanwhile;
// either way the file is left as it was and no temporary file remains.
TEST(Export, KeepingAnExistingTargetNeverReplacesIt) {
    const auto dir = export_test::scratch();
    const auto target = dir / "photo.tif";
    ASSERT_TRUE(write_encoded(target, 3, 3, pattern(3, 3), OutputSpace::Srgb, Format::Tiff16, 0, {}, Existing::keep));
    EXPECT_EQ(file_bytes(target)[0], 'I');

    { std::ofstream(target) << "old"; }
    const auto there = write_encoded(target, 3, 3, pattern(3, 3), OutputSpace::Srgb, Format::Tiff16, 0, {}, Existing::keep);
    ASSERT_FALSE(there);
    EXPECT_EQ(there.error().kind, ErrorKind::Exists);
    EXPECT_EQ(there.error().text(), "exists: " + target.string());

    const auto later = dir / "later.tif";
    // The temporary file is made while later.tif does not exist, and that file appears only
    // afterwards. The refusal must therefore come from publish itself and not from an earlier look
    // at the folder.
    auto temp = TempFile::create(later);
    ASSERT_TRUE(temp);
    { std::ofstream(later) << "theirs"; }
    const auto published = temp->publish(later, Existing::keep);
    ASSERT_FALSE(published);
    EXPECT_EQ(published.error().kind, ErrorKind::Exists);
    // The temporary file is already gone here although temp is still in scope: the refused publish
    // removed it.
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"later.tif", "photo.tif"}));
    EXPECT_EQ(file_bytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(file_bytes(later).size(), 6u);
}

// Quitting abandons the exports being written: their temporary files go at
// once, none of them replaces its target, a writer still encoding fails at
// its next write, and no export starts afterwards. Run in a process of its
// own, since abandoning is for good.
TEST(ExportDeathTest, AbandonedExportsLeaveTheirTargetsAndNoTemporaryFile) {
    // In this style the child process runs the test binary anew up to the EXPECT_EXIT instead of
    // going on from a fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto dir = export_test::scratch();
    const auto target = dir / "photo.tif";
    { std::ofstream(target) << "old"; }
    const auto in_its_own_process = [&] {
        auto writing = TempFile::create(target);
        // Two names are the target and the temporary file. Checks are gathered in ok because the
        // child reports back through its exit code alone.
        bool ok = writing.has_value() && names_in(dir).size() == 2;
        BufferedFile file(writing ? writing->fd() : -1);
        abandon_exports();
        ok = ok && names_in(dir) == std::vector<std::string>{"photo.tif"};
        // As many bytes as the buffer's capacity; a shorter row might merely be buffered and not
        // show the failure.
        const std::vector<std::uint8_t> row(BufferedFile::capacity, 7);
        ok = ok && !file.write(row);
        const auto published = writing ? writing->publish(target) : std::expected<void, Error>{};
        ok = ok && !published;
        const auto later =
            write_encoded(dir / "later.tif", 3, 3, pattern(3, 3), OutputSpace::Srgb, Format::Tiff16, 0, {});
        ok = ok && !later && names_in(dir) == std::vector<std::string>{"photo.tif"} &&
             file_bytes(target) == std::vector<std::uint8_t>{'o', 'l', 'd'};
        // _Exit ends the child at once without destructors or exit handlers, and the code 0 stands
        // for every check having held.
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(in_its_own_process(), ::testing::ExitedWithCode(0), "");
}

TEST(Export, FileSizeLimitMidWriteLeavesTargetAndNoTemporaryFile) {
    const auto dir = export_test::scratch();
    const auto target = dir / "photo.png";
    { std::ofstream(target) << "old"; }
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Just the soft limit is lowered, so the old value can be restored without special rights. The
    // TIFF alone needs 300 × 200 × 3 × 2 = 360000 bytes of samples, far above 20000.
    limited.rlim_cur = 20000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::vector<std::expected<void, Error>> results;
    for (const Format f : {Format::Tiff16, Format::Png16, Format::Jpeg}) {
        // Results are collected and checked after the limit is back. A failing ASSERT in this loop
        // would leave the test with the limit still in force for those that follow.
        results.push_back(write_encoded(target, 300, 200, pattern(300, 200), OutputSpace::Srgb, f, 100, {}));
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    for (const auto& r : results) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text(), "io: File too large");
    }
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"photo.png"});
    EXPECT_EQ(file_bytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

// Sets the time `path` was last written to `ago` before now.
void written_ago(const std::filesystem::path& path, std::chrono::seconds ago) {
    const auto when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - ago.count();
    // UTIME_OMIT leaves the access time as it is; the second entry is the modification time, in
    // whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    // Without following links, the time is set on a link itself and not on the file it points to,
    // which the symlink case below needs.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A killed export leaves its temporary file behind. The next export into
// that folder removes such a file once no writer holds it and nothing was
// written to it for a while; a file another export is writing (it holds
// the file's lock), one written to a moment ago, and anything not named as
// a temporary file stay.
TEST(Export, TemporaryFilesLeftByAKilledWriterGoWithTheNextExport) {
    const auto dir = export_test::scratch();
    // old means last written to twice stale_after ago, held means that another descriptor has the
    // file locked, and stays is the expected outcome.
    struct Leftover {
        const char* name;
        bool old;
        bool held;
        bool stays;
    };
    // The first two are old and unheld, so they go. The third is locked and the fourth is recent.
    // Each of the others misses one part of the name pattern: the process and counter numbers, the
    // leading dot, an all-digit process number, the counter, or the ending.
    const Leftover leftovers[] = {
        {".a.tif.4242-0.corvel-partial", true, false, false},
        {".b c.jpg.1-17.corvel-partial", true, false, false},
        {".a.tif.4242-1.corvel-partial", true, true, true},
        {".a.tif.4242-2.corvel-partial", false, false, true},
        {".a.tif.corvel-partial", true, false, true},
        {"a.tif.4242-3.corvel-partial", true, false, true},
        {".a.tif.42x-3.corvel-partial", true, false, true},
        {".a.tif.4242-.corvel-partial", true, false, true},
        {".a.tif.4242-3.corvel-partial.tif", true, false, true},
    };
    std::vector<int> holders;
    std::vector<std::string> staying{"photo.tif"};
    for (const Leftover& leftover : leftovers) {
        const auto path = dir / leftover.name;
        { std::ofstream(path) << "part"; }
        if (leftover.old) written_ago(path, 2 * stale_after);
        if (leftover.held) {
            holders.push_back(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
            // A flock lock belongs to the opened file, so it conflicts with another open even
            // within this process and can stand in for a second writer. It lasts until the
            // descriptors are closed at the end of the test.
            ASSERT_EQ(::flock(holders.back(), LOCK_EX | LOCK_NB), 0);
        }
        if (leftover.stays) staying.push_back(leftover.name);
    }
    // A folder and a link of that name are no temporary files.
    std::filesystem::create_directory(dir / ".d.tif.5-5.corvel-partial");
    // The link points to a leftover that the export removes, so it ends up dangling but must still
    // be listed.
    std::filesystem::create_symlink(dir / ".a.tif.4242-0.corvel-partial", dir / ".l.tif.5-6.corvel-partial");
    written_ago(dir / ".d.tif.5-5.corvel-partial", 2 * stale_after);
    written_ago(dir / ".l.tif.5-6.corvel-partial", 2 * stale_after);
    staying.insert(staying.end(), {".d.tif.5-5.corvel-partial", ".l.tif.5-6.corvel-partial"});
    std::sort(staying.begin(), staying.end());

    ASSERT_TRUE(write_encoded(dir / "photo.tif", 3, 3, pattern(3, 3), OutputSpace::Srgb, Format::Tiff16, 0, {}));
    EXPECT_EQ(names_in(dir), staying);
    for (const int fd : holders) ::close(fd);
}

// The writer holds its temporary file from the moment it makes it until
// the file is gone, so that another process's export never takes it for one
// left behind, however long the writing takes.
TEST(Export, AWriterHoldsItsTemporaryFileUntilItGoes) {
    const auto dir = export_test::scratch();
    const auto target = dir / "photo.tif";
    // Tries to take the lock without waiting: failure means that another holder has it. If the
    // attempt succeeds, closing the descriptor gives the lock up again, and a file that cannot be
    // opened counts as not held.
    const auto held_by_someone = [](const std::filesystem::path& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
        return held;
    };
    {
        auto writing = TempFile::create(target);
        ASSERT_TRUE(writing);
        const auto path = writing->path();
        // The file is made to look old, so that the lock alone keeps remove_stale from taking it.
        written_ago(path, 2 * stale_after);
        EXPECT_TRUE(held_by_someone(path));
        EXPECT_EQ(remove_stale(dir), 0);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    // Leaving the block destroyed the unpublished TempFile, and its file went with it.
    EXPECT_TRUE(names_in(dir).empty());
    auto published = TempFile::create(target);
    ASSERT_TRUE(published);
    ASSERT_TRUE(published->publish(target));
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"photo.tif"});
}

TEST(LinearFixture, LinearProfileAndRoundedSamples) {
    const auto dir = export_test::scratch();
    auto image = image::Image::from_data(2, 1, {-1.0f, 0.5f, 2.0f, 0.25f, 1.0f, 0.0f});
    ASSERT_TRUE(image);
    ASSERT_TRUE(write_linear_fixture(dir / "lin.tif", *image));
    TIFF* tif = TIFFOpen((dir / "lin.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    std::vector<std::uint16_t> row(6);
    ASSERT_EQ(TIFFReadScanline(tif, row.data(), 0), 1);
    // Values are clamped to 0..1 and rounded to the nearest step: -1 gives 0, 2 gives 65535, 0.5 ×
    // 65535 = 32767.5 gives 32768, and 0.25 gives 16383.75, so 16384.
    EXPECT_EQ(row, (std::vector<std::uint16_t>{0, 32768, 65535, 16384, 65535, 0}));
    std::uint32_t size = 0;
    void* icc = nullptr;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &icc), 1);
    EXPECT_EQ(icc_without_time({static_cast<std::uint8_t*>(icc), static_cast<std::uint8_t*>(icc) + size}),
              icc_without_time(*linear_working_icc()));
    char* text = nullptr;
    // A result of 0 means the tag is absent: the fixture does not carry the software name that
    // ordinary exports do.
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_SOFTWARE, &text), 0);
    TIFFClose(tif);
}

}  // namespace
}  // namespace corvel_engine::export_
