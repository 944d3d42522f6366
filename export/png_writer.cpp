/*
 * Streams a 16-bit RGB image through libpng into a ByteSink, and builds the XMP chunk separately
 * as finished bytes. The callbacks share one Context, reached through libpng's error pointer:
 * on_write passes data to the sink and keeps the sink's error, on_error keeps libpng's text and
 * jumps back into guarded. write_png then reads the Context to decide which error to return. Bytes
 * already handed to the sink before a failure are not taken back.
 */
#include "export/png_writer.hpp"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>

namespace corvel_engine::export_ {

namespace {

struct Context {
    ByteSink* sink = nullptr;
    std::optional<Error> sink_error;
    char message[256] = {};
};

Context& context_of(png_structp png) {
    return *static_cast<Context*>(png_get_error_ptr(png));
}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    Context& c = context_of(png);
    // Copies at most 255 characters; the buffer starts zeroed, so the text stays terminated.
    std::strncpy(c.message, message != nullptr ? message : "", sizeof c.message - 1);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
    Context& c = context_of(png);
    if (auto r = c.sink->write(std::span<const std::uint8_t>(data, length)); !r) {
        // Kept here because png_error carries only a text, and the caller should get the sink's
        // own error with its kind.
        c.sink_error = std::move(r.error());
        png_error(png, "write failed");
    }
}

void on_flush(png_structp) {}

// The write structures, destroyed together.
struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngHandles() = default;
    PngHandles(const PngHandles&) = delete;
    PngHandles& operator=(const PngHandles&) = delete;
    ~PngHandles() {
        // info is still null when creating it failed, and the write struct is then destroyed
        // alone.
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

// Runs the libpng calls of `f`; false when libpng jumped out of them. The
// frame holding setjmp owns nothing that needs destroying.
template <class F>
bool guarded(png_structp png, F&& f) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    f();
    return true;
}

void put32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

std::expected<void, Error> write_png(ByteSink& sink, const PngImage& image) {
    if (image.samples.size() != std::uint64_t{image.width} * image.height * 3) {
        return std::unexpected(Error{ErrorKind::Encode, "the sample count does not match the image size"});
    }
    // Declared before the handles so that it outlives them, since libpng holds a pointer to it.
    Context context;
    context.sink = &sink;
    PngHandles h;
    h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
    if (h.png == nullptr) return std::unexpected(Error{ErrorKind::Encode, "out of memory"});
    h.info = png_create_info_struct(h.png);
    if (h.info == nullptr) return std::unexpected(Error{ErrorKind::Encode, "out of memory"});

    // Counts samples, not bytes: it is added to the sample pointer before the cast to bytes.
    const std::size_t row_values = std::size_t{image.width} * 3;
    const bool ok = guarded(h.png, [&] {
        png_set_write_fn(h.png, &context, on_write, on_flush);
        png_set_IHDR(h.png, h.info, image.width, image.height, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Prefers speed to file size in deflate, while all row filters stay available to libpng.
        png_set_compression_level(h.png, Z_BEST_SPEED);
        png_set_filter(h.png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        if (!image.icc.empty()) {
            png_set_iCCP(h.png, h.info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, image.icc.data(),
                         static_cast<png_uint_32>(image.icc.size()));
        }
        if (!image.exif.empty()) {
            png_set_eXIf_1(h.png, h.info, static_cast<png_uint_32>(image.exif.size()),
                           const_cast<png_bytep>(image.exif.data()));
        }
        // Writes the header chunks, so the profile and the EXIF block must be set before this
        // call.
        png_write_info(h.png, h.info);
        // PNG stores 16-bit samples big-endian.
        if constexpr (std::endian::native == std::endian::little) png_set_swap(h.png);
        for (std::uint32_t y = 0; y < image.height; ++y) {
            png_write_row(h.png, reinterpret_cast<png_const_bytep>(image.samples.data() + y * row_values));
        }
        png_write_end(h.png, nullptr);
    });
    if (ok) return {};
    // When the sink failed, context.message holds just "write failed", so the sink's error goes
    // first.
    if (context.sink_error) return std::unexpected(std::move(*context.sink_error));
    return std::unexpected(Error{ErrorKind::Encode, context.message});
}

std::vector<std::uint8_t> xmp_itxt_chunk(std::string_view packet) {
    constexpr std::string_view keyword = "XML:com.adobe.xmp";
    std::vector<std::uint8_t> chunk;
    // 34 is the 17-byte keyword, the five bytes after it, and 12 for the length, type and
    // checksum.
    chunk.reserve(packet.size() + 34);
    // The length covers the chunk's data alone: a 100-byte packet gives 17 + 5 + 100 = 122.
    put32be(chunk, static_cast<std::uint32_t>(keyword.size() + 5 + packet.size()));
    for (const char c : std::string_view("iTXt")) chunk.push_back(static_cast<std::uint8_t>(c));
    for (const char c : keyword) chunk.push_back(static_cast<std::uint8_t>(c));
    // End of keyword, not compressed, method 0, no language, no translated keyword.
    chunk.insert(chunk.end(), {0, 0, 0, 0, 0});
    for (const char c : packet) chunk.push_back(static_cast<std::uint8_t>(c));
    // The checksum covers type and data, so the four length bytes are skipped.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    put32be(chunk, static_cast<std::uint32_t>(crc));
    return chunk;
}

}  // namespace corvel_engine::export_
