// What is on the film, where its base comes from, how its colour is balanced,
// and the colour spaces output is encoded in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace corvel_engine::settings {

// The order is the number a film type is passed as (the GPU shaders: 0 C-41,
// 1 black and white, 2 slide, 3 positive).
enum class FilmType : std::uint8_t {
    ColorNegative,  // "color_negative": inverted; the default
    BlackAndWhite,  // "black_and_white": inverted
    Slide,          // "slide": E-6, used as scanned and only adjusted
    Positive,       // "positive": already positive (lab or flatbed scan)
};

enum class BalanceMode : std::uint8_t {
    FilmBorder,  // "film_border": from the unexposed border, via the film base and dye slopes
    AutoLevels,  // "auto_levels": each channel evened out on its own
};

// Where a negative's film base comes from.
struct BaseSetting {
    // Measured automatically on the frame's film border.
    struct Auto {
        friend bool operator==(const Auto&, const Auto&) = default;
    };
    // Measured on an area picked by hand: fractions of the scan as decoded,
    // (x, y) the top-left corner, w and h the size, y growing downwards.
    struct Rect {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    // Given as linear channel values (the roll's measured base).
    struct Values {
        Rgb rgb;
        friend bool operator==(const Values&, const Values&) = default;
    };

    std::variant<Auto, Rect, Values> mode;

    friend bool operator==(const BaseSetting&, const BaseSetting&) = default;
};

// The colour space a preview, view or export is encoded in; the number is the
// member's code where one is passed as a number. Never written as JSON.
enum class OutputSpace : std::uint8_t { Srgb, DisplayP3, AdobeRgb, ProPhoto };

// The JSON text of a film type ("color_negative", ...).
std::string_view film_type_text(FilmType t);
// The film type a stored text names; nothing for any other text.
std::optional<FilmType> film_type_from_text(std::string_view text);

std::string_view balance_mode_text(BalanceMode m);

json::Value to_json(FilmType t);
json::Value to_json(BalanceMode m);
json::Value to_json(const BaseSetting& b);
json::Status read_json(const json::Node& n, FilmType& out);
json::Status read_json(const json::Node& n, BalanceMode& out);
json::Status read_json(const json::Node& n, BaseSetting& out);

// A list of film types as a JSON array of their texts (a smart-folder rule's
// `film_types`); one bad element fails the whole list.
std::string film_types_to_json(const std::vector<FilmType>& types);
std::optional<std::vector<FilmType>> film_types_from_json(std::string_view text);

}  // namespace corvel_engine::settings
