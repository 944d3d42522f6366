// The `Catalog` object's tags and upkeep: checkpoints, backups when due and
// the content fingerprints of new scans.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ffi/catalog/outcome.hpp"
#include "ffi/records/catalog.hpp"

namespace corvel_engine::ffi::catalog_methods {

inline constexpr std::int64_t hour_ms = 3'600'000;

Result<std::vector<TagCount>> tags(catalog::Catalog& c);
Result<void> add_tags(catalog::Catalog& c, const std::vector<std::string>& image_ids,
                      const std::vector<std::string>& names);
Result<void> remove_tags(catalog::Catalog& c, const std::vector<std::string>& image_ids,
                         const std::vector<std::string>& names);
Result<void> delete_tag(catalog::Catalog& c, const std::string& name);
Result<void> rename_tag(catalog::Catalog& c, const std::string& old_name, const std::string& new_name);
Result<std::vector<ImageTags>> tags_for_images(catalog::Catalog& c, const std::vector<std::string>& image_ids);
Result<std::vector<ImageTags>> roll_tags(catalog::Catalog& c, const std::string& roll_id);

Result<void> checkpoint(catalog::Catalog& c);
Result<void> close(catalog::Catalog& c);

// Changes kept while another program held the catalogue.
Result<std::string> identity(catalog::Catalog& c);
Result<bool> begin_kept_change(catalog::Catalog& c, const std::string& change_id, std::uint64_t legacy_sequence);
Result<void> end_kept_change(catalog::Catalog& c, bool keep);
Result<std::vector<std::string>> absent_images(catalog::Catalog& c, const std::vector<std::string>& image_ids);

// Whether a backup taken at `last` (ms since 1970) is still recent enough at
// `now` that no new one is due.
bool backup_is_recent(std::optional<std::int64_t> last, std::int64_t now, std::uint32_t min_age_hours);

// Writes a backup into `dir` unless its newest one is younger than
// `min_age_hours`, keeping at most `keep`; the new file's path, or nothing
// when no backup was due.
Result<std::optional<std::string>> backup_if_due(catalog::Catalog& c, const std::string& dir, std::uint32_t keep,
                                                 std::uint32_t min_age_hours);

// How many images got their fingerprints, in one roll or in all; a count
// past 32 bits reads as the largest.
Result<std::uint32_t> fill_content_hashes(catalog::Catalog& c, const std::optional<std::string>& roll_id);

}  // namespace corvel_engine::ffi::catalog_methods
