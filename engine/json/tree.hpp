// The value-tree form of a written record: objects become maps whose members
// stand in ascending byte order of their keys, 32-bit floats become 64-bit
// numbers holding the same value exactly, non-finite floats become null.
// Settings are compared member by member in this form.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/json/value.hpp"

namespace corvel_engine::json {

nlohmann::json to_tree(const Value& v);

// The same form kept as a writable value: object members sorted by key, f32
// widened exactly to f64 (written with the shortest f64 digits).
Value to_sorted(const Value& v);

}  // namespace corvel_engine::json
