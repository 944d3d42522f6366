// Reading the JSON files that kept a scan's edits before the catalogue
// existed ("<scan file name>.corvel.json" beside the scan), so that the
// catalogue can take over a frame's earlier settings, rating and colour
// label. Such files are only read, never written.
#pragma once

#include <optional>

#include <QString>

#include "client/records/Catalog.h"

namespace Library {

// Sidecars larger than this are not read.
inline constexpr qint64 largestLegacySidecar = 1 << 20;

// The sidecar's path for a scan file.
QString legacySidecarPath(const QString& scanFile);

// The edits in the scan's sidecar; absent when there is no regular file of at
// most `largestLegacySidecar` bytes holding a JSON object. The settings are
// the "settings" value, or the whole object when it holds "film_type"; they
// are not checked here. The rating is "rating" when it is a whole number,
// clamped to 0...5, else 0; the label is "label" when it is a string. Runs on
// the caller's thread.
std::optional<CorvelCore::ImportedEdits> legacySidecar(const QString& scanFile);

}  // namespace Library
