// Dust healing: a healed spot or brushed stroke as a frame's settings hold
// it, the outline of a speck, and a speck the dust finder took for dust.
// Coordinates are normalised to the scan before orientation; a radius is a
// fraction of the scan's long edge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "client/records/Basics.h"

namespace CorvelCore {

// A speck's outline: `width` x `height` cells over the rectangle from
// (`x0`, `y0`) to (`x1`, `y1`), one bit per cell as the engine's hex text.
struct SpotMask {
    float x0;
    float y0;
    float x1;
    float y1;
    std::uint16_t width;
    std::uint16_t height;
    std::string bits;

    static constexpr std::string_view wireName = "SpotMask";
    static constexpr auto layout() {
        return std::tuple{&SpotMask::x0, &SpotMask::y0,    &SpotMask::x1,  &SpotMask::y1,
                          &SpotMask::width, &SpotMask::height, &SpotMask::bits};
    }
};

// A healed dust spot, or a brushed stroke through `path`. The fields after
// `source` may be left out: `Spot{.x = x, .y = y, .radius = r, .source = s}`.
struct Spot {
    float x;
    float y;
    float radius;
    std::optional<Point> source;
    bool fill = false;
    std::optional<SpotMask> mask = std::nullopt;
    std::vector<Point> path = {};
    bool exact = false;
    std::optional<float> feather = std::nullopt;  // absent: the usual 0.5
    float opacity = 1.0f;
    bool hidden = false;

    static constexpr std::string_view wireName = "Spot";
    static constexpr auto layout() {
        return std::tuple{&Spot::x,    &Spot::y,     &Spot::radius,  &Spot::source,  &Spot::fill,  &Spot::mask,
                          &Spot::path, &Spot::exact, &Spot::feather, &Spot::opacity, &Spot::hidden};
    }
};

// A speck that looks like dust; `strength` 1 is just at the threshold.
struct DustCandidate {
    float x;
    float y;
    float radius;
    float strength;
    std::optional<SpotMask> mask;

    static constexpr std::string_view wireName = "DustCandidate";
    static constexpr auto layout() {
        return std::tuple{&DustCandidate::x, &DustCandidate::y, &DustCandidate::radius, &DustCandidate::strength,
                          &DustCandidate::mask};
    }
};

CORVEL_CORE_VALUE(SpotMask);
CORVEL_CORE_VALUE(Spot);
CORVEL_CORE_VALUE(DustCandidate);

}  // namespace CorvelCore
