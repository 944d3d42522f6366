// A flat-field calibration: how unevenly one scanning set-up lights the frame.
//
// A coarse grid over the frame holds, per cell, three gains (red, green,
// blue) by which a scan's values in that region are multiplied to even the
// light out. The gains of cell (i, j) hold at the cell's centre,
// ((i + 0.5) / grid_width, (j + 0.5) / grid_height) in fractions of the frame;
// between centres they are interpolated bilinearly, beyond the outermost
// centres they stay at the edge cells' values. Only fractions of the frame
// are used, so one calibration serves every image of its shape, whatever the
// pixel size.
//
// A calibration is measured once from a blank shot of the light source
// (`from_blank`), stored as the "CVFF" byte form (`to_bytes`, `from_bytes`)
// and applied to scans with `reapply` (reapply.hpp).
//
// A calibration is immutable once made and shared by reference counting
// between the calibration registry and every image corrected with it; any
// number of threads may read it at once.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/types.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::flat_field {

// Why a blank shot was refused; `text` gives the user sentence.
enum class FlatFieldError : std::uint8_t {
    TooDark,      // the brightest cells are too dim to measure
    Overexposed,  // most bright cells are clipped
    NotBlank,     // too little of the frame is lit, or the light is not smooth
};

// The sentence shown for a refused blank shot (lower case, no full stop).
std::string_view text(FlatFieldError error);

// What the measurement of a blank shot found, before any acceptance test.
struct BlankFigures {
    float coverage = 0.0f;   // fraction of the grid's cells that are lit
    float light_rms = 0.0f;  // stops of brightness a smooth fall-off does not explain
    float color_rms = 0.0f;  // the same for the red/green and blue/green ratios, the larger
};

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

    // Whether the calibration suits an image of this pixel size: the shapes
    // (width / height) agree within 1 %; pixel counts do not matter.
    bool fits(std::uint32_t width, std::uint32_t height) const;

    // log2 of the largest gain: the strongest lift anywhere, in stops (0..2).
    float max_correction_stops() const;

    // The stored form: "CVFF", version 1, the four sizes and every gain, all
    // little-endian; 24 + 12 * grid_width * grid_height bytes.
    std::vector<std::uint8_t> to_bytes() const;

    // Reads a stored form. Nothing when the bytes are short, not of this
    // format or version, or describe a calibration that breaks the rules
    // above; bytes after the last gain are ignored.
    static std::optional<FlatField> from_bytes(std::span<const std::uint8_t> bytes);

    // Measures a blank shot of the light source (no film, nothing in front of
    // the light) and makes the calibration that evens it out, or says why the
    // shot cannot serve. Only the pixel values and the size are read.
    static std::expected<FlatField, FlatFieldError> from_blank(const image::Image& shot);

    // The figures that decide whether a shot is accepted, without making
    // gains; refuses only shots that are too dark or overexposed.
    static std::expected<BlankFigures, FlatFieldError> inspect(const image::Image& shot);
};

}  // namespace corvel_engine::flat_field
