// How single values are shown: number formats and the show functions, also
// for values a settings record would never hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ffi/history/show.hpp"

namespace show = corvel_engine::ffi::history::show;
using corvel_engine::ffi::history::Show;
using nlohmann::json;

namespace {

TEST(ShowNumber, FormatsRoundsAndSigns) {
    struct Case {
        json value;
        // Cases name only the options they need. An empty format means no forced plus sign, no
        // decimals, no unit and no scaling, so 3 shows as "3".
        Show::Number format;
        std::string text;
    };
    // Scaling comes before rounding: 0.0599999986... is 0.06 widened from a float, and times 100
    // it rounds to "6%". Likewise -0.001 with scale 10 is -0.01, which rounds to zero and loses
    // its sign. The string "12" is not parsed as a number, so it shows as "0%".
    const std::vector<Case> cases = {
        {0.3, {.is_signed = true, .decimals = 2}, "+0.30"},
        {0, {.is_signed = true, .decimals = 2}, "+0.00"},
        {-12, {.is_signed = true}, "-12"},
        {3u, {}, "3"},
        {0.0599999986588954925537109375, {.scale = 100.0, .unit = "%"}, "6%"},
        {0.1, {.decimals = 1, .unit = "%"}, "0.1%"},
        {1, {.decimals = 1, .unit = " px"}, "1.0 px"},
        {1.5, {.is_signed = true, .decimals = 1, .unit = "°"}, "+1.5°"},
        // Exact halves go to the even digit.
        {0.5, {}, "0"},
        {1.5, {}, "2"},
        {2.5, {}, "2"},
        {-3.5, {}, "-4"},
        {0.125, {.decimals = 2}, "0.12"},
        // A value that rounds to zero has no minus sign.
        {-0.5, {.is_signed = true}, "+0"},
        {-0.004, {.is_signed = true, .decimals = 2}, "+0.00"},
        {-0.0, {}, "0"},
        {-0.001, {.decimals = 1, .scale = 10.0}, "0.0"},
        // What is not a number shows as zero.
        {nullptr, {.is_signed = true, .decimals = 2}, "+0.00"},
        {"12", {.unit = "%"}, "0%"},
        {json::array({1}), {}, "0"},
    };
    for (const Case& c : cases) {
        // The dumped value identifies the failing row, as these cases have no names.
        EXPECT_EQ(show::number(c.value, c.format), c.text) << c.value.dump();
    }
}

TEST(ShowFunctions, TextsForEveryKindOfValue) {
    struct Case {
        // The show functions share this signature, so one table can hold them all.
        std::string (*show)(const json&);
        json value;
        std::string text;
    };
    // Values of an unexpected kind give a fixed text instead of an error: a film type of 3 gives
    // "", and an object in place of the spots array gives "None". An unknown film type name is
    // turned into a label. on_off gives "Off" for false and null here, but "On" for 0. Ratios
    // below 1 put the 1 first, and one near no simple ratio gets two decimals: 1 / 0.3 is 3.333,
    // hence "1:3.33". For the orientation, 6 turns modulo 4 is 2, so "180°", while -1 and the
    // floating-point 1.0 count as no turn.
    const std::vector<Case> cases = {
        {show::film_type, "color_negative", "Color negative"},
        {show::film_type, "black_and_white", "B&W negative"},
        {show::film_type, "slide", "Slide"},
        {show::film_type, "positive", "Positive"},
        {show::film_type, "instant_peel_apart", "Instant peel apart"},
        {show::film_type, 3, ""},
        {show::base, {{"mode", "rect"}, {"x", 0.1}}, "Picked by hand"},
        {show::base, {{"mode", "values"}}, "Roll base"},
        {show::base, {{"mode", "auto"}}, "From the border"},
        {show::base, {{"mode", 1}}, "From the border"},
        {show::base, json::object(), "From the border"},
        {show::base, "rect", "From the border"},
        {show::balance, "auto_levels", "Auto levels"},
        {show::balance, "film_border", "Film border"},
        {show::balance, nullptr, "Film border"},
        {show::slopes, nullptr, "Per frame"},
        {show::slopes, json::array({1, 1, 1}), "Same for the roll"},
        {show::auto_exposure, 25.0, "25"},
        {show::auto_exposure, 62.5, "62"},
        {show::auto_exposure, -0.3, "0"},
        {show::auto_exposure, -7.6, "-8"},
        {show::auto_exposure, nullptr, "Standard"},
        {show::auto_exposure, "25", "Standard"},
        {show::neutral_point, nullptr, "Film border"},
        {show::neutral_point, json::array({0.5, 0.5}), "Picked neutral"},
        {show::look, {{"name", "Warm Fade"}}, "Warm Fade"},
        {show::look, {{"name", ""}}, "None"},
        {show::look, {{"name", 4}}, "None"},
        {show::look, json::object(), "None"},
        {show::look, nullptr, "None"},
        {show::on_off, true, "On"},
        {show::on_off, false, "Off"},
        {show::on_off, nullptr, "Off"},
        {show::on_off, "calibration-id", "On"},
        {show::on_off, 0, "On"},
        {show::crop, nullptr, "None"},
        {show::crop, json::object(), "Cropped"},
        {show::crop_ratio, nullptr, "None"},
        {show::crop_ratio, 1.5, "3:2"},
        {show::crop_ratio, 0.6666666865348816, "2:3"},
        {show::crop_ratio, 1.7777777910232544, "16:9"},
        {show::crop_ratio, 1.0, "1:1"},
        {show::crop_ratio, 0.800000011920929, "4:5"},
        {show::crop_ratio, 1.6180000305175781, "1.62:1"},
        {show::crop_ratio, 0.5, "1:2"},
        {show::crop_ratio, 0.3, "1:3.33"},
        {show::crop_ratio, -1.0, "None"},
        {show::crop_ratio, "3:2", "None"},
        {show::orientation, {{"quarter_turns", 0}, {"flip_horizontal", false}}, "Upright"},
        {show::orientation, {{"quarter_turns", 6}}, "180°"},
        {show::orientation, {{"quarter_turns", 8}, {"flip_vertical", true}}, "flipped vertically"},
        {show::orientation, {{"quarter_turns", -1}, {"flip_horizontal", true}}, "flipped horizontally"},
        {show::orientation, {{"quarter_turns", 1.0}, {"flip_horizontal", 1}}, "Upright"},
        {show::orientation, nullptr, "Upright"},
        {show::spots, json::array(), "None"},
        {show::spots, json::array({json::object()}), "1 spot"},
        {show::spots, json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), "12 spots"},
        {show::spots, nullptr, "None"},
        {show::spots, json::object({{"a", 1}, {"b", 2}}), "None"},
    };
    for (const Case& c : cases) {
        // Calls the function stored in the row, so a new show function needs only new rows in the
        // table.
        EXPECT_EQ(c.show(c.value), c.text) << c.value.dump();
    }
}

}  // namespace
