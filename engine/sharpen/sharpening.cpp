#include "engine/sharpen/sharpening.hpp"

namespace corvel_engine::sharpen {

json::Value to_json(const Sharpening& s) {
    return json::ObjectBuilder()
        .add("amount", json::Value::f32(s.amount))
        .add("radius", json::Value::f32(s.radius))
        .add("masking", json::Value::f32(s.masking))
        .done();
}

json::Status read_json(const json::Node& n, Sharpening& out) {
    return json::read_record(n, "struct Sharpening",
                             {json::field("amount", out.amount), json::field("radius", out.radius),
                              json::field("masking", out.masking)});
}

}  // namespace corvel_engine::sharpen
