// The bridge's `FolderIndex` object: the folder-search index behind a handle.
// A refresh may run on one thread while others read its progress or cancel
// it; those two touch only the index's atomic counters.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/folder_index.hpp"
#include "ffi/records/catalog.hpp"
#include "ffi/records/error.hpp"

namespace corvel_engine::ffi::folder_index_methods {

// Whether the file at `path` may be taken as an index file: it is missing,
// empty, or begins as every SQLite database does.
bool may_hold_index(const std::filesystem::path& path);

// Opens (or creates) the index at `path`. A file that is there but is not
// an SQLite database is refused and left as it is: it is nobody's index, and
// starting it over would delete it.
std::expected<catalog::folder_index::FolderIndex, CorvelError> open(const std::string& path,
                                                                    const std::vector<std::string>& extensions);

std::expected<IndexRefresh, CorvelError> refresh(catalog::folder_index::FolderIndex& index, const std::string& root);

}  // namespace corvel_engine::ffi::folder_index_methods
