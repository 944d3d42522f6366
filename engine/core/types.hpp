// Small value types shared by the settings, the image model and the analysis.
#pragma once

#include <array>

namespace corvel_engine {

// A 2-D point; normalised or in pixels as the context says.
struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Point&, const Point&) = default;
};

// Three channel values: red, green, blue.
struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 3 x 3 matrix of 32-bit floats, rows in order: m[row][column].
using Mat3f = std::array<std::array<float, 3>, 3>;

}  // namespace corvel_engine
