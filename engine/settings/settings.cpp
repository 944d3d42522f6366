/*
 * Writes a frame's settings record as JSON and reads it back. One `fields` list drives both
 * directions, while `crop_ratio` stays outside it and is handled separately by the writer and the
 * reader. The text functions at the end only wrap these two in a compact, pretty or parsing form.
 */
#include "engine/settings/settings.hpp"

#include "engine/json/record.hpp"

namespace corvel_engine::settings {

// The order of the visits is the order of the written members, so moving, renaming or adding one
// changes the stored text of every record.
template <json::either<ConversionSettings> S, class V>
void fields(S& r, V&& visit) {
    visit("process_version", r.process_version);
    visit("film_type", r.film_type);
    visit("base", r.base);
    visit("balance", r.balance);
    visit("analysis_margin", r.analysis_margin);
    visit("black_percentile", r.black_percentile);
    visit("white_percentile", r.white_percentile);
    visit("exposure", r.exposure);
    visit("auto_exposure", r.auto_exposure);
    visit("auto_color", r.auto_color);
    visit("contrast", r.contrast);
    visit("highlights", r.highlights);
    visit("shadows", r.shadows);
    visit("whites", r.whites);
    visit("blacks", r.blacks);
    visit("cyan_red", r.cyan_red);
    visit("magenta_green", r.magenta_green);
    visit("yellow_blue", r.yellow_blue);
    visit("saturation", r.saturation);
    visit("neutral_point", r.neutral_point);
    visit("slopes", r.slopes);
    visit("roll_range", r.roll_range);
    visit("film_stock", r.film_stock);
    visit("density_matrix", r.density_matrix);
    visit("profile", r.profile);
    visit("auto_crop", r.auto_crop);
    visit("crop", r.crop);
    visit("straighten", r.straighten);
    visit("spots", r.spots);
    visit("look", r.look);
    visit("look_amount", r.look_amount);
    visit("adjustments", r.adjustments);
    visit("sharpening", r.sharpening);
    visit("lens", r.lens);
    visit("vignette", r.vignette);
    visit("grain", r.grain);
    visit("orientation", r.orientation);
}

namespace {

// The member written only when set, outside the array form.
constexpr std::string_view crop_ratio_key = "crop_ratio";

// Reads the crop ratio of an object: absent when the key is missing or null.
json::Status read_crop_ratio(const json::Node& n, std::optional<float>& out) {
    // The array form has no keys to search, so it succeeds here with the ratio left absent.
    if (n.kind != json::Kind::Object) return {};
    bool seen = false;
    for (std::size_t m = 0; m < n.keys.size(); ++m) {
        if (n.keys[m] != crop_ratio_key) continue;
        // A separate flag is needed because a null value leaves `out` empty: testing `out` would
        // miss the repeat in a null followed by 1.5.
        if (seen) return json::duplicate_field(n.items[m], crop_ratio_key);
        seen = true;
        if (auto status = json::read_json(n.items[m], out); !status) return status;
    }
    return {};
}

}  // namespace

json::Value to_json(const ConversionSettings& s) {
    json::ObjectBuilder o;
    fields(s, [&](std::string_view name, const auto& member, bool = false) {
        o.add(name, json::to_value(member));
        // Hooked to the visit of `crop` so that the ratio lands right behind it. It does not
        // depend on a crop being set: a ratio of 1.5 alone gives a null `crop` followed by
        // `crop_ratio` 1.5.
        if (name == "crop" && s.crop_ratio) o.add(crop_ratio_key, json::to_value(s.crop_ratio));
    });
    return o.done();
}

json::Status read_json(const json::Node& n, ConversionSettings& out) {
    // Text without a process version predates the member: it is version 1.
    ConversionSettings s;
    // Must come before the fields are read: a version in the text then replaces the 1, and without
    // one the struct's default of 3 does not slip through.
    s.process_version = legacy_process_version;
    if (auto status = json::read_fields(n, "struct ConversionSettings", s); !status) return status;
    // A second pass over the same node, since the field list does not visit this member. Both
    // passes fill the local record, so an error in either leaves `out` untouched.
    if (auto status = read_crop_ratio(n, s.crop_ratio); !status) return status;
    out = std::move(s);
    return {};
}

std::string settings_to_json(const ConversionSettings& s) { return json::to_compact(to_json(s)); }

std::string settings_to_pretty_json(const ConversionSettings& s, int depth) {
    return json::to_pretty(to_json(s), depth);
}

// A failure hands back the reader's error, never a record of defaults.
std::expected<ConversionSettings, json::Error> settings_from_json(std::string_view text) {
    return json::read_document<ConversionSettings>(text);
}

}  // namespace corvel_engine::settings
