// Which rectangle of the canvas a conversion keeps.
//
// The canvas is the scan after lens correction and straightening, with the
// scan's own pixel size; every rectangle here is in fractions of it, before
// the picture is turned upright. The rectangle is the user's crop, else (with
// auto crop) the picture area or film frame that the analysis found on the
// uncorrected scan, carried onto the canvas. Whenever the canvas is turned
// or lens-corrected, the rectangle is shrunk about its centre until all of it
// lies on real scan pixels, so no black wedge from outside the scan shows;
// on a turned canvas the detected area is itself held inside the turned
// area, so no wedge of film rebate shows either. A shape asked for the crop
// (the settings' crop ratio) is placed anew in what the frame keeps at every
// conversion, so it holds at any angle, lens correction and scan size.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/lens/lens_op.hpp"
#include "engine/settings/scan.hpp"

namespace corvel_engine::settings {
struct ConversionSettings;
}
namespace corvel_engine::analysis {
struct Analysis;
}

namespace corvel_engine::geometry {

// The canvas shrinks a crop until it keeps this many scan pixels of margin
// from the scan's outer edge.
inline constexpr float crop_margin_px = 1.5f;

// Where a rectangle found on the scan (fractions of the scan) lies on the
// distortion-corrected canvas: the largest rectangle inside the corrected
// image of its edges, judged at its corners and edge midpoints. Unchanged
// without distortion (channel scales are ignored).
settings::CropRect frame_on_canvas(const settings::CropRect& rect, const lens::LensOp& lens, std::uint32_t width,
                                   std::uint32_t height);

// `rect` (fractions of the canvas) shrunk about its centre, keeping its
// aspect, until its corners and edge midpoints map at least `crop_margin_px`
// inside the scan in every channel. Unchanged with a zero angle and no lens
// geometry; zero-sized when not even the centre maps inside.
settings::CropRect constrain_crop(const settings::CropRect& rect, const lens::LensOp& lens, std::uint32_t width,
                                  std::uint32_t height, float angle_degrees);

// `rect` (fractions of the canvas) shrunk about its centre, keeping its
// aspect, until, besides fitting `constrain_crop`, its corners and edge
// midpoints come from inside `area` (fractions of the scan) on the canvas
// turned by `angle_degrees`. The area is judged through the lens distortion
// without the channel scales, as `frame_on_canvas` judges it. With a zero
// angle only `constrain_crop` applies: `frame_on_canvas` has already carried
// the area onto the canvas.
settings::CropRect constrain_crop_to_area(const settings::CropRect& rect, const settings::CropRect& area,
                                          const lens::LensOp& lens, std::uint32_t width, std::uint32_t height,
                                          float angle_degrees);

// The largest rectangle of `ratio` (its width over its height in pixels of a
// width x height canvas) centred where `bounds` is centred, inside `bounds`
// (held within the canvas) and lying on the scan turned by `angle_degrees`.
// `area` is the detected area (fractions of the scan) when `bounds` is its
// rectangle on the canvas: turned, the rectangle is held inside the turned
// area itself rather than inside `bounds`, so a shape other than the
// area's own keeps all that fits of it. It never reaches beyond the
// canvas's own `constrain_crop`, the picture a view of the uncropped frame
// shows, so the whole of it can be shown there.
settings::CropRect ratio_crop(const settings::CropRect& bounds, const std::optional<settings::CropRect>& area,
                              double ratio, const lens::LensOp& lens, std::uint32_t width, std::uint32_t height,
                              float angle_degrees);

// The crop a conversion of a width x height image applies, in fractions of
// the canvas; nothing means the whole canvas. The user's crop is passed on
// as stored (not clamped or reordered) and only kept on the scan; the
// detected area is also kept inside its own turned edges. A crop ratio in
// the settings makes it the `ratio_crop` of the user's crop, or of the
// detected area or the whole canvas without one. With a turned or
// lens-corrected canvas, or a crop ratio, the result is always present.
std::optional<settings::CropRect> effective_crop(const settings::ConversionSettings& settings,
                                                 const analysis::Analysis& analysis, std::uint32_t width,
                                                 std::uint32_t height);

// The rectangle a renderer actually cuts for a crop, in fractions of a
// width x height canvas: the crop held within 0..1, or the whole canvas when
// there is no crop or when, rounded to whole pixels, it is inverted or less
// than 2 pixels wide or high (the renderers then show the whole canvas).
settings::CropRect shown_crop(const std::optional<settings::CropRect>& crop, std::uint32_t width, std::uint32_t height);

}  // namespace corvel_engine::geometry
