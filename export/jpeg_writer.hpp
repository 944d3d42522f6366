// Baseline JPEG through libjpeg-turbo, into memory: three YCbCr components
// without chroma subsampling, an APP0 JFIF segment, then the EXIF block as
// APP1 "Exif", the ICC profile as APP2 ICC_PROFILE segments, and (spliced in
// afterwards) the XMP packet as one more APP1 segment. libjpeg's fatal
// errors come back as Encode errors instead of ending the process.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "export/error.hpp"

namespace corvel_engine::export_ {

// libjpeg's largest width or height.
inline constexpr std::uint32_t jpeg_max_dimension = 65500;

struct JpegImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> samples;  // width * height * 3, 8-bit R G B
    std::uint8_t quality = 90;              // held within 1..100
    std::span<const std::uint8_t> icc;
    std::span<const std::uint8_t> exif;
};

// The Encode error for a width or height libjpeg cannot write, or nothing.
std::optional<Error> jpeg_size_error(std::uint32_t width, std::uint32_t height);

std::expected<std::vector<std::uint8_t>, Error> encode_jpeg(const JpegImage& image);

// The APP1 segment holding an XMP packet, or nothing when the packet is
// too large for one segment.
std::vector<std::uint8_t> xmp_app1_segment(std::string_view packet);

// Puts `segment` after the leading application segments of `jpeg`.
void insert_after_app_segments(std::vector<std::uint8_t>& jpeg, std::span<const std::uint8_t> segment);

}  // namespace corvel_engine::export_
