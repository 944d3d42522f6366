// The footprint of a spot: how far each pixel near it lies from its stroke.
//
// A `Shape` covers the bounding box of a spot's points widened by `reach`
// and cut to the image. For every pixel of that box it records the distance
// from the pixel's centre to the nearest segment of the stroke (or to the
// centre of a one-point circle) and the station of that segment: a stroke is
// cut into stretches of 4 x max(spacing base, 1) pixels of length, numbered
// from its start, so that statistics can follow the picture along a long
// stroke. A circle has the single station 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/types.hpp"

namespace corvel_engine::dust_fill {

struct ShapePixel {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float distance = 0.0f;
    std::size_t station = 0;
    friend bool operator==(const ShapePixel&, const ShapePixel&) = default;
};

struct Shape {
    std::vector<float> dist;            // per box pixel, row-major; +inf where no segment reached
    std::vector<std::uint32_t> station;  // per box pixel: station of the nearest segment
    std::size_t width = 0;              // box width; the height is dist.size() / width
    std::size_t stations = 1;           // number of stations, at least 1
    std::int32_t x0 = 0;                // image coordinates of the box's first pixel
    std::int32_t y0 = 0;
    float reach = 0.0f;

    // The shape of the polyline `points` (pixels) in a width x height image.
    // Points that are not numbers are left out of the box. An image without
    // pixels, no points or a box off the image give the empty shape.
    static Shape make(std::span<const Point> points, std::uint32_t image_width, std::uint32_t image_height,
                      float spacing_base, float reach);

    std::size_t height() const { return width == 0 ? 0 : dist.size() / width; }

    // The box pixels no farther than `reach` from the stroke, row-major.
    std::vector<ShapePixel> iter() const;
};

}  // namespace corvel_engine::dust_fill
