/*
 * Applies a Look to linear pixels. LookOp::make prepares tables and clamped factors once; apply
 * then runs matrix, luma, tables, saturation and blend in that order, changing nothing but its
 * pixel.
 */
#include "engine/looks/look_op.hpp"

#include <cmath>

#include "engine/core/numeric.hpp"
#include "engine/looks/look_tables.hpp"

namespace corvel_engine::looks {

namespace {
// Rec. 2020 luma weights.
constexpr float luma_r = 0.2627f, luma_g = 0.678f, luma_b = 0.0593f;

float luma(const Rgb& p) { return luma_r * p.r + luma_g * p.g + luma_b * p.b; }

// One channel through its table: into display gamma, looked up, back to linear.
float tone(const adjust::ToneTable& table, float v) {
    // The clamp keeps the table input within 0..1, so a value above 1 is toned as 1.
    const float x = std::pow(num::clamp(v, 0.0f, 1.0f), adjust::display_exponent);
    const float y = adjust::lookup(table, x);
    return std::pow(num::fmax(y, 0.0f), adjust::linear_exponent);
}
}  // namespace

LookOp LookOp::make(const Look& look, float amount) {
    LookOp op;
    op.tables = look_tables(look);
    op.matrix = look.matrix;
    op.saturation = num::clamp(look.saturation, -1.0f, 1.0f) + 1.0f;
    op.amount = num::clamp(amount, 0.0f, 1.0f);
    op.monochrome = look.monochrome;
    return op;
}

void LookOp::apply(Rgb& p) const {
    if (amount == 0.0f) return;
    Rgb q = p;
    if (matrix) q = apply_matrix(*matrix, q);
    if (monochrome) {
        const float y = luma(q);
        q = {y, y, y};
    }
    q = {tone(tables[0], q.r), tone(tables[1], q.g), tone(tables[2], q.b)};
    if (!monochrome && saturation != 1.0f) {
        const float y = luma(q);
        // A factor above 1 can push a channel below 0: luma 0.5, channel 0.1 and factor 2 give
        // -0.3, held at 0.
        q = {num::fmax(y + (q.r - y) * saturation, 0.0f), num::fmax(y + (q.g - y) * saturation, 0.0f),
             num::fmax(y + (q.b - y) * saturation, 0.0f)};
    }
    // The blend needs the incoming p, which is why the steps above work on the copy q.
    p = {p.r + (q.r - p.r) * amount, p.g + (q.g - p.g) * amount, p.b + (q.b - p.b) * amount};
}

}  // namespace corvel_engine::looks
