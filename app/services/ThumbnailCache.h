// Thumbnails of scans kept on disk between launches, with the key they were
// made under and the film type guessed for the scan; and failure markers for
// scans that could not be opened.
//
// Each scan's files are named by an id the caller chooses: its catalogue
// image id, else `pathID` of its file. In the cache folder a scan has
//   <id>.jpg     the thumbnail, a JPEG whose EXIF image description reads
//                "<key>|<film letter>[?][|o<turns><flip h><flip v>]"
//   <id>.failed  the failure marker: "<size>|<modification time>\n<message>"
// A thumbnail is written to ".<id>.<UUID>.jpg" first and then swapped in
// whole, so readers and concurrent writers never see half a file.
//
// Nothing here reports errors: a file that cannot be written is skipped, one
// that cannot be read or no longer matches reads as absent, and the caller
// makes it again. Every operation may run on any thread.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <QImage>
#include <QString>

#include "client/records/Analysis.h"
#include "client/records/Basics.h"
#include "client/records/Settings.h"

namespace ThumbnailCache {

// Thumbnails are at most this many pixels on their longer side.
inline constexpr int largestSide = 360;

// "Thumbnails" in the developer's catalogue folder (developer mode with
// `CORVEL_CATALOG_DIR`), else "Corvel Pro/Thumbnails" in the user's data
// folder. Fixed at the first call.
QString folder();

// "p-" and 20 hexadecimal digits naming a scan file by its absolute path;
// every spelling of one path gives one id.
QString pathID(const QString& file);

// The key a thumbnail is made under: 24 hexadecimal digits hashed from the
// cache's generation, the scan file's size and modification time, whether
// its settings are confirmed, and its settings as settings JSON. A changed
// file or changed settings give another key; the scan itself is not read.
// A new generation makes every thumbnail written before it read as absent,
// once: those of an earlier build that no longer match what this one
// renders for the same settings.
QString key(const QString& file, std::string_view settingsJson, bool confirmed);
// The key of a frame's thumbnail made with these settings. Settings the user
// has not confirmed carry the file's own orientation tag, which is kept with
// the thumbnail instead: their orientation is left out, so taking the tag
// into the settings does not make the thumbnail stale.
QString key(const QString& file, const CorvelCore::ConversionSettings& settings, bool confirmed);

// The description stored with a thumbnail.
QString description(const QString& key, CorvelCore::FilmType film, bool sure,
                    const std::optional<CorvelCore::Orientation>& orientation);

// Writes the thumbnail of `image` (scaled down first) under `id`. When the
// write fails, the earlier thumbnail stays and no temporary file is left.
void store(const QImage& image, CorvelCore::FilmType film, bool sure,
           const std::optional<CorvelCore::Orientation>& orientation, const QString& id, const QString& key);

struct Thumbnail {
    QImage image;
    CorvelCore::FilmGuess guess;
    std::optional<CorvelCore::Orientation> orientation;  // absent: as the scan is
};

// The thumbnail stored under `id`, when it was made under `key`.
std::optional<Thumbnail> load(const QString& id, const QString& key);

// The image at thumbnail size: unchanged when it is small enough, else
// scaled down to `largestSide` on its longer side, 8-bit RGB without alpha.
QImage scaled(const QImage& image);

// Deletes each id's thumbnail and failure marker.
void remove(std::span<const QString> ids);

// Records that the scan file could not be opened, with the message to show.
void storeFailure(const QString& message, const QString& id, const QString& file);
// The message recorded for the scan file, while the file is unchanged.
std::optional<QString> failure(const QString& id, const QString& file);
void clearFailure(const QString& id);

}  // namespace ThumbnailCache
