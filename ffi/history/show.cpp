/*
 * Turns settings values into the short texts of the change list. The functions keep no state and
 * check the kind of a value before reading it, so an unexpected kind leads to a fallback text
 * instead of an exception. Members of nested settings are read through `walk`, whose null for a
 * missing member simply matches none of the cases.
 */
#include "ffi/history/show.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "ffi/history/humanize.hpp"
#include "ffi/history/value_tree.hpp"

namespace corvel_engine::ffi::history::show {

namespace {

double as_number(const nlohmann::json& value) {
    return value.is_number() ? value.get<double>() : 0.0;
}

// `y` rounded to `decimals` places, ties to even (fmt rounds the exact binary
// value). A value that rounds to zero has no minus sign: the digits are
// formatted from the magnitude and the sign is added back only when one of
// them is not zero.
std::string fixed(double y, unsigned decimals, bool is_signed) {
    std::string digits = fmt::format("{:.{}f}", std::fabs(y), decimals);
    // For example, -0.004 with two decimals becomes "0.00", which is all zeros, so its minus is
    // dropped.
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
    if (std::signbit(y) && !zero) return "-" + digits;
    return is_signed ? "+" + digits : digits;
}

bool is_true(const nlohmann::json& value) {
    return value.is_boolean() && value.get<bool>();
}

}  // namespace

std::string number(const nlohmann::json& value, const Show::Number& format) {
    // Scaling comes before rounding: 0.125 with a scale of 100 and no decimals is 12.5, an exact
    // half, and shows as "12".
    return fixed(as_number(value) * format.scale, format.decimals, format.is_signed) + std::string(format.unit);
}

std::string film_type(const nlohmann::json& value) {
    if (!value.is_string()) return {};
    const auto& name = value.get_ref<const std::string&>();
    if (name == "color_negative") return "Color negative";
    if (name == "black_and_white") return "B&W negative";
    if (name == "slide") return "Slide";
    if (name == "positive") return "Positive";
    // A name not listed above still gets a readable label.
    return humanize(name);
}

std::string base(const nlohmann::json& value) {
    const nlohmann::json& mode = walk(value, "mode");
    if (mode == "rect") return "Picked by hand";
    if (mode == "values") return "Roll base";
    return "From the border";
}

std::string balance(const nlohmann::json& value) {
    return value == "auto_levels" ? "Auto levels" : "Film border";
}

std::string slopes(const nlohmann::json& value) {
    return value.is_null() ? "Per frame" : "Same for the roll";
}

std::string auto_exposure(const nlohmann::json& value) {
    if (!value.is_number()) return "Standard";
    return fixed(value.get<double>(), 0, false);
}

std::string neutral_point(const nlohmann::json& value) {
    return value.is_null() ? "Film border" : "Picked neutral";
}

std::string look(const nlohmann::json& value) {
    const nlohmann::json& name = walk(value, "name");
    if (name.is_string() && !name.get_ref<const std::string&>().empty()) return name.get<std::string>();
    return "None";
}

std::string on_off(const nlohmann::json& value) {
    // Anything but null and false counts as on, which lets a setting that holds a text or an
    // object use this function too.
    if (value.is_null() || (value.is_boolean() && !value.get<bool>())) return "Off";
    return "On";
}

std::string crop(const nlohmann::json& value) {
    return value.is_null() ? "None" : "Cropped";
}

std::string crop_ratio(const nlohmann::json& value) {
    // Written as a negated comparison so that NaN is refused as well; zero must not reach the
    // division at the end.
    if (!value.is_number() || !(value.get<double>() > 0.0) || !std::isfinite(value.get<double>())) return "None";
    const double ratio = value.get<double>();
    // The Crop tab's shapes, either way up, by their names.
    struct Named {
        double width, height;
    };
    constexpr Named named[] = {{1, 1}, {3, 2}, {4, 3}, {5, 4}, {16, 9}};
    for (const Named n : named) {
        for (const bool upright : {false, true}) {
            const double w = upright ? n.height : n.width;
            const double h = upright ? n.width : n.height;
            // The tolerance is relative. 1.5 matches 3:2 exactly, and 0.666667 matches 2:3, but
            // 0.6667 is off by 0.00005 and falls through to "1:1.5".
            if (std::abs(ratio * h / w - 1.0) < 1e-5) return fmt::format("{}:{}", w, h);
        }
    }
    // Others as their longer side to a shorter side of 1.
    const auto plain = [](double v) {
        // Two decimals always leave a point in the text, which stops the trimming of zeros:
        // "10.00" becomes "10", not "1".
        std::string digits = fmt::format("{:.2f}", v);
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
        return digits;
    };
    // 2.35 gives "2.35:1", and 0.4 gives "1:2.5".
    return ratio >= 1.0 ? plain(ratio) + ":1" : "1:" + plain(1.0 / ratio);
}

std::string orientation(const nlohmann::json& value) {
    std::vector<std::string> parts;
    const nlohmann::json& turns = walk(value, "quarter_turns");
    // Negative counts are treated as no turn, because reading them as unsigned would wrap to a
    // huge number. Unsigned values are accepted first, without a signed read that could overflow.
    const bool whole = turns.is_number_unsigned() || (turns.is_number_integer() && turns.get<std::int64_t>() >= 0);
    if (whole) {
        // Full turns drop out: 5 quarter turns leave 1, shown as "90°".
        const std::uint64_t quarter = turns.get<std::uint64_t>() % 4;
        if (quarter != 0) parts.push_back(fmt::format("{}°", quarter * 90));
    }
    if (is_true(walk(value, "flip_horizontal"))) parts.emplace_back("flipped horizontally");
    if (is_true(walk(value, "flip_vertical"))) parts.emplace_back("flipped vertically");
    if (parts.empty()) return "Upright";
    return fmt::format("{}", fmt::join(parts, ", "));
}

std::string spots(const nlohmann::json& value) {
    // A value that is not an array counts as no spots.
    const std::size_t n = value.is_array() ? value.size() : 0;
    if (n == 0) return "None";
    if (n == 1) return "1 spot";
    return fmt::format("{} spots", n);
}

}  // namespace corvel_engine::ffi::history::show
