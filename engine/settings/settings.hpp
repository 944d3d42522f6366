// The settings of one frame: everything a user sets for it, from how the film
// is read to the finishing blocks. The frame's edits exist nowhere else.
//
// The record is kept as JSON text (catalogue rows, history entries, presets,
// copy and paste), so its written form is fixed: all 37 members in
// declaration order, absent optional values as null. Text without a
// `process_version` member was written before the member existed and reads
// as version 1. One later member, `crop_ratio`, is written only when set
// (right after `crop`) and read only from the object form, so the text of
// every record without it stays as it always was.
//
// Nothing in the record checks, orders or limits a value; ranges are those of
// the editing controls or of the operations that apply the value.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/adjust/adjustments.hpp"
#include "engine/core/types.hpp"
#include "engine/dust/spot.hpp"
#include "engine/effects/finishing.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"
#include "engine/lens/lens_correction.hpp"
#include "engine/looks/look.hpp"
#include "engine/settings/film.hpp"
#include "engine/settings/scan.hpp"
#include "engine/sharpen/sharpening.hpp"

namespace corvel_engine::settings {

// The rendering model new settings are made with. The analysis and the
// conversion compare a frame's version with 2 and 3 so that a frame keeps
// rendering as it did under the model it was made with.
inline constexpr std::uint32_t current_process_version = 3;
// The version of settings text written before the member existed.
inline constexpr std::uint32_t legacy_process_version = 1;

struct ConversionSettings {
    std::uint32_t process_version = current_process_version;
    FilmType film_type = FilmType::ColorNegative;
    BaseSetting base;
    BalanceMode balance = BalanceMode::FilmBorder;
    float analysis_margin = 0.06f;    // share of the frame next to each edge left out (0..0.45)
    float black_percentile = 0.1f;    // percent
    float white_percentile = 99.9f;   // percent
    float exposure = 0.0f;            // stops, added to the automatic exposure
    std::optional<float> auto_exposure;  // percent 0..100; absent: the standard strength
    std::optional<float> auto_color;     // process 2: weak auto colour 0..100; absent: 25
    float contrast = 0.0f;
    float highlights = 0.0f;          // -100..100
    float shadows = 0.0f;             // -100..100
    float whites = 0.0f;              // -100..100
    float blacks = 0.0f;              // -100..100
    float cyan_red = 0.0f;
    float magenta_green = 0.0f;
    float yellow_blue = 0.0f;
    float saturation = 0.0f;          // percent; -100 leaves no colour
    std::optional<Point> neutral_point;  // picked neutral, scan fractions
    std::optional<Rgb> slopes;           // the roll's locked dye-layer slopes
    std::optional<float> roll_range;     // process 2: the roll's locked density range
    std::optional<std::string> film_stock;
    std::optional<Mat3f> density_matrix;  // colour negatives: explicit density correction
    ScanProfile profile;
    bool auto_crop = true;            // crop to the detected frame when `crop` is absent
    std::optional<CropRect> crop;
    // The shape asked for the crop: its width over its height in pixels,
    // before the picture is turned upright. The crop a conversion applies is
    // then the largest rectangle of that shape inside `crop`, or without one
    // inside the area the frame keeps uncropped, all of it on the turned
    // scan (`geometry::effective_crop`). Absent (and not finite or not
    // above 0): the crop keeps its own shape.
    std::optional<float> crop_ratio;
    float straighten = 0.0f;          // degrees
    std::vector<dust::Spot> spots;    // healed in this order
    std::optional<looks::Look> look;
    float look_amount = 100.0f;       // percent
    adjust::Adjustments adjustments;
    sharpen::Sharpening sharpening;
    lens::LensCorrection lens;
    effects::Vignette vignette;
    effects::Grain grain;
    Orientation orientation;
};

// The settings a new frame starts with.
inline ConversionSettings default_settings() { return {}; }

json::Value to_json(const ConversionSettings& s);
// Reads the record as a value of a larger document; missing members take the
// default's values except `process_version`, which is 1.
json::Status read_json(const json::Node& n, ConversionSettings& out);

// Compact text: what the catalogue stores and the bridge carries.
std::string settings_to_json(const ConversionSettings& s);
// Pretty text at `depth` (the layout of the settings inside a preset file).
std::string settings_to_pretty_json(const ConversionSettings& s, int depth = 0);
// One record and nothing else but white space.
std::expected<ConversionSettings, json::Error> settings_from_json(std::string_view text);

}  // namespace corvel_engine::settings
