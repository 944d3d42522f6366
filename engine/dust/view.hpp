// The dust view: a black-and-white map of where fine specks stand out from
// the film's grain, for spotting dust by eye.
//
// White where a pixel's local contrast is far above the noise level, black
// where it is within it, rising linearly between 0.6 and 1.8 times the speck
// threshold at the slider; dark and bright specks show alike. The map is made
// at the picture's own size (the viewer's preview), not reduced.
#pragma once

#include "engine/dust/params.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::dust {

// A map of `picture`'s width and height, three equal values 0..1 per pixel,
// without colour matrix or flat field. `sensitivity` runs 0..100. Never
// fails: a picture whose samples do not match its size maps to black.
image::Image visualize_with(const DustParams& params, const image::Image& picture, float sensitivity);

// visualize_with the default parameters.
image::Image visualize(const image::Image& picture, float sensitivity);

}  // namespace corvel_engine::dust
