// Reading a record from JSON text and writing it back, for tables of cases.
#pragma once

#include <string>
#include <string_view>

#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace orvane_test {

// The compact text of the record read from `text`, or "error: <message>".
template <class T>
std::string round_trip(std::string_view text) {
    const auto v = corvel_engine::json::read_document<T>(text);
    if (!v) return "error: " + v.error().message;
    return corvel_engine::json::to_compact(to_json(*v));
}

inline bool fails(std::string_view round_trip_result) { return round_trip_result.rfind("error:", 0) == 0; }

}  // namespace orvane_test
