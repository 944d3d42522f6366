#include "engine/adjust/adjustments.hpp"

namespace corvel_engine::adjust {

namespace {

// An HSL band array: exactly eight numbers.
struct Bands {
    std::array<float, hsl_bands>& values;
};
json::Status read_json(const json::Node& n, Bands& out) { return json::read_floats(n, out.values); }

}  // namespace

json::Value to_json(const Levels& v) {
    return json::ObjectBuilder()
        .add("in_black", json::Value::f32(v.in_black))
        .add("in_white", json::Value::f32(v.in_white))
        .add("gamma", json::Value::f32(v.gamma))
        .add("out_black", json::Value::f32(v.out_black))
        .add("out_white", json::Value::f32(v.out_white))
        .done();
}

json::Value to_json(const LevelsSet& v) {
    return json::ObjectBuilder()
        .add("rgb", to_json(v.rgb))
        .add("red", to_json(v.red))
        .add("green", to_json(v.green))
        .add("blue", to_json(v.blue))
        .done();
}

json::Value to_json(const Curves& v) {
    return json::ObjectBuilder()
        .add("rgb", json::points(v.rgb))
        .add("red", json::points(v.red))
        .add("green", json::points(v.green))
        .add("blue", json::points(v.blue))
        .done();
}

json::Value to_json(const Hsl& v) {
    return json::ObjectBuilder()
        .add("hue", json::floats(v.hue))
        .add("saturation", json::floats(v.saturation))
        .add("luminance", json::floats(v.luminance))
        .done();
}

json::Value to_json(const Wheel& v) {
    return json::ObjectBuilder()
        .add("hue", json::Value::f32(v.hue))
        .add("saturation", json::Value::f32(v.saturation))
        .add("luminance", json::Value::f32(v.luminance))
        .done();
}

json::Value to_json(const ColorGrading& v) {
    return json::ObjectBuilder()
        .add("shadows", to_json(v.shadows))
        .add("midtones", to_json(v.midtones))
        .add("highlights", to_json(v.highlights))
        .add("global", to_json(v.global))
        .add("blending", json::Value::f32(v.blending))
        .add("balance", json::Value::f32(v.balance))
        .done();
}

json::Value to_json(const Adjustments& v) {
    return json::ObjectBuilder()
        .add("levels", to_json(v.levels))
        .add("curves", to_json(v.curves))
        .add("hsl", to_json(v.hsl))
        .add("grading", to_json(v.grading))
        .done();
}

json::Status read_json(const json::Node& n, Levels& out) {
    return json::read_record(n, "struct Levels",
                             {json::field("in_black", out.in_black), json::field("in_white", out.in_white),
                              json::field("gamma", out.gamma), json::field("out_black", out.out_black),
                              json::field("out_white", out.out_white)});
}

json::Status read_json(const json::Node& n, LevelsSet& out) {
    return json::read_record(n, "struct LevelsSet",
                             {json::field("rgb", out.rgb), json::field("red", out.red),
                              json::field("green", out.green), json::field("blue", out.blue)});
}

json::Status read_json(const json::Node& n, Curves& out) {
    return json::read_record(n, "struct Curves",
                             {json::field("rgb", out.rgb), json::field("red", out.red),
                              json::field("green", out.green), json::field("blue", out.blue)});
}

json::Status read_json(const json::Node& n, Hsl& out) {
    Bands hue{out.hue}, saturation{out.saturation}, luminance{out.luminance};
    return json::read_record(n, "struct Hsl",
                             {json::field("hue", hue), json::field("saturation", saturation),
                              json::field("luminance", luminance)});
}

json::Status read_json(const json::Node& n, Wheel& out) {
    return json::read_record(n, "struct Wheel",
                             {json::field("hue", out.hue), json::field("saturation", out.saturation),
                              json::field("luminance", out.luminance)});
}

json::Status read_json(const json::Node& n, ColorGrading& out) {
    return json::read_record(n, "struct ColorGrading",
                             {json::field("shadows", out.shadows), json::field("midtones", out.midtones),
                              json::field("highlights", out.highlights), json::field("global", out.global),
                              json::field("blending", out.blending), json::field("balance", out.balance)});
}

json::Status read_json(const json::Node& n, Adjustments& out) {
    return json::read_record(n, "struct Adjustments",
                             {json::field("levels", out.levels), json::field("curves", out.curves),
                              json::field("hsl", out.hsl), json::field("grading", out.grading)});
}

}  // namespace corvel_engine::adjust
