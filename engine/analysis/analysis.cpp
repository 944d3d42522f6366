/*
 * Writes an Analysis as JSON and reads it back, and converts pixel rectangles to fractions or
 * shrinks them. Writing goes through the to_json overloads, which use the measured helpers for f32
 * values and sums for the regression doubles. Reading goes through read_json, with the fields
 * templates pairing each key with its member. The writer and the fields lists name the same keys,
 * so a key changed in one must change in the other.
 */
#include "engine/analysis/analysis.hpp"

#include <algorithm>

#include "engine/core/numeric.hpp"
#include "engine/json/record.hpp"

namespace corvel_engine::analysis {

namespace {

// Indexed by the enum's numeric value when writing, and the matched index is cast back to the enum
// when reading. The order must therefore follow the AnalysisWarning enumerators; a swap here would
// silently change the meaning of stored warnings.
constexpr std::array<std::string_view, 3> warning_texts = {"base_near_clipping", "no_film_border",
                                                           "bare_light_dominant"};

// Measurements are written as they are: a value that is not finite is null.
json::Value measured(float v) { return json::Value::f32_or_null(v); }

json::Value measured(const Rgb& c) { return json::Value::array({measured(c.r), measured(c.g), measured(c.b)}); }

json::Value measured(const Mat3f& m) {
    json::Elements rows;
    for (const auto& row : m) rows.push_back(json::Value::array({measured(row[0]), measured(row[1]), measured(row[2])}));
    return json::Value::array(std::move(rows));
}

// A missing rectangle is one null, while a present one is always an object, in which a single
// corner that is not finite becomes null on its own.
json::Value measured(const std::optional<settings::CropRect>& r) {
    if (!r) return json::Value::null();
    return json::ObjectBuilder()
        .add("x0", measured(r->x0))
        .add("y0", measured(r->y0))
        .add("x1", measured(r->x1))
        .add("y1", measured(r->y1))
        .done();
}

json::Value sums(const std::array<double, 3>& v) {
    return json::Value::array({json::Value::f64(v[0]), json::Value::f64(v[1]), json::Value::f64(v[2])});
}

}  // namespace

settings::CropRect FrameRect::normalized(std::uint32_t image_width, std::uint32_t image_height) const {
    const auto w = static_cast<float>(std::max<std::uint32_t>(image_width, 1));
    const auto h = static_cast<float>(std::max<std::uint32_t>(image_height, 1));
    // Because x1 and y1 are exclusive, a rectangle over the whole image ends at exactly 1. In an
    // image 400 wide, x0 = 100 and x1 = 300 give 0.25 and 0.75.
    return {static_cast<float>(x0) / w, static_cast<float>(y0) / h, static_cast<float>(x1) / w,
            static_cast<float>(y1) / h};
}

FrameRect FrameRect::inset(float margin) const {
    // Below one half, the two insets cannot meet: even 0.45 from both sides leaves about a tenth
    // of the size.
    const float m = num::clamp(margin, 0.0f, 0.45f);
    // Truncated to whole pixels; a negative or NaN product gives 0.
    const auto dx = num::saturate_cast<std::uint32_t>(static_cast<float>(x1 - x0) * m);
    const auto dy = num::saturate_cast<std::uint32_t>(static_cast<float>(y1 - y0) * m);
    // With x0 = 10, x1 = 110 and a margin of 0.25, dx is 25 and the result runs from 35 to 85. The
    // max matters for an empty rectangle: x0 = x1 gives dx = 0 and an end of x0 + 1, one pixel
    // past the original edge.
    return {x0 + dx, y0 + dy, std::max(x1 - dx, x0 + dx + 1), std::max(y1 - dy, y0 + dy + 1)};
}

std::string_view warning_text(AnalysisWarning w) { return warning_texts[static_cast<std::size_t>(w)]; }

json::Value to_json(AnalysisWarning w) { return json::Value::text(warning_text(w)); }

json::Value to_json(const SlopeStats& s) {
    return json::ObjectBuilder()
        .add("n", json::Value::f64(s.n))
        .add("sum_m", json::Value::f64(s.sum_m))
        .add("sum_mm", json::Value::f64(s.sum_mm))
        .add("sum_d", sums(s.sum_d))
        .add("sum_dm", sums(s.sum_dm))
        .done();
}

json::Value to_json(const Analysis& a) {
    json::Elements warnings;
    // The order of the warnings is kept, so the same warnings raised in another order give a
    // different text.
    for (const AnalysisWarning w : a.warnings) warnings.push_back(to_json(w));
    // The keys are always all written, with null for an absent optional, because reading requires
    // each of them. Renaming or reordering them changes the text and with it the cache keys built
    // from it.
    return json::ObjectBuilder()
        .add("base", measured(a.base))
        .add("black", measured(a.black))
        .add("white", measured(a.white))
        .add("auto_exposure", measured(a.auto_exposure))
        .add("frame", measured(a.frame))
        .add("neutral_shift", measured(a.neutral_shift))
        .add("slopes", measured(a.slopes))
        .add("density_matrix", measured(a.density_matrix))
        .add("warnings", json::Value::array(std::move(warnings)))
        .add("slope_stats", a.slope_stats ? to_json(*a.slope_stats) : json::Value::null())
        .add("auto_color", measured(a.auto_color))
        .add("picture", measured(a.picture))
        .done();
}

// Reading expects every key the writer writes.
template <json::either<SlopeStats> S, class V>
void fields(S& r, V&& visit) {
    visit("n", r.n, json::required_field);
    visit("sum_m", r.sum_m, json::required_field);
    visit("sum_mm", r.sum_mm, json::required_field);
    visit("sum_d", r.sum_d, json::required_field);
    visit("sum_dm", r.sum_dm, json::required_field);
}

template <json::either<Analysis> S, class V>
void fields(S& r, V&& visit) {
    // A member added to Analysis needs a line here and one in to_json; visited here but not
    // written there, it would make reading fail on the missing key.
    visit("base", r.base, json::required_field);
    visit("black", r.black, json::required_field);
    visit("white", r.white, json::required_field);
    visit("auto_exposure", r.auto_exposure, json::required_field);
    visit("frame", r.frame, json::required_field);
    visit("neutral_shift", r.neutral_shift, json::required_field);
    visit("slopes", r.slopes, json::required_field);
    visit("density_matrix", r.density_matrix, json::required_field);
    visit("warnings", r.warnings, json::required_field);
    visit("slope_stats", r.slope_stats, json::required_field);
    visit("auto_color", r.auto_color, json::required_field);
    visit("picture", r.picture, json::required_field);
}

json::Status read_json(const json::Node& n, AnalysisWarning& out) {
    std::size_t i = 0;
    // The index is cast only after a match, so a failed read leaves out as it was. The text
    // "no_film_border" gives index 1, which is NoFilmBorder.
    if (auto s = json::read_enum(n, "AnalysisWarning", warning_texts, i); !s) return s;
    out = static_cast<AnalysisWarning>(i);
    return {};
}

json::Status read_json(const json::Node& n, SlopeStats& out) { return json::read_fields(n, "struct SlopeStats", out); }

json::Status read_json(const json::Node& n, Analysis& out) { return json::read_fields(n, "struct Analysis", out); }

std::string analysis_to_json(const Analysis& a) { return json::to_compact(to_json(a)); }

std::expected<Analysis, json::Error> analysis_from_json(std::string_view text) {
    return json::read_document<Analysis>(text);
}

}  // namespace corvel_engine::analysis
