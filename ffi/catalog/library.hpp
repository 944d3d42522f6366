// The `Catalog` object's smart folders and library queries on the bridge's
// records, and folder search through a folder index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffi/catalog/outcome.hpp"
#include "ffi/records/catalog.hpp"

namespace corvel_engine::catalog::folder_index {
class FolderIndex;
}

namespace corvel_engine::ffi::catalog_methods {

std::vector<SmartFolder> builtin_smart_folders();
Result<std::vector<SmartFolder>> smart_folders(catalog::Catalog& c);
Result<void> save_smart_folder(catalog::Catalog& c, const SmartFolder& folder);
Result<void> remove_smart_folder(catalog::Catalog& c, const std::string& id);

Result<std::vector<std::uint32_t>> smart_counts(catalog::Catalog& c, const std::vector<SmartRule>& rules);
Result<std::vector<FoundImage>> smart_images(catalog::Catalog& c, const SmartRule& rule, std::uint32_t limit);
Result<std::vector<FoundImage>> find_images(catalog::Catalog& c, const std::string& query, std::uint32_t limit);
Result<std::vector<FoundImage>> find_tagged_images(catalog::Catalog& c, const std::string& tag, std::uint32_t limit);
Result<std::vector<std::string>> mixed_roll_ids(catalog::Catalog& c);

// The scans under `root` that the index or library search finds, one per
// folder and file name, at most `limit`.
Result<std::vector<FoundImage>> find_in_folder(catalog::Catalog& c, catalog::folder_index::FolderIndex& index,
                                               const std::string& root, const std::string& query, std::uint32_t limit);

// Whether the catalogue file at `path` was written by a newer version; only
// reads it, and answers false for anything it cannot read.
bool catalog_is_from_newer_version(const std::string& path);

// The content fingerprint of the file at `path` as the catalogue records it
// for its images; absent when the file can't be read.
std::optional<std::string> file_fingerprint(const std::string& path);

}  // namespace corvel_engine::ffi::catalog_methods
