// The Look step of a conversion: built once per render from the settings'
// Look and its amount, then applied to every linear working-space pixel after
// the inversion and tone step and before the adjustments.
#pragma once

#include <optional>

#include "engine/adjust/tables.hpp"
#include "engine/core/types.hpp"
#include "engine/looks/look.hpp"

namespace corvel_engine::looks {

struct LookOp {
    adjust::ToneTables tables;    // red, green, blue, sampled at i / 1023 in display gamma
    std::optional<Mat3f> matrix;  // on the linear pixel, before everything else
    float saturation = 1.0f;      // factor 1 + saturation, held within 0..2
    float amount = 1.0f;          // blend with the incoming pixel, held within 0..1
    bool monochrome = false;

    // `amount` is the settings' look_amount / 100.
    static LookOp make(const Look& look, float amount);

    // Transforms one pixel in place; an amount of 0 leaves it untouched.
    void apply(Rgb& pixel) const;
};

}  // namespace corvel_engine::looks
