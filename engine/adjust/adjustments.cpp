/*
 * Converts the adjustment records to and from JSON. Each record type has a `fields` template that
 * pairs key names with members, and its `to_json` and `read_json` hand the record to the shared
 * writer and reader, so both directions rest on one list. The key strings are the stored format:
 * changing one changes what is written and what is recognised on reading.
 */
#include "engine/adjust/adjustments.hpp"

#include "engine/json/record.hpp"

namespace corvel_engine::adjust {

// `S` is deduced, so the same body takes the const record being written and the mutable one being
// read.
template <json::either<Levels> S, class V>
void fields(S& r, V&& visit) {
    visit("in_black", r.in_black);
    visit("in_white", r.in_white);
    visit("gamma", r.gamma);
    visit("out_black", r.out_black);
    visit("out_white", r.out_white);
}

// LevelsSet and Curves share their member names: one per channel set.
template <class S, class V>
    requires json::either<S, LevelsSet> || json::either<S, Curves>
void fields(S& r, V&& visit) {
    // The members are Levels records in one type and point lists in the other, so the visitor has
    // to accept both.
    visit("rgb", r.rgb);
    visit("red", r.red);
    visit("green", r.green);
    visit("blue", r.blue);
}

// Hsl's band arrays and Wheel's values share their member names too.
template <class S, class V>
    requires json::either<S, Hsl> || json::either<S, Wheel>
void fields(S& r, V&& visit) {
    // Arrays of eight for Hsl but single numbers for Wheel: the same keys carry different shapes.
    visit("hue", r.hue);
    visit("saturation", r.saturation);
    visit("luminance", r.luminance);
}

template <json::either<ColorGrading> S, class V>
void fields(S& r, V&& visit) {
    visit("shadows", r.shadows);
    visit("midtones", r.midtones);
    visit("highlights", r.highlights);
    visit("global", r.global);
    // Listed along with the wheels although `has_grading` ignores both, so they are visited even
    // while the wheels are neutral.
    visit("blending", r.blending);
    visit("balance", r.balance);
}

template <json::either<Adjustments> S, class V>
void fields(S& r, V&& visit) {
    visit("levels", r.levels);
    visit("curves", r.curves);
    visit("hsl", r.hsl);
    visit("grading", r.grading);
}

json::Value to_json(const Levels& v) { return json::write_fields(v); }
json::Value to_json(const LevelsSet& v) { return json::write_fields(v); }
json::Value to_json(const Curves& v) { return json::write_fields(v); }
json::Value to_json(const Hsl& v) { return json::write_fields(v); }
json::Value to_json(const Wheel& v) { return json::write_fields(v); }
json::Value to_json(const ColorGrading& v) { return json::write_fields(v); }
json::Value to_json(const Adjustments& v) { return json::write_fields(v); }

// The reader's status is passed on as it is, and nothing here restores `out` after a failed read.
// Ranges are not enforced either: a hue of 250 is cut to 100 only later, in `HslOp::make`.
json::Status read_json(const json::Node& n, Levels& out) { return json::read_fields(n, "struct Levels", out); }
json::Status read_json(const json::Node& n, LevelsSet& out) { return json::read_fields(n, "struct LevelsSet", out); }
json::Status read_json(const json::Node& n, Curves& out) { return json::read_fields(n, "struct Curves", out); }
json::Status read_json(const json::Node& n, Hsl& out) { return json::read_fields(n, "struct Hsl", out); }
json::Status read_json(const json::Node& n, Wheel& out) { return json::read_fields(n, "struct Wheel", out); }
json::Status read_json(const json::Node& n, ColorGrading& out) {
    return json::read_fields(n, "struct ColorGrading", out);
}
json::Status read_json(const json::Node& n, Adjustments& out) {
    return json::read_fields(n, "struct Adjustments", out);
}

}  // namespace corvel_engine::adjust
