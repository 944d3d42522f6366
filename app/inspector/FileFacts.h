// What the Info panel reads from a scan file off the GUI thread: its own
// metadata (empty when it can't be read) and its size in bytes (absent when
// that can't be read).
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "client/records/Metadata.h"

struct FileFacts {
    CorvelCore::PhotoMetadata metadata;
    std::optional<qint64> size;
};

// Reads the facts of the file at `path`; runs on a background lane.
using FileFactsReader = std::function<FileFacts(const QString& path)>;

// The real reader: the engine's metadata reader and the file system's size.
FileFacts readFileFacts(const QString& path);
