// The file-system side of the folder index: a folder's modification time,
// the listing of its scan files and subfolders, and the folders a walk never
// enters (applications, libraries, caches, trash and system folders).
//
// Paths and names are bytes as the file system gives them. Symbolic links
// found inside a folder are never followed, so a walk cannot loop.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvel_engine::catalog::folder_index {

// The modification time of the folder `path` (links followed) in ns since
// 1970, 0 when it can't be read or lies before 1970; nothing when `path` is
// gone, can't be reached or is not a folder.
std::optional<std::int64_t> folder_time(const std::string& path);

struct FolderListing {
    std::vector<std::string> files;       // names of the scan files
    std::vector<std::string> subfolders;  // keys of the folders to walk into
};

// The entries of the folder with key `folder`: regular files whose
// lower-cased extension is in `extensions`, and subfolders not skipped.
// Names beginning with "." and links are left out. Nothing when the folder
// can't be listed at all.
std::optional<FolderListing> list_folder(const std::string& folder, const std::set<std::string>& extensions);

// True for a subfolder named `name` of the folder with key `parent` that a
// walk never enters.
bool skipped_folder(std::string_view parent, std::string_view name);

// The part of a file name after its last ".", when there is one that does
// not start the name.
std::optional<std::string_view> extension_of(std::string_view name);

}  // namespace corvel_engine::catalog::folder_index
