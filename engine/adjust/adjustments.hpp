// Levels, curves, HSL and colour grading: the tone and colour controls that
// act on the converted picture, in display gamma (linear v -> max(v, 0)^(1/2.2)).
// The defaults change nothing; no value is checked or limited here.
#pragma once

#include <array>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace corvel_engine::adjust {

struct Levels {
    float in_black = 0.0f;   // 0..254/255: input that becomes black
    float in_white = 1.0f;   // 1/255..1: input that becomes white
    float gamma = 1.0f;      // 0.2..5: midtone gamma, tone = v^(1/gamma)
    float out_black = 0.0f;  // 0..1: output of the darkest tone
    float out_white = 1.0f;  // 0..1: output of the brightest tone
    friend bool operator==(const Levels&, const Levels&) = default;
};

struct LevelsSet {
    Levels rgb, red, green, blue;
    friend bool operator==(const LevelsSet&, const LevelsSet&) = default;
};

// Control points (x = input, y = output, 0..1 in display gamma), kept in the
// order given; an empty list is the straight line.
struct Curves {
    std::vector<Point> rgb, red, green, blue;
    friend bool operator==(const Curves&, const Curves&) = default;
};

// Eight hue bands: red, orange, yellow, green, aqua, blue, purple, magenta;
// each value -100..100.
inline constexpr std::size_t hsl_bands = 8;
struct Hsl {
    std::array<float, hsl_bands> hue{};
    std::array<float, hsl_bands> saturation{};
    std::array<float, hsl_bands> luminance{};
    friend bool operator==(const Hsl&, const Hsl&) = default;
};

// One tint wheel: hue in degrees (modulo 360), saturation 0..100, luminance -100..100.
struct Wheel {
    float hue = 0.0f;
    float saturation = 0.0f;
    float luminance = 0.0f;
    friend bool operator==(const Wheel&, const Wheel&) = default;
};

struct ColorGrading {
    Wheel shadows, midtones, highlights, global;
    float blending = 50.0f;  // 0..100: how softly the three tone ranges blend
    float balance = 0.0f;    // -100..100: moves where shadows end and highlights begin
    friend bool operator==(const ColorGrading&, const ColorGrading&) = default;
};

struct Adjustments {
    LevelsSet levels;
    Curves curves;
    Hsl hsl;
    ColorGrading grading;
    friend bool operator==(const Adjustments&, const Adjustments&) = default;
};

json::Value to_json(const Levels& v);
json::Value to_json(const LevelsSet& v);
json::Value to_json(const Curves& v);
json::Value to_json(const Hsl& v);
json::Value to_json(const Wheel& v);
json::Value to_json(const ColorGrading& v);
json::Value to_json(const Adjustments& v);

json::Status read_json(const json::Node& n, Levels& out);
json::Status read_json(const json::Node& n, LevelsSet& out);
json::Status read_json(const json::Node& n, Curves& out);
json::Status read_json(const json::Node& n, Hsl& out);
json::Status read_json(const json::Node& n, Wheel& out);
json::Status read_json(const json::Node& n, ColorGrading& out);
json::Status read_json(const json::Node& n, Adjustments& out);

}  // namespace corvel_engine::adjust
