// TIFF files through libtiff, as the raster reader uses them: an owned
// handle whose messages are kept with it (never printed), tag reads, and the
// chunk loop that decodes strips or tiles one at a time and hands each one
// over with its place in the image.
//
// Chunk places are computed in 64-bit arithmetic, and a chunk whose origin
// lies outside the image (a crafted strip or tile count) is skipped rather
// than placed: the image's size, not the file's chunk list, bounds what is
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct tiff;

namespace corvel_engine::tiff_file {

class File {
  public:
    // Opens the file read-only; libtiff's allocations of one buffer are held
    // to `max_single_alloc` bytes (0: libtiff's default). The error is
    // libtiff's message.
    static std::expected<File, std::string> open(std::string_view path, std::uint64_t max_single_alloc = 0);

    File(File&&) noexcept;
    File& operator=(File&&) noexcept;
    ~File();

    ::tiff* get() const;
    // libtiff's last error message on this handle ("" when none).
    std::string last_error() const;

    std::uint32_t width() const;
    std::uint32_t height() const;
    std::uint16_t samples_per_pixel() const;
    std::uint16_t bits_per_sample() const;
    std::uint16_t photometric() const;  // the tag's value; 0xFFFF when absent

    // A tag as one unsigned 16-bit value: nothing when absent, an error when
    // it cannot be read as such.
    std::expected<std::optional<std::uint16_t>, std::string> tag_u16(std::uint32_t tag) const;
    // The ICC profile (tag 34675), when present.
    std::optional<std::vector<std::uint8_t>> icc_profile() const;

  private:
    struct State;
    explicit File(std::unique_ptr<State> s);
    std::unique_ptr<State> state_;
};

// How a TIFF's pixels are cut into chunks.
struct ChunkLayout {
    bool tiled = false;
    std::uint32_t chunk_width = 0;   // strips: the image width
    std::uint32_t chunk_height = 0;  // strips: rows per strip
    std::uint64_t count = 0;         // all chunks of all planes
    std::uint64_t across = 1;        // chunks per row of chunks
    std::uint64_t chunk_bytes = 0;   // the largest decoded chunk
};

// The layout of the current directory; nothing when the file has no
// chunks, their sizes cannot be found, or they do not cover the image.
std::optional<ChunkLayout> chunk_layout(const File& file, std::uint32_t width);

// One decoded chunk: its place (plane; left and top pixel), its size in
// pixels as decoded, and its samples (rows of width x samples each).
struct Chunk {
    std::uint32_t plane = 0;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::span<const std::uint8_t> bytes;
};

// The part of a chunk that lies inside a w x h image: columns and rows to
// copy from its top-left corner; nothing when its origin is outside.
struct Clip {
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
};
std::optional<Clip> clip(const Chunk& chunk, std::uint32_t w, std::uint32_t h);

// For an uncompressed file: every chunk's stored bytes (its byte count, and
// the file's length past its offset) hold all the samples the chunk must
// give, so that the chunks hold the whole image the header declares. Reads
// only the chunk tables; the error says which chunk falls short.
std::expected<void, std::string> check_uncompressed_extent(const File& file);

// Decodes every chunk in order and calls `visit` with it; `planes` is 1 for
// interleaved samples and the samples per pixel for separate planes (whose
// chunks are bytes of one sample each). `sample_bytes` is the size of one
// decoded sample pixel of a chunk (all its samples). Stops with libtiff's
// message when a chunk cannot be decoded; `visit` may stop the loop by
// returning false (then the result is an error with an empty message).
std::expected<void, std::string> for_each_chunk(const File& file, const ChunkLayout& layout, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t planes, std::uint64_t pixel_bytes,
                                                const std::function<bool(const Chunk&)>& visit);

}  // namespace corvel_engine::tiff_file
