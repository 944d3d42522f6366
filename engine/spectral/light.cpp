/*
 * Converts the light and dye set enumerations to their JSON texts and back. An enumerator's number
 * is its index in the text array in both directions, so arrays and enumerations must keep the same
 * order.
 */
#include "engine/spectral/light.hpp"

#include <array>

namespace corvel_engine::spectral {

namespace {
constexpr std::array<std::string_view, 6> light_texts = {"white_led", "high_cri_led", "rgb_narrowband",
                                                         "screen",    "daylight",     "tungsten"};
constexpr std::array<std::string_view, 1> dye_texts = {"generic_c41"};
}  // namespace

std::string_view light_text(Light l) { return light_texts[static_cast<std::size_t>(l)]; }
std::string_view dye_set_text(DyeSet d) { return dye_texts[static_cast<std::size_t>(d)]; }

json::Value to_json(Light l) { return json::Value::text(light_text(l)); }
json::Value to_json(DyeSet d) { return json::Value::text(dye_set_text(d)); }

json::Status read_json(const json::Node& n, Light& out) {
    std::size_t i = 0;
    // A failed read returns before `out` is assigned, so the caller's value stays as it was.
    if (auto s = json::read_enum(n, "Light", light_texts, i); !s) return s;
    out = static_cast<Light>(i);
    return {};
}

json::Status read_json(const json::Node& n, DyeSet& out) {
    std::size_t i = 0;
    if (auto s = json::read_enum(n, "DyeSet", dye_texts, i); !s) return s;
    out = static_cast<DyeSet>(i);
    return {};
}

}  // namespace corvel_engine::spectral
