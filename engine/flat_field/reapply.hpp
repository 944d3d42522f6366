// Switching a scan from one flat-field correction to another, in place.
//
// The engine keeps one decoded image per open scan and never decodes the file
// again to change its calibration: the pixel values carry the correction of
// `from` (or none), and multiplying each by to-gain / from-gain at its
// position makes them carry the correction of `to` (or none) instead.
// Applying, removing and replacing a calibration are all this one pass.
//
// Nothing is clamped, so the change is reversible up to float rounding.
// Gains depend only on a pixel's position as a fraction of the image, so a
// calibration corrects a half-size and a full-size decode alike.
#pragma once

#include "engine/flat_field/flat_field.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::flat_field {

// Rewrites the pixel values of `image` from the correction of `from` to that
// of `to`; a null pointer stands for no calibration. Both null, or an image
// without pixels, leaves the image alone. Only the pixel values change (the
// image's own record of its calibration is the caller's to keep). Runs on the
// data-parallel pool; the caller holds the image exclusively for the call.
void reapply(image::Image& image, const FlatField* from, const FlatField* to);

}  // namespace corvel_engine::flat_field
