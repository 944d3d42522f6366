// The `Catalog` object's develop presets. A preset's JSON text is the preset:
// what is listed is read from the stored text, and what is saved must read.
#pragma once

#include <string>
#include <vector>

#include "engine/presets/preset.hpp"
#include "ffi/catalog/outcome.hpp"
#include "ffi/records/settings.hpp"

namespace corvel_engine::ffi::catalog_methods {

// Every stored preset whose text reads, in the catalogue's order (by name,
// letter case ignored, then by time added); rows that do not read are left out.
Result<std::vector<Preset>> presets(catalog::Catalog& c);

// Stores the preset under the id and name its JSON holds. A preset whose
// JSON does not read, or whose id is not its JSON's, is refused: it could
// never be listed, or never be removed by the id the list shows.
Result<void> save_preset(catalog::Catalog& c, const Preset& preset);

// An id that no row has changes nothing.
Result<void> remove_preset(catalog::Catalog& c, const std::string& id);

}  // namespace corvel_engine::ffi::catalog_methods
