// Where to clone a spot from when the user has not said.
//
// Twelve places (by default) a few spot radii away are compared with the
// spot by the ring of pixels around each: the rings' log values less each
// ring's own mean, so the choice follows texture and gradients rather than
// brightness. The place whose ring differs least wins; places whose centre
// or more than half of whose ring lies off the image are not considered.
#pragma once

#include "engine/core/types.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::dust {

struct DustParams;

// The suggested source centre for a spot at (x, y) (fractions of the width
// and height) of `radius` (fraction of the long edge), in the same fractions.
// Always a point; when no place qualifies, the one `source_distance` radii
// to the right, even off the image.
Point suggest_source_with(const DustParams& params, const image::Image& image, float x, float y, float radius);

// suggest_source_with the default parameters.
Point suggest_source(const image::Image& image, float x, float y, float radius);

}  // namespace corvel_engine::dust
