// What a Look becomes before a render: three 1,024-entry tone tables, one per
// channel, and the rule of its colour matrix.
//
// The master curve acts first and each channel's own curve after it, so the
// two are composed into one table per channel: entry i is C(M(i / 1023)) in
// display gamma. An empty curve is the straight line, so a Look with four
// empty curves gives identity tables.
#pragma once

#include "engine/adjust/tables.hpp"
#include "engine/core/types.hpp"
#include "engine/looks/look.hpp"

namespace corvel_engine::looks {

// Red, green and blue tables of `look`'s curves.
adjust::ToneTables look_tables(const Look& look);

// The Look's matrix on a linear pixel: output channel i is row i · (R, G, B);
// a result below 0, or NaN, becomes 0.
Rgb apply_matrix(const Mat3f& matrix, const Rgb& pixel);

}  // namespace corvel_engine::looks
