/*
 * Carries smart-folder and search requests from bridge records to the library queries and brings
 * the rows back as bridge records. Arguments are converted before the query runs. Row lists then
 * return through each, which keeps their order and turns a catalogue failure into a bridge error,
 * and calls without a value return through done. The last two functions take a path instead of an
 * open catalogue.
 */
#include "ffi/catalog/library.hpp"

#include <utility>

#include "catalog/catalog.hpp"
#include "catalog/folder_index.hpp"
#include "catalog/fingerprint.hpp"
#include "catalog/found_image.hpp"
#include "ffi/library/library_queries.hpp"
#include "ffi/library/smart_folders.hpp"

namespace corvel_engine::ffi::catalog_methods {

namespace {

// Takes the folder by value because each moves its rows in, and has one plain signature from which
// each deduces the record type.
SmartFolder folder_to_bridge(library::SmartFolder folder) {
    return convert::to_bridge(folder);
}

}  // namespace

std::vector<SmartFolder> builtin_smart_folders() {
    std::vector<SmartFolder> out;
    // These come from the library without a catalogue, so there is no failure to pass on.
    for (const auto& folder : library::builtin_smart_folders()) out.push_back(convert::to_bridge(folder));
    return out;
}

Result<std::vector<SmartFolder>> smart_folders(catalog::Catalog& c) {
    return each(library::smart_folders(c), folder_to_bridge);
}

Result<void> save_smart_folder(catalog::Catalog& c, const SmartFolder& folder) {
    return done(library::save_smart_folder(c, convert::to_library(folder)));
}

Result<void> remove_smart_folder(catalog::Catalog& c, const std::string& id) {
    return done(library::remove_smart_folder(c, id));
}

Result<std::vector<std::uint32_t>> smart_counts(catalog::Catalog& c, const std::vector<SmartRule>& rules) {
    // The rules are converted in the caller's order and go down together in one query.
    std::vector<library::SmartRule> converted_rules;
    converted_rules.reserve(rules.size());
    for (const SmartRule& rule : rules) converted_rules.push_back(convert::to_library(rule));
    auto counts = library::smart_counts(c, converted_rules);
    if (!counts) return failed(counts.error());
    // The counts need no conversion, so the whole vector is moved out instead of going through
    // each.
    return std::move(*counts);
}

Result<std::vector<FoundImage>> smart_images(catalog::Catalog& c, const SmartRule& rule, std::uint32_t limit) {
    return each(library::smart_images(c, convert::to_library(rule), limit), convert::found_image);
}

Result<std::vector<FoundImage>> find_images(catalog::Catalog& c, const std::string& query, std::uint32_t limit) {
    return each(library::find_images(c, query, limit), convert::found_image);
}

Result<std::vector<FoundImage>> find_tagged_images(catalog::Catalog& c, const std::string& tag, std::uint32_t limit) {
    return each(library::find_tagged_images(c, tag, limit), convert::found_image);
}

Result<std::vector<std::string>> mixed_roll_ids(catalog::Catalog& c) {
    auto ids = library::mixed_roll_ids(c);
    if (!ids) return failed(ids.error());
    return std::move(*ids);
}

Result<std::vector<FoundImage>> find_in_folder(catalog::Catalog& c, catalog::folder_index::FolderIndex& index,
                                               const std::string& root, const std::string& query, std::uint32_t limit) {
    // The library's stock_of_folder is passed as a function, so the catalogue's search can call it
    // without this layer working out the stock.
    return each(c.find_in_folder(index, root, query, limit, library::stock_of_folder), convert::found_image);
}

bool catalog_is_from_newer_version(const std::string& path) {
    return catalog::Catalog::newer_schema(path).has_value();
}

std::optional<std::string> file_fingerprint(const std::string& path) {
    // The reason for a failed read is dropped here; the caller learns only that there is no
    // fingerprint.
    auto hash = catalog::quick_hash(path);
    if (!hash) return std::nullopt;
    return std::move(*hash);
}

}  // namespace corvel_engine::ffi::catalog_methods
