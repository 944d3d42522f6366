// How the document model spells and compares folder and file paths.
//
// A roll is known by its folder's cleaned absolute path ("." and ".."
// resolved, symbolic links kept), so two spellings of one folder name one
// roll. A frame holds the path of its file inside the resolved folder
// (symbolic links resolved), so whether a file lies in a roll's folder is
// asked of the resolved forms of both.
#pragma once

#include <QString>
#include <QStringList>

namespace FolderPaths {

// The absolute path with "." and ".." resolved, relative to the current
// directory; symbolic links are not resolved. Empty stays empty.
QString cleaned(const QString& path);

// The path with symbolic links resolved; the cleaned path when it can't be
// resolved (nothing there).
QString resolved(const QString& path);

// The same folder for the roll list: equal cleaned paths.
bool sameFolder(const QString& a, const QString& b);

// Whether `file` lies directly in `folder`, whatever links either path goes
// through.
bool holdsFile(const QString& folder, const QString& file);

// The last component of the cleaned path ("" for the root).
QString lastComponent(const QString& path);

// The names of a folder's entries, one level, hidden ones included, in the
// file system's order; empty when the folder can't be listed.
QStringList entryNames(const QString& folder);
// The folder's files and the links to files, hidden ones too, unsorted: no
// folders, pipes, sockets, devices, links to those or broken links.
struct FileListing {
    QStringList names;
    // Files whose names aren't UTF-8 text: no path spelled in text leads back
    // to them, so they are kept apart, each spelled with U+FFFD in place of
    // the bytes that aren't text.
    QStringList unspellable;
};
// Empty when the folder can't be listed.
FileListing files(const QString& folder);
// The names of `files`.
QStringList fileNames(const QString& folder);

// `folder` + "/" + `name`, without doubling a trailing slash.
QString join(const QString& folder, const QString& name);

// A file name as the catalogue keeps it: in composed Unicode form (NFC). A
// folder may list a name in another form (decomposed, as files copied from
// a Mac are); both forms name one catalogue image.
QString composed(const QString& name);
// Of two names that differ only in their Unicode form, whether a roll shows
// `a` rather than `b`: the composed one, else the first in code order.
bool shownBefore(const QString& a, const QString& b);
// The name under which `folder` lists the file the catalogue calls `name`:
// `name` when the folder holds an entry of exactly that name, else the entry
// shown of those whose names differ from it only in Unicode form, else
// `name`. Only a name outside ASCII looks at the disk.
QString listedName(const QString& folder, const QString& name);

}  // namespace FolderPaths
