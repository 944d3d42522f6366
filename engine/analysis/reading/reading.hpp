// One reading of what a scan shows, made once and passed on: its grid, its
// levels, the evidence of its layout, and the frame decided from it. The
// frame detection, the film base, the picture search and the film-type
// guess all read the scan through it.
#pragma once

#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/analysis/reading/decide.hpp"
#include "engine/analysis/reading/evidence.hpp"
#include "engine/analysis/reading/grid.hpp"
#include "engine/analysis/reading/levels.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::analysis::reading {

struct ScanReading {
    ScanGrid grid;
    ScanLevels levels;
    std::vector<float> even;  // the grid's levels under one light
    Evidence evidence;
    Extent frame;  // in lines of the grid

    LevelField field() const { return {even, grid.nx, grid.ny, levels.turn}; }
    // A rectangle of grid lines in pixels of the scan: the last line stands
    // for the step of pixels after it, cut at the image.
    FrameRect pixels(const Extent& e) const;
    FrameRect frame_pixels() const { return pixels(frame); }
};

ScanReading read_scan(const image::Image& image);

}  // namespace corvel_engine::analysis::reading
