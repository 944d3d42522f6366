// The `Catalog` object's rolls, images, saves and history. Strings reach the
// catalogue exactly as they crossed; rows come back in the catalogue's order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ffi/catalog/object.hpp"
#include "ffi/catalog/outcome.hpp"
#include "ffi/records/catalog.hpp"

namespace corvel_engine::ffi::catalog_methods {

using Bookmark = std::optional<std::vector<std::uint8_t>>;

// Opens or creates the catalogue and registers its flat-field calibrations;
// a catalogue whose calibrations cannot be read is closed again.
Result<std::shared_ptr<Catalog>> open(const std::string& path, const std::string& device);

Result<std::vector<RollRecord>> rolls(catalog::Catalog& c);
Result<RollRecord> open_roll(catalog::Catalog& c, const std::string& folder_path, const Bookmark& bookmark);
Result<void> mark_roll_opened(catalog::Catalog& c, const std::string& id);
Result<void> relocate_roll(catalog::Catalog& c, const std::string& id, const std::string& folder_path,
                           const Bookmark& bookmark);
Result<void> remove_roll(catalog::Catalog& c, const std::string& id);
Result<void> rename_roll(catalog::Catalog& c, const std::string& id, const std::optional<std::string>& title,
                         const std::optional<std::string>& stock);

Result<std::vector<ImageRecord>> roll_images(catalog::Catalog& c, const std::string& roll_id);
// A new file takes the first imported edits whose file name equals its
// composed name byte for byte; no other file looks at them.
Result<std::vector<ImageRecord>> sync_images(catalog::Catalog& c, const std::string& roll_id,
                                             const std::vector<std::string>& files,
                                             const std::vector<ImportedEdits>& imported);
Result<void> rename_images(catalog::Catalog& c, const std::vector<ImageRename>& renames);
Result<void> save_image(catalog::Catalog& c, const std::string& id, const std::optional<std::string>& settings_json,
                        std::int32_t rating, const std::optional<std::string>& label, EditMark edited);
Result<void> set_image_notes(catalog::Catalog& c, const std::string& id, const std::optional<std::string>& notes);
Result<void> set_roll_details(catalog::Catalog& c, const std::string& id,
                              const std::optional<std::string>& details_json);
// Ids and film types paired by position; the longer list's extra items are
// passed over.
Result<void> set_guessed_film_types(catalog::Catalog& c, const std::vector<std::string>& image_ids,
                                    const std::vector<FilmType>& film_types);
Result<std::vector<HistoryEntry>> history(catalog::Catalog& c, const std::string& image_id);
Result<void> name_version(catalog::Catalog& c, const std::string& history_id, const std::optional<std::string>& name);

}  // namespace corvel_engine::ffi::catalog_methods
