/*
 * Turns the levels and curve settings into one sampled table per channel, and reads such a table
 * back at any value. lut calls apply_levels twice and two curves per entry, at inputs from
 * table_input; lookup uses the same 1023 scale, so the two must change together.
 */
#include "engine/adjust/tables.hpp"

#include <algorithm>
#include <cmath>

#include "engine/adjust/curve.hpp"
#include "engine/core/numeric.hpp"

namespace corvel_engine::adjust {

namespace {

constexpr float last_entry = static_cast<float>(tone_table_size - 1);
// Level ranges narrower than this count as this wide: no division by zero.
constexpr float min_levels_span = 0.001f;

}  // namespace

// The floor at 0 matters because pow of a negative base with a fractional exponent is NaN.
float to_display_gamma(float linear) { return std::pow(num::fmax(linear, 0.0f), display_exponent); }

float to_linear(float display) { return std::pow(num::fmax(display, 0.0f), linear_exponent); }

float table_input(std::size_t i) { return static_cast<float>(i) / last_entry; }

float lookup(const ToneTable& table, float v) {
    const float f = num::clamp(v, 0.0f, 1.0f) * last_entry;
    // The cap at 1022 keeps i + 1 inside the table: v = 1 gives f = 1023, i = 1022 and t = 1,
    // which reads exactly the last entry.
    const std::size_t i = std::min<std::size_t>(num::saturate_cast<std::size_t>(f), tone_table_size - 2);
    const float t = f - static_cast<float>(i);
    return table[i] * (1.0f - t) + table[i + 1] * t;
}

float apply_levels(const Levels& levels, float x) {
    // A white point at or below the black point also gets the 0.001 span, so the mapping becomes a
    // near step just above in_black.
    const float span = num::fmax(levels.in_white - levels.in_black, min_levels_span);
    const float p = num::clamp((x - levels.in_black) / span, 0.0f, 1.0f);
    const float g = num::clamp(levels.gamma, 0.1f, 10.0f);
    return levels.out_black + std::pow(p, 1.0f / g) * (levels.out_white - levels.out_black);
}

bool needs_tables(const LevelsSet& levels, const Curves& curves) {
    return levels != LevelsSet{} || !curves.rgb.empty() || !curves.red.empty() || !curves.green.empty() ||
           !curves.blue.empty();
}

ToneTables lut(const LevelsSet& levels, const Curves& curves) {
    const Curve master = Curve::from_points(curves.rgb);
    const std::array<const std::vector<Point>*, 3> channel_points = {&curves.red, &curves.green, &curves.blue};
    const std::array<const Levels*, 3> channel_levels = {&levels.red, &levels.green, &levels.blue};

    ToneTables tables{};
    for (std::size_t c = 0; c < 3; ++c) {
        const Curve channel = Curve::from_points(*channel_points[c]);
        for (std::size_t i = 0; i < tone_table_size; ++i) {
            // The inner call is the master stage, whose output is the channel stage's input.
            const float leveled = apply_levels(*channel_levels[c], apply_levels(levels.rgb, table_input(i)));
            tables[c][i] = channel.eval(master.eval(leveled));
        }
    }
    return tables;
}

}  // namespace corvel_engine::adjust
