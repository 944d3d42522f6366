// A small encoder for what exports need of TIFF: classic little-endian
// files, 16-bit RGB, uncompressed strips, extra tags of any type in the
// image directory, and an optional EXIF directory written before the image
// directory (outside the directory chain) and pointed to from it.
//
// Layout: header, EXIF directory and its values, image directory and its
// values, then the strips. Every offset is known before the first byte is
// written, so the file streams straight through the sink.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "export/error.hpp"
#include "export/metadata.hpp"
#include "export/sink.hpp"

namespace corvel_engine::export_ {

struct TiffImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint16_t> samples;  // width * height * 3, R G B
    std::vector<Entry> tags;                 // beyond the baseline ones
    std::vector<Entry> exif;                 // no EXIF directory when empty
};

// Bytes of image data aimed at per strip.
inline constexpr std::uint64_t tiff_strip_bytes = 256 * 1024;

// Tiff errors for an empty image, a sample count that does not match, or a
// file beyond the 4 GiB of classic TIFF; sink errors as they come.
std::expected<void, Error> write_tiff(ByteSink& sink, const TiffImage& image);

}  // namespace corvel_engine::export_
