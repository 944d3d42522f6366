// How a scan was made (the scan profile), rectangles on the scan, and the
// turns and flips that show the picture upright.
#pragma once

#include <cstdint>

#include "engine/core/types.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"
#include "engine/spectral/light.hpp"

namespace corvel_engine::settings {

// The computed colour profile: with `enabled`, a colour negative without an
// explicit density matrix gets one computed from the camera, light and dyes.
struct ScanProfile {
    bool enabled = false;
    spectral::Light light = spectral::Light::WhiteLed;
    spectral::DyeSet dyes = spectral::DyeSet::GenericC41;
    friend bool operator==(const ScanProfile&, const ScanProfile&) = default;
};

// A rectangle in fractions 0..1 of the scan: (x0, y0) top-left, (x1, y1)
// bottom-right, y growing downwards. Nothing orders or clamps the values.
struct CropRect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    friend bool operator==(const CropRect&, const CropRect&) = default;
};

// Quarter turns clockwise (modulo 4), then mirror left-right and top-bottom.
struct Orientation {
    std::uint8_t quarter_turns = 0;
    bool flip_horizontal = false;
    bool flip_vertical = false;
    friend bool operator==(const Orientation&, const Orientation&) = default;
};

// Maps a normalised point of the unturned picture onto the shown picture.
Point orient_point(const Orientation& o, Point p);
// The reverse: a point of the shown picture back onto the unturned picture.
Point unorient_point(const Orientation& o, Point p);

json::Value to_json(const ScanProfile& p);
json::Value to_json(const CropRect& r);
json::Value to_json(const Orientation& o);
json::Status read_json(const json::Node& n, ScanProfile& out);
json::Status read_json(const json::Node& n, CropRect& out);
json::Status read_json(const json::Node& n, Orientation& out);

}  // namespace corvel_engine::settings
