/*
 * Adapts roll questions from the bridge to the engine: analyses are converted to engine records,
 * and the answers return in bridge types. An absent answer stays absent throughout; nothing is
 * cached between calls, so each call converts its list anew.
 */
#include "ffi/functions/roll.hpp"

#include "engine/analysis/roll.hpp"
#include "engine/stock/stock.hpp"
#include "ffi/convert/analysis.hpp"
#include "ffi/convert/settings.hpp"

namespace corvel_engine::ffi::functions {

namespace {

// The engine's Rgb and the bridge's are separate types, so the channels are copied over one at a
// time.
std::optional<Rgb> bridge(const std::optional<corvel_engine::Rgb>& c) {
    if (!c) return std::nullopt;
    return Rgb{c->r, c->g, c->b};
}

}  // namespace

std::optional<Rgb> roll_base(const std::vector<Analysis>& analyses) {
    return bridge(analysis::roll_base(convert::to_engine(analyses)));
}

std::optional<float> roll_range(const std::vector<Analysis>& analyses) {
    return analysis::roll_range(convert::to_engine(analyses));
}

std::optional<Rgb> roll_slopes(const std::vector<Analysis>& analyses) {
    return bridge(analysis::roll_slopes(convert::to_engine(analyses)));
}

std::optional<std::string> film_stock_name(std::string_view name) {
    return stock::film_stock_name(name);
}

std::optional<FilmType> film_stock_type(std::string_view name) {
    const auto type = stock::film_stock_type(name);
    // An unrecognised name has no type to convert, and dereferencing the empty optional below
    // would be undefined.
    if (!type) return std::nullopt;
    return convert::to_bridge(*type);
}

std::string export_description(std::string_view roll, std::optional<std::uint32_t> frame) {
    return stock::export_description(roll, frame);
}

}  // namespace corvel_engine::ffi::functions
