// 16-bit RGB PNG through libpng, streamed into any sink: fast compression,
// adaptive row filters, the ICC profile as iCCP and the EXIF block as eXIf.
// libpng's errors come back as Encode errors (its default handler would
// print them); a failing sink comes back as the sink's own error.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "export/error.hpp"
#include "export/sink.hpp"

namespace corvel_engine::export_ {

struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint16_t> samples;  // width * height * 3, native order
    std::span<const std::uint8_t> icc;
    std::span<const std::uint8_t> exif;
};

// The byte offset right after the signature and IHDR: where the XMP chunk goes.
inline constexpr std::uint64_t png_xmp_offset = 33;

std::expected<void, Error> write_png(ByteSink& sink, const PngImage& image);

// The whole iTXt chunk (length, type, data, CRC) holding an XMP packet
// under the keyword "XML:com.adobe.xmp", uncompressed.
std::vector<std::uint8_t> xmp_itxt_chunk(std::string_view packet);

}  // namespace corvel_engine::export_
