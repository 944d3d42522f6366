#include "engine/lens/lens_correction.hpp"

namespace corvel_engine::lens {

json::Value to_json(const LensCorrection& l) {
    return json::ObjectBuilder()
        .add("flat_field", json::optional(l.flat_field, json::Value::text))
        .add("vignetting", json::Value::f32(l.vignetting))
        .add("vignetting_midpoint", json::Value::f32(l.vignetting_midpoint))
        .add("distortion", json::Value::f32(l.distortion))
        .add("red_cyan", json::Value::f32(l.red_cyan))
        .add("blue_yellow", json::Value::f32(l.blue_yellow))
        .done();
}

json::Status read_json(const json::Node& n, LensCorrection& out) {
    return json::read_record(n, "struct LensCorrection",
                             {json::field("flat_field", out.flat_field), json::field("vignetting", out.vignetting),
                              json::field("vignetting_midpoint", out.vignetting_midpoint),
                              json::field("distortion", out.distortion), json::field("red_cyan", out.red_cyan),
                              json::field("blue_yellow", out.blue_yellow)});
}

}  // namespace corvel_engine::lens
