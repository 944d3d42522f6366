// Walking and comparing settings value trees (json::to_tree of a record).
// Numbers compare as doubles within a small tolerance, at every depth, so a
// float that went through text and back still counts as the same setting.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace corvel_engine::ffi::history {

// Numbers closer than this are the same setting.
inline constexpr double same_tolerance = 0.00001;

// Equal in kind and content: numbers (integers and doubles alike) by value
// within `same_tolerance`, arrays element by element, objects member by
// member whatever their order, strings byte for byte.
bool same(const nlohmann::json& x, const nlohmann::json& y);

// The member of `root` that the dotted `key` names ("lens.flat_field"); null
// when a member is missing or a value on the way is not an object.
const nlohmann::json& walk(const nlohmann::json& root, std::string_view key);

// A tree's leaves (every value that is not an object) by dotted path, in
// ascending byte order of the path. An empty object has no leaves; a root
// that is not an object is its own leaf under the empty path. The values
// point into the tree and live as long as it does.
using Leaves = std::map<std::string, const nlohmann::json*>;
Leaves flatten(const nlohmann::json& root);

}  // namespace corvel_engine::ffi::history
