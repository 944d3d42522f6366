/*
 * Opens a TIFF through libtiff, answers questions about its tags, works out how its pixels are cut
 * into strips or tiles, and feeds the decoded pieces to a callback. A caller opens the file first,
 * derives the layout from the handle, and passes both to the decoding loop. libtiff reports
 * trouble through callbacks that store text in the state behind the handle, and the loop picks
 * that text up when a read fails. The size arithmetic is done in 64 bits, because header values
 * can be as large as 32 bits allow.
 */
#include "raw/tiff_file.hpp"

#include <fmt/format.h>
#include <fmt/printf.h>
#include <tiffio.h>

#include <sys/stat.h>

#include <cstdarg>
#include <limits>
#include <mutex>

#include "engine/core/samples.hpp"
#include "raw/user_file.hpp"

namespace corvel_engine::tiff_file {

namespace {

struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

}  // namespace

// libtiff keeps this object's address as the user pointer of its handlers, so it lives on the
// heap: moving a File moves the pointer and leaves the address valid. A moved-from File holds no
// state, and its accessors must not be called.
struct File::State {
    std::mutex mutex;
    std::string error;
    TIFF* tif = nullptr;

    ~State() {
        // Runs before the members are destroyed, so a message raised while closing still finds the
        // mutex and the string.
        if (tif != nullptr) TIFFClose(tif);
    }

    // libtiff's messages for this handle: errors kept, warnings dropped;
    // returning 1 keeps libtiff from printing them.
    static int on_error(TIFF*, void* user, const char* module, const char* format, va_list ap) {
        auto* s = static_cast<State*>(user);
        char text[512];
        std::vsnprintf(text, sizeof text, format, ap);
        const std::lock_guard lock(s->mutex);
        s->error = module != nullptr && *module != '\0' ? fmt::format("{}: {}", module, text) : std::string(text);
        return 1;
    }
    static int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
};

File::File(std::unique_ptr<State> s) : state_(std::move(s)) {}
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
File::~File() = default;

std::expected<File, std::string> File::open(std::string_view path, std::uint64_t max_single_alloc) {
    const std::string zpath(path);
    if (zpath.find('\0') != std::string::npos) return std::unexpected(std::string("path contains a NUL byte"));
    auto s = std::make_unique<State>();
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return std::unexpected(std::string("out of memory"));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &State::on_error, s.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &State::on_warning, s.get());
    if (max_single_alloc > 0) {
        // tmsize_t is signed, so a larger request is lowered to its maximum; a plain cast could
        // turn it negative.
        const auto cap = static_cast<std::uint64_t>(std::numeric_limits<tmsize_t>::max());
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                            static_cast<tmsize_t>(max_single_alloc < cap ? max_single_alloc : cap));
    }
    // Opened here, not by libtiff, so that a pipe or a folder is refused
    // without waiting on it; libtiff closes the descriptor with the handle.
    auto fd = raw::open_user_file(path);
    if (!fd) return std::unexpected(fd.error().message);
    s->tif = TIFFFdOpenExt(fd->get(), zpath.c_str(), "r", options.get());
    // From here the handle owns the descriptor. After a failed open libtiff leaves it alone, so
    // `fd` keeps it and closes it on return.
    if (s->tif != nullptr) fd->release();
    if (s->tif == nullptr) {
        std::string e = s->error.empty() ? std::string("not a readable TIFF file") : s->error;
        return std::unexpected(std::move(e));
    }
    return File(std::move(s));
}

TIFF* File::get() const {
    return state_->tif;
}

std::string File::last_error() const {
    const std::lock_guard lock(state_->mutex);
    return state_->error;
}

std::uint32_t File::width() const {
    std::uint32_t v = 0;
    TIFFGetField(get(), TIFFTAG_IMAGEWIDTH, &v);
    return v;
}

std::uint32_t File::height() const {
    std::uint32_t v = 0;
    TIFFGetField(get(), TIFFTAG_IMAGELENGTH, &v);
    return v;
}

std::uint16_t File::samples_per_pixel() const {
    std::uint16_t v = 1;
    TIFFGetFieldDefaulted(get(), TIFFTAG_SAMPLESPERPIXEL, &v);
    return v;
}

std::uint16_t File::bits_per_sample() const {
    std::uint16_t v = 1;
    TIFFGetFieldDefaulted(get(), TIFFTAG_BITSPERSAMPLE, &v);
    return v;
}

std::uint16_t File::photometric() const {
    std::uint16_t v = 0xFFFF;
    if (!TIFFGetField(get(), TIFFTAG_PHOTOMETRIC, &v)) return 0xFFFF;
    return v;
}

std::expected<std::optional<std::uint16_t>, std::string> File::tag_u16(std::uint32_t tag) const {
    const TIFFField* field = TIFFFieldWithTag(get(), tag);
    if (field == nullptr) return std::optional<std::uint16_t>{};
    if (tag == TIFFTAG_SAMPLEFORMAT) {
        // libtiff keeps one value for all samples and refuses files whose
        // samples differ, so one value stands for the list.
        std::uint16_t v = 0;
        if (!TIFFGetField(get(), tag, &v)) return std::optional<std::uint16_t>{};
        return std::optional<std::uint16_t>{v};
    }
    // TIFFGetField is variadic and writes in the field's own type: a LONG such as ImageWidth would
    // put four bytes into the two of `v`, and a field that passes its count expects another
    // pointer first.
    if (TIFFFieldDataType(field) != TIFF_SHORT || TIFFFieldPassCount(field))
        return std::unexpected(std::string("tag is not a single SHORT"));
    std::uint16_t v = 0;
    if (!TIFFGetField(get(), tag, &v)) return std::optional<std::uint16_t>{};
    return std::optional<std::uint16_t>{v};
}

std::optional<std::vector<std::uint8_t>> File::icc_profile() const {
    std::uint32_t count = 0;
    const void* data = nullptr;
    if (!TIFFGetField(get(), TIFFTAG_ICCPROFILE, &count, &data) || data == nullptr) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Copied because libtiff owns `data` and frees it with the handle.
    return std::vector<std::uint8_t>(bytes, bytes + count);
}

std::optional<ChunkLayout> chunk_layout(const File& file, std::uint32_t width) {
    TIFF* tif = file.get();
    ChunkLayout c;
    c.tiled = TIFFIsTiled(tif) != 0;
    if (c.tiled) {
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &c.chunk_width) ||
            !TIFFGetField(tif, TIFFTAG_TILELENGTH, &c.chunk_height))
            return std::nullopt;
        c.count = TIFFNumberOfTiles(tif);
        c.chunk_bytes = TIFFTileSize64(tif);
    } else {
        std::uint32_t rows = 0;
        // Without the tag this is 4294967295, meaning one strip for the whole image; the 64-bit
        // sums below keep the rounding up from wrapping.
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
        c.chunk_width = width;
        c.chunk_height = rows;
        c.count = TIFFNumberOfStrips(tif);
        c.chunk_bytes = TIFFStripSize64(tif);
    }
    if (c.count == 0 || c.chunk_height == 0 || c.chunk_bytes == 0) return std::nullopt;
    const std::uint64_t cw = c.chunk_width == 0 ? 1 : c.chunk_width;
    // Rounds up: a width of 1000 with tiles of 256 gives 1255 / 256 = 4 across. For strips the
    // chunk is as wide as the image, which gives 1.
    c.across = (std::uint64_t{width} + cw - 1) / cw;
    if (c.across == 0) c.across = 1;
    // Each plane's chunks must cover every row (and, for tiles, every
    // column): the readers write each pixel once and fill nothing first.
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Separate planes each have their own run of chunks: 12 chunks with 3 samples leave 4 per
    // plane. Interleaved samples form one plane.
    const std::uint64_t planes = planar == PLANARCONFIG_SEPARATE && samples > 1 ? samples : 1;
    const std::uint64_t per_plane = c.count / planes;
    std::uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    const std::uint64_t down = (std::uint64_t{height} + c.chunk_height - 1) / c.chunk_height;
    // For strips with 1000 rows at 300 each, `down` is 1299 / 300 = 4, so 3 strips per plane are
    // refused. Tiles need that many in every column of chunks.
    if (per_plane < (c.tiled ? c.across * down : down)) return std::nullopt;
    return c;
}

std::expected<void, std::string> check_uncompressed_extent(const File& file) {
    TIFF* tif = file.get();
    struct stat st {};
    if (::fstat(TIFFFileno(tif), &st) != 0) return std::unexpected(std::string("the file's size is unknown"));
    const auto file_size = static_cast<std::uint64_t>(st.st_size);
    const bool tiled = TIFFIsTiled(tif) != 0;
    const std::uint64_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0) return std::unexpected(std::string("the image has no strips or tiles"));
    std::uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::uint32_t rows_per_strip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    if (!tiled && rows_per_strip == 0) return std::unexpected(std::string("the strips hold no rows"));
    const std::uint64_t strips_per_plane =
        tiled ? 0 : (std::uint64_t{height} + rows_per_strip - 1) / rows_per_strip;
    const std::uint64_t tile_bytes = tiled ? TIFFTileSize64(tif) : 0;
    // With separate planes libtiff counts one sample per pixel here, which matches strips that
    // hold one plane.
    const std::uint64_t row_bytes = tiled ? 0 : TIFFScanlineSize64(tif);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (i > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(std::string("too many chunks"));
        const auto index = static_cast<std::uint32_t>(i);
        std::uint64_t need = tile_bytes;
        if (!tiled) {
            // The last strip of a plane holds only the rows that are left.
            const std::uint64_t local = strips_per_plane == 0 ? i : i % strips_per_plane;
            const std::uint64_t first = local * rows_per_strip;
            const std::uint64_t rows = first < height ? std::min<std::uint64_t>(rows_per_strip, height - first) : 0;
            need = rows * row_bytes;
        }
        if (need == 0) continue;
        const std::uint64_t offset = TIFFGetStrileOffset(tif, index);
        const std::uint64_t stored = TIFFGetStrileByteCount(tif, index);
        // The offset is compared before the subtraction, which would wrap otherwise. With 600
        // bytes needed at offset 9900 of a 10000-byte file, only 100 are there and the file is
        // refused.
        if (stored < need || offset > file_size || file_size - offset < need) {
            return std::unexpected(fmt::format("{} {} holds {} of the {} bytes its pixels need", tiled ? "tile" : "strip",
                                               i, std::min(stored, offset > file_size ? 0 : file_size - offset), need));
        }
    }
    return {};
}

std::optional<Clip> clip(const Chunk& chunk, std::uint32_t w, std::uint32_t h) {
    // Past this check neither subtraction can wrap. A 256-wide tile at x = 768 in a 1000-wide
    // image gives 232 columns.
    if (chunk.x >= w || chunk.y >= h) return std::nullopt;
    return Clip{std::min<std::uint64_t>(chunk.width, w - chunk.x), std::min<std::uint64_t>(chunk.height, h - chunk.y)};
}

std::expected<void, std::string> for_each_chunk(const File& file, const ChunkLayout& layout, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t planes, std::uint64_t pixel_bytes,
                                                const std::function<bool(const Chunk&)>& visit) {
    TIFF* tif = file.get();
    if (planes == 0 || pixel_bytes == 0) return std::unexpected(std::string("no samples"));
    if (layout.chunk_bytes > static_cast<std::uint64_t>(std::numeric_limits<tmsize_t>::max()))
        return std::unexpected(std::string("chunk too large"));
    // The division assigns chunk numbers to planes; chunks left over from an uneven count are not
    // visited.
    const std::uint64_t per_plane = layout.count / planes;
    if (per_plane == 0) return std::unexpected(std::string("no chunks"));
    // Not filled first: only the decoded bytes (`got`) are ever looked at.
    core::Buffer<std::uint8_t> buffer(layout.chunk_bytes);
    const auto size = static_cast<tmsize_t>(buffer.size());
    for (std::uint64_t i = 0; i < per_plane * planes; ++i) {
        Chunk c;
        c.plane = static_cast<std::uint32_t>(i / per_plane);
        const std::uint64_t local = i % per_plane;
        c.width = layout.tiled ? layout.chunk_width : width;
        if (layout.tiled) {
            // Tiles run left to right, then down: with 4 across and 256 x 256 tiles, local 6 is
            // column 2 of row 1, at x = 512, y = 256.
            c.x = (local % layout.across) * layout.chunk_width;
            c.y = (local / layout.across) * layout.chunk_height;
            c.height = layout.chunk_height;
        } else {
            c.x = 0;
            c.y = local * layout.chunk_height;
            c.height = c.y < height ? std::min<std::uint64_t>(layout.chunk_height, height - c.y) : 0;
        }
        // A chunk that starts outside the image has nothing to give it.
        if (c.x >= width || c.y >= height) continue;
        if (i > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(std::string("too many chunks"));
        const auto index = static_cast<std::uint32_t>(i);
        const tmsize_t got = layout.tiled ? TIFFReadEncodedTile(tif, index, buffer.data(), size)
                                          : TIFFReadEncodedStrip(tif, index, buffer.data(), size);
        if (got < 0) {
            std::string e = file.last_error();
            return std::unexpected(e.empty() ? fmt::format("could not decode chunk {}", i) : std::move(e));
        }
        // Every row that will be copied must be there in full.
        const std::uint64_t rows = std::min<std::uint64_t>(c.height, height - c.y);
        std::uint64_t need = 0;
        // Counts full rows of the chunk, padding columns included: a 256-wide tile at row 768 of
        // 1000 with 6 bytes a pixel needs 232 x 256 x 6 = 356352 bytes. An overflowing product is
        // refused too, since a wrapped one could look small enough.
        if (__builtin_mul_overflow(rows, c.width, &need) || __builtin_mul_overflow(need, pixel_bytes, &need) ||
            static_cast<std::uint64_t>(got) < need)
            return std::unexpected(fmt::format("chunk {} holds fewer samples than its rows need", i));
        // Points into the buffer that the next chunk overwrites, so `visit` must use or copy the
        // bytes before it returns.
        c.bytes = std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got));
        if (!visit(c)) return std::unexpected(std::string());
    }
    return {};
}

}  // namespace corvel_engine::tiff_file
