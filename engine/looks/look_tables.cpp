/*
 * Bakes a Look's four curves into one table per channel, and applies its colour matrix to a pixel.
 */
#include "engine/looks/look_tables.hpp"

#include <array>
#include <vector>

#include "engine/adjust/curve.hpp"
#include "engine/core/numeric.hpp"

namespace corvel_engine::looks {

adjust::ToneTables look_tables(const Look& look) {
    const adjust::Curve master = adjust::Curve::from_points(look.curve_rgb);
    // This order fixes the table indices: LookOp::apply reads 0 as red, 1 as green and 2 as blue.
    const std::array<const std::vector<Point>*, 3> channels = {&look.curve_r, &look.curve_g, &look.curve_b};

    adjust::ToneTables tables{};
    for (std::size_t c = 0; c < 3; ++c) {
        const adjust::Curve channel = adjust::Curve::from_points(*channels[c]);
        for (std::size_t i = 0; i < adjust::tone_table_size; ++i) {
            // The channel curve sees the master's output: where the master turns 0.5 into 0.52,
            // the channel curve is evaluated at 0.52.
            tables[c][i] = channel.eval(master.eval(adjust::table_input(i)));
        }
    }
    return tables;
}

Rgb apply_matrix(const Mat3f& matrix, const Rgb& pixel) {
    const auto row = [&](const std::array<float, 3>& m) {
        return num::fmax(pixel.r * m[0] + pixel.g * m[1] + pixel.b * m[2], 0.0f);
    };
    return {row(matrix[0]), row(matrix[1]), row(matrix[2])};
}

}  // namespace corvel_engine::looks
