// Healed dust spots and the outlines of specks.
//
// A `Spot` is one healing instruction of a frame's settings: a circle or a
// brushed stroke, healed by copying from a source or by synthetic fill.
// Positions are fractions of the whole scan as decoded (before straightening,
// crop and orientation), sizes fractions of its long edge, so one list serves
// the full-size scan, a reduced proxy and a preview alike.
//
// A `SpotMask` is a speck's outline: `width` x `height` cells over `rect`, one
// bit per cell, cell i = row * width + column being bit (i mod 8) of byte
// i / 8, the bytes written as two lowercase hex digits each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace corvel_engine::dust {

struct DustParams;

struct SpotMask {
    // x0, y0 (top-left), x1, y1 (just past the bottom-right), image fractions.
    std::array<float, 4> rect{};
    std::uint16_t width = 0;   // cell columns
    std::uint16_t height = 0;  // cell rows
    std::string bits;          // the cells as hex text

    friend bool operator==(const SpotMask&, const SpotMask&) = default;

    // The mask of the cells `indices` (row * grid_width + column) of a grid
    // grid_width x grid_height; nothing for no cells, a grid height of 0, or a
    // bounding box 65,536 or more cells wide or high.
    static std::optional<SpotMask> from_cells(std::span<const std::size_t> indices, std::size_t grid_width,
                                              std::size_t grid_height);

    // width * height flags row by row; nothing when the text is not hex or too short.
    std::optional<std::vector<bool>> cells() const;
};

struct Spot {
    float x = 0.0f;       // centre (a stroke's first point), fraction of the width
    float y = 0.0f;       // fraction of the height, from the first row
    float radius = 0.0f;  // fraction of the long edge; a stroke's half width
    std::optional<Point> source;  // where to copy from; absent: suggested when healing
    bool fill = false;            // fill the speck's outline with matching grain
    std::optional<SpotMask> mask;  // the speck's outline from the dust finder
    std::vector<Point> path;      // a brushed stroke (two or more points), else a circle
    bool exact = false;           // clone without matching brightness and colour
    std::optional<float> feather;  // edge softness 0..1; absent: the usual 0.5
    float opacity = 1.0f;         // 0..1
    bool hidden = false;          // kept in the list, not applied

    friend bool operator==(const Spot&, const Spot&) = default;

    bool is_stroke() const { return path.size() >= 2; }

    // The spot's points in pixels of a width x height image: the path for a
    // stroke, else the centre alone. No rounding, no clamping.
    std::vector<Point> points_px(std::uint32_t image_width, std::uint32_t image_height) const;

    // The soft edge of a copied patch, as multiples of the radius: full
    // strength inside `inner`, nothing beyond `outer`.
    struct CloneEdge {
        float inner = 1.0f;
        float outer = 1.0f;
        friend bool operator==(const CloneEdge&, const CloneEdge&) = default;
    };
    // With a feather f (held to 0..1, NaN as 0.5): 1 - 0.4 f and 1 + 0.5 f,
    // so 0 is a hard edge at the radius; without one, the parameters' usual
    // edge (`feather_inner`, `feather_outer`).
    CloneEdge clone_edge(const DustParams& params) const;
};

json::Value to_json(const SpotMask& m);
json::Value to_json(const Spot& s);
json::Status read_json(const json::Node& n, SpotMask& out);
json::Status read_json(const json::Node& n, Spot& out);

}  // namespace corvel_engine::dust
