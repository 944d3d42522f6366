/*
 * Puts the listed settings into one JSON object under fixed names, sorts its members and prints it
 * without padding, so equal settings give equal text.
 */
#include "engine/analysis/key.hpp"

#include "engine/json/record.hpp"
#include "engine/json/tree.hpp"

namespace corvel_engine::analysis {

std::string analysis_key(const settings::ConversionSettings& s) {
    using json::Value;
    // A setting that the measurement begins to read has to be added here too, or a change to it
    // would leave the key, and the analysis kept under it, as they were.
    const Value v = json::ObjectBuilder()
                        .add("auto_color", Value::opt_f32(s.auto_color))
                        .add("auto_exposure", Value::opt_f32(s.auto_exposure))
                        .add("balance", to_json(s.balance))
                        .add("base", to_json(s.base))
                        .add("black", Value::f32_or_null(s.black_percentile))
                        .add("density_matrix", json::to_value(s.density_matrix))
                        .add("film", to_json(s.film_type))
                        .add("flat_field", json::to_value(s.lens.flat_field))
                        .add("margin", Value::f32_or_null(s.analysis_margin))
                        .add("neutral", json::to_value(s.neutral_point))
                        .add("process", Value::uint(s.process_version))
                        .add("profile", to_json(s.profile))
                        .add("roll_range", Value::opt_f32(s.roll_range))
                        .add("slopes", json::to_value(s.slopes))
                        .add("stock", json::to_value(s.film_stock))
                        .add("vignetting", Value::f32_or_null(s.lens.vignetting))
                        .add("vignetting_midpoint", Value::f32_or_null(s.lens.vignetting_midpoint))
                        .add("white", Value::f32_or_null(s.white_percentile))
                        .done();
    // Sorting makes the text independent of the order of the calls above, so a member can be added
    // at any place.
    return json::to_compact(json::to_sorted(v));
}

}  // namespace corvel_engine::analysis
