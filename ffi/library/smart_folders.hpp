// The user's own smart folders, kept in the catalogue with their rule as
// JSON text. The built-in folders are never stored and never listed here.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "catalog/catalog.hpp"
#include "ffi/library/smart_rules.hpp"

namespace corvel_engine::ffi::library {

// Every stored folder in the catalogue's order (by name, letter case
// ignored), each with `builtin` false. A rule that can't be read comes back
// as the default rule; the folder is still listed.
std::expected<std::vector<SmartFolder>, catalog::Error> smart_folders(catalog::Catalog& catalog);

// Adds the folder, or replaces the name and rule of the stored one with its
// id. The catalogue trims the name; the `builtin` flag is not stored, and no
// id or name is refused.
std::expected<void, catalog::Error> save_smart_folder(catalog::Catalog& catalog, const SmartFolder& folder);

// Removes the stored folder with that id; an id no stored folder has
// changes nothing.
std::expected<void, catalog::Error> remove_smart_folder(catalog::Catalog& catalog, std::string_view id);

}  // namespace corvel_engine::ffi::library
