// Looks as the bridge carries them: `.orvlook` text both ways, and the
// starter Looks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ffi/records/settings.hpp"

namespace corvel_engine::ffi::functions {

// Compact Look JSON; a `matrix` of any count but nine is written as null.
std::string look_to_json(const Look& look);
// A Look file's Look: none when the text does not read or names no Look.
std::optional<Look> look_from_json(std::string_view json);
// The seven starter Looks, in the engine's order.
std::vector<Look> builtin_looks();

}  // namespace corvel_engine::ffi::functions
