// The settings records of the bridge: a frame's `ConversionSettings` and the
// records and enumerations it carries (points, adjustments, spots, Looks),
// with the develop `Preset`. They mirror the engine's settings types field for
// field (ffi/convert/settings.hpp converts them) but keep the wire's shapes:
// matrices and HSL bands as sequences of any length. Nothing checks a range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ffi/records/codec_macros.hpp"

namespace corvel_engine::ffi {

enum class FilmType : std::uint8_t { ColorNegative, BlackAndWhite, Slide, Positive };
enum class BalanceMode : std::uint8_t { FilmBorder, AutoLevels };
enum class ScanLight : std::uint8_t { WhiteLed, HighCriLed, RgbNarrowband, Screen, Daylight, Tungsten };
enum class DyeSet : std::uint8_t { GenericC41 };
enum class PresetGroup : std::uint8_t {
    Conversion,
    Tone,
    Color,
    Look,
    Levels,
    Curves,
    Hsl,
    Grading,
    Sharpening,
    Lens,
    Effects,
};

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct BaseSetting {
    struct Auto {
        friend bool operator==(const Auto&, const Auto&) = default;
    };
    struct Rect {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    struct Values {
        Rgb rgb;
        friend bool operator==(const Values&, const Values&) = default;
    };
    std::variant<Auto, Rect, Values> mode;
    friend bool operator==(const BaseSetting&, const BaseSetting&) = default;
};

struct ScanProfile {
    bool enabled = false;
    ScanLight light = ScanLight::WhiteLed;
    DyeSet dyes = DyeSet::GenericC41;
    friend bool operator==(const ScanProfile&, const ScanProfile&) = default;
};

struct CropRect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    friend bool operator==(const CropRect&, const CropRect&) = default;
};

struct Orientation {
    std::uint8_t quarter_turns = 0;
    bool flip_horizontal = false;
    bool flip_vertical = false;
    friend bool operator==(const Orientation&, const Orientation&) = default;
};

struct Sharpening {
    float amount = 0.0f, radius = 0.0f, masking = 0.0f;
    friend bool operator==(const Sharpening&, const Sharpening&) = default;
};

struct LensCorrection {
    std::optional<std::string> flat_field;
    float vignetting = 0.0f;
    float vignetting_midpoint = 0.0f;
    float distortion = 0.0f;
    float red_cyan = 0.0f;
    float blue_yellow = 0.0f;
    friend bool operator==(const LensCorrection&, const LensCorrection&) = default;
};

struct Vignette {
    float amount = 0.0f, midpoint = 0.0f, roundness = 0.0f, feather = 0.0f, highlights = 0.0f;
    friend bool operator==(const Vignette&, const Vignette&) = default;
};

struct Grain {
    float amount = 0.0f, size = 0.0f, roughness = 0.0f;
    friend bool operator==(const Grain&, const Grain&) = default;
};

struct Levels {
    float in_black = 0.0f, in_white = 0.0f, gamma = 0.0f, out_black = 0.0f, out_white = 0.0f;
    friend bool operator==(const Levels&, const Levels&) = default;
};

struct LevelsSet {
    Levels rgb, red, green, blue;
    friend bool operator==(const LevelsSet&, const LevelsSet&) = default;
};

struct Curves {
    std::vector<Point> rgb, red, green, blue;
    friend bool operator==(const Curves&, const Curves&) = default;
};

// One value per hue band; the wire does not fix the count.
struct Hsl {
    std::vector<float> hue, saturation, luminance;
    friend bool operator==(const Hsl&, const Hsl&) = default;
};

struct Wheel {
    float hue = 0.0f, saturation = 0.0f, luminance = 0.0f;
    friend bool operator==(const Wheel&, const Wheel&) = default;
};

struct ColorGrading {
    Wheel shadows, midtones, highlights, global;
    float blending = 0.0f;
    float balance = 0.0f;
    friend bool operator==(const ColorGrading&, const ColorGrading&) = default;
};

struct Adjustments {
    LevelsSet levels;
    Curves curves;
    Hsl hsl;
    ColorGrading grading;
    friend bool operator==(const Adjustments&, const Adjustments&) = default;
};

// A speck's outline: width x height cells over the rectangle, one bit per
// cell as hex text. Carried as it came; the conversion checks it.
struct SpotMask {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::string bits;
    friend bool operator==(const SpotMask&, const SpotMask&) = default;
};

struct Spot {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    std::optional<Point> source;
    bool fill = false;
    std::optional<SpotMask> mask;
    std::vector<Point> path;
    bool exact = false;
    std::optional<float> feather;
    float opacity = 1.0f;
    bool hidden = false;
    friend bool operator==(const Spot&, const Spot&) = default;
};

struct Look {
    std::string id;
    std::string name;
    std::string description;
    std::string creator;
    std::uint32_t format_version = 0;
    bool monochrome = false;
    std::vector<Point> curve_rgb, curve_r, curve_g, curve_b;
    std::optional<std::vector<float>> matrix;  // 9 values row-major
    float saturation = 0.0f;
    friend bool operator==(const Look&, const Look&) = default;
};

struct ConversionSettings {
    std::uint32_t process_version = 0;
    FilmType film_type = FilmType::ColorNegative;
    BaseSetting base;
    BalanceMode balance = BalanceMode::FilmBorder;
    float analysis_margin = 0.0f;
    float black_percentile = 0.0f;
    float white_percentile = 0.0f;
    float exposure = 0.0f;
    std::optional<float> auto_exposure;
    std::optional<float> auto_color;
    float contrast = 0.0f;
    float highlights = 0.0f;
    float shadows = 0.0f;
    float whites = 0.0f;
    float blacks = 0.0f;
    float cyan_red = 0.0f;
    float magenta_green = 0.0f;
    float yellow_blue = 0.0f;
    float saturation = 0.0f;
    std::optional<Point> neutral_point;
    std::optional<Rgb> slopes;
    std::optional<float> roll_range;
    std::optional<std::string> film_stock;
    std::optional<std::vector<float>> density_matrix;  // 9 values row-major
    ScanProfile profile;
    bool auto_crop = false;
    std::optional<CropRect> crop;
    float straighten = 0.0f;
    std::vector<Spot> spots;
    std::optional<Look> look;
    float look_amount = 0.0f;
    Adjustments adjustments;
    Sharpening sharpening;
    LensCorrection lens;
    Vignette vignette;
    Grain grain;
    Orientation orientation;
    // The shape asked for the crop (width over height in pixels, before
    // orientation); last on the wire, after the record's first 37 fields.
    std::optional<float> crop_ratio;
    friend bool operator==(const ConversionSettings&, const ConversionSettings&) = default;
};

// A develop preset; `json` is the preset itself (its `.orvpreset` text).
struct Preset {
    std::string id;
    std::string name;
    std::vector<PresetGroup> groups;
    std::string json;
    friend bool operator==(const Preset&, const Preset&) = default;
};

// Where a value of these records is not a finite number, as a sentence
// naming the field ("exposure is nan"); nothing when every number is finite.
// Settings text cannot hold such a number and still read back.
std::optional<std::string> non_finite(const ConversionSettings& s);
std::optional<std::string> non_finite(const Look& look);
std::optional<std::string> non_finite(const std::vector<Spot>& spots);

CORVEL_FFI_ENUM(FilmType, "FilmType", 4);
CORVEL_FFI_ENUM(BalanceMode, "BalanceMode", 2);
CORVEL_FFI_ENUM(ScanLight, "ScanLight", 6);
CORVEL_FFI_ENUM(DyeSet, "DyeSet", 1);
CORVEL_FFI_ENUM(PresetGroup, "PresetGroup", 11);
CORVEL_FFI_RECORD(Point, "Point");
CORVEL_FFI_RECORD(Rgb, "Rgb");
CORVEL_FFI_RECORD(BaseSetting, "BaseSetting");
CORVEL_FFI_RECORD(ScanProfile, "ScanProfile");
CORVEL_FFI_RECORD(CropRect, "CropRect");
CORVEL_FFI_RECORD(Orientation, "Orientation");
CORVEL_FFI_RECORD(Sharpening, "Sharpening");
CORVEL_FFI_RECORD(LensCorrection, "LensCorrection");
CORVEL_FFI_RECORD(Vignette, "Vignette");
CORVEL_FFI_RECORD(Grain, "Grain");
CORVEL_FFI_RECORD(Levels, "Levels");
CORVEL_FFI_RECORD(LevelsSet, "LevelsSet");
CORVEL_FFI_RECORD(Curves, "Curves");
CORVEL_FFI_RECORD(Hsl, "Hsl");
CORVEL_FFI_RECORD(Wheel, "Wheel");
CORVEL_FFI_RECORD(ColorGrading, "ColorGrading");
CORVEL_FFI_RECORD(Adjustments, "Adjustments");
CORVEL_FFI_RECORD(SpotMask, "SpotMask");
CORVEL_FFI_RECORD(Spot, "Spot");
CORVEL_FFI_RECORD(Look, "Look");
CORVEL_FFI_RECORD(ConversionSettings, "ConversionSettings");
CORVEL_FFI_RECORD(Preset, "Preset");

}  // namespace corvel_engine::ffi
