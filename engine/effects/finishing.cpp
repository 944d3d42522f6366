/*
 * Converts the vignette and grain settings to and from JSON, with one `fields` overload per struct
 * listing its keys beside its members.
 */
#include "engine/effects/finishing.hpp"

#include "engine/json/record.hpp"

namespace corvel_engine::effects {

// `S` may be const or not, so one list suits both the const struct in `to_json` and the writable
// one in `read_json`.
template <json::either<Vignette> S, class V>
void fields(S& r, V&& visit) {
    visit("amount", r.amount);
    visit("midpoint", r.midpoint);
    visit("roundness", r.roundness);
    visit("feather", r.feather);
    visit("highlights", r.highlights);
}

template <json::either<Grain> S, class V>
void fields(S& r, V&& visit) {
    visit("amount", r.amount);
    visit("size", r.size);
    visit("roughness", r.roughness);
}

json::Value to_json(const Vignette& v) { return json::write_fields(v); }
json::Value to_json(const Grain& g) { return json::write_fields(g); }

json::Status read_json(const json::Node& n, Vignette& out) { return json::read_fields(n, "struct Vignette", out); }
json::Status read_json(const json::Node& n, Grain& out) { return json::read_fields(n, "struct Grain", out); }

}  // namespace corvel_engine::effects
