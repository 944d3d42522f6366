/*
 * Converts LensCorrection to and from JSON through the single member list in fields, so both
 * directions agree on the keys.
 */
#include "engine/lens/lens_correction.hpp"

#include "engine/json/record.hpp"

namespace corvel_engine::lens {

// The strings are the stored keys; renaming one means that text written earlier no longer fills
// that member.
template <json::either<LensCorrection> S, class V>
void fields(S& r, V&& visit) {
    visit("flat_field", r.flat_field);
    visit("vignetting", r.vignetting);
    visit("vignetting_midpoint", r.vignetting_midpoint);
    visit("distortion", r.distortion);
    visit("red_cyan", r.red_cyan);
    visit("blue_yellow", r.blue_yellow);
}

json::Value to_json(const LensCorrection& l) { return json::write_fields(l); }

json::Status read_json(const json::Node& n, LensCorrection& out) {
    return json::read_fields(n, "struct LensCorrection", out);
}

}  // namespace corvel_engine::lens
