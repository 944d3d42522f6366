/*
 * Turns arrays of sample values into real image files on disk, and builds ICC profiles as byte
 * vectors that can be embedded in them. The TIFF, JPEG and DNG writers copy or compute one row or
 * tile at a time and hand it to the library, while the PNG writer encodes into memory first so
 * that a chunk can be spliced in before saving. Profile builders end in one shared step that
 * serialises the Little CMS handle and closes it. No state is kept between calls except the
 * scratch folder on disk, which is emptied on every request for it.
 */
#include "fixtures.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace raw_fixtures {

namespace fs = std::filesystem;

// Asking again within the same test deletes what that test has already written, so take the folder
// before writing files that must exist together. Outside a running test the name falls back to a
// shared "scratch".
fs::path scratch_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // Parameterised tests have slashes in their names, as in
    // "Kinds/SpecialFile.IsRefusedAtOnce/pipe"; left in, they would create nested folders instead
    // of one.
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path dir = fs::path(RAW_TEST_SCRATCH) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Stream buffer iterators read raw bytes without skipping whitespace. A file that cannot be opened
// yields an empty vector, the same result as an empty file.
std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Closing is what writes the TIFF directory, so the file is complete only once the owning pointer
// goes out of scope at the end of the writer.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// The caller owns the handle and wraps it in a unique_ptr at once. Throwing here means the writers
// never see a null handle.
TIFF* open_for_writing(const fs::path& path) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (t == nullptr) throw std::runtime_error("cannot write " + path.string());
    return t;
}

// Sets an array-valued tag whether or not libtiff wants the count passed.
template <class T>
void set_array(TIFF* t, std::uint32_t tag, const std::vector<T>& values) {
    const TIFFField* f = TIFFFieldWithTag(t, tag);
    if (f != nullptr && TIFFFieldPassCount(f)) {
        // TIFFSetField is variadic, so the count must have the exact type libtiff reads back: 32
        // bits wide for TIFF_VARIABLE2 tags, a promoted int for the other counted ones. Tags of
        // fixed length take only the pointer.
        if (TIFFFieldWriteCount(f) == TIFF_VARIABLE2) {
            TIFFSetField(t, tag, static_cast<std::uint32_t>(values.size()), values.data());
        } else {
            TIFFSetField(t, tag, static_cast<int>(values.size()), values.data());
        }
    } else {
        TIFFSetField(t, tag, values.data());
    }
}

// Takes ownership of the profile and closes it, so callers must not use the handle afterwards. The
// first save, with a null buffer, only reports the size needed; the second fills the vector.
std::vector<std::uint8_t> save_profile(cmsHPROFILE p) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

// Bitwise CRC-32 as PNG chunks use it, lowest bit first.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // The subtraction makes a mask without a branch: a low bit of 1 gives all ones and applies
        // the polynomial, a low bit of 0 gives zero and leaves just the shift.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // The shift count has to be signed, because the loop ends when it reaches -8. A value of 4 is
    // appended as 0, 0, 0, 4.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// libpng calls this with each piece of encoded output; the I/O pointer is the byte vector that
// write_png registered.
void write_png_data(png_structp png, png_bytep data, std::size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

}  // namespace

// Tags that describe the layout must all be set before the first tile or scanline is written,
// since libtiff fixes the layout at that point.
void write_tiff(const fs::path& path, const TiffSpec& s, const std::vector<std::uint16_t>& samples) {
    const std::unique_ptr<TIFF, TiffCloser> t(open_for_writing(path));
    TIFF* tif = t.get();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.separate_planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // RGB accounts for three samples only, so the fourth has to be declared as extra, here as
    // alpha not multiplied into the colours.
    if (s.samples == 4) {
        const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (s.sample_format) TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, *s.sample_format);
    if (s.orientation) TIFFSetField(tif, TIFFTAG_ORIENTATION, *s.orientation);
    if (s.icc) TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(s.icc->size()), s.icc->data());
    const std::size_t bytes = s.bits / 8u;
    // Two-byte samples are copied in the machine's own byte order, which is also the order libtiff
    // gives a file opened with plain "w".
    const auto sample_at = [&](std::size_t i, std::uint8_t* dst) {
        const std::uint16_t v = samples[i];
        if (bytes == 1) {
            *dst = static_cast<std::uint8_t>(v & 0xFF);
        } else {
            std::memcpy(dst, &v, 2);
        }
    };
    // Separate planes mean several passes of one sample per pixel; interleaved data means one pass
    // with all of them. For RGB that is 3 and 1, or 1 and 3.
    const std::uint32_t planes = s.separate_planes ? s.samples : 1;
    const std::uint32_t per_pixel = s.separate_planes ? 1 : s.samples;
    // A tile size takes precedence: this branch returns early and rows_per_strip is ignored.
    if (s.tile > 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, s.tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, s.tile);
        std::vector<std::uint8_t> tile(std::size_t{s.tile} * s.tile * per_pixel * bytes);
        for (std::uint32_t p = 0; p < planes; ++p) {
            for (std::uint32_t ty = 0; ty < s.height; ty += s.tile) {
                for (std::uint32_t tx = 0; tx < s.width; tx += s.tile) {
                    // Tiles are stored at full size even where they overhang the image, so the
                    // buffer is cleared to keep the previous tile's pixels out of the padding. At
                    // width 20 with tiles of 16, the second tile has 4 real columns and 12 of
                    // zeros.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (std::uint32_t y = 0; y < s.tile && ty + y < s.height; ++y)
                        for (std::uint32_t x = 0; x < s.tile && tx + x < s.width; ++x)
                            for (std::uint32_t c = 0; c < per_pixel; ++c) {
                                // The source is always interleaved, and either p or c is zero. In
                                // an RGB image 8 wide, pixel (2, 1) starts at (8 + 2) * 3 = 30, so
                                // plane 1 reads index 31.
                                const std::size_t src = (std::size_t{ty + y} * s.width + tx + x) * s.samples + p + c;
                                sample_at(src, tile.data() + ((std::size_t{y} * s.tile + x) * per_pixel + c) * bytes);
                            }
                    TIFFWriteTile(tif, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(p));
                }
            }
        }
        return;
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rows_per_strip == 0 ? s.height : s.rows_per_strip);
    std::vector<std::uint8_t> row(std::size_t{s.width} * per_pixel * bytes);
    // Planes form the outer loop so that the rows of each plane are written in sequence from the
    // top.
    for (std::uint32_t p = 0; p < planes; ++p) {
        for (std::uint32_t y = 0; y < s.height; ++y) {
            for (std::uint32_t x = 0; x < s.width; ++x)
                for (std::uint32_t c = 0; c < per_pixel; ++c)
                    sample_at((std::size_t{y} * s.width + x) * s.samples + p + c,
                              row.data() + (std::size_t{x} * per_pixel + c) * bytes);
            TIFFWriteScanline(tif, row.data(), y, static_cast<std::uint16_t>(p));
        }
    }
}

void write_jpeg(const fs::path& path, std::uint32_t width, std::uint32_t height, int components,
                const std::vector<std::uint8_t>& samples, const std::optional<std::vector<std::uint8_t>>& icc) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path.string());
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager must be in place before the compressor is created, because creation can
    // already report errors through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are derived from in_color_space, so that field has to be set first; quality is
    // then adjusted on top of them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    // Profile markers belong after the start of compression and before the first scanline.
    if (icc) jpeg_write_icc_profile(&c, icc->data(), static_cast<unsigned>(icc->size()));
    for (std::uint32_t y = 0; y < height; ++y) {
        // libjpeg's interface asks for non-const rows, but compression only reads them.
        auto* row = const_cast<JSAMPLE*>(samples.data() + std::size_t{y} * width * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

void write_png(const fs::path& path, std::uint32_t width, std::uint32_t height, int bits,
               const std::vector<std::uint16_t>& samples, const std::optional<std::vector<std::uint8_t>>& cicp) {
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, write_png_data, nullptr);
    png_set_IHDR(png, info, width, height, bits, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t bytes_per = bits == 16 ? 2 : 1;
    std::vector<std::uint8_t> row(std::size_t{width} * 3 * bytes_per);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < std::size_t{width} * 3; ++i) {
            const std::uint16_t v = samples[std::size_t{y} * width * 3 + i];
            if (bits == 16) {
                // PNG stores 16-bit samples high byte first whatever the machine's order: 0x1234
                // becomes 0x12, 0x34.
                row[2 * i] = static_cast<std::uint8_t>(v >> 8);
                row[2 * i + 1] = static_cast<std::uint8_t>(v & 0xFF);
            } else {
                row[i] = static_cast<std::uint8_t>(v & 0xFF);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (cicp) {
        // Right after IHDR (8 + 25 bytes), before the image data.
        std::vector<std::uint8_t> chunk;
        // The length field counts the payload alone, without type or checksum. The payload is not
        // checked, so a test can also store a malformed one.
        put_be32(chunk, static_cast<std::uint32_t>(cicp->size()));
        for (const char c : std::string("cICP")) chunk.push_back(static_cast<std::uint8_t>(c));
        chunk.insert(chunk.end(), cicp->begin(), cicp->end());
        // The checksum covers type and payload but not the length, hence the skipped 4 bytes. With
        // a 4-byte payload it runs over 8 bytes and the finished chunk is 16 long.
        put_be32(chunk, crc32(chunk.data() + 4, chunk.size() - 4));
        bytes.insert(bytes.begin() + 33, chunk.begin(), chunk.end());
    }
    write_file(path, bytes);
}

void write_cfa_dng(const fs::path& path, const DngSpec& s) {
    const std::unique_ptr<TIFF, TiffCloser> t(open_for_writing(path));
    TIFF* tif = t.get();
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.height);
    TIFFSetField(tif, TIFFTAG_MAKE, s.make.c_str());
    TIFFSetField(tif, TIFFTAG_MODEL, s.model.c_str());
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, (s.make + " " + s.model).c_str());
    const std::uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, version);
    set_array<std::uint16_t>(tif, TIFFTAG_CFAREPEATPATTERNDIM, {2, 2});
    // Colour codes 0, 1 and 2 are red, green and blue, read row by row: red, green, then green,
    // blue. The parity test in the pixel loop must keep to the same order.
    set_array<std::uint8_t>(tif, TIFFTAG_CFAPATTERN, {0, 1, 1, 2});
    // The largest sample marks the 12-bit range although storage is 16-bit. The generated scene
    // stays below 3400 and so never clips; a constant is written as given.
    set_array<std::uint32_t>(tif, TIFFTAG_WHITELEVEL, {4095});
    // A plausible camera: XYZ -> camera RGB, and daylight balance.
    set_array<float>(tif, TIFFTAG_COLORMATRIX1, {0.9f, -0.3f, -0.05f, -0.4f, 1.2f, 0.2f, -0.05f, 0.15f, 0.6f});
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);  // D65
    // This is how a neutral surface looks in camera RGB, so balancing scales by the reciprocals: 2
    // for red, 1 for green, about 1.43 for blue.
    set_array<float>(tif, TIFFTAG_ASSHOTNEUTRAL, {0.5f, 1.0f, 0.7f});

    std::vector<std::uint16_t> row(s.width);
    for (std::uint32_t y = 0; y < s.height; ++y) {
        for (std::uint32_t x = 0; x < s.width; ++x) {
            if (s.constant) {
                row[x] = *s.constant;
                continue;
            }
            // Red rises to the right, blue downwards, green stays in between.
            const double r = 400.0 + 3000.0 * x / s.width;
            const double g = 1500.0;
            const double b = 400.0 + 2000.0 * y / s.height;
            const bool even_row = y % 2 == 0, even_col = x % 2 == 0;
            // Each photosite keeps just the colour its filter passes. In row 0 of a 64-wide image,
            // column 32 is red with 400 + 3000 * 32 / 64 = 1900, and column 33 is green with 1500.
            const double v = even_row ? (even_col ? r : g) : (even_col ? g : b);
            row[x] = static_cast<std::uint16_t>(std::lround(v));
        }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
}

std::vector<std::uint8_t> gray_gamma_icc(double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    // The profile holds its own copy of the curve, so this one can be freed before saving.
    cmsFreeToneCurve(curve);
    return save_profile(p);
}

std::vector<std::uint8_t> cmyk_icc() {
    // An ink-limiting device link is the one CMYK profile Little CMS makes
    // out of nothing; all the reader looks at is its colour space.
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    // Only header fields and a description are filled in, with no conversion tables: the result
    // identifies itself as a CMYK output profile but cannot convert colours.
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsMLU* desc = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(desc, "en", "US", "Test CMYK");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, desc);
    cmsMLUfree(desc);
    return save_profile(p);
}

// The flag switches the primaries only; white point and gamma are the same for either choice.
std::vector<std::uint8_t> rgb_icc(double gamma, bool rec2020_primaries) {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE srgb{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    const cmsCIExyYTRIPLE rec2020{{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    // All three channels share one curve object, which is why it is freed just once.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, rec2020_primaries ? &rec2020 : &srgb, curves);
    cmsFreeToneCurve(curve);
    return save_profile(p);
}

}  // namespace raw_fixtures
