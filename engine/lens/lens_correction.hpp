// Lens corrections and the flat-field calibration a frame uses.
#pragma once

#include <optional>
#include <string>

#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace corvel_engine::lens {

struct LensCorrection {
    // Id of a flat-field calibration in the catalogue; an id naming no known
    // calibration converts without a flat field.
    std::optional<std::string> flat_field;
    float vignetting = 0.0f;            // -100..100
    float vignetting_midpoint = 50.0f;  // 0..100
    float distortion = 0.0f;            // -100..100
    float red_cyan = 0.0f;              // -100..100: red-cyan fringe correction
    float blue_yellow = 0.0f;           // -100..100: blue-yellow fringe correction
    friend bool operator==(const LensCorrection&, const LensCorrection&) = default;
};

json::Value to_json(const LensCorrection& l);
json::Status read_json(const json::Node& n, LensCorrection& out);

}  // namespace corvel_engine::lens
