// The History panel's list of changes between two saved settings texts.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings/settings.hpp"
#include "ffi/history/settings_changes.hpp"
#include "ffi/history/print.hpp"

namespace st = corvel_engine::settings;
namespace looks = corvel_engine::looks;
using corvel_engine::Mat3f;
using corvel_engine::Point;
using corvel_engine::Rgb;
using corvel_engine::ffi::history::settings_changes;
using corvel_engine::ffi::history::SettingsChange;

namespace {

using Changes = std::vector<SettingsChange>;

// The default settings with `edit` applied, as the catalogue stores them.
std::string text(const std::function<void(st::ConversionSettings&)>& edit) {
    // Starting from the defaults means that a case's lines come only from what `edit` touches.
    st::ConversionSettings s = st::default_settings();
    edit(s);
    return st::settings_to_json(s);
}

// Baseline for most cases. It is the written-out form of the defaults, as against std::nullopt,
// which stands for settings never edited; the two compare as equal.
const std::string defaults = text([](st::ConversionSettings&) {});

// One comparison. A side is std::nullopt when there is no saved text at all, which differs from an
// empty string: that is a text, but an unreadable one. Both are treated as the defaults.
struct Case {
    const char* name;
    std::optional<std::string> before;
    std::optional<std::string> after;
    Changes expected;
};

// Compares whole lists, so a surplus line, a missing line or a wrong order fails as well as a
// wrong text. EXPECT_EQ lets the remaining cases run, and the trace tells which one failed.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings_changes(c.before, c.after), c.expected);
    }
}

// Every compared setting moved off its default at once.
st::ConversionSettings everything_changed() {
    // Members not assigned below keep the value of a new ConversionSettings. crop_ratio is one of
    // them, so the expected list has no "Aspect ratio" line; CustomRowsShowTheirOwnTexts covers
    // that row.
    st::ConversionSettings s;
    s.process_version = 2;
    s.film_type = st::FilmType::BlackAndWhite;
    // The alternative held here decides the text: Values shows as "Roll base" and Rect as "Picked
    // by hand".
    s.base = {st::BaseSetting::Values{{0.8f, 0.5f, 0.3f}}};
    s.balance = st::BalanceMode::AutoLevels;
    // Stored as a fraction and shown as a percentage, so 0.1 gives "10%". The two percentiles
    // below are already percentages: 0.5 gives "0.5%".
    s.analysis_margin = 0.1f;
    s.black_percentile = 0.5f;
    s.white_percentile = 99.5f;
    s.slopes = Rgb{1.0f, 0.9f, 1.1f};
    s.roll_range = 0.8f;
    s.film_stock = "Portra 400";
    // An identity matrix still counts as "Edited", because the row compares with the default value
    // and does not ask whether the matrix has an effect.
    s.density_matrix = Mat3f{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    // One changed member is enough to mark the whole scanning profile as edited.
    s.profile.enabled = true;
    s.exposure = 0.3f;
    s.auto_exposure = 25.0f;
    s.auto_color = 40.0f;
    s.contrast = -12.0f;
    s.highlights = 20.0f;
    s.shadows = -30.0f;
    s.whites = 5.0f;
    s.blacks = -5.0f;
    s.neutral_point = Point{0.4f, 0.6f};
    s.cyan_red = 7.0f;
    s.magenta_green = -8.0f;
    s.yellow_blue = 9.0f;
    s.saturation = -100.0f;
    // The Look has to exist before its name can be set through `->`.
    s.look = looks::Look{};
    s.look->name = "Warm Fade";
    s.look_amount = 60.0f;
    // This and the next three lines change one value deep inside each adjustments block; the
    // block's single row then goes from "Off" to "Edited".
    s.adjustments.levels.rgb.gamma = 1.2f;
    s.adjustments.curves.rgb = {{0.0f, 0.0f}, {0.5f, 0.6f}, {1.0f, 1.0f}};
    s.adjustments.hsl.hue[2] = 10.0f;
    s.adjustments.grading.balance = 20.0f;
    // Filled by position, so the order of the struct's members matters: amount 40, radius 1.5,
    // masking 25. The lens, vignette and grain lines below depend on member order in the same way.
    s.sharpening = {40.0f, 1.5f, 25.0f};
    // The flat field is an identifier, and its row shows only "On". The numbers follow the order
    // of the Lens Corrections rows: vignetting, midpoint, distortion, red/cyan, blue/yellow.
    s.lens = {"cal-1", -20.0f, 30.0f, 3.0f, -4.0f, 6.0f};
    s.vignette = {-25.0f, 40.0f, 15.0f, 70.0f, 10.0f};
    s.grain = {30.0f, 40.0f, 60.0f};
    s.auto_crop = false;
    s.crop = st::CropRect{0.1f, 0.1f, 0.9f, 0.9f};
    s.straighten = -1.5f;
    // One quarter turn, flipped horizontally, not vertically: shown as "90°, flipped
    // horizontally".
    s.orientation = {1, true, false};
    // The spots keep their initial values, since the row shows nothing but their number.
    s.spots.resize(3);
    return s;
}

TEST(SettingsChanges, ListsEverySettingInInspectorOrder) {
    // Rows keep a fixed order and are not grouped by section: "Auto color" of the Color section
    // stands between two Tone rows. A row moved in the table must move here too.
    const Changes expected = {
        {"Conversion", "Process version", "3", "2"},
        {"Conversion", "Film type", "Color negative", "B&W negative"},
        {"Conversion", "Film base", "From the border", "Roll base"},
        {"Conversion", "Balance", "Film border", "Auto levels"},
        {"Conversion", "Border buffer", "6%", "10%"},
        {"Conversion", "Black point", "0.1%", "0.5%"},
        {"Conversion", "White point", "99.9%", "99.5%"},
        {"Conversion", "Roll color balance", "Per frame", "Same for the roll"},
        {"Conversion", "Roll contrast", "Off", "Edited"},
        {"Conversion", "Film stock", "Off", "Edited"},
        {"Conversion", "Color matrix", "Off", "Edited"},
        {"Conversion", "Scanning profile", "Off", "Edited"},
        {"Tone", "Exposure", "+0.00", "+0.30"},
        {"Tone", "Auto exposure", "Standard", "25"},
        {"Color", "Auto color", "Off", "Edited"},
        {"Tone", "Contrast", "+0", "-12"},
        {"Tone", "Highlights", "+0", "+20"},
        {"Tone", "Shadows", "+0", "-30"},
        {"Tone", "Whites", "+0", "+5"},
        {"Tone", "Blacks", "+0", "-5"},
        {"Color", "White balance", "Film border", "Picked neutral"},
        {"Color", "Cyan – Red", "+0", "+7"},
        {"Color", "Magenta – Green", "+0", "-8"},
        {"Color", "Yellow – Blue", "+0", "+9"},
        {"Color", "Saturation", "+0", "-100"},
        {"Vane Looks", "Look", "None", "Warm Fade"},
        {"Vane Looks", "Look amount", "100", "60"},
        {"Levels", "Levels", "Off", "Edited"},
        {"Curves", "Curves", "Off", "Edited"},
        {"HSL", "HSL", "Off", "Edited"},
        {"Color Grading", "Color grading", "Off", "Edited"},
        {"Detail", "Sharpening", "0", "40"},
        {"Detail", "Radius", "1.0 px", "1.5 px"},
        {"Detail", "Masking", "0", "25"},
        {"Lens Corrections", "Flat field", "Off", "On"},
        {"Lens Corrections", "Lens vignetting", "+0", "-20"},
        {"Lens Corrections", "Vignetting midpoint", "50", "30"},
        {"Lens Corrections", "Distortion", "+0", "+3"},
        {"Lens Corrections", "Red/cyan fringe", "+0", "-4"},
        {"Lens Corrections", "Blue/yellow fringe", "+0", "+6"},
        {"Effects", "Vignette", "+0", "-25"},
        {"Effects", "Vignette midpoint", "50", "40"},
        {"Effects", "Vignette roundness", "+0", "+15"},
        {"Effects", "Vignette feather", "50", "70"},
        {"Effects", "Vignette highlights", "0", "10"},
        {"Effects", "Grain", "0", "30"},
        {"Effects", "Grain size", "25", "40"},
        {"Effects", "Grain roughness", "50", "60"},
        {"Crop", "Auto crop", "On", "Off"},
        {"Crop", "Crop", "None", "Cropped"},
        {"Crop", "Straighten", "+0.0°", "-1.5°"},
        {"Crop", "Rotate & flip", "Upright", "90°, flipped horizontally"},
        {"Dust", "Dust spots", "None", "3 spots"},
    };
    // Going through the JSON text also checks that each of these settings survives being written
    // and read back.
    const std::string changed = st::settings_to_json(everything_changed());
    EXPECT_EQ(settings_changes(std::nullopt, changed), expected);

    // The other way round, every before and after swap places.
    Changes reversed = expected;
    // Only the texts swap. The lines stay in the same order, because that order comes from the
    // table and not from either side.
    for (SettingsChange& c : reversed) std::swap(c.before, c.after);
    // The defaults are passed as text here and as std::nullopt above, so both ways of giving them
    // are checked against a fully changed side.
    EXPECT_EQ(settings_changes(changed, defaults), reversed);
}

TEST(SettingsChanges, NothingChangedGivesNoLines) {
    // Every value here is away from its default, so comparing this text with itself would expose a
    // row that reports a line without a difference.
    const std::string busy = st::settings_to_json(everything_changed());
    // Texts are compared by the values they hold, so member order and the digits of 0.3 against
    // 0.30000000001 do not matter. The text with unknown members states process version 3 because
    // a readable text without one counts as version 1, which would add a line of its own. In the
    // last case, 0.5 against 0.500001 lies within the tolerance.
    check({
        {"both never edited", std::nullopt, std::nullopt, {}},
        {"never edited against the defaults", std::nullopt, defaults, {}},
        {"the same text twice", busy, busy, {}},
        {"the same settings written differently",
         R"({"process_version":3,"exposure":0.3,"spots":[]})",
         R"({"spots":[],"exposure":0.30000000001,"process_version":3})",
         {}},
        {"members the record does not know are dropped", defaults,
         R"({"process_version":3,"future_knob":7,"lens":{"new_slider":2}})", {}},
        {"differences within the tolerance, at any depth",
         text([](auto& s) { s.adjustments.curves.red = {{0.0f, 0.0f}, {0.5f, 0.5f}}; }),
         text([](auto& s) { s.adjustments.curves.red = {{0.0f, 0.0f}, {0.500001f, 0.5f}}; }), {}},
    });
}

TEST(SettingsChanges, UnreadableTextCountsAsTheDefaults) {
    // Only the exposure differs from the defaults, so the single expected line shows which value
    // the unreadable side was given: "+0.00", the default.
    const std::string exposed = text([](auto& s) { s.exposure = 0.3f; });
    const Changes exposure = {{"Tone", "Exposure", "+0.00", "+0.30"}};
    // An unreadable text is dropped as a whole. With the unknown film type, the valid exposure of
    // 1 beside it is ignored too; otherwise the before side would read "+1.00". The process
    // version separates the two outcomes: unreadable text gets the default 3, while readable text
    // without that member gets 1.
    check({
        {"a lone opening brace", "{", exposed, exposure},
        {"an empty text", "", exposed, exposure},
        {"trailing characters", defaults + " x", exposed, exposure},
        {"not an object", "[1,2]", exposed, exposure},
        {"a value of the wrong kind", R"({"exposure":"bright"})", exposed, exposure},
        {"an unknown film type", R"({"film_type":"sepia","exposure":1})", exposed, exposure},
        {"unreadable on the after side", exposed, "{", {{"Tone", "Exposure", "+0.30", "+0.00"}}},
        // Text without a process version was written before it existed: version 1.
        {"a readable text without a process version", std::nullopt, R"({"exposure":0.3})",
         {{"Conversion", "Process version", "3", "1"}, {"Tone", "Exposure", "+0.00", "+0.30"}}},
    });
}

TEST(SettingsChanges, NumbersRoundTiesToEvenAndNeverShowMinusZero) {
    // These three helpers cover three formats: exposure with two decimals, contrast with none, and
    // straighten with one decimal and a degree sign.
    const auto exposure = [](float v) { return text([v](auto& s) { s.exposure = v; }); };
    const auto contrast = [](float v) { return text([v](auto& s) { s.contrast = v; }); };
    const auto straighten = [](float v) { return text([v](auto& s) { s.straighten = v; }); };
    // Whether a line appears depends on the stored values, not on the texts: 0.000005 is within
    // the tolerance and gives none, while 0.004 gives a line that reads "+0.00" on both sides. The
    // ties use numbers that a float holds exactly, such as 0.125 and 2.5. -0.05 is not one of
    // them: the nearest float lies slightly further from zero, so it rounds to -0.1 and not to an
    // even zero. The margin is scaled first: 0.125 becomes 12.5, then "12%".
    check({
        {"within the tolerance", defaults, exposure(0.000005f), {}},
        {"a change too small to show", defaults, exposure(0.004f), {{"Tone", "Exposure", "+0.00", "+0.00"}}},
        {"a small negative change", defaults, exposure(-0.004f), {{"Tone", "Exposure", "+0.00", "+0.00"}}},
        {"a half below even", defaults, exposure(0.125f), {{"Tone", "Exposure", "+0.00", "+0.12"}}},
        {"a half above odd", defaults, exposure(0.375f), {{"Tone", "Exposure", "+0.00", "+0.38"}}},
        {"whole numbers: 2.5", defaults, contrast(2.5f), {{"Tone", "Contrast", "+0", "+2"}}},
        {"whole numbers: 3.5", defaults, contrast(3.5f), {{"Tone", "Contrast", "+0", "+4"}}},
        {"whole numbers: -2.5", defaults, contrast(-2.5f), {{"Tone", "Contrast", "+0", "-2"}}},
        // A negative half rounds to an even zero, which has no sign.
        {"whole numbers: -0.5", defaults, contrast(-0.5f), {{"Tone", "Contrast", "+0", "+0"}}},
        {"a negative half with a unit", defaults, straighten(-0.05f), {{"Crop", "Straighten", "+0.0°", "-0.1°"}}},
        {"a negative tie to even", defaults, straighten(-1.25f), {{"Crop", "Straighten", "+0.0°", "-1.2°"}}},
        {"scaled before rounding", defaults, text([](auto& s) { s.analysis_margin = 0.125f; }),
         {{"Conversion", "Border buffer", "6%", "12%"}}},
        {"one decimal tie", defaults, text([](auto& s) { s.black_percentile = 0.25f; }),
         {{"Conversion", "Black point", "0.1%", "0.2%"}}},
        {"auto exposure rounds the same way", text([](auto& s) { s.auto_exposure = 62.5f; }),
         text([](auto& s) { s.auto_exposure = 63.5f; }), {{"Tone", "Auto exposure", "62", "64"}}},
        {"auto exposure never shows minus zero", std::nullopt, text([](auto& s) { s.auto_exposure = -0.3f; }),
         {{"Tone", "Auto exposure", "Standard", "0"}}},
    });
}

TEST(SettingsChanges, EditedRowsCompareWithTheDefaults) {
    // Only the height of the middle point varies; the end points stay at (0, 0) and (1, 1), so two
    // curves differ in a single number.
    const auto curve = [](float y) {
        return text([y](auto& s) { s.adjustments.curves.rgb = {{0.0f, 0.0f}, {0.5f, y}, {1.0f, 1.0f}}; });
    };
    // Each side is compared with the default by itself, giving "Off" or "Edited", while the line
    // appears because the two sides differ from each other. Two different curves therefore read
    // "Edited" twice. Setting auto_color to 25 gives a line as well, so the default settings hold
    // something other than 25 there.
    check({
        {"a curve added", defaults, curve(0.6f), {{"Curves", "Curves", "Off", "Edited"}}},
        {"another curve", curve(0.6f), curve(0.7f), {{"Curves", "Curves", "Edited", "Edited"}}},
        {"back to the default curves", curve(0.7f), defaults, {{"Curves", "Curves", "Edited", "Off"}}},
        {"a roll range locked", defaults, text([](auto& s) { s.roll_range = 0.8f; }),
         {{"Conversion", "Roll contrast", "Off", "Edited"}}},
        {"auto colour at its default value is still edited", defaults, text([](auto& s) { s.auto_color = 25.0f; }),
         {{"Color", "Auto color", "Off", "Edited"}}},
    });
}

TEST(SettingsChanges, CustomRowsShowTheirOwnTexts) {
    // `n` must be at least 1, because back() needs an element. Only the last spot gets `x`, so two
    // lists of equal length can differ in one coordinate.
    const auto spots = [](std::size_t n, float x) {
        return text([n, x](auto& s) {
            s.spots.resize(n);
            s.spots.back().x = x;
        });
    };
    // Takes any identifier; the row shows "On" for each of them, so swapping "a1" for "b2" reads
    // "On" on both sides.
    const auto flat_field = [](const char* id) { return text([id](auto& s) { s.lens.flat_field = id; }); };
    // The turns are stored as given, without reducing them to 0 to 3, so that 4 and 5 reach the
    // comparison.
    const auto turned = [](std::uint8_t turns, bool h, bool v) {
        return text([=](auto& s) { s.orientation = {turns, h, v}; });
    };
    // The saturation is there to make two Looks of the same name differ.
    const auto look = [](const char* name, float saturation) {
        return text([=](auto& s) {
            s.look = looks::Look{};
            s.look->name = name;
            s.look->saturation = saturation;
        });
    };
    // Several rows show less than they compare, so a line can carry the same text twice: a moved
    // spot, a replaced flat field, a shifted crop. Five turns show as 90° since 5 modulo 4 is 1;
    // four turns show as "Upright" yet differ from the stored 0. A Look with an empty name is
    // listed because it differs from having no Look, although both read "None".
    check({
        {"a first spot", defaults, spots(1, 0.5f), {{"Dust", "Dust spots", "None", "1 spot"}}},
        {"more spots", spots(1, 0.5f), spots(3, 0.5f), {{"Dust", "Dust spots", "1 spot", "3 spots"}}},
        {"a spot moved", spots(3, 0.5f), spots(3, 0.6f), {{"Dust", "Dust spots", "3 spots", "3 spots"}}},
        {"turned and flipped", defaults, turned(1, true, false),
         {{"Crop", "Rotate & flip", "Upright", "90°, flipped horizontally"}}},
        {"turns count modulo four", defaults, turned(5, false, false), {{"Crop", "Rotate & flip", "Upright", "90°"}}},
        {"four turns are upright but differ", defaults, turned(4, false, false),
         {{"Crop", "Rotate & flip", "Upright", "Upright"}}},
        {"every part", turned(2, false, true), turned(3, true, true),
         {{"Crop", "Rotate & flip", "180°, flipped vertically", "270°, flipped horizontally, flipped vertically"}}},
        {"a flat field chosen", defaults, flat_field("a1"), {{"Lens Corrections", "Flat field", "Off", "On"}}},
        {"a flat field replaced", flat_field("a1"), flat_field("b2"), {{"Lens Corrections", "Flat field", "On", "On"}}},
        {"slide film", defaults, text([](auto& s) { s.film_type = st::FilmType::Slide; }),
         {{"Conversion", "Film type", "Color negative", "Slide"}}},
        {"positive film", defaults, text([](auto& s) { s.film_type = st::FilmType::Positive; }),
         {{"Conversion", "Film type", "Color negative", "Positive"}}},
        {"film base picked by hand", defaults,
         text([](auto& s) { s.base = {st::BaseSetting::Rect{0.1f, 0.1f, 0.2f, 0.2f}}; }),
         {{"Conversion", "Film base", "From the border", "Picked by hand"}}},
        {"two Looks of one name", look("Soft", 0.1f), look("Soft", 0.2f), {{"Vane Looks", "Look", "Soft", "Soft"}}},
        {"a Look without a name", defaults, look("", 0.0f), {{"Vane Looks", "Look", "None", "None"}}},
        {"a different crop", text([](auto& s) { s.crop = st::CropRect{0.1f, 0.1f, 0.9f, 0.9f}; }),
         text([](auto& s) { s.crop = st::CropRect{0.2f, 0.1f, 0.9f, 0.9f}; }), {{"Crop", "Crop", "Cropped", "Cropped"}}},
        {"a shape asked for the crop", defaults, text([](auto& s) { s.crop_ratio = 1.5f; }),
         {{"Crop", "Aspect ratio", "None", "3:2"}}},
    });
}

TEST(SettingsChanges, SeveralChangesComeInTableOrder) {
    // Written in an order unlike the table's; the lines follow the table.
    const std::string after =
        R"({"spots":[{"x":0.5,"y":0.5,"radius":0.01}],"contrast":10,"auto_color":30,"exposure":-0.5,)"
        R"("auto_exposure":40,"film_type":"slide","process_version":3})";
    // Members left out of the text take their defaults and give no lines. The process version is
    // written out because leaving it out would add a "Process version" line at the top. The spots
    // come first in the text but last here.
    const Changes expected = {
        {"Conversion", "Film type", "Color negative", "Slide"},
        {"Tone", "Exposure", "+0.00", "-0.50"},
        {"Tone", "Auto exposure", "Standard", "40"},
        {"Color", "Auto color", "Off", "Edited"},
        {"Tone", "Contrast", "+0", "+10"},
        {"Dust", "Dust spots", "None", "1 spot"},
    };
    EXPECT_EQ(settings_changes(std::nullopt, after), expected);
}

}  // namespace
