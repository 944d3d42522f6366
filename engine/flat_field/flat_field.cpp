#include "engine/flat_field/flat_field.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/numeric.hpp"

namespace corvel_engine::flat_field {

namespace {

// One axis of the lookup: the two neighbouring cell indices and the weight of
// the second, for a position given as a fraction of `cells` cells.
struct Span {
    std::uint32_t i0, i1;
    float t;
};

Span axis(std::uint32_t cells, float position) {
    const float last = static_cast<float>(cells - 1);
    const float f = num::clamp(static_cast<float>(cells) * position - 0.5f, 0.0f, last);
    const auto i0 = num::saturate_cast<std::uint32_t>(std::floor(f));
    return {i0, std::min(i0 + 1, cells - 1), f - static_cast<float>(i0)};
}

}  // namespace

Rgb FlatField::gain(float x, float y) const {
    // An empty grid (never made by measurement or reading) corrects nothing.
    if (grid_width == 0 || grid_height == 0 ||
        gains.size() != std::size_t{3} * grid_width * grid_height) {
        return {1.0f, 1.0f, 1.0f};
    }
    const Span h = axis(grid_width, x);
    const Span v = axis(grid_height, y);
    const auto at = [&](std::uint32_t i, std::uint32_t j, int c) {
        return gains[(std::size_t{j} * grid_width + i) * 3 + static_cast<std::size_t>(c)];
    };
    float out[3];
    for (int c = 0; c < 3; ++c) {
        const float top = (1.0f - h.t) * at(h.i0, v.i0, c) + h.t * at(h.i1, v.i0, c);
        const float bottom = (1.0f - h.t) * at(h.i0, v.i1, c) + h.t * at(h.i1, v.i1, c);
        out[c] = (1.0f - v.t) * top + v.t * bottom;
    }
    return {out[0], out[1], out[2]};
}

}  // namespace corvel_engine::flat_field
