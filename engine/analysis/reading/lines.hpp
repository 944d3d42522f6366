// Lines of the grid classed once: each row and column, read along the film's
// turn, is holder, bare light, film base, a row of sprocket holes, or
// picture. Whether a line is "flat" is decided here and nowhere else: a line
// is base when its samples lie within the base band of the film base, holder
// within the holder's mottle, light at the light's level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/analysis/reading/grid.hpp"
#include "engine/analysis/reading/levels.hpp"

namespace corvel_engine::analysis::reading {

// The grid's levels under one light, with the way its lines run.
struct LevelField {
    std::span<const float> values;  // row after row
    std::size_t nx = 0, ny = 0;
    float turn = 0.0f;  // see ScanLevels::turn

    float at(std::size_t i, std::size_t j) const { return values[j * nx + i]; }
    std::size_t lines(bool columns) const { return columns ? nx : ny; }
    std::size_t length(bool columns) const { return columns ? ny : nx; }
    // Sample k along line `line` (a column when `columns`), read along the
    // turn about the grid's centre; the nearest line inside the grid stands
    // in past its sides.
    float along(bool columns, std::size_t line, std::size_t k) const;
    // Where that sample lies on the grid: (i, j).
    std::pair<std::size_t, std::size_t> position(bool columns, std::size_t line, std::size_t k) const;
    // The samples of a line over [from, to) along it.
    void read(bool columns, std::size_t line, std::size_t from, std::size_t to, std::vector<float>& out) const;
};

// What one line is.
// A print line is film base with marks denser than it over some of its
// length (edge print, a frame number); it is told from picture only where
// it lies between lines of base, in a rebate.
enum class LineClass : std::uint8_t { Picture, Light, Holder, Base, HoleRow, Bar, Print };

// How a line's samples lie against the scan's levels.
struct LineShares {
    std::size_t count = 0;  // finite samples
    float light = 0.0f;     // shares of them at the light's level,
    float holder = 0.0f;    // within the holder's mottle,
    float base = 0.0f;      // within the base band
    float median = 0.0f;
    float spread = 0.0f;  // P10 to P90, decades
    bool base_ends[2]{};  // film base at the line's start and end (its first and last 3 %)
    // Of the line less its outer sixth at each end, where the rebates
    // across it lie: the share within the base band; and whether any of
    // those ends is clearer than the base by more than the band.
    float middle_base = 0.0f;
    bool ends_clearer = false;
};

LineShares shares_of(std::span<const float> line, const ScanLevels& levels);

// Whether a line crosses a row of sprocket holes: at least three runs of
// bare light, evenly spaced and alike, each clear of the film base between
// them, which is flat; the holes cover a fifth to four fifths of the line.
bool crosses_holes(std::span<const float> line, const ScanLevels& levels);

// The level of the light through a row of sprocket holes that `line`
// crosses, read before the light's level is known: runs of its brightest
// samples clearly over the flat film between them, as `crosses_holes`
// asks. None where the line crosses no such row.
std::optional<float> hole_light(std::span<const float> line, float grain);

// The class of one line read over its span (`line` holds its samples under
// one light). A holder line has no film base at its ends (a band of dense
// picture ends on the rebates along it); bars are told from holder lines by
// where they lie (see `ClassedAxis`).
LineClass classify(std::span<const float> line, const ScanLevels& levels);
// The same, its shares (see `shares_of`) read already.
LineClass classify(std::span<const float> line, const ScanLevels& levels, const LineShares& shares);

// Every line of one axis classed over a span of the other: columns over
// rows [from, to), or rows over columns. A run of holder lines with film on
// both sides of it, away from the scan's edges, is a bar.
struct ClassedAxis {
    bool columns = false;
    std::size_t from = 0, to = 0;  // the span each line was read over
    std::vector<LineClass> classes;
    std::vector<LineShares> shares;
};

ClassedAxis classify_axis(const LevelField& field, const ScanLevels& levels, bool columns, std::size_t from,
                          std::size_t to);

// The median and the P10 to P90 spread of values (finite ones only; the
// list is reordered); 0, 0 for none.
struct Spread {
    float median = 0.0f;
    float spread = 0.0f;
};
Spread spread_of(std::vector<float>& values);

}  // namespace corvel_engine::analysis::reading
