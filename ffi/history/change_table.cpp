/*
 * Defines the fixed table that drives the comparison of settings. Each row ties a path in the
 * settings tree to its section, its label and a rule for showing the value, built by the small
 * helpers at the top. The comparison walks the rows in this order, and changes under paths that no
 * row covers are listed separately by their top-level name.
 */
#include "ffi/history/change_table.hpp"

#include <array>

namespace corvel_engine::ffi::history {

namespace {

// Taking the format struct as parameter lets a row name just the fields it changes; the others
// keep the defaults of `Show::Number`. Named fields must follow their order of declaration.
constexpr Show number(Show::Number format) { return {format}; }
constexpr Show edited{Show::Edited{}};
// Stores a plain function pointer, which keeps the table a compile-time constant.
constexpr Show custom(std::string (*f)(const nlohmann::json&)) { return {Show::Custom{f}}; }

// Leaves out just the plus sign: a negative value still shows its minus.
constexpr Show whole = number({});
constexpr Show whole_signed = number({.is_signed = true});

// A key covers its member and everything below it, so "base" takes in "base.mode", while
// "sharpening.amount" covers that one member; a changed sibling without a row appears under
// "Other" as "Sharpening". A misspelt key finds null on both sides and its row never reports a
// change. The array size must follow the rows: too many do not compile, too few leave blank rows
// at the end. As an example of a format, an analysis margin of 0.05 is scaled by 100 and shows as
// "5%".
constexpr std::array<ChangeRow, 54> rows{{
    {"process_version", "Conversion", "Process version", whole},
    {"film_type", "Conversion", "Film type", custom(show::film_type)},
    {"base", "Conversion", "Film base", custom(show::base)},
    {"balance", "Conversion", "Balance", custom(show::balance)},
    {"analysis_margin", "Conversion", "Border buffer", number({.scale = 100.0, .unit = "%"})},
    {"black_percentile", "Conversion", "Black point", number({.decimals = 1, .unit = "%"})},
    {"white_percentile", "Conversion", "White point", number({.decimals = 1, .unit = "%"})},
    {"slopes", "Conversion", "Roll color balance", custom(show::slopes)},
    {"roll_range", "Conversion", "Roll contrast", edited},
    {"film_stock", "Conversion", "Film stock", edited},
    {"density_matrix", "Conversion", "Color matrix", edited},
    {"profile", "Conversion", "Scanning profile", edited},
    {"exposure", "Tone", "Exposure", number({.is_signed = true, .decimals = 2})},
    {"auto_exposure", "Tone", "Auto exposure", custom(show::auto_exposure)},
    // Auto colour is listed with the tone controls it sits beside in the
    // inspector, under the section it belongs to.
    {"auto_color", "Color", "Auto color", edited},
    {"contrast", "Tone", "Contrast", whole_signed},
    {"highlights", "Tone", "Highlights", whole_signed},
    {"shadows", "Tone", "Shadows", whole_signed},
    {"whites", "Tone", "Whites", whole_signed},
    {"blacks", "Tone", "Blacks", whole_signed},
    {"neutral_point", "Color", "White balance", custom(show::neutral_point)},
    {"cyan_red", "Color", "Cyan – Red", whole_signed},
    {"magenta_green", "Color", "Magenta – Green", whole_signed},
    {"yellow_blue", "Color", "Yellow – Blue", whole_signed},
    {"saturation", "Color", "Saturation", whole_signed},
    {"look", "Vane Looks", "Look", custom(show::look)},
    {"look_amount", "Vane Looks", "Look amount", whole},
    {"adjustments.levels", "Levels", "Levels", edited},
    {"adjustments.curves", "Curves", "Curves", edited},
    {"adjustments.hsl", "HSL", "HSL", edited},
    {"adjustments.grading", "Color Grading", "Color grading", edited},
    {"sharpening.amount", "Detail", "Sharpening", whole},
    {"sharpening.radius", "Detail", "Radius", number({.decimals = 1, .unit = " px"})},
    {"sharpening.masking", "Detail", "Masking", whole},
    {"lens.flat_field", "Lens Corrections", "Flat field", custom(show::on_off)},
    {"lens.vignetting", "Lens Corrections", "Lens vignetting", whole_signed},
    {"lens.vignetting_midpoint", "Lens Corrections", "Vignetting midpoint", whole},
    {"lens.distortion", "Lens Corrections", "Distortion", whole_signed},
    {"lens.red_cyan", "Lens Corrections", "Red/cyan fringe", whole_signed},
    {"lens.blue_yellow", "Lens Corrections", "Blue/yellow fringe", whole_signed},
    {"vignette.amount", "Effects", "Vignette", whole_signed},
    {"vignette.midpoint", "Effects", "Vignette midpoint", whole},
    {"vignette.roundness", "Effects", "Vignette roundness", whole_signed},
    {"vignette.feather", "Effects", "Vignette feather", whole},
    {"vignette.highlights", "Effects", "Vignette highlights", whole},
    {"grain.amount", "Effects", "Grain", whole},
    {"grain.size", "Effects", "Grain size", whole},
    {"grain.roughness", "Effects", "Grain roughness", whole},
    {"auto_crop", "Crop", "Auto crop", custom(show::on_off)},
    {"crop", "Crop", "Crop", custom(show::crop)},
    {"crop_ratio", "Crop", "Aspect ratio", custom(show::crop_ratio)},
    {"straighten", "Crop", "Straighten", number({.is_signed = true, .decimals = 1, .unit = "°"})},
    {"orientation", "Crop", "Rotate & flip", custom(show::orientation)},
    {"spots", "Dust", "Dust spots", custom(show::spots)},
}};

}  // namespace

// The span points at static storage, so callers may keep it for the life of the program.
std::span<const ChangeRow> change_table() { return rows; }

}  // namespace corvel_engine::ffi::history
