// The Vane Looks the user imported: one `.orvlook` file per Look in the
// Looks folder, read once at start and added to by imports. There is no
// catalogue table for them.
//
// Ids of the built-in Looks are reserved: a file carrying one (or no id)
// gets an "imported." id, and two files with one id both load, the later in
// file-name order under "imported." + that id. A Look equal to a known one
// in everything but id and name is not imported again. A changed version of
// an imported Look (same id) replaces it: the new file is written first and
// only then the old one deleted, so a failed write loses nothing.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "client/records/Looks.h"

class Dialogs;

namespace LookLibrary {

// The extensions Look files are read with, lower case: "orvlook" and
// "corvellook". Imports are written as "orvlook".
const QStringList& extensions();

// "Looks" in the developer catalogue folder (developer mode with
// `CORVEL_CATALOG_DIR`), else "Corvel Pro/Looks" in the user's data folder.
// Made only when a Look is imported.
QString folder();

// A Look file of the folder and the Look read from it, its id made unique.
struct File {
    QString path;
    CorvelCore::Look look;
};
// The Look files of the folder in file-name order; unreadable ones skipped.
std::vector<File> importedFiles();
// The imported Looks sorted by name (plain order; equal names keep the
// file-name order).
std::vector<CorvelCore::Look> loadImported();

// The result of an import: the Look was added (stored, or usable until the
// application quits when storing failed), or an equal Look is already known.
struct Imported {
    enum class Kind { added, already };
    Kind kind = Kind::added;
    CorvelCore::Look look;
};

// Writes a file whole or not at all: the error's text, or nothing.
using Writer = std::function<std::optional<QString>(const QString& path, const QByteArray& bytes)>;

// Imports the Look file at `file` against the Looks already `known` (built-in
// ones included). Nothing when the file is no readable Look (or larger than
// a Look can be). A failed write is told in an alert through `dialogs`.
std::optional<Imported> importLook(const QString& file, const std::vector<CorvelCore::Look>& known, Dialogs& dialogs,
                                   const Writer& write = {});

// Deletes the file of every imported Look with this Look's id; a file that
// can't be deleted stays.
void removeFile(const CorvelCore::Look& look);

// Writes the Look's JSON to `path` for sharing; a failure is told in an
// alert.
void exportLook(const CorvelCore::Look& look, const QString& path, Dialogs& dialogs);

// The file name (without extension) a Look named `name` is stored under:
// the safe file name (no "/", ":", line breaks or control characters, no
// leading dots or spaces), at most 200 UTF-8 bytes, "Look" when nothing is
// left.
QString fileBaseName(const QString& name);

// The two Looks are equal in everything but their ids and names.
bool sameLook(const CorvelCore::Look& a, const CorvelCore::Look& b);

}  // namespace LookLibrary
