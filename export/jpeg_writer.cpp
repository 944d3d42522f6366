/*
 * Compresses 8-bit RGB samples to a JPEG in memory and builds the XMP segment that is spliced into
 * the finished bytes. encode_jpeg checks the image first, then runs the compression calls inside
 * guarded: on a fatal error on_error_exit stores libjpeg's text and jumps back there. The
 * Compressor lives outside the guarded calls, so the message is still readable after a jump. XMP
 * comes last: the result of xmp_app1_segment goes to insert_after_app_segments once encoding is
 * done.
 */
#include "export/jpeg_writer.hpp"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>

namespace corvel_engine::export_ {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub{};  // first member: libjpeg sees only this part
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
    // The cast holds only while pub is the first member, which gives it the same address as the
    // whole ErrorManager.
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Drops warnings and trace messages, which libjpeg's default handler may print to stderr.
void on_message(j_common_ptr, int) {}

// libjpeg's state and its memory destination, released together.
struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Set once jpeg_create_compress has returned, so the destructor leaves a struct that was never
    // set up alone.
    bool created = false;

    Compressor() {
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = on_error_exit;
        errors.pub.emit_message = on_message;
    }
    // A copy's cinfo.err would still point into the errors member of the source object.
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() {
        if (created) jpeg_destroy_compress(&cinfo);
        // jpeg_mem_dest allocates with malloc, and jpeg_destroy_compress does not release that
        // buffer.
        std::free(buffer);
    }
};

// Runs the libjpeg calls of `f`; false when libjpeg jumped out of them. The
// frame holding setjmp owns nothing that needs destroying.
template <class F>
bool guarded(ErrorManager& e, F&& f) {
    if (setjmp(e.jump) != 0) return false;
    f();
    return true;
}

// The largest payload of one marker segment.
constexpr std::size_t max_segment_payload = 65533;

}  // namespace

std::optional<Error> jpeg_size_error(std::uint32_t width, std::uint32_t height) {
    if (width <= jpeg_max_dimension && height <= jpeg_max_dimension) return std::nullopt;
    // libjpeg's own words for this limit.
    return Error{ErrorKind::Encode,
                 "Maximum supported image dimension is " + std::to_string(jpeg_max_dimension) + " pixels"};
}

std::expected<std::vector<std::uint8_t>, Error> encode_jpeg(const JpegImage& image) {
    if (auto e = jpeg_size_error(image.width, image.height)) return std::unexpected(std::move(*e));
    if (image.samples.size() != std::uint64_t{image.width} * image.height * 3) {
        return std::unexpected(Error{ErrorKind::Encode, "the sample count does not match the image size"});
    }
    const int quality = std::clamp<int>(image.quality, 1, 100);
    // A caption too long for one APP1 segment leaves the EXIF block out, as
    // an XMP packet too large is left out: texts are never refused.
    std::vector<std::uint8_t> exif;
    // The six bytes are the prefix added below, so the block itself may take up to 65527 bytes.
    if (!image.exif.empty() && image.exif.size() + 6 <= max_segment_payload) {
        exif = {'E', 'x', 'i', 'f', 0, 0};
        exif.insert(exif.end(), image.exif.begin(), image.exif.end());
    }

    Compressor c;
    const std::size_t row_bytes = std::size_t{image.width} * 3;
    // Nothing in this lambda may need a destructor, since longjmp would skip it; that is why exif
    // is built beforehand.
    const bool ok = guarded(c.errors, [&] {
        jpeg_create_compress(&c.cinfo);
        c.created = true;
        jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
        c.cinfo.image_width = image.width;
        c.cinfo.image_height = image.height;
        c.cinfo.input_components = 3;
        c.cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c.cinfo);
        jpeg_set_quality(&c.cinfo, quality, TRUE);
        // Has to follow jpeg_set_defaults, which sets subsampled chroma; factors of 1 keep the
        // colour at full resolution.
        for (int i = 0; i < 3; ++i) {
            c.cinfo.comp_info[i].h_samp_factor = 1;
            c.cinfo.comp_info[i].v_samp_factor = 1;
        }
        jpeg_start_compress(&c.cinfo, TRUE);
        // libjpeg takes extra markers only between jpeg_start_compress and the first scanline.
        if (!exif.empty()) {
            jpeg_write_marker(&c.cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
        }
        if (!image.icc.empty()) {
            jpeg_write_icc_profile(&c.cinfo, image.icc.data(), static_cast<unsigned>(image.icc.size()));
        }
        while (c.cinfo.next_scanline < c.cinfo.image_height) {
            // libjpeg's row type is not const, but compression only reads the row. The library
            // advances next_scanline itself.
            JSAMPROW row = const_cast<JSAMPROW>(image.samples.data() + c.cinfo.next_scanline * row_bytes);
            jpeg_write_scanlines(&c.cinfo, &row, 1);
        }
        jpeg_finish_compress(&c.cinfo);
    });
    if (!ok) return std::unexpected(Error{ErrorKind::Encode, c.errors.message});
    return std::vector<std::uint8_t>(c.buffer, c.buffer + c.size);
}

std::vector<std::uint8_t> xmp_app1_segment(std::string_view packet) {
    constexpr std::string_view id = "http://ns.adobe.com/xap/1.0/";
    // 31 is the 2-byte length field, the 28-byte identifier and its zero byte, so packets up to
    // 65504 bytes fit. The marker's own two bytes are not counted.
    const std::size_t length = packet.size() + 31;
    if (length > 65535) return {};
    std::vector<std::uint8_t> s = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length)};
    s.insert(s.end(), id.begin(), id.end());
    s.push_back(0);
    s.insert(s.end(), packet.begin(), packet.end());
    return s;
}

void insert_after_app_segments(std::vector<std::uint8_t>& jpeg, std::span<const std::uint8_t> segment) {
    std::size_t at = 2;  // after SOI
    if (jpeg.size() >= 6) {
        while (jpeg[at] == 0xFF && (jpeg[at + 1] & 0xF0) == 0xE0) {
            // The stored length includes its own two bytes but not the marker's. An APP0 of length
            // 16 at offset 2 moves to 2 + 2 + 16 = 20.
            at += 2 + ((std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3]);
            // The next pass reads four bytes from `at`; the size test above keeps this subtraction
            // from wrapping.
            if (at > jpeg.size() - 4) break;
        }
    }
    // A segment length pointing past the end turns the insertion into an append.
    at = std::min(at, jpeg.size());
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
}

}  // namespace corvel_engine::export_
