/*
 * Turns the catalogue's rows into bridge records, and bridge edits, renames and smart-folder rules
 * into the types the catalogue and library take. Row converters take their argument by value and
 * move its strings out, so a caller that gives up its row pays for no string copies. Smart rules
 * and folders are read by const reference and copied, which leaves the source whole. A roll's film
 * type arrives as text and is looked up by name.
 */
#include "ffi/convert/catalog.hpp"

#include <cstddef>

#include "engine/settings/film.hpp"
#include "ffi/convert/settings.hpp"

namespace corvel_engine::ffi::convert {

CorvelError catalog_error(const catalog::Error& e) {
    const bool busy = e.kind == catalog::Error::Kind::Busy;
    return {busy ? CorvelError::Kind::CatalogBusy : CorvelError::Kind::Catalog, e.text()};
}

std::optional<FilmType> film_type_named(std::string_view name) {
    const auto type = settings::film_type_from_text(name);
    if (!type) return std::nullopt;
    return to_bridge(*type);
}

RollRecord roll_record(catalog::RollRecord row) {
    RollRecord out;
    out.id = std::move(row.id);
    out.folder_path = std::move(row.folder_path);
    if (row.folder_bookmark) {
        const auto& b = *row.folder_bookmark;
        // `emplace` makes the list present before it is filled, so an empty bookmark crosses as
        // present with no bytes, not as missing.
        out.folder_bookmark.emplace(b.size());
        for (std::size_t i = 0; i < b.size(); ++i) (*out.folder_bookmark)[i] = static_cast<std::uint8_t>(b[i]);
    }
    out.title = std::move(row.title);
    out.stock = std::move(row.stock);
    out.image_count = row.image_count;
    out.details_json = std::move(row.details_json);
    // A name that `film_type_named` does not know leaves the roll without a film type; the row
    // still crosses.
    if (row.film_type) out.film_type = film_type_named(*row.film_type);
    return out;
}

ImageRecord image_record(catalog::ImageRecord row) {
    // Filled by position, in the record's declared order. Several fields are text, so a swapped
    // pair could compile and put a value under the wrong name.
    return {std::move(row.id), std::move(row.file_name), std::move(row.settings_json),
            row.rating,        std::move(row.label),     std::move(row.notes),
            row.edited};
}

FoundImage found_image(catalog::FoundImage row) {
    return {std::move(row.image_id),  std::move(row.roll_id),       std::move(row.folder_path),
            std::move(row.file_name), std::move(row.settings_json), row.rating,
            std::move(row.label),     std::move(row.notes),         row.edited};
}

HistoryEntry history_entry(catalog::HistoryEntry row) {
    return {std::move(row.id),  row.at, std::move(row.settings_json), row.rating, std::move(row.label),
            std::move(row.name)};
}

ProjectRecord project_record(catalog::ProjectRecord row) {
    return {std::move(row.id), std::move(row.name), row.image_count, row.created_at};
}

TagCount tag_count(catalog::TagCount row) {
    return {std::move(row.name), row.count};
}

ImageTags image_tags(catalog::ImageTags row) {
    return {std::move(row.image_id), std::move(row.names)};
}

std::pair<std::string, catalog::ImportedEdits> imported_edits(ImportedEdits e) {
    // The file name becomes the pair's first half, and the edits themselves carry no name.
    return {std::move(e.file_name), catalog::ImportedEdits{std::move(e.settings_json), e.rating, std::move(e.label)}};
}

catalog::ImageRename image_rename(ImageRename r) {
    return {std::move(r.image_id), std::move(r.file_name)};
}

catalog::EditMark edit_mark(EditMark m) {
    switch (m) {
        case EditMark::Edited:
            return catalog::EditMark::Edited;
        case EditMark::Unedited:
            return catalog::EditMark::Unedited;
        case EditMark::Keep:
            // `Keep` and a number outside the enum both reach the return below, so an unknown mark
            // becomes `Keep`.
            break;
    }
    return catalog::EditMark::Keep;
}

library::SmartRule to_library(const SmartRule& rule) {
    library::SmartRule out;
    out.query = rule.query;
    out.film_types.reserve(rule.film_types.size());
    // The two film type enums are distinct types, so each item goes through the mapping by name in
    // the settings conversions instead of a cast.
    for (const FilmType t : rule.film_types) out.film_types.push_back(to_engine(t));
    out.min_rating = rule.min_rating;
    out.label = rule.label;
    out.edited = rule.edited;
    out.added_within_days = rule.added_within_days;
    return out;
}

SmartRule to_bridge(const library::SmartRule& rule) {
    SmartRule out;
    out.query = rule.query;
    out.film_types.reserve(rule.film_types.size());
    for (const settings::FilmType t : rule.film_types) out.film_types.push_back(to_bridge(t));
    out.min_rating = rule.min_rating;
    out.label = rule.label;
    out.edited = rule.edited;
    out.added_within_days = rule.added_within_days;
    return out;
}

library::SmartFolder to_library(const SmartFolder& folder) {
    // The nested rule has its own converter; the other fields are copied unchanged.
    return {folder.id, folder.name, to_library(folder.rule), folder.builtin};
}

SmartFolder to_bridge(const library::SmartFolder& folder) {
    return {folder.id, folder.name, to_bridge(folder.rule), folder.builtin};
}

}  // namespace corvel_engine::ffi::convert
