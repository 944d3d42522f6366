/*
 * Converts the sharpening settings to and from JSON, with both directions sharing the one list of
 * keys in `fields` so that they cannot drift apart.
 */
#include "engine/sharpen/sharpening.hpp"

#include "engine/json/record.hpp"

namespace corvel_engine::sharpen {

template <json::either<Sharpening> S, class V>
void fields(S& r, V&& visit) {
    visit("amount", r.amount);
    visit("radius", r.radius);
    visit("masking", r.masking);
}

json::Value to_json(const Sharpening& s) { return json::write_fields(s); }

json::Status read_json(const json::Node& n, Sharpening& out) {
    return json::read_fields(n, "struct Sharpening", out);
}

}  // namespace corvel_engine::sharpen
