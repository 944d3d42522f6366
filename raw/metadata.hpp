// Photo metadata: what a file records about the photograph (for camera
// scans, the scanning camera's EXIF), summarised and listed in full for the
// Info tab, and the make, model and date that an export copies.
//
// EXIF is parsed by exiv2; everything on top of it is this module's: which
// tags are summarised and how, which fields are listed, their names, groups
// and order, and how values are cleaned. Reading never fails: a file
// without readable metadata gives an empty result. exiv2's exceptions are
// caught here and its log is silenced.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "raw/libraw.hpp"

namespace corvel_engine::metadata {

// One listed field: group is one of "Camera", "Lens", "Exposure", "Date",
// "Location", "Image", "Description", "Other".
struct MetaField {
    std::string name;
    std::string value;
    std::string group;
    friend bool operator==(const MetaField&, const MetaField&) = default;
};

struct PhotoMetadata {
    std::optional<std::string> camera;  // "Nikon Z 9"
    std::optional<std::string> make;    // as recorded, trimmed
    std::optional<std::string> model;   // as recorded, trimmed
    std::optional<std::string> lens;
    std::optional<std::string> focal_length;  // "50 mm"
    std::optional<std::string> exposure;      // "1/125 s · f/8 · ISO 64"
    std::optional<std::string> date_taken;    // "2024-05-17 09:03:41"
    std::optional<std::string> location;      // "52.5200° N, 13.4050° E"
    std::vector<MetaField> fields;            // in display order
    friend bool operator==(const PhotoMetadata&, const PhotoMetadata&) = default;
};

// The metadata of the file at `path`; empty when it has none that can be read.
PhotoMetadata read(std::string_view path);

// The summary and field list of a TIFF-structured EXIF block; nothing when
// it cannot be parsed.
std::optional<PhotoMetadata> from_exif_block(std::span<const std::uint8_t> tiff_block);

// The summary of a camera RAW header, with its short field list.
PhotoMetadata from_header(const libraw::RawHeader& header);

// The camera's name from make and model: "NIKON CORPORATION" and
// "NIKON Z 9" give "Nikon Z 9"; nothing when both are empty.
std::optional<std::string> camera_name(std::string_view make, std::string_view model);

// Seconds as an exposure time: "1/125 s", "0.5 s", "" for 0 or less.
std::string shutter(double seconds);

// A number with one decimal, a trailing ".0" removed: 8, 5.6, 2.9.
std::string trim_num(double x);

// A tag name of the EXIF standard as a readable name: FNumber gives
// "F number", GPSLatitudeRef "GPS latitude ref".
std::string field_name(std::string_view tag_name);

// "2024:05:17 09:03:41" as "2024-05-17 09:03:41"; with `date_tag` also the
// day-first "17.05.2024 09:03" form. Other texts unchanged.
std::string readable_date(std::string_view text, bool date_tag);

// Which EXIF directory a field comes from.
enum class Context : std::uint8_t { Tiff, Exif, Gps, Interop };

// The display group of a field.
std::string_view group_of(Context context, std::uint16_t tag);

}  // namespace corvel_engine::metadata
