// The catalogue records of the bridge: rolls, images, search hits, history,
// projects, tags, calibrations, smart folders, and the records the catalogue
// takes when images are synced, renamed and saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ffi/records/settings.hpp"

namespace corvel_engine::ffi {

// Three states where the image records have a plain bool. Keep is 0, so a zero-initialised
// EditMark means Keep, and the count given to the macro below must follow any addition.
enum class EditMark : std::uint8_t { Keep, Edited, Unedited };

struct RollRecord {
    std::string id;
    std::string folder_path;
    // Absent and present but empty are two different values here, and they compare unequal.
    std::optional<std::vector<std::uint8_t>> folder_bookmark;
    std::optional<std::string> title;
    std::optional<std::string> stock;
    std::int64_t image_count = 0;
    std::optional<std::string> details_json;
    // Optional, unlike the film type in FilmGuess, so a roll can have no type at all instead of a
    // default that looks like a real one.
    std::optional<FilmType> film_type;
    friend bool operator==(const RollRecord&, const RollRecord&) = default;
};

// Holds no roll id or folder path, so code that needs them must carry them alongside or use
// FoundImage.
struct ImageRecord {
    std::string id;
    std::string file_name;
    std::optional<std::string> settings_json;
    std::int32_t rating = 0;
    std::optional<std::string> label;
    std::optional<std::string> notes;
    bool edited = false;
    friend bool operator==(const ImageRecord&, const ImageRecord&) = default;
};

// Repeats the image's fields and adds its roll id and folder path, so a hit can be located without
// its RollRecord at hand.
struct FoundImage {
    std::string image_id;
    std::string roll_id;
    std::string folder_path;
    std::string file_name;
    std::optional<std::string> settings_json;
    std::int32_t rating = 0;
    std::optional<std::string> label;
    std::optional<std::string> notes;
    bool edited = false;
    friend bool operator==(const FoundImage&, const FoundImage&) = default;
};

struct HistoryEntry {
    std::string id;
    // One day is 86,400,000 ms. A signed 32-bit number would overflow after about 24 days, so keep
    // times in 64 bits when passing them on.
    std::int64_t at = 0;  // ms since 1970
    std::optional<std::string> settings_json;
    std::int32_t rating = 0;
    std::optional<std::string> label;
    std::optional<std::string> name;
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

struct ProjectRecord {
    std::string id;
    std::string name;
    std::int64_t image_count = 0;
    std::int64_t created_at = 0;  // ms since 1970
    friend bool operator==(const ProjectRecord&, const ProjectRecord&) = default;
};

struct TagCount {
    std::string name;
    std::int64_t count = 0;
    friend bool operator==(const TagCount&, const TagCount&) = default;
};

struct ImageTags {
    std::string image_id;
    // Order counts in comparisons: the same two tags in reverse make an unequal record.
    std::vector<std::string> tags;
    friend bool operator==(const ImageTags&, const ImageTags&) = default;
};

// Identified by file name alone, with no image id. A rating of 0 cannot be told from a missing
// one, while settings and label can be absent.
struct ImportedEdits {
    std::string file_name;
    std::optional<std::string> settings_json;
    std::int32_t rating = 0;
    std::optional<std::string> label;
    friend bool operator==(const ImportedEdits&, const ImportedEdits&) = default;
};

struct ImageRename {
    std::string image_id;
    std::string file_name;
    friend bool operator==(const ImageRename&, const ImageRename&) = default;
};

struct Calibration {
    std::string id;
    std::string name;
    std::optional<std::string> camera;
    std::optional<std::string> source_file;
    std::int64_t added_at = 0;  // ms since 1970
    float max_correction_stops = 0.0f;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Calibration&, const Calibration&) = default;
};

// What a smart folder or library view shows.
struct SmartRule {
    std::string query;
    std::vector<FilmType> film_types;
    std::int32_t min_rating = 0;
    std::optional<std::string> label;
    // Three states: unset, true and false. Testing the optional itself only tells whether it is
    // set, so a rule asking for false still tests true; read the contained value.
    std::optional<bool> edited;
    // Unset and 0 days are different values, so check for presence before using the number.
    std::optional<std::uint32_t> added_within_days;
    friend bool operator==(const SmartRule&, const SmartRule&) = default;
};

struct SmartFolder {
    std::string id;
    std::string name;
    // Held by value, so SmartRule must be defined above, and copying a folder copies its rule.
    SmartRule rule;
    bool builtin = false;
    friend bool operator==(const SmartFolder&, const SmartFolder&) = default;
};

// One change between two saved versions, as the History panel shows it.
struct SettingsChange {
    std::string section;
    std::string label;
    std::string before;
    std::string after;
    friend bool operator==(const SettingsChange&, const SettingsChange&) = default;
};

// What a folder-index refresh did.
struct IndexRefresh {
    std::uint64_t folders = 0;
    std::uint64_t relisted = 0;
    // Independent of cancelled: the record can hold both flags as true at once.
    bool changed = false;
    bool cancelled = false;
    friend bool operator==(const IndexRefresh&, const IndexRefresh&) = default;
};

// The record lines below only declare their codecs; the bodies are in catalog.cpp, and a field
// added to a struct above is not sent until both halves there name it.
CORVEL_FFI_ENUM(EditMark, "EditMark", 3);
CORVEL_FFI_RECORD(RollRecord, "RollRecord");
CORVEL_FFI_RECORD(ImageRecord, "ImageRecord");
CORVEL_FFI_RECORD(FoundImage, "FoundImage");
CORVEL_FFI_RECORD(HistoryEntry, "HistoryEntry");
CORVEL_FFI_RECORD(ProjectRecord, "ProjectRecord");
CORVEL_FFI_RECORD(TagCount, "TagCount");
CORVEL_FFI_RECORD(ImageTags, "ImageTags");
CORVEL_FFI_RECORD(ImportedEdits, "ImportedEdits");
CORVEL_FFI_RECORD(ImageRename, "ImageRename");
CORVEL_FFI_RECORD(Calibration, "Calibration");
CORVEL_FFI_RECORD(SmartRule, "SmartRule");
CORVEL_FFI_RECORD(SmartFolder, "SmartFolder");
CORVEL_FFI_RECORD(SettingsChange, "SettingsChange");
CORVEL_FFI_RECORD(IndexRefresh, "IndexRefresh");

}  // namespace corvel_engine::ffi
