// A flat-field calibration: how unevenly one scanning set-up lights the frame.
//
// A coarse grid over the frame holds, per cell, three gains (red, green,
// blue) by which a scan's values in that region are multiplied to even the
// light out. The gains of cell (i, j) hold at the cell's centre,
// ((i + 0.5) / grid_width, (j + 0.5) / grid_height) in fractions of the frame;
// between centres they are interpolated bilinearly, beyond the outermost
// centres they stay at the edge cells' values.
//
// A calibration is immutable once made and shared by reference counting
// between the calibration registry and every image corrected with it; any
// number of threads may read it at once.
//
// For now this holds the record and its gain lookup only; measuring, storing
// and reapplying calibrations come with the flat-field module proper.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/types.hpp"

namespace corvel_engine::flat_field {

struct FlatField {
    // 3 * grid_width * grid_height gains, cells row by row from the top-left,
    // red, green, blue per cell; each finite and within 1..4.
    std::vector<float> gains;
    std::uint32_t source_width = 0;  // size of the blank shot measured; never 0
    std::uint32_t source_height = 0;
    std::uint32_t grid_width = 0;   // cells across; never 0
    std::uint32_t grid_height = 0;  // cells down; never 0

    // The gains at (x, y), fractions of the frame's width and height.
    Rgb gain(float x, float y) const;
};

}  // namespace corvel_engine::flat_field
