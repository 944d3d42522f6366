// The file of kept changes beside the catalogue ("Unsaved Changes.json"):
// the catalogue changes that another program's lock kept out when the
// process ended, saved by the next launch. It is written whole each time
// (a temporary file "<file>.new", flushed to the disk, then renamed over
// the old one), so that a process ended at any moment leaves the old list
// or the new one, never a part. Reading and writing share one protocol:
// a complete "<file>.new" left by a process ended before its rename is the
// newest list and is put in place; an incomplete one is removed; a file
// whose content can't be read is moved aside as "Unsaved Changes
// (unreadable).json" before anything else is written in its place.
//
// Each change names the catalogue it was made to (the catalogue's identity)
// and has an id of its own; the catalogue records the id with the change,
// so a change goes in once however often the file is read. Files written
// before are read as they are: format 2 named the catalogue once for the
// file and numbered its changes, format 1 had neither.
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
    // The identity of the catalogue the file was written for; empty in a
    // file of format 1. Each change names its own (format 2: this one).
    QString catalog;
    std::vector<Library::KeptChange> changes;
    // The entries this version can't read, as they stand.
    std::vector<QJsonObject> unread;
};

// `Library::folder()` + "Unsaved Changes.json".
QString path();
// `Library::folder()` + "Changes Not Saved.json".
QString asidePath();

// Writes `changes`, for this run's catalogue `catalog`, in place of the
// file's list; with none, removes the file. An unreadable file there is
// moved aside first; one that can't be is not written over (a failure).
std::expected<void, QString> write(const QString& file, const QString& catalog,
                                   const std::vector<Library::KeptChange>& changes);

// What the file holds, changes oldest first; nothing when there is no file.
// A file that can't be read is moved aside first (the failure says where).
std::expected<Contents, QString> read(const QString& file);

// Adds `entries` to the set-aside file `file`, each with its reason under
// "why".
std::expected<void, QString> setAside(const QString& file, const std::vector<QJsonObject>& entries);

}  // namespace KeptChangesFile
