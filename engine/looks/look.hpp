// A Look ("Vane Looks"): a finishing style with a master tone curve, one curve
// per channel, an optional colour matrix, a saturation change and a
// black-and-white switch. Its JSON is the content of an `.orvlook` file and
// the `look` member of the settings.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace corvel_engine::looks {

struct Look {
    std::string id;                 // built-in Looks: "corvel." + slug
    std::string name;               // shown to the user; a Look file needs one
    std::string description;
    std::string creator = "Corvel";
    std::uint32_t format_version = 1;  // carried, not interpreted
    bool monochrome = false;        // replace the pixel by its luma after the matrix
    std::vector<Point> curve_rgb;   // master curve, display gamma 0..1
    std::vector<Point> curve_r;
    std::vector<Point> curve_g;
    std::vector<Point> curve_b;
    std::optional<Mat3f> matrix;    // on the linear pixel, before everything else
    float saturation = 0.0f;        // -1..1: factor 1 + saturation about the luma

    friend bool operator==(const Look&, const Look&) = default;
};

json::Value to_json(const Look& look);
json::Status read_json(const json::Node& n, Look& out);

// The Look as compact JSON text (an `.orvlook` file's content).
std::string look_to_json(const Look& look);
// Reads one Look from a whole text; missing members take the default Look's values.
std::expected<Look, json::Error> look_from_json(std::string_view text);
// A Look file: a text that reads as a Look with a non-empty name.
std::optional<Look> look_file_from_json(std::string_view text);

}  // namespace corvel_engine::looks
