// The steps of measuring a blank shot, for `FlatField::from_blank`.
//
// A blank shot is a photograph of the bare light source. A grid of at most
// 96 x 96 cells is laid over it and every cell's mean colour measured in one
// parallel pass; everything after that works on the cells alone.
//
// Whether the shot can serve is judged on those cells: the brightest are
// neither too dim nor mostly clipped, at least half the frame is lit, and the
// lit cells follow a smooth surface in log brightness and in log colour ratio
// (a full quadratic plus a fourth-power radial fall-off, which is what
// lenses and diffusers produce). Film, dust or an object in front of the
// light leaves residuals the surface cannot explain.
//
// The gains then come from the usable cells: the others are filled in from
// their neighbours, the grid is smoothed, and each cell is lifted to the
// level of its channel's brightest cell.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "engine/flat_field/flat_field.hpp"

namespace corvel_engine::flat_field {

// One flag per cell, 0 or 1, cells row by row from the top-left. Bytes, not
// bits, so that workers may write neighbouring cells at once.
using CellFlags = std::vector<std::uint8_t>;

// A channel value at or above this counts as clipped.
inline constexpr float clip_level = 0.98f;

struct GridSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The grid for a shot of this size: 96 cells along the longer side, the
// other in proportion, each within 4..96.
GridSize grid_size(std::uint32_t width, std::uint32_t height);

// Per-cell statistics of a shot.
struct CellStats {
    std::vector<float> means;  // red, green, blue mean per cell; 0 for a cell without pixels
    CellFlags clipped;         // more than 1 % of the cell's pixels touch the clip level
};

// Cell (i, j) covers pixel columns i * W / grid_width up to (i + 1) * W /
// grid_width (exclusive, whole numbers) and rows likewise. One work item per
// grid row, so the sums never depend on how the pool splits the work.
CellStats cell_means(const image::Image& shot, std::uint32_t grid_width, std::uint32_t grid_height);

// A shot's grid and the figures that decide whether it is accepted.
struct BlankMeasurement {
    std::vector<float> means;  // 3 per cell
    CellFlags usable;          // the cell is measured, not filled in
    std::uint32_t grid_width = 0;
    std::uint32_t grid_height = 0;
    float coverage = 0.0f;   // fraction of cells that are lit (bright)
    float light_rms = 0.0f;  // residual of the brightness surface, stops; infinite when the fit failed
    float color_rms = 0.0f;  // larger residual of the two colour-ratio surfaces, stops
};

// Grid, cell statistics, the darkness and overexposure tests, the usable
// cells and the three surface fits.
std::expected<BlankMeasurement, FlatFieldError> measure(const image::Image& shot);

// Keeps a cell only when it and its eight neighbours are all set; positions
// beyond the grid count as the nearest cell inside it.
CellFlags erode(std::span<const std::uint8_t> flags, std::uint32_t grid_width, std::uint32_t grid_height);

// Root-mean-square distance, over the usable cells, of one value per cell
// from its least-squares smooth surface; infinite with 20 usable cells or
// fewer, or when the surface cannot be solved.
float fit_rms(std::span<const float> values, std::span<const std::uint8_t> usable, std::uint32_t grid_width,
              std::uint32_t grid_height);

// Gives every cell that is not usable the mean of its usable neighbours, ring
// by ring inward from the measured region, until nothing changes.
void refill(std::span<float> means, CellFlags usable, std::uint32_t grid_width, std::uint32_t grid_height);

// A Gaussian blur of sigma 1.5 cells over per-cell RGB values, along rows and
// then along columns; the grid's edge cells extend beyond it.
std::vector<float> blur(std::span<const float> rgb, std::uint32_t grid_width, std::uint32_t grid_height);

}  // namespace corvel_engine::flat_field
