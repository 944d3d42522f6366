// The light a film was lit with when it was digitised, and the dye set assumed
// for it: the inputs of the computed density correction for colour negatives.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace corvel_engine::spectral {

enum class Light : std::uint8_t {
    WhiteLed,       // "white_led"
    HighCriLed,     // "high_cri_led"
    RgbNarrowband,  // "rgb_narrowband": three narrow emitters
    Screen,         // "screen"
    Daylight,       // "daylight"
    Tungsten,       // "tungsten"
};

enum class DyeSet : std::uint8_t {
    GenericC41,  // "generic_c41"
};

std::string_view light_text(Light l);
std::string_view dye_set_text(DyeSet d);

json::Value to_json(Light l);
json::Value to_json(DyeSet d);
json::Status read_json(const json::Node& n, Light& out);
json::Status read_json(const json::Node& n, DyeSet& out);

}  // namespace corvel_engine::spectral
