#include "engine/effects/finishing.hpp"

namespace corvel_engine::effects {

json::Value to_json(const Vignette& v) {
    return json::ObjectBuilder()
        .add("amount", json::Value::f32(v.amount))
        .add("midpoint", json::Value::f32(v.midpoint))
        .add("roundness", json::Value::f32(v.roundness))
        .add("feather", json::Value::f32(v.feather))
        .add("highlights", json::Value::f32(v.highlights))
        .done();
}

json::Value to_json(const Grain& g) {
    return json::ObjectBuilder()
        .add("amount", json::Value::f32(g.amount))
        .add("size", json::Value::f32(g.size))
        .add("roughness", json::Value::f32(g.roughness))
        .done();
}

json::Status read_json(const json::Node& n, Vignette& out) {
    return json::read_record(n, "struct Vignette",
                             {json::field("amount", out.amount), json::field("midpoint", out.midpoint),
                              json::field("roundness", out.roundness), json::field("feather", out.feather),
                              json::field("highlights", out.highlights)});
}

json::Status read_json(const json::Node& n, Grain& out) {
    return json::read_record(n, "struct Grain",
                             {json::field("amount", out.amount), json::field("size", out.size),
                              json::field("roughness", out.roughness)});
}

}  // namespace corvel_engine::effects
