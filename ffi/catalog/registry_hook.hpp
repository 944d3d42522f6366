// Where the catalogue's methods hand loaded flat fields to the process-wide
// flat-field registry that scans read: the only two changes they make to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/flat_field/flat_field.hpp"

namespace corvel_engine::ffi::registry_hook {

// Puts the flat field under the calibration id, replacing an earlier entry.
void keep_flat_field(const std::string& id, std::shared_ptr<const flat_field::FlatField> field);

// Takes the calibration id's entry out; an id without one changes nothing.
void forget_flat_field(std::string_view id);

}  // namespace corvel_engine::ffi::registry_hook
