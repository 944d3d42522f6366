// The file of kept changes beside the catalogue ("Unsaved Changes.json"):
// the catalogue changes that another program's lock kept out when the
// process ended, saved by the next launch. It is written whole each time
// (a temporary file, flushed to the disk, then renamed over the old one),
// so that a process ended at any moment leaves the old list or the new
// one, never a part.
//
// The file names the catalogue its changes were made to (the catalogue's
// identity) and numbers each change; the catalogue records the number with
// the change, so a change goes in once however often the file is read.
// Files written before (format 1) have neither and are read as they are.
//
// What can't be saved (an entry this version can't read, a change whose
// photo or roll the catalogue doesn't have, the changes of another
// catalogue) is set aside in "Changes Not Saved.json" beside it, each entry
// with the reason, and never tried again.
#pragma once

#include <expected>
#include <vector>

#include <QJsonObject>
#include <QString>

#include "app/services/KeptChange.h"

namespace KeptChangesFile {

struct Contents {
    // The identity of the catalogue the changes were made to; empty in a
    // file of format 1.
    QString catalog;
    std::vector<Library::KeptChange> changes;
    // The entries this version can't read, as they stand.
    std::vector<QJsonObject> unread;
};

// `Library::folder()` + "Unsaved Changes.json".
QString path();
// `Library::folder()` + "Changes Not Saved.json".
QString asidePath();

// Writes `changes`, made to the catalogue `catalog`, in place of the file's
// list; with none, removes the file.
std::expected<void, QString> write(const QString& file, const QString& catalog,
                                   const std::vector<Library::KeptChange>& changes);

// What the file holds, changes oldest first; nothing when there is no file.
std::expected<Contents, QString> read(const QString& file);

// Adds `entries` to the set-aside file `file`, each with its reason under
// "why".
std::expected<void, QString> setAside(const QString& file, const std::vector<QJsonObject>& entries);

}  // namespace KeptChangesFile
