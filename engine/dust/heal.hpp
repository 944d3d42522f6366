// Healing dust spots into the working image.
//
// Interim: this heals circles that name their `source`, by a soft-edged
// clone whose colour is matched ring to ring; hidden spots are skipped.
// Synthetic fill, suggested sources and brushed strokes come with the dust
// module proper and leave their spots untouched until then.
#pragma once

#include <span>

#include "engine/dust/spot.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::dust {

// Heals `spots` into `image` in list order, in place. Never fails: a spot
// that cannot be healed leaves the image as it was.
void heal(image::Image& image, std::span<const Spot> spots);

}  // namespace corvel_engine::dust
