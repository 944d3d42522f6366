// The bilinear gain lookup of a calibration, in pieces.
//
// `FlatField::gain` and reapplication share these so that a pixel corrected
// in bulk gets exactly the gains a single lookup at its centre gives, while
// reapplication works out each column's and each row's neighbours once
// instead of once per pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/numeric.hpp"
#include "engine/core/types.hpp"
#include "engine/flat_field/flat_field.hpp"

namespace corvel_engine::flat_field::lookup {

// One axis of the lookup: the two neighbouring cells and the weight of the
// second.
struct Span {
    std::uint32_t i0 = 0;
    std::uint32_t i1 = 0;
    float t = 0.0f;
};

// The neighbours of a position (a fraction of the frame) along an axis of
// `cells` cells (at least 1). Cell centres sit at (i + 0.5) / cells; before
// the first and after the last centre the edge cell holds.
inline Span axis(std::uint32_t cells, float position) {
    const float last = static_cast<float>(cells - 1);
    const float f = num::clamp(static_cast<float>(cells) * position - 0.5f, 0.0f, last);
    const auto i0 = num::saturate_cast<std::uint32_t>(std::floor(f));
    return {i0, std::min(i0 + 1, cells - 1), f - static_cast<float>(i0)};
}

// Linear blend from a (t = 0) to b (t = 1), the one step every lookup is
// made of.
inline float blend(float a, float b, float t) {
    return (1.0f - t) * a + t * b;
}

// Whether the grid and the gains agree, so that every lookup stays inside.
inline bool well_formed(const FlatField& f) {
    return f.grid_width != 0 && f.grid_height != 0 && f.gains.size() == std::size_t{3} * f.grid_width * f.grid_height;
}

// The gains between the four cells that `h` and `v` name: along the row
// first, then between the two rows.
inline Rgb interpolate(const FlatField& f, const Span& h, const Span& v) {
    const float* g = f.gains.data();
    const std::size_t top0 = (std::size_t{v.i0} * f.grid_width + h.i0) * 3;
    const std::size_t top1 = (std::size_t{v.i0} * f.grid_width + h.i1) * 3;
    const std::size_t bottom0 = (std::size_t{v.i1} * f.grid_width + h.i0) * 3;
    const std::size_t bottom1 = (std::size_t{v.i1} * f.grid_width + h.i1) * 3;
    float out[3];
    for (std::size_t c = 0; c < 3; ++c) {
        const float top = blend(g[top0 + c], g[top1 + c], h.t);
        const float bottom = blend(g[bottom0 + c], g[bottom1 + c], h.t);
        out[c] = blend(top, bottom, v.t);
    }
    return {out[0], out[1], out[2]};
}

}  // namespace corvel_engine::flat_field::lookup
