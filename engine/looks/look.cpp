#include "engine/looks/look.hpp"

namespace corvel_engine::looks {

json::Value to_json(const Look& look) {
    return json::ObjectBuilder()
        .add("id", json::Value::text(look.id))
        .add("name", json::Value::text(look.name))
        .add("description", json::Value::text(look.description))
        .add("creator", json::Value::text(look.creator))
        .add("format_version", json::Value::uint(look.format_version))
        .add("monochrome", json::Value::boolean(look.monochrome))
        .add("curve_rgb", json::points(look.curve_rgb))
        .add("curve_r", json::points(look.curve_r))
        .add("curve_g", json::points(look.curve_g))
        .add("curve_b", json::points(look.curve_b))
        .add("matrix", json::optional(look.matrix, json::mat3))
        .add("saturation", json::Value::f32(look.saturation))
        .done();
}

json::Status read_json(const json::Node& n, Look& out) {
    return json::read_record(
        n, "struct Look",
        {json::field("id", out.id), json::field("name", out.name), json::field("description", out.description),
         json::field("creator", out.creator), json::field("format_version", out.format_version),
         json::field("monochrome", out.monochrome), json::field("curve_rgb", out.curve_rgb),
         json::field("curve_r", out.curve_r), json::field("curve_g", out.curve_g),
         json::field("curve_b", out.curve_b), json::field("matrix", out.matrix),
         json::field("saturation", out.saturation)});
}

std::string look_to_json(const Look& look) { return json::to_compact(to_json(look)); }

std::expected<Look, json::Error> look_from_json(std::string_view text) {
    return json::read_document<Look>(text);
}

std::optional<Look> look_file_from_json(std::string_view text) {
    auto look = look_from_json(text);
    if (!look || look->name.empty()) return std::nullopt;
    return std::move(*look);
}

}  // namespace corvel_engine::looks
