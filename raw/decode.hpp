// The scan-reading entry: one scan file into the engine's working image.
//
// The reader is chosen by the file name's extension alone: TIFF, JPEG and
// PNG names go to the raster reader (which then recognises the format from
// the content), every other name to the camera RAW reader. A failure is an
// `Error`, whose `plain` sentence is what the user sees.
//
// Nothing is kept between calls; several decodes may run at once on
// different threads, each spreading its pixel work over the shared pool.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/image/image.hpp"
#include "engine/settings/scan.hpp"
#include "raw/decode_budget.hpp"
#include "raw/error.hpp"

namespace corvel_engine::raw {

// A decoded scan and the few facts about the file that the application shows.
struct Decoded {
    image::Image image;
    std::string make;                 // camera RAW only, trimmed
    std::string model;                // camera RAW only, trimmed
    std::optional<std::string> note;  // how a raster file was read, when it had to assume something
    bool from_raster = false;
    settings::Orientation orientation;  // as the file declares it; not applied to `image`
    // The decode's share of the process's memory budget, as much as `image`
    // takes; given back when dropped.
    std::optional<DecodeBudget::Share> memory;
};

// Which reader a path goes to.
enum class Reader : std::uint8_t { Raster, CameraRaw };
Reader reader_for(std::string_view path);

// An EXIF orientation value (1-8; anything else counts as 1) as an orientation.
settings::Orientation orientation_from_exif(std::uint8_t value);

// Decodes the file at `path` (bytes, UTF-8 on this platform). `half_size`
// asks for a half-resolution image: LibRaw develops RAW files at half size;
// raster files are halved only above 40 megapixels.
std::expected<Decoded, Error> decode(std::string_view path, bool half_size);

}  // namespace corvel_engine::raw
