// Resampling a scan onto the canvas: the picture turned by the straighten
// angle and, when the lens sliders ask for it, corrected for distortion and
// colour fringes.
//
// The canvas has the scan's own pixel size. For every canvas pixel the
// source mapping says where on the scan its colour comes from: the point is
// turned back about the image centre by the straighten angle, then each
// colour channel goes through the lens model (lens/lens_op.hpp) to its own
// point on the scan. Each channel is sampled bilinearly there; canvas pixels
// that map off the scan are black. The crop rectangle, the point mappings of
// the viewer and the GPU shader all use this same mapping, so they cut and
// place the picture exactly where the warp put it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/types.hpp"
#include "engine/lens/lens_op.hpp"

namespace corvel_engine::image {
struct Image;
struct PixelBox;
}

namespace corvel_engine::geometry {

// Degrees to radians, as a single-precision constant.
inline constexpr float degrees_to_radians = 0.017453292f;

// Where a canvas point (pixels) comes from on the scan (pixels), for a scan
// of width x height, a straighten angle in degrees (positive turns the
// picture clockwise) and an optional lens. A lens without geometry is
// dropped, as if absent.
class SourceMap {
  public:
    SourceMap(std::uint32_t width, std::uint32_t height, float angle_degrees, const std::optional<lens::LensOp>& lens);

    // Whether a lens with geometry takes part.
    bool has_lens() const { return lens_.has_value(); }

    // The canvas point turned back onto the uncorrected, unturned scan.
    Point straightened(Point canvas) const;

    // The scan point of each channel: red, green, blue.
    std::array<Point, 3> channels(Point canvas) const;

    // The scan point of the green channel (the reference, scale 1): the one
    // point used for all three channels where a single point is wanted.
    Point green(Point canvas) const;

  private:
    Point lens_point(Point s, float scale) const;

    float center_x_, center_y_;
    float cos_, sin_;
    std::optional<lens::LensOp> lens_;
};

// One channel of `image` sampled bilinearly at scan point p (pixels): pixel
// centres lie at whole numbers plus one half; a point less than half a pixel
// inside the outer edge, or NaN, gives 0.
float sample_bilinear(const image::Image& image, int channel, Point p);

// The scan resampled onto the canvas: a new image of the same size carrying
// the scan's camera matrix, flat field and flag. With no lens geometry and an
// angle of exactly 0 it is a plain copy. No vignetting and no colour matrix
// are applied here.
image::Image warp(const image::Image& image, const std::optional<lens::LensOp>& lens, float angle_degrees);

// The pixels of `canvas` (a box of the canvas of a width x height scan) of
// `warp`'s result, made alone with the same arithmetic. `part` holds the
// scan's pixels of `part_box`, which must cover every pixel the box's
// samples read (`source_box` gives such a box); samples off the whole scan
// are black as in `warp`. The result carries `part`'s matrix, flat field and
// flag.
image::Image warp_part(const image::Image& part, const image::PixelBox& part_box, std::uint32_t width,
                       std::uint32_t height, const std::optional<lens::LensOp>& lens, float angle_degrees,
                       const image::PixelBox& canvas);

// A box of the width x height scan holding every pixel that `warp` reads
// for the canvas pixels of `canvas`: the mapped outline of the box (the
// mapping turns and bends the canvas without folding it), widened by a
// few pixels for the bilinear taps and the bends between outline pixels,
// and cut to the scan. It may be empty.
image::PixelBox source_box(std::uint32_t width, std::uint32_t height, const std::optional<lens::LensOp>& lens,
                           float angle_degrees, const image::PixelBox& canvas);

// warp without a lens.
image::Image straighten(const image::Image& image, float angle_degrees);

}  // namespace corvel_engine::geometry
