// What a GPU render is asked for and what it gives back.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/settings/film.hpp"
#include "engine/settings/scan.hpp"

namespace corvel_engine::gpu {

// Asks for full resolution: the picture is never enlarged beyond its crop.
inline constexpr std::uint32_t full_resolution = std::numeric_limits<std::uint32_t>::max();

struct ViewRequest {
    // The part of the whole oriented picture to render, in fractions of its
    // width and height; absent: the whole picture.
    std::optional<settings::CropRect> region;
    // Long edge of the whole picture in pixels.
    std::uint32_t max_edge = full_resolution;
    settings::OutputSpace space = settings::OutputSpace::Srgb;
};

struct RenderedView {
    std::vector<std::uint8_t> rgba;  // width * height * 4, tight rows from the top, alpha 255
    std::uint32_t width = 0;         // the region's size
    std::uint32_t height = 0;
    std::uint32_t full_width = 0;  // the whole oriented picture's size at this long edge
    std::uint32_t full_height = 0;
};

}  // namespace corvel_engine::gpu
