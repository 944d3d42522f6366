/*
 * Translates between the catalogue's folder records, which hold the rule as text, and SmartFolder
 * values: loading parses each rule, saving serialises it, and catalogue errors are passed to the
 * caller.
 */
#include "ffi/library/smart_folders.hpp"

#include <utility>

#include "catalog/smart_folders.hpp"

namespace corvel_engine::ffi::library {

std::expected<std::vector<SmartFolder>, catalog::Error> smart_folders(catalog::Catalog& catalog) {
    auto records = catalog.smart_folders();
    if (!records) return std::unexpected(std::move(records.error()));
    std::vector<SmartFolder> folders;
    folders.reserve(records->size());
    for (auto& record : *records) {
        // The final false sets builtin, which is not taken from the record. rule_from_json has no
        // error path, so this loop needs none.
        folders.push_back(
            SmartFolder{std::move(record.id), std::move(record.name), rule_from_json(record.rule), false});
    }
    return folders;
}

std::expected<void, catalog::Error> save_smart_folder(catalog::Catalog& catalog, const SmartFolder& folder) {
    return catalog.save_smart_folder(folder.id, folder.name, rule_to_json(folder.rule));
}

std::expected<void, catalog::Error> remove_smart_folder(catalog::Catalog& catalog, std::string_view id) {
    return catalog.remove_smart_folder(id);
}

}  // namespace corvel_engine::ffi::library
