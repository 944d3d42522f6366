// The file of kept changes beside the catalogue ("Unsaved Changes.json"):
// the catalogue changes that another program's lock kept out when the
// process ended, saved by the next launch. It is written whole each time
// (a temporary file, flushed to the disk, then renamed over the old one),
// so that a process ended at any moment leaves the old list or the new
// one, never a part.
#pragma once

#include <expected>
#include <vector>

#include <QString>

#include "app/services/KeptChange.h"

namespace KeptChangesFile {

// `Library::folder()` + "Unsaved Changes.json".
QString path();

// Writes `changes` in place of the file's list; with none, removes the file.
std::expected<void, QString> write(const QString& file, const std::vector<Library::KeptChange>& changes);

// The changes the file lists, oldest first; none when there is no file.
// Entries this version can't read are left out.
std::expected<std::vector<Library::KeptChange>, QString> read(const QString& file);

}  // namespace KeptChangesFile
