/*
 * Reads and writes a Look as JSON from one member list. to_json and read_json share that list, the
 * text functions wrap those two, and look_file_from_json adds a check on the name.
 */
#include "engine/looks/look.hpp"

#include "engine/json/record.hpp"

namespace corvel_engine::looks {

template <json::either<Look> S, class V>
void fields(S& r, V&& visit) {
    visit("id", r.id);
    visit("name", r.name);
    visit("description", r.description);
    visit("creator", r.creator);
    visit("format_version", r.format_version);
    visit("monochrome", r.monochrome);
    visit("curve_rgb", r.curve_rgb);
    visit("curve_r", r.curve_r);
    visit("curve_g", r.curve_g);
    visit("curve_b", r.curve_b);
    visit("matrix", r.matrix);
    visit("saturation", r.saturation);
}

json::Value to_json(const Look& look) { return json::write_fields(look); }

json::Status read_json(const json::Node& n, Look& out) { return json::read_fields(n, "struct Look", out); }

std::string look_to_json(const Look& look) { return json::to_compact(to_json(look)); }

std::expected<Look, json::Error> look_from_json(std::string_view text) {
    return json::read_document<Look>(text);
}

std::optional<Look> look_file_from_json(std::string_view text) {
    auto look = look_from_json(text);
    // The result is tested first because a name exists only after a successful read. Both failures
    // end as nullopt; look_from_json is the one that reports the error.
    if (!look || look->name.empty()) return std::nullopt;
    return std::move(*look);
}

}  // namespace corvel_engine::looks
