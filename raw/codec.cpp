/*
 * Identifies image formats from their first bytes, opens the matching decoder and supplies the
 * pixel helpers that work on its output. open reads up to eight bytes, lets sniff choose, and
 * passes the untouched input on to the PNG, JPEG or TIFF opener. On the pixel side,
 * samples_to_floats turns stored samples into floats, convert_pixels brings them to the target's
 * channels, decode_all_rows gathers rows into one image, and RowHalver averages rows into a
 * half-size one. Errors travel back as std::expected values.
 */
#include "raw/codec.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "raw/user_file.hpp"

namespace corvel_engine::codec {

namespace {

// Builds the value from its lowest byte up, taking bytes from the far end when the order is
// big-endian: 01 12 gives 0x12 first, then 0x01 shifted by 8, so 0x0112. Bounds are not checked
// here: the caller ensures that at + n lies within `b` and that n is at most 4.
std::uint32_t read_u(std::span<const std::uint8_t> b, std::size_t at, std::size_t n, bool little) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t byte = b[at + (little ? i : n - 1 - i)];
        v |= byte << (8 * i);
    }
    return v;
}

}  // namespace

// Each test checks the length it needs, so a short head is fine: three bytes are enough for JPEG.
// For TIFF, the letters give the byte order, which decides whether the 42 or 43 sits in the third
// or the fourth byte.
std::optional<Format> sniff(std::span<const std::uint8_t> head) {
    static constexpr std::uint8_t png[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (head.size() >= 8 && std::memcmp(head.data(), png, 8) == 0) return Format::Png;
    if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return Format::Jpeg;
    if (head.size() >= 4) {
        const bool ii = head[0] == 'I' && head[1] == 'I' && head[3] == 0 && (head[2] == 42 || head[2] == 43);
        const bool mm = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
        if (ii || mm) return Format::Tiff;
    }
    return std::nullopt;
}

// Walks the entries of the first directory of a TIFF block and returns the value of tag 0x0112.
// Zero stands for a missing tag, a malformed block or an unusable value. Results up to 255 are
// returned as stored, so the caller must check that the value is a real orientation.
std::uint8_t exif_orientation(std::span<const std::uint8_t> b) {
    if (b.size() < 8) return 0;
    bool little = false;
    if (b[0] == 'I' && b[1] == 'I') {
        little = true;
    } else if (!(b[0] == 'M' && b[1] == 'M')) {
        return 0;
    }
    if (read_u(b, 2, 2, little) != 42) return 0;
    // Kept in 64 bits so that an offset near 2^32 cannot wrap around and pass the bounds checks.
    const std::uint64_t ifd = read_u(b, 4, 4, little);
    if (ifd + 2 > b.size()) return 0;
    const std::uint32_t count = read_u(b, static_cast<std::size_t>(ifd), 2, little);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The directory is a 2-byte count followed by 12-byte entries: tag at 0, type at 2, count
        // at 4, value at 8. With the directory at 8, entry 1 starts at 8 + 2 + 12 = 22.
        const std::uint64_t entry = ifd + 2 + std::uint64_t{i} * 12;
        if (entry + 12 > b.size()) return 0;
        const auto e = static_cast<std::size_t>(entry);
        if (read_u(b, e, 2, little) != 0x0112) continue;
        const std::uint32_t type = read_u(b, e + 2, 2, little);
        // SHORT as the standard says; BYTE, LONG and their signed forms
        // occur in the wild and mean the same. Values sit left-justified in
        // the entry's value field.
        std::uint32_t v = 0;
        // The width read must follow the type. A big-endian SHORT 6 is stored as 00 06 00 00: two
        // bytes give 6, but four would give 393216, which is rejected below.
        if (type == 1) {
            v = b[e + 8];
        } else if (type == 3 || type == 8) {
            v = read_u(b, e + 8, 2, little);
        } else if (type == 4 || type == 9) {
            v = read_u(b, e + 8, 4, little);
        } else {
            return 0;
        }
        return v <= 255 ? static_cast<std::uint8_t>(v) : 0;
    }
    return 0;
}

// `stride` counts floats from one input pixel to the next and may exceed the channels used: with
// 4, a fourth channel is skipped. The output is packed, with three floats per pixel for Rgb and
// one otherwise.
void convert_pixels(const float* in, std::size_t n, std::size_t stride, bool gray, Target target, float* out) {
    if (target == Target::Rgb) {
        for (std::size_t i = 0; i < n; ++i, in += stride, out += 3) {
            if (!gray) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            } else {
                out[0] = out[1] = out[2] = in[0];
            }
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i, in += stride) {
        out[i] = gray ? in[0] : luma_r * in[0] + luma_g * in[1] + luma_b * in[2];
    }
}

// Maps integers to 0..1 by their largest value, so U8 255 becomes 1.0, or 0.0 with `invert`.
// Samples must be in the machine's byte order. F32 samples are copied bit for bit, with neither
// scaling nor inversion.
void samples_to_floats(const std::uint8_t* in, std::size_t count, SampleType type, bool invert, float* out) {
    switch (type) {
        case SampleType::U8:
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t v = invert ? static_cast<std::uint8_t>(255u - in[i]) : in[i];
                out[i] = static_cast<float>(v) / 255.0f;
            }
            return;
        case SampleType::U16:
            for (std::size_t i = 0; i < count; ++i) {
                std::uint16_t v = 0;
                // Copied rather than read through a cast pointer, because `in` is a byte pointer
                // that need not be aligned for 16-bit access.
                std::memcpy(&v, in + 2 * i, 2);
                if (invert) v = static_cast<std::uint16_t>(65535u - v);
                out[i] = static_cast<float>(v) / 65535.0f;
            }
            return;
        case SampleType::F32:
            break;
    }
    std::memcpy(out, in, count * sizeof(float));
}

// Delivers no row and returns Unsupported, which decode_all_rows passes on to its caller.
std::expected<void, raw::Error> Decoder::decode_rows(Target, const RowSink&) {
    return std::unexpected(raw::Error::read(raw::ReadKind::Unsupported, "row decoding"));
}

std::expected<core::Samples, raw::Error> Decoder::decode_all_rows(Target target, std::uint64_t memory_limit) {
    const Header& h = header_;
    const std::size_t channels = target == Target::Rgb ? 3 : 1;
    // Tested before the allocation, so an oversized header costs no memory. A size exactly at the
    // limit is accepted.
    if (output_bytes(h, target) > memory_limit)
        return std::unexpected(raw::Error::read(raw::ReadKind::Limits, "memory limit exceeded"));
    core::Samples out(h.pixels() * channels);
    const std::size_t row_floats = std::size_t{h.width} * channels;
    auto done = decode_rows(target, [&](std::size_t y, const float* row) {
        // Placed by row number, so rows may arrive in any order: at width 4 in Rgb a row is 12
        // floats, and row 2 starts at float 24.
        std::memcpy(out.data() + y * row_floats, row, row_floats * sizeof(float));
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return out;
}

// Halves round down, but a side of 1 stays 1 and a side of 0 stays 0: 5 x 1 becomes 2 x 1. out_ is
// sized from hw_ and hh_, so both must be declared before it.
RowHalver::RowHalver(std::uint32_t width, std::uint32_t height, std::size_t channels)
    : w_(width),
      h_(height),
      hw_(width / 2 == 0 ? std::min<std::uint32_t>(width, 1) : width / 2),
      hh_(height / 2 == 0 ? std::min<std::uint32_t>(height, 1) : height / 2),
      channels_(channels),
      out_(std::size_t{hw_} * hh_ * channels) {}

// The top row of a pair must be added before the bottom one, because it sets the sums that the
// bottom row completes and divides. For 1, 3 over 5, 7 the top stores 4 and the bottom makes it 16
// / 4 = 4.
void RowHalver::add(std::size_t y, const float* row) {
    // Row y is the top (ya) or bottom (yb) row of output row y / 2; a last
    // odd row belongs to no block, except in an image one row high.
    const std::size_t oy = y / 2;
    if (oy >= hh_) return;
    const bool top = y % 2 == 0;
    const bool single_row = h_ == 1;
    float* out = out_.data() + oy * hw_ * channels_;
    for (std::size_t x = 0; x < hw_; ++x) {
        // Clamping matters only for an image one column wide, where xa and xb are both 0 and cols
        // is 1. With a wider odd width the last column is left out.
        const std::size_t xa = 2 * x, xb = std::min<std::size_t>(2 * x + 1, w_ - 1);
        const std::size_t cols = xb - xa + 1;
        for (std::size_t c = 0; c < channels_; ++c) {
            float& acc = out[x * channels_ + c];
            const float a = row[xa * channels_ + c];
            if (top) {
                acc = xb != xa ? a + row[xb * channels_ + c] : a;
                // No bottom row will follow, so the average is finished here: 1 and 3 give 2.
                if (single_row) acc /= static_cast<float>(cols);
            } else {
                acc += a;
                if (xb != xa) acc += row[xb * channels_ + c];
                acc /= static_cast<float>(2 * cols);
            }
        }
    }
}

// Size of the decoded floats, not of the file: 12 million pixels take 144 million bytes in Rgb and
// 48 million with one channel.
std::uint64_t output_bytes(const Header& h, Target target) {
    return h.pixels() * (target == Target::Rgb ? 3u : 1u) * sizeof(float);
}

std::expected<std::unique_ptr<Decoder>, raw::Error> open(const Input& input, std::uint64_t memory_limit) {
    std::uint8_t head[8] = {};
    std::size_t got = 0;
    if (input.in_memory) {
        got = std::min<std::size_t>(8, input.memory.size());
        std::memcpy(head, input.memory.data(), got);
    } else {
        auto f = raw::open_user_stream(input.path);
        if (!f) return std::unexpected(std::move(f.error()));
        got = std::fread(head, 1, sizeof head, f->get());
        // A short read alone is no error, since a tiny file simply ends early; sniff then judges
        // the bytes that were read.
        if (got < sizeof head && std::ferror(f->get()))
            return std::unexpected(raw::Error::read(raw::ReadKind::Io, "could not read the file"));
    }
    const auto format = sniff(std::span<const std::uint8_t>(head, got));
    if (!format) {
        return std::unexpected(
            raw::Error::read(raw::ReadKind::Unsupported, "the image format could not be determined"));
    }
    switch (*format) {
        case Format::Png:
            return open_png(input, memory_limit);
        case Format::Jpeg:
            return open_jpeg(input, memory_limit);
        case Format::Tiff:
            break;
    }
    return open_tiff(input, memory_limit);
}

std::expected<FilePtr, raw::Error> open_file(const Input& input) {
    if (input.in_memory) return FilePtr{};
    auto stream = raw::open_user_stream(input.path);
    if (!stream) return std::unexpected(std::move(stream.error()));
    return FilePtr(stream->release());
}

}  // namespace corvel_engine::codec
