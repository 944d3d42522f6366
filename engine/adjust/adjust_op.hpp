// The adjustment step of a conversion: levels and curves collapsed into one
// table per channel, then HSL, then colour grading, all in display gamma.
// Built once per render; absent when every adjustment is neutral, so the
// chain then skips the gamma round trip altogether.
#pragma once

#include <optional>

#include "engine/adjust/adjustments.hpp"
#include "engine/adjust/hsl_grading.hpp"
#include "engine/adjust/tables.hpp"
#include "engine/core/types.hpp"

namespace corvel_engine::adjust {

// 2π as the f32 the renderers use for hue arithmetic.
inline constexpr float two_pi = 6.2831855f;
// Below this opponent length a pixel has no hue worth turning.
inline constexpr float grey_chroma = 1e-5f;
// Pixels reach the full luminance change of their band at this chroma.
inline constexpr float full_chroma = 0.15f;

struct AdjustOp {
    std::optional<ToneTables> tables;  // levels and curves, red, green, blue
    std::optional<GradingOp> grading;
    std::optional<HslOp> hsl;

    // Nothing when levels, curves, HSL and grading are all neutral.
    static std::optional<AdjustOp> make(const Adjustments& adjustments);

    // Transforms one linear working-space pixel in place.
    void apply(Rgb& pixel) const;
};

}  // namespace corvel_engine::adjust
