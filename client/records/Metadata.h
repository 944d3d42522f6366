// A file's recorded metadata, and what steers rendering and export: the
// format, the output colour space and what an exported file says about
// itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "client/Value.h"

namespace CorvelCore {

// One metadata field, for example "Exposure", "F number", "f/8".
struct MetadataField {
    std::string group;
    std::string name;
    std::string value;

    static constexpr std::string_view wireName = "MetadataField";
    static constexpr auto layout() {
        return std::tuple{&MetadataField::group, &MetadataField::name, &MetadataField::value};
    }
};

// A file's metadata, summarised (absent where nothing was found) and in full.
struct PhotoMetadata {
    std::optional<std::string> camera;
    std::optional<std::string> lens;
    std::optional<std::string> focalLength;
    std::optional<std::string> exposure;
    std::optional<std::string> dateTaken;
    std::optional<std::string> location;
    std::vector<MetadataField> fields;

    static constexpr std::string_view wireName = "PhotoMetadata";
    static constexpr auto layout() {
        return std::tuple{&PhotoMetadata::camera,   &PhotoMetadata::lens,      &PhotoMetadata::focalLength,
                          &PhotoMetadata::exposure, &PhotoMetadata::dateTaken, &PhotoMetadata::location,
                          &PhotoMetadata::fields};
    }
};

// The file format of an export; a JPEG's `quality` is 1 to 100.
struct ExportFormat {
    struct Tiff16 {
        static constexpr auto layout() { return std::tuple{}; }
    };
    struct Jpeg {
        std::uint8_t quality;
        static constexpr auto layout() { return std::tuple{&Jpeg::quality}; }
    };
    struct Png16 {
        static constexpr auto layout() { return std::tuple{}; }
    };

    std::variant<Tiff16, Jpeg, Png16> value;

    static constexpr std::string_view wireName = "ExportFormat";
};

// The colour space of previews, views and exports.
enum class OutputSpace : std::uint8_t { srgb, displayP3, adobeRgb, proPhoto };
constexpr EnumInfo enumInfo(OutputSpace) { return {"OutputSpace", 4}; }

// What an export writes about itself beyond the scan's own EXIF. `label`
// names a colour label ("Red" ... "Purple"); `rollDate` is "2025" or
// "2025-07".
struct ExportMetadata {
    std::optional<std::string> description;
    std::optional<std::string> software;
    std::uint8_t rating;
    std::optional<std::string> label;
    std::vector<std::string> keywords;
    std::optional<std::string> rollDate;

    static constexpr std::string_view wireName = "ExportMetadata";
    static constexpr auto layout() {
        return std::tuple{&ExportMetadata::description, &ExportMetadata::software, &ExportMetadata::rating,
                          &ExportMetadata::label,       &ExportMetadata::keywords, &ExportMetadata::rollDate};
    }
};

CORVEL_CORE_VALUE(MetadataField);
CORVEL_CORE_VALUE(PhotoMetadata);
CORVEL_CORE_VALUE(ExportFormat);
CORVEL_CORE_VALUE(ExportMetadata);

}  // namespace CorvelCore
