#include "engine/settings/settings.hpp"

namespace corvel_engine::settings {

using json::Value;

json::Value to_json(const ConversionSettings& s) {
    return json::ObjectBuilder()
        .add("process_version", Value::uint(s.process_version))
        .add("film_type", to_json(s.film_type))
        .add("base", to_json(s.base))
        .add("balance", to_json(s.balance))
        .add("analysis_margin", Value::f32(s.analysis_margin))
        .add("black_percentile", Value::f32(s.black_percentile))
        .add("white_percentile", Value::f32(s.white_percentile))
        .add("exposure", Value::f32(s.exposure))
        .add("auto_exposure", Value::opt_f32(s.auto_exposure))
        .add("auto_color", Value::opt_f32(s.auto_color))
        .add("contrast", Value::f32(s.contrast))
        .add("highlights", Value::f32(s.highlights))
        .add("shadows", Value::f32(s.shadows))
        .add("whites", Value::f32(s.whites))
        .add("blacks", Value::f32(s.blacks))
        .add("cyan_red", Value::f32(s.cyan_red))
        .add("magenta_green", Value::f32(s.magenta_green))
        .add("yellow_blue", Value::f32(s.yellow_blue))
        .add("saturation", Value::f32(s.saturation))
        .add("neutral_point", json::optional(s.neutral_point, json::point))
        .add("slopes", json::optional(s.slopes, json::rgb))
        .add("roll_range", Value::opt_f32(s.roll_range))
        .add("film_stock", json::optional(s.film_stock, Value::text))
        .add("density_matrix", json::optional(s.density_matrix, json::mat3))
        .add("profile", to_json(s.profile))
        .add("auto_crop", Value::boolean(s.auto_crop))
        .add("crop", s.crop ? to_json(*s.crop) : Value::null())
        .add("straighten", Value::f32(s.straighten))
        .add("spots", [&] {
            json::Elements a;
            a.reserve(s.spots.size());
            for (const dust::Spot& spot : s.spots) a.push_back(dust::to_json(spot));
            return Value::array(std::move(a));
        }())
        .add("look", s.look ? looks::to_json(*s.look) : Value::null())
        .add("look_amount", Value::f32(s.look_amount))
        .add("adjustments", adjust::to_json(s.adjustments))
        .add("sharpening", sharpen::to_json(s.sharpening))
        .add("lens", lens::to_json(s.lens))
        .add("vignette", effects::to_json(s.vignette))
        .add("grain", effects::to_json(s.grain))
        .add("orientation", to_json(s.orientation))
        .done();
}

json::Status read_json(const json::Node& n, ConversionSettings& out) {
    ConversionSettings s;
    s.process_version = legacy_process_version;
    auto status = json::read_record(
        n, "struct ConversionSettings",
        {json::field("process_version", s.process_version), json::field("film_type", s.film_type),
         json::field("base", s.base), json::field("balance", s.balance),
         json::field("analysis_margin", s.analysis_margin), json::field("black_percentile", s.black_percentile),
         json::field("white_percentile", s.white_percentile), json::field("exposure", s.exposure),
         json::field("auto_exposure", s.auto_exposure), json::field("auto_color", s.auto_color),
         json::field("contrast", s.contrast), json::field("highlights", s.highlights),
         json::field("shadows", s.shadows), json::field("whites", s.whites), json::field("blacks", s.blacks),
         json::field("cyan_red", s.cyan_red), json::field("magenta_green", s.magenta_green),
         json::field("yellow_blue", s.yellow_blue), json::field("saturation", s.saturation),
         json::field("neutral_point", s.neutral_point), json::field("slopes", s.slopes),
         json::field("roll_range", s.roll_range), json::field("film_stock", s.film_stock),
         json::field("density_matrix", s.density_matrix), json::field("profile", s.profile),
         json::field("auto_crop", s.auto_crop), json::field("crop", s.crop),
         json::field("straighten", s.straighten), json::field("spots", s.spots), json::field("look", s.look),
         json::field("look_amount", s.look_amount), json::field("adjustments", s.adjustments),
         json::field("sharpening", s.sharpening), json::field("lens", s.lens),
         json::field("vignette", s.vignette), json::field("grain", s.grain),
         json::field("orientation", s.orientation)});
    if (!status) return status;
    out = std::move(s);
    return {};
}

std::string settings_to_json(const ConversionSettings& s) { return json::to_compact(to_json(s)); }

std::string settings_to_pretty_json(const ConversionSettings& s, int depth) {
    return json::to_pretty(to_json(s), depth);
}

std::expected<ConversionSettings, json::Error> settings_from_json(std::string_view text) {
    return json::read_document<ConversionSettings>(text);
}

}  // namespace corvel_engine::settings
