// The finishing vignette and film grain, applied to the cropped, turned picture.
#pragma once

#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace corvel_engine::effects {

struct Vignette {
    float amount = 0.0f;      // -100..100: below 0 darkens the edges, above 0 lightens
    float midpoint = 50.0f;   // 0..100: how far from the centre the transition lies
    float roundness = 0.0f;   // -100..100: squarer below 0, rounder above
    float feather = 50.0f;    // 0..100: softness of the transition
    float highlights = 0.0f;  // 0..100: how far bright areas keep their brightness
    friend bool operator==(const Vignette&, const Vignette&) = default;
};

struct Grain {
    float amount = 0.0f;      // 0..100, 0 = none
    float size = 25.0f;       // 0..100
    float roughness = 50.0f;  // 0..100
    friend bool operator==(const Grain&, const Grain&) = default;
};

json::Value to_json(const Vignette& v);
json::Value to_json(const Grain& g);
json::Status read_json(const json::Node& n, Vignette& out);
json::Status read_json(const json::Node& n, Grain& out);

}  // namespace corvel_engine::effects
