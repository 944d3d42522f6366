// What the classed lines show of the film's layout, each piece with the
// lines that support it: bare light round the film, the holder, the bars
// between frames, the film's rebates, its rows of sprocket holes, and gaps
// between frames that touch on the strip.
//
// Every extent here is in lines of the reading's grid; a side's width
// counts lines inward from the scan's edge (bare light, holder) or from the
// film's edge (rebate).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/analysis/reading/grid.hpp"
#include "engine/analysis/reading/levels.hpp"
#include "engine/analysis/reading/lines.hpp"

namespace corvel_engine::analysis::reading {

// Lines [start, end) of one axis.
struct LineRun {
    std::size_t start = 0, end = 0;
    std::size_t length() const { return end > start ? end - start : 0; }
    friend bool operator==(const LineRun&, const LineRun&) = default;
};

// Bare light along the scan's sides: the lines of it from each edge.
struct BareLight {
    std::array<std::size_t, 4> depth{};  // by Side
    bool any() const { return depth[0] + depth[1] + depth[2] + depth[3] > 0; }
};

// The holder: the lines of it from each side of the scan (past the light).
// It holds the film where it bounds it on two opposite sides, or shows film
// base along its inner edge.
struct Holder {
    std::array<std::size_t, 4> depth{};  // by Side
    std::array<bool, 4> sides{};         // the sides it lines
    bool base_inside = false;            // film base runs along its inner edge on some side
    bool holds = false;                  // it holds the film (see above)
};

// A bar of the holder between two frames, across the film: its lines, and
// the side of the scan past it, where the next frame lies.
struct Bar {
    bool columns = false;
    LineRun lines;
    Side toward = Side::Left;
};

// What tells a rebate from a band of the picture along a side.
struct RebateSigns {
    bool holes = false;       // a row of sprocket holes in it
    bool print = false;       // edge print in it (marks denser than the base, between the base's lines)
    bool base_level = false;  // its lines at the film base found along another side
    bool straight = false;    // its inner edge straight along the whole side
    // Fogged: denser than the base in slow blotches, thin in places, and
    // never clearer (light reaching the film's edge); it shows no base.
    bool fogged = false;
};

// The film base along one side of the film, from the film's edge inward.
struct Rebate {
    std::size_t start = 0;  // its first line, from the scan's edge on that side
    std::size_t width = 0;  // lines of base, holes and print, to the picture
    RebateSigns signs;
};

// A row of sprocket holes along a side: its lines and their spacing.
struct HoleRows {
    Side side = Side::Top;
    LineRun lines;
    float pitch = 0.0f;  // samples between holes
};

// A gap between two frames that touch on the strip: a band of film base
// across the whole frame, with the next frame's sliver past it toward
// `toward`.
struct Gap {
    bool columns = false;
    LineRun lines;
    Side toward = Side::Left;
    std::size_t sliver = 0;  // lines of the next frame past it
};

struct Evidence {
    Extent film;   // inside the light and the holder, before bars, holes and gaps
    Extent piece;  // of that, the piece between the bars nearest the scan's centre; rebates are read from it
    BareLight light;
    Holder holder;
    std::vector<Bar> bars;
    std::array<std::optional<Rebate>, 4> rebates;  // by Side, inside `film`
    std::vector<HoleRows> holes;
    std::vector<Gap> gaps;
    ClassedAxis columns;  // the classes read last, over the film's span
    ClassedAxis rows;
};

Evidence find_evidence(const LevelField& field, const ScanLevels& levels);

}  // namespace corvel_engine::analysis::reading
