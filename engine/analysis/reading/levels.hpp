// The levels of a scan, measured once on the reading's grid: the light and
// how it falls off across the scan, the grain, bare light, the holder, the
// film base, the clearest and densest film, and the film's turn. Every later
// stage reads the scan against these, under the same light.
//
// Levels are in decades (log10 of R + G + B), read under the lamp's fall
// taken out (`LampFall`), so that one material reads at one level all over
// the scan. Every tolerance later is a multiple of the grain or a share of
// one of these levels.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/reading/grid.hpp"
#include "engine/core/types.hpp"

namespace corvel_engine::analysis::reading {

// No film base passes more than 90 % of the lamp (base and fog hold back
// 0.046 decade and more): light brighter by that than a flat run of film
// inside it is bare light.
inline constexpr float light_over_base = 0.046f;

// The lamp's fall across the scan: a smooth surface of linear and radial
// terms, in decades, over coordinates running from -1 to 1 across the grid
// each way; 0 at the scan's brightest point and below it elsewhere. Read
// from the materials that lie flat along the scan's edges (bare light,
// holder, film base), each at a level of its own.
struct LampFall {
    float ax = 0.0f;   // per unit of x
    float ay = 0.0f;   // per unit of y
    float ar = 0.0f;   // per unit of x^2 + y^2
    float top = 0.0f;  // the surface's highest value over the grid, taken off
    std::size_t nx = 1, ny = 1;

    // A file's tone curve bends the fall apart by level: in log levels a
    // material falls by the curve's slope at its level times the lamp's
    // fall. The fall above is the one read at `levels[0]`; at `levels[1]`
    // it falls `scales[1]` times as far, and in between by a share of each
    // (no more past either).
    std::array<float, 2> levels{};
    std::array<float, 2> scales{1.0f, 1.0f};

    float raw(std::size_t i, std::size_t j) const;
    // The fall at sample (i, j): at most 0.
    float at(std::size_t i, std::size_t j) const { return raw(i, j) - top; }
    // How many times the fall a sample at `level` falls by.
    float scale_at(float level) const;
    bool flat() const { return ax == 0.0f && ay == 0.0f && ar == 0.0f; }
    // The most it falls by anywhere on the grid, in decades.
    float depth() const;
};

// What lies flat along one side of the scan: the run of lines from the
// scan's edge inward, each flat (within the grain, or a holder's mottle) at
// the run's level.
enum class Material : std::uint8_t { Film, Light, Holder, Base };

struct EdgeRun {
    Material material = Material::Film;
    std::size_t depth = 0;    // lines it takes, from where it was read
    std::size_t skipped = 0;  // of those, lines at its start that read some of what lies outside it
    float level = 0.0f;       // its median level, under one light
    float spread = 0.0f;      // P10 to P90 of its samples, decades
};

// The holder round the film: the dark, flat material along the scan's
// edges (past any bare light), within its mottle.
struct HolderLevels {
    float level = 0.0f;           // median
    float top = 0.0f;             // the brightest of it but for specks: a sample at or under it may be holder
    float floor = 0.0f;           // the darkest of it but for specks: film denser than a holder lies under it
    float mottle = 0.0f;          // how far its blotches vary each way, decades
    std::array<bool, 4> sides{};  // the scan's sides it lines, by Side
};

// The film base: clear, flat lines inside the holder or at the scan's edge.
struct BaseLevels {
    float level = 0.0f;           // median, under one light
    Rgb colour;                   // per channel, at the scan's brightest light
    float tint = 0.0f;            // log10(R / B) of it
    std::array<bool, 4> sides{};  // the sides of the scan whose rebate showed it
    bool gap = false;             // no rebate showed it: it was read from a gap between two frames
};

struct ScanLevels {
    float grain = 0.0f;       // sigma of a flat material's samples, decades: the film's
    float dark_grain = 0.0f;  // its darker half's, by the steps between neighbours: a holder's own noise
    LampFall fall;
    std::array<EdgeRun, 4> edges{};            // by Side, past the bare light where there is any
    std::optional<float> light;                // bare light's level under one light
    std::array<std::size_t, 4> light_depth{};  // lines of bare light from each side of the scan
    std::optional<HolderLevels> holder;
    std::optional<BaseLevels> base;
    float clearest = 0.0f;  // the clearest film (film base or clear film), 99.5th percentile
    float densest = 0.0f;   // the densest film, 0.5th percentile
    bool orange = false;    // the film wears an orange mask: bare light is told by its tint
    float turn = 0.0f;      // lines of slant per line along: a row's far end lies turn * length rows lower

    // The band about the film base that counts as base: the grain four
    // times over each way, so that one sample in some 10,000 of a flat
    // base falls outside it.
    float base_band() const { return 4.0f * grain; }
};

// The levels of the scan on its grid.
ScanLevels read_levels(const ScanGrid& grid);

// The grid's levels with the lamp's fall taken out.
std::vector<float> under_one_light(const ScanGrid& grid, const LampFall& fall);

// The grain of a grid: sigma of its flat parts, read about the trend of
// short segments of its lines in its brighter half (the film's own, where
// a dark holder's may differ); the least of them but for one in ten.
float grain_of(const ScanGrid& grid);

// The lamp's fall fitted to samples of flat materials: each point's level,
// position and material (an index under `materials`; one without points
// takes no part); none with too few points or no fall to speak of (under
// `least` decades anywhere).
struct FallPoint {
    std::size_t i = 0, j = 0;
    float level = 0.0f;
    std::size_t material = 0;
};
std::optional<LampFall> fit_fall(std::span<const FallPoint> points, std::size_t materials, std::size_t nx,
                                 std::size_t ny, float least);

}  // namespace corvel_engine::analysis::reading
