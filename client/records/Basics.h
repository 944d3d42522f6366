// The small values that many bridge records carry: a point, three channel
// values and the kind of film.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "client/Value.h"

namespace CorvelCore {

// A two-dimensional point, normalised or not as its holder says.
struct Point {
    float x;
    float y;

    static constexpr std::string_view wireName = "Point";
    static constexpr auto layout() { return std::tuple{&Point::x, &Point::y}; }
};

// Three channel values.
struct Rgb {
    float r;
    float g;
    float b;

    static constexpr std::string_view wireName = "Rgb";
    static constexpr auto layout() { return std::tuple{&Rgb::r, &Rgb::g, &Rgb::b}; }
};

enum class FilmType : std::uint8_t { colorNegative, blackAndWhite, slide, positive };
constexpr EnumInfo enumInfo(FilmType) { return {"FilmType", 4}; }

CORVEL_CORE_VALUE(Point);
CORVEL_CORE_VALUE(Rgb);

}  // namespace CorvelCore
