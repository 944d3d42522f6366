// Synthetic fill of a dust spot: no clone source, no seams.
//
// The fill finds the speck's own pixels inside the spot (its outline from
// the dust finder, else the pixels that stand out from the ring around the
// spot, else the whole stroke), widens them by the speck's soft rim (the
// halo: rings that still lean the way the speck does), replaces that region
// by a smooth membrane that continues the surroundings (a relaxed Laplace
// equation with the surrounding band as its fixed boundary), adds grain
// measured around the spot, and writes the result back. It works in natural
// logs of linear RGB, so smoothing and grain are multiplicative in light.
// It uses no randomness and no threads: the same spot on the same pixels
// always gives the same result.
#pragma once

#include <cstdint>

namespace corvel_engine::image {
struct Image;
}
namespace corvel_engine::dust {
struct Spot;
}

namespace corvel_engine::dust_fill {

// A rectangle in pixels, outside which a fill changes nothing.
struct FillArea {
    float min_x = 0.0f;
    float min_y = 0.0f;
    float max_x = 0.0f;
    float max_y = 0.0f;
    friend bool operator==(const FillArea&, const FillArea&) = default;
};

// Fills `spot` into `image` in place. True when the fill was made; false
// when it declines (an image under 4 x 4 pixels, a spot whose points are
// not finite, no speck pixel inside the image, or a circle without a usable
// outline in which at most one pixel stands out), leaving the image as it
// was so that the caller can clone the spot instead.
bool fill_spot(image::Image& image, const dust::Spot& spot);

// The box of radius max(long edge x radius, 1) around each of the spot's
// points, joined with its mask's rectangle, widened by 10 pixels.
FillArea area(const dust::Spot& spot, std::uint32_t width, std::uint32_t height);

}  // namespace corvel_engine::dust_fill
