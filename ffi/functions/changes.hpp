// The History panel's list of changes between two saved settings texts, as
// bridge records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ffi/records/catalog.hpp"

namespace corvel_engine::ffi::functions {

// An absent or unreadable text counts as the default settings.
std::vector<SettingsChange> settings_changes(const std::optional<std::string>& before_json,
                                             const std::optional<std::string>& after_json);

}  // namespace corvel_engine::ffi::functions
