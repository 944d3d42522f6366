// How the History panel shows one setting's value: a number in a fixed
// format, "Off" or "Edited" against the default settings, or a show function
// of the setting's own.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace corvel_engine::ffi::history {

struct Show {
    // A number with a fixed count of decimals.
    struct Number {
        bool is_signed = false;  // a "+" before values that are not negative
        unsigned decimals = 0;   // digits after the decimal point
        double scale = 1.0;      // factor applied before display
        std::string_view unit = {};  // appended right after the number
    };
    // "Off" when the value is the default settings' value, else "Edited".
    struct Edited {};
    // A text made from the value by a function of its own.
    struct Custom {
        std::string (*show)(const nlohmann::json& value);
    };

    std::variant<Number, Edited, Custom> kind;
};

namespace show {

// `value` in `format`: a value that is not a number shows as 0; rounding is
// to nearest with an exact half going to the even digit, and a value that
// rounds to zero shows without a minus sign ("+0.00", never "-0.00").
std::string number(const nlohmann::json& value, const Show::Number& format);

// The show functions of the settings that `Show::Custom` rows display.
std::string film_type(const nlohmann::json& value);
std::string base(const nlohmann::json& value);
std::string balance(const nlohmann::json& value);
std::string slopes(const nlohmann::json& value);
std::string auto_exposure(const nlohmann::json& value);
std::string neutral_point(const nlohmann::json& value);
std::string look(const nlohmann::json& value);
std::string on_off(const nlohmann::json& value);
std::string crop(const nlohmann::json& value);
// The shape asked for the crop: the Crop tab's name for it ("3:2", "2:3"),
// else its sides rounded ("1.62:1"); "None" when none is asked.
std::string crop_ratio(const nlohmann::json& value);
std::string orientation(const nlohmann::json& value);
std::string spots(const nlohmann::json& value);

}  // namespace show

}  // namespace corvel_engine::ffi::history
