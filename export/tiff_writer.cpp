/*
 * Lays out a whole TIFF file in numbers first, then streams it. The directory entries are built
 * twice by the same function: once with a dummy strip position to measure them, once with the real
 * one to write them. Everything before the pixels is assembled in one buffer and sent in a single
 * write; the pixel rows follow one by one. The first sink error ends the work.
 */
#include "export/tiff_writer.hpp"

#include <algorithm>
#include <bit>
#include <limits>

namespace corvel_engine::export_ {

namespace {

constexpr std::uint16_t exif_pointer_tag = 34665;

Entry short_value(std::uint16_t tag, std::uint16_t v) {
    return short_entry(tag, std::span(&v, 1));
}

Entry long_value(std::uint16_t tag, std::uint32_t v) {
    return long_entry(tag, std::span(&v, 1));
}

Error tiff_error(const char* message) {
    return Error{ErrorKind::Tiff, message};
}

// Rounds up to a multiple of 4: 8 stays 8, 9 becomes 12.
std::uint64_t padded4(std::uint64_t n) {
    return (n + 3) / 4 * 4;
}

// The image directory's entries with the strips at `strips_at`.
std::vector<Entry> image_entries(const TiffImage& image, std::uint32_t rows_per_strip, std::uint64_t row_bytes,
                                 std::uint64_t strips_at, std::uint32_t exif_at) {
    // Rounds up so that leftover rows get a strip. A 6000 x 4000 image has 36,000-byte rows, hence
    // 7 rows per strip and 572 strips; the last one holds 4000 - 571 * 7 = 3 rows.
    const std::uint32_t strips = (image.height + rows_per_strip - 1) / rows_per_strip;
    std::vector<std::uint32_t> offsets(strips), counts(strips);
    for (std::uint32_t s = 0; s < strips; ++s) {
        const std::uint32_t rows = std::min(rows_per_strip, image.height - s * rows_per_strip);
        // Multiplied in 64 bits, then narrowed. The cast keeps the value only when the file end
        // fits 32 bits, which `write_tiff` checks before it uses these offsets.
        offsets[s] = static_cast<std::uint32_t>(strips_at + std::uint64_t{s} * rows_per_strip * row_bytes);
        counts[s] = static_cast<std::uint32_t>(rows * row_bytes);
    }
    constexpr std::uint16_t sixteen[] = {16, 16, 16};
    constexpr std::uint16_t unsigned_int[] = {1, 1, 1};
    std::vector<Entry> e = image.tags;
    e.push_back(long_value(256, image.width));
    e.push_back(long_value(257, image.height));
    e.push_back(short_entry(258, sixteen));
    e.push_back(short_value(259, 1));  // no compression
    e.push_back(short_value(262, 2));  // RGB
    e.push_back(long_entry(273, offsets));
    e.push_back(short_value(277, 3));
    e.push_back(long_value(278, rows_per_strip));
    e.push_back(long_entry(279, counts));
    e.push_back(rational_entry(282, 1, 1));
    e.push_back(rational_entry(283, 1, 1));
    e.push_back(short_value(284, 1));  // chunky
    e.push_back(short_value(296, 1));  // no absolute unit
    e.push_back(short_entry(339, unsigned_int));
    if (!image.exif.empty()) e.push_back(long_value(exif_pointer_tag, exif_at));
    return e;
}

}  // namespace

std::expected<void, Error> write_tiff(ByteSink& sink, const TiffImage& image) {
    // Zero sizes must go first: the strip calculation below divides by `row_bytes` and clamps
    // between 1 and the height.
    if (image.width == 0 || image.height == 0) return std::unexpected(tiff_error("the image has no pixels"));
    const std::uint64_t row_bytes = std::uint64_t{image.width} * 6;
    if (image.samples.size() != std::uint64_t{image.width} * image.height * 3) {
        return std::unexpected(tiff_error("the sample count does not match the image size"));
    }
    // Strips hold whole rows. A row larger than the target size still gets a strip of its own, and
    // a small image becomes one strip of its full height.
    const auto rows_per_strip =
        static_cast<std::uint32_t>(std::clamp<std::uint64_t>(tiff_strip_bytes / row_bytes, 1, image.height));

    // Header, then the EXIF directory, then the image directory.
    std::vector<std::uint8_t> head = {0x49, 0x49, 0x2A, 0x00, 0, 0, 0, 0};
    // Stays 0 without EXIF entries; `image_entries` then adds no pointer tag, so the 0 is never
    // written as an offset.
    std::uint32_t exif_at = 0;
    if (!image.exif.empty()) {
        exif_at = static_cast<std::uint32_t>(padded4(head.size()));
        head.resize(exif_at, 0);
        std::vector<std::uint8_t> data;
        // The directory goes to `head` and its values to `data`, appended right after it. The
        // offset passed in must therefore be where `data` will start: the directory's position
        // plus its size.
        write_ifd(head, data, static_cast<std::uint32_t>(exif_at + ifd_size(image.exif)), image.exif);
        head.insert(head.end(), data.begin(), data.end());
    }
    const std::uint64_t ifd_at = padded4(head.size());
    // The sizes do not depend on the offsets: measure with placeholders.
    const std::vector<Entry> sizing = image_entries(image, rows_per_strip, row_bytes, 0, exif_at);
    const std::uint64_t data_at = ifd_at + ifd_size(sizing);
    const std::uint64_t strips_at = padded4(data_at + ifd_data_size(sizing));
    const std::uint64_t end = strips_at + row_bytes * image.height;
    // This limit makes the 32-bit casts of the offsets below lossless, so it has to come before
    // the final entries are built.
    if (end > std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected(tiff_error("the image is too large for a classic TIFF file"));
    }

    head.resize(ifd_at, 0);
    const auto first = static_cast<std::uint32_t>(ifd_at);
    // Fills header bytes 4 to 7, left zero until now, with the image directory's position, lowest
    // byte first: 294 (0x126) becomes 26 01 00 00.
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<std::uint8_t>(first >> (8 * i));
    std::vector<std::uint8_t> data;
    // Must yield the same entries as the measuring pass, with only the strip offsets changed, or
    // the positions computed above no longer hold.
    write_ifd(head, data, static_cast<std::uint32_t>(data_at),
              image_entries(image, rows_per_strip, row_bytes, strips_at, exif_at));
    head.insert(head.end(), data.begin(), data.end());
    head.resize(strips_at, 0);
    if (auto r = sink.write(head); !r) return r;

    // The samples, little-endian, row by row.
    const std::size_t row_values = std::size_t{image.width} * 3;
    std::vector<std::uint8_t> row;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::span<const std::uint16_t> values = image.samples.subspan(y * row_values, row_values);
        // On a little-endian machine the samples already lie in file order and go out without a
        // copy. Elsewhere each one is split low byte first: 0x1234 becomes 34 12.
        if constexpr (std::endian::native == std::endian::little) {
            const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(values.data()),
                                                      values.size() * 2);
            if (auto r = sink.write(bytes); !r) return r;
        } else {
            row.resize(row_values * 2);
            for (std::size_t i = 0; i < row_values; ++i) {
                row[2 * i] = static_cast<std::uint8_t>(values[i]);
                row[2 * i + 1] = static_cast<std::uint8_t>(values[i] >> 8);
            }
            if (auto r = sink.write(row); !r) return r;
        }
    }
    return {};
}

}  // namespace corvel_engine::export_
