// Where the folder-search index lives, and the process's one open index.
//
// The index is the engine's own database of folders and scan files behind
// the "this folder and below" search. It is a cache: losing it costs only a
// new indexing, so it lives in the user's caches folder, or beside the
// catalogue when developer mode moves that.
#pragma once

#include <QString>

#include <optional>

namespace CorvelCore {
class FolderIndex;
}

namespace FolderSearch {

// The index file, worked out once: "Folder Index.sqlite" in the developer
// catalogue folder when developer mode sets one, else
// "Corvel Pro/Folder Index.sqlite" in the user's caches folder. The folder is
// not created here.
QString file();

// The process's folder index, opened on first use from any thread (once);
// null for the rest of the process when it could not be opened. Searches and
// background indexing then go without it.
const CorvelCore::FolderIndex* index();

// The rule behind `file`, for a given developer catalogue folder and caches
// folder.
QString fileFor(const std::optional<QString>& catalogDir, const QString& cachesFolder);

// Opens an index at `path` with the scan extensions; null when the engine
// refuses (the reason is logged).
std::optional<CorvelCore::FolderIndex> open(const QString& path);

}  // namespace FolderSearch
