// Tone tables: display gamma, the 1,024-entry table and how it is read, and
// the level-and-curve tables of the adjustments.
//
// Curves, levels, HSL and grading act on display-gamma values: a linear
// working value v becomes max(v, 0)^(1/2.2), which spreads the visible tones
// over 0..1. A tone table samples a whole chain of levels and curves once per
// render, entry i at the input i / 1023, so that a pixel costs one lookup and
// one blend per channel however many points the curves have. The CPU chain
// and the GPU path read the same tables.
#pragma once

#include <array>
#include <cstddef>

#include "engine/adjust/adjustments.hpp"

namespace corvel_engine::adjust {

inline constexpr std::size_t tone_table_size = 1024;
using ToneTable = std::array<float, tone_table_size>;
// Red, green and blue.
using ToneTables = std::array<ToneTable, 3>;

// 1/2.2 as the f32 the renderers use.
inline constexpr float display_exponent = 0.45454544f;
inline constexpr float linear_exponent = 2.2f;

// Linear -> display gamma, and back; a negative value or NaN becomes 0.
float to_display_gamma(float linear);
float to_linear(float display);

// The input entry i stands for: i / 1023, in f32.
float table_input(std::size_t i);

// Reads `table` at v: v held within 0..1, index min(trunc(1023 v), 1022),
// linear blend with the next entry.
float lookup(const ToneTable& table, float v);

// The levels mapping: (x - in_black) / max(in_white - in_black, 0.001) held
// within 0..1, raised to 1 / gamma (gamma held within 0.1..10), then spread
// from out_black to out_white.
float apply_levels(const Levels& levels, float x);

// False when the four levels are exactly neutral and the four curves empty:
// then the tables would change nothing and are not built. A curve that is
// straight but has points still counts.
bool needs_tables(const LevelsSet& levels, const Curves& curves);

// The three level-and-curve tables: entry i of channel c is
// C_c(M(L_c(L_rgb(i / 1023)))): master levels, channel levels, master curve,
// channel curve. The outputs are not limited to 0..1.
ToneTables lut(const LevelsSet& levels, const Curves& curves);

}  // namespace corvel_engine::adjust
