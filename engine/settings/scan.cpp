/*
 * Maps points between the unturned and the shown picture, and gives the scan records their JSON
 * form. Each record has one `fields` list that serves both its writer and its reader, so a name
 * changed there changes in both directions.
 */
#include "engine/settings/scan.hpp"

#include "engine/json/record.hpp"

namespace corvel_engine::settings {

// The turn comes before the flips. With one quarter turn, (0.2, 0.1) becomes (0.9, 0.2); a
// horizontal flip then makes it (0.1, 0.2).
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

// Undoes the steps in reverse order, flips first: (0.1, 0.2) goes back to (0.9, 0.2), then to
// (0.2, 0.1). Turning first would give a wrong point when an odd turn meets a single flip.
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

template <json::either<ScanProfile> S, class V>
void fields(S& r, V&& visit) {
    visit("enabled", r.enabled);
    visit("light", r.light);
    visit("dyes", r.dyes);
}

// Unlike the other two records, every member is marked required, so a partial rectangle is not
// completed with zeros.
template <json::either<CropRect> S, class V>
void fields(S& r, V&& visit) {
    visit("x0", r.x0, json::required_field);
    visit("y0", r.y0, json::required_field);
    visit("x1", r.x1, json::required_field);
    visit("y1", r.y1, json::required_field);
}

template <json::either<Orientation> S, class V>
void fields(S& r, V&& visit) {
    visit("quarter_turns", r.quarter_turns);
    visit("flip_horizontal", r.flip_horizontal);
    visit("flip_vertical", r.flip_vertical);
}

json::Value to_json(const ScanProfile& p) { return json::write_fields(p); }
json::Value to_json(const CropRect& r) { return json::write_fields(r); }
json::Value to_json(const Orientation& o) { return json::write_fields(o); }

json::Status read_json(const json::Node& n, ScanProfile& out) {
    return json::read_fields(n, "struct ScanProfile", out);
}
json::Status read_json(const json::Node& n, CropRect& out) { return json::read_fields(n, "struct CropRect", out); }
json::Status read_json(const json::Node& n, Orientation& out) {
    return json::read_fields(n, "struct Orientation", out);
}

}  // namespace corvel_engine::settings
