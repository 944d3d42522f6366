// Writing one finished frame to disk as a 16-bit TIFF, a 16-bit PNG or an
// 8-bit JPEG, with the output space's ICC profile, an EXIF block and an XMP
// packet.
//
// The target is never written in place: the image goes into a hidden
// temporary file beside it, which is synced and renamed over the target,
// and the folder is synced after. When anything fails the temporary file is
// deleted and the target is left as it was. An unknown format or output
// space is refused before anything touches the disk.
//
// Every function returns nothing on success or an `Error`; none throws.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>

#include "engine/settings/film.hpp"
#include "export/error.hpp"
#include "export/metadata.hpp"
#include "export/temp_file.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::export_ {

// The export formats, in the order of their one-byte codes.
enum class Format : std::uint8_t { Tiff16 = 0, Jpeg = 1, Png16 = 2 };

// The format or output space a one-byte code names, or nothing.
std::optional<Format> format_from_code(std::uint8_t code);
std::optional<settings::OutputSpace> space_from_code(std::uint8_t code);

// Encodes the converted working-space image in `space` (`scale_fit`: keep
// hues by scaling out-of-gamut colours, as positives from rendering model 2
// on do) and writes it. `quality` is used for JPEG only. With
// `Existing::keep` a file at `path` is kept and the write fails with an
// Exists error.
std::expected<void, Error> write_converted(const std::filesystem::path& path, const image::Image& image,
                                           settings::OutputSpace space, Format format, std::uint8_t quality,
                                           bool scale_fit, const Metadata& metadata,
                                           Existing existing = Existing::replace);

// write_converted with soft gamut compression.
std::expected<void, Error> write_with(const std::filesystem::path& path, const image::Image& image,
                                      settings::OutputSpace space, Format format, std::uint8_t quality,
                                      const Metadata& metadata);

// write_with with empty metadata (the default software text only).
std::expected<void, Error> write(const std::filesystem::path& path, const image::Image& image,
                                 settings::OutputSpace space, Format format, std::uint8_t quality);

// Writes samples already encoded in `space`: width * height * 3 values.
std::expected<void, Error> write_encoded(const std::filesystem::path& path, std::uint32_t width,
                                         std::uint32_t height, std::span<const std::uint16_t> samples,
                                         settings::OutputSpace space, Format format, std::uint8_t quality,
                                         const Metadata& metadata, Existing existing = Existing::replace);

// Writes a linear working-space 16-bit TIFF tagged with the linear working
// profile, straight to `path` (no temporary file): for test fixtures.
std::expected<void, Error> write_linear_fixture(const std::filesystem::path& path, const image::Image& image);

}  // namespace corvel_engine::export_
