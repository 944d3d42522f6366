#include "engine/settings/scan.hpp"

namespace corvel_engine::settings {

Point orient_point(const Orientation& o, Point p) {
    Point q = p;
    switch (o.quarter_turns % 4) {
        case 1: q = {1.0f - p.y, p.x}; break;
        case 2: q = {1.0f - p.x, 1.0f - p.y}; break;
        case 3: q = {p.y, 1.0f - p.x}; break;
        default: break;
    }
    if (o.flip_horizontal) q.x = 1.0f - q.x;
    if (o.flip_vertical) q.y = 1.0f - q.y;
    return q;
}

Point unorient_point(const Orientation& o, Point p) {
    if (o.flip_horizontal) p.x = 1.0f - p.x;
    if (o.flip_vertical) p.y = 1.0f - p.y;
    switch (o.quarter_turns % 4) {
        case 1: return {p.y, 1.0f - p.x};
        case 2: return {1.0f - p.x, 1.0f - p.y};
        case 3: return {1.0f - p.y, p.x};
        default: return p;
    }
}

json::Value to_json(const ScanProfile& p) {
    return json::ObjectBuilder()
        .add("enabled", json::Value::boolean(p.enabled))
        .add("light", spectral::to_json(p.light))
        .add("dyes", spectral::to_json(p.dyes))
        .done();
}

json::Value to_json(const CropRect& r) {
    return json::ObjectBuilder()
        .add("x0", json::Value::f32(r.x0))
        .add("y0", json::Value::f32(r.y0))
        .add("x1", json::Value::f32(r.x1))
        .add("y1", json::Value::f32(r.y1))
        .done();
}

json::Value to_json(const Orientation& o) {
    return json::ObjectBuilder()
        .add("quarter_turns", json::Value::uint(o.quarter_turns))
        .add("flip_horizontal", json::Value::boolean(o.flip_horizontal))
        .add("flip_vertical", json::Value::boolean(o.flip_vertical))
        .done();
}

json::Status read_json(const json::Node& n, ScanProfile& out) {
    return json::read_record(n, "struct ScanProfile",
                             {json::field("enabled", out.enabled), json::field("light", out.light),
                              json::field("dyes", out.dyes)});
}

json::Status read_json(const json::Node& n, CropRect& out) {
    return json::read_record(n, "struct CropRect",
                             {json::required("x0", out.x0), json::required("y0", out.y0),
                              json::required("x1", out.x1), json::required("y1", out.y1)});
}

json::Status read_json(const json::Node& n, Orientation& out) {
    return json::read_record(n, "struct Orientation",
                             {json::field("quarter_turns", out.quarter_turns),
                              json::field("flip_horizontal", out.flip_horizontal),
                              json::field("flip_vertical", out.flip_vertical)});
}

}  // namespace corvel_engine::settings
