// Healing a frame's dust spots into the working image.
//
// Spots are healed strictly in list order, each reading the image as the
// earlier ones left it. A hidden spot is skipped; a spot marked for fill is
// filled with matching grain when the fill takes it; every other spot is
// cloned: pixels are copied onto it from a source place with a soft edge,
// each channel scaled so that the ring around the source matches the ring
// around the spot (unless the spot is `exact`). A circle without a source
// gets a suggested one; a stroke without one copies from beside itself.
//
// Within one cloned spot every read happens before the first write, so a
// source overlapping its own spot copies the pixels as they were. Every
// pixel a spot can change lies inside its `area_touched`, so a caller that
// keeps a healed copy can heal added spots on it and refresh only the rows
// of `rows_touched`: healing a list in two parts equals healing it at once.
//
// Healing reports no errors; a spot that cannot be healed (rings off the
// image, points that are not finite numbers) leaves the image as it was.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/dust/spot.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::dust {

struct DustParams;

// Heals `spots` into `image` in list order, in place, with the default
// parameters. An image whose samples do not match its size is left alone.
void heal(image::Image& image, std::span<const Spot> spots);

// The same with given parameters (gain_min <= gain_max, neither NaN).
void heal_with(const DustParams& params, image::Image& image, std::span<const Spot> spots);

// The mean colour of the pixels between `inner` and `outer` pixels (both
// inclusive) from the whole pixel under (cx, cy), truncated toward zero;
// nothing when no such pixel lies in the image.
std::optional<std::array<float, 3>> ring_mean(const image::Image& image, float cx, float cy, float inner,
                                              float outer);

// A half-open rectangle of pixels: columns x0 <= c < x1, rows y0 <= r < y1.
struct TouchedArea {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t x1 = 0;
    std::uint32_t y1 = 0;
    friend bool operator==(const TouchedArea&, const TouchedArea&) = default;
};

// The pixels that healing this one spot can change in a width x height
// image; nothing for a hidden spot or an empty area.
std::optional<TouchedArea> area_touched_with(const DustParams& params, const Spot& spot, std::uint32_t width,
                                             std::uint32_t height);
std::optional<TouchedArea> area_touched(const Spot& spot, std::uint32_t width, std::uint32_t height);

// Rows start <= r < end.
struct RowRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};

// The rows that healing `spots` can change; (0, 0) when none.
RowRange rows_touched_with(const DustParams& params, std::span<const Spot> spots, std::uint32_t width,
                           std::uint32_t height);
RowRange rows_touched(std::span<const Spot> spots, std::uint32_t width, std::uint32_t height);

}  // namespace corvel_engine::dust
