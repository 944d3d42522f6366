// The `Catalog` object's flat-field calibrations: made from a blank shot of
// the light source, stored in the catalogue in their byte form, listed,
// renamed and removed, and kept in step with the flat-field registry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalog/calibrations.hpp"
#include "ffi/catalog/outcome.hpp"
#include "ffi/records/catalog.hpp"

namespace corvel_engine::ffi::catalog_methods {

// The name a calibration gets when neither the caller nor the shot's file
// gives one.
inline constexpr std::string_view fallback_calibration_name = "Flat field";

// Registers every flat-field calibration of the catalogue that loads, oldest
// first, and lists them; other kinds and rows whose bytes do not load are left
// out. When a stored row can't be read at all, the readable ones are still
// registered and the listing fails with the catalogue's sentence for each
// unreadable row.
Result<std::vector<Calibration>> flat_fields(catalog::Catalog& c);

// Measures the blank shot at `path`, stores the calibration and registers it.
Result<Calibration> add_flat_field(catalog::Catalog& c, const std::string& path, const std::string& name);

// Deletes the row, then the registry's entry; the entry stays when the
// catalogue fails.
Result<void> remove_calibration(catalog::Catalog& c, const std::string& id);

Result<void> rename_calibration(catalog::Catalog& c, const std::string& id, const std::string& name);

}  // namespace corvel_engine::ffi::catalog_methods
