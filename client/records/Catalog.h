// The values through which the catalogue, the folder index and the version
// history reach the application. Ids are the engine's UUID strings; times
// are milliseconds since 1970 (UTC). A present empty text or byte string is
// a different value from an absent one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "client/records/Basics.h"

namespace CorvelCore {

// A roll (one folder of scans). `filmType` is the type most of its frames
// hold, when one holds more than half.
struct RollRecord {
    std::string id;
    std::string folderPath;
    std::optional<Bytes> folderBookmark;
    std::optional<std::string> title;
    std::optional<std::string> stock;
    std::int64_t imageCount;
    std::optional<std::string> detailsJson;
    std::optional<FilmType> filmType;

    static constexpr std::string_view wireName = "RollRecord";
    static constexpr auto layout() {
        return std::tuple{&RollRecord::id,    &RollRecord::folderPath, &RollRecord::folderBookmark,
                          &RollRecord::title, &RollRecord::stock,      &RollRecord::imageCount,
                          &RollRecord::detailsJson, &RollRecord::filmType};
    }
};

// One image (scan file) of a roll; `edited` is the state saves move with
// `EditMark`.
struct ImageRecord {
    std::string id;
    std::string fileName;
    std::optional<std::string> settingsJson;
    std::int32_t rating;
    std::optional<std::string> label;
    std::optional<std::string> notes;
    bool edited;

    static constexpr std::string_view wireName = "ImageRecord";
    static constexpr auto layout() {
        return std::tuple{&ImageRecord::id,    &ImageRecord::fileName, &ImageRecord::settingsJson, &ImageRecord::rating,
                          &ImageRecord::label, &ImageRecord::notes,    &ImageRecord::edited};
    }
};

// An image found by a search, a tag, a project or a smart folder; a file
// the catalogue does not hold (folder search) has empty ids.
struct FoundImage {
    std::string imageId;
    std::string rollId;
    std::string folderPath;
    std::string fileName;
    std::optional<std::string> settingsJson;
    std::int32_t rating;
    std::optional<std::string> label;
    std::optional<std::string> notes;
    bool edited;

    static constexpr std::string_view wireName = "FoundImage";
    static constexpr auto layout() {
        return std::tuple{&FoundImage::imageId,      &FoundImage::rollId, &FoundImage::folderPath,
                          &FoundImage::fileName,     &FoundImage::settingsJson, &FoundImage::rating,
                          &FoundImage::label,        &FoundImage::notes,  &FoundImage::edited};
    }
};

// One saved state of an image, a line of its version history.
struct HistoryEntry {
    std::string id;
    std::int64_t at;
    std::optional<std::string> settingsJson;
    std::int32_t rating;
    std::optional<std::string> label;
    std::optional<std::string> name;

    static constexpr std::string_view wireName = "HistoryEntry";
    static constexpr auto layout() {
        return std::tuple{&HistoryEntry::id,     &HistoryEntry::at,    &HistoryEntry::settingsJson,
                          &HistoryEntry::rating, &HistoryEntry::label, &HistoryEntry::name};
    }
};

struct ProjectRecord {
    std::string id;
    std::string name;
    std::int64_t imageCount;
    std::int64_t createdAt;

    static constexpr std::string_view wireName = "ProjectRecord";
    static constexpr auto layout() {
        return std::tuple{&ProjectRecord::id, &ProjectRecord::name, &ProjectRecord::imageCount,
                          &ProjectRecord::createdAt};
    }
};

struct TagCount {
    std::string name;
    std::int64_t count;

    static constexpr std::string_view wireName = "TagCount";
    static constexpr auto layout() { return std::tuple{&TagCount::name, &TagCount::count}; }
};

struct ImageTags {
    std::string imageId;
    std::vector<std::string> tags;

    static constexpr std::string_view wireName = "ImageTags";
    static constexpr auto layout() { return std::tuple{&ImageTags::imageId, &ImageTags::tags}; }
};

// A new file name for an image, recorded after the file got it on disk.
struct ImageRename {
    std::string imageId;
    std::string fileName;

    static constexpr std::string_view wireName = "ImageRename";
    static constexpr auto layout() { return std::tuple{&ImageRename::imageId, &ImageRename::fileName}; }
};

// Earlier edits of a file the catalogue has not seen, from a legacy sidecar.
struct ImportedEdits {
    std::string fileName;
    std::optional<std::string> settingsJson;
    std::int32_t rating;
    std::optional<std::string> label;

    static constexpr std::string_view wireName = "ImportedEdits";
    static constexpr auto layout() {
        return std::tuple{&ImportedEdits::fileName, &ImportedEdits::settingsJson, &ImportedEdits::rating,
                          &ImportedEdits::label};
    }
};

// What one refresh of the folder index did.
struct IndexRefresh {
    std::uint64_t folders;
    std::uint64_t relisted;
    bool changed;
    bool cancelled;

    static constexpr std::string_view wireName = "IndexRefresh";
    static constexpr auto layout() {
        return std::tuple{&IndexRefresh::folders, &IndexRefresh::relisted, &IndexRefresh::changed,
                          &IndexRefresh::cancelled};
    }
};

// A flat-field calibration stored in the catalogue; it applies to scans of
// the shape `width` x `height`.
struct Calibration {
    std::string id;
    std::string name;
    std::optional<std::string> camera;
    std::optional<std::string> sourceFile;
    std::int64_t addedAt;
    float maxCorrectionStops;
    std::uint32_t width;
    std::uint32_t height;

    static constexpr std::string_view wireName = "Calibration";
    static constexpr auto layout() {
        return std::tuple{&Calibration::id,         &Calibration::name,    &Calibration::camera,
                          &Calibration::sourceFile, &Calibration::addedAt, &Calibration::maxCorrectionStops,
                          &Calibration::width,      &Calibration::height};
    }
};

// One change between two versions of an image's settings, as the History
// panel lists it.
struct SettingsChange {
    std::string section;
    std::string label;
    std::string before;
    std::string after;

    static constexpr std::string_view wireName = "SettingsChange";
    static constexpr auto layout() {
        return std::tuple{&SettingsChange::section, &SettingsChange::label, &SettingsChange::before,
                          &SettingsChange::after};
    }
};

// What a save says about the image's edited state.
enum class EditMark : std::uint8_t { keep, edited, unedited };
constexpr EnumInfo enumInfo(EditMark) { return {"EditMark", 3}; }

CORVEL_CORE_VALUE(RollRecord);
CORVEL_CORE_VALUE(ImageRecord);
CORVEL_CORE_VALUE(FoundImage);
CORVEL_CORE_VALUE(HistoryEntry);
CORVEL_CORE_VALUE(ProjectRecord);
CORVEL_CORE_VALUE(TagCount);
CORVEL_CORE_VALUE(ImageTags);
CORVEL_CORE_VALUE(ImageRename);
CORVEL_CORE_VALUE(ImportedEdits);
CORVEL_CORE_VALUE(IndexRefresh);
CORVEL_CORE_VALUE(Calibration);
CORVEL_CORE_VALUE(SettingsChange);

}  // namespace CorvelCore
