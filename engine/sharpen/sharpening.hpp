// Brightness sharpening, applied before the picture is turned.
#pragma once

#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace corvel_engine::sharpen {

struct Sharpening {
    float amount = 0.0f;   // 0..150, 0 = off
    float radius = 1.0f;   // 0.5..3 pixels of the full-size scan
    float masking = 0.0f;  // 0..100: higher keeps sharpening to edges
    friend bool operator==(const Sharpening&, const Sharpening&) = default;
};

json::Value to_json(const Sharpening& s);
json::Status read_json(const json::Node& n, Sharpening& out);

}  // namespace corvel_engine::sharpen
