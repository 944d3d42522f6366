// Conversions between the catalogue's rows and the bridge's catalogue
// records, one row to one record, in the catalogue's order.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "catalog/error.hpp"
#include "catalog/found_image.hpp"
#include "catalog/images.hpp"
#include "catalog/projects.hpp"
#include "catalog/reconcile.hpp"
#include "catalog/renames.hpp"
#include "catalog/rolls.hpp"
#include "catalog/saves.hpp"
#include "catalog/tags.hpp"
#include "ffi/library/smart_rules.hpp"
#include "ffi/records/catalog.hpp"
#include "ffi/records/error.hpp"

namespace corvel_engine::ffi::convert {

// Every catalogue failure crosses with its text: as a `CatalogBusy` error
// when another connection's lock refused it, else as a `Catalog` error.
CorvelError catalog_error(const catalog::Error& e);

// The film type a stored name spells exactly ("color_negative", …), else none.
std::optional<FilmType> film_type_named(std::string_view name);

RollRecord roll_record(catalog::RollRecord row);
ImageRecord image_record(catalog::ImageRecord row);
FoundImage found_image(catalog::FoundImage row);
HistoryEntry history_entry(catalog::HistoryEntry row);
ProjectRecord project_record(catalog::ProjectRecord row);
TagCount tag_count(catalog::TagCount row);
ImageTags image_tags(catalog::ImageTags row);

// An imported edit as the catalogue's lookup takes it: (file name, edits).
std::pair<std::string, catalog::ImportedEdits> imported_edits(ImportedEdits e);
catalog::ImageRename image_rename(ImageRename r);
catalog::EditMark edit_mark(EditMark m);

// Smart-folder rules and folders: field for field, film types one for one in
// their order; nothing is tested or normalised.
library::SmartRule to_library(const SmartRule& rule);
SmartRule to_bridge(const library::SmartRule& rule);
library::SmartFolder to_library(const SmartFolder& folder);
SmartFolder to_bridge(const library::SmartFolder& folder);

}  // namespace corvel_engine::ffi::convert
