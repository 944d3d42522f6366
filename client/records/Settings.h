// Everything a user sets for one frame (`ConversionSettings`), with the
// enumerations and records it is made of. The client never makes settings
// from nothing: they come from the engine and are edited field by field.
// Nothing here checks a range: the ranges noted are what the engine expects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "client/records/Basics.h"
#include "client/records/Looks.h"
#include "client/records/Spots.h"

namespace CorvelCore {

// Where the film base comes from: measured, measured in a picked rectangle,
// or given.
struct BaseSetting {
    struct Auto {
        static constexpr auto layout() { return std::tuple{}; }
    };
    struct Rect {
        float x;
        float y;
        float w;
        float h;
        static constexpr auto layout() { return std::tuple{&Rect::x, &Rect::y, &Rect::w, &Rect::h}; }
    };
    struct Values {
        Rgb rgb;
        static constexpr auto layout() { return std::tuple{&Values::rgb}; }
    };

    std::variant<Auto, Rect, Values> value;

    static constexpr std::string_view wireName = "BaseSetting";
};

enum class BalanceMode : std::uint8_t { filmBorder, autoLevels };
constexpr EnumInfo enumInfo(BalanceMode) { return {"BalanceMode", 2}; }

// The light the scan was made with.
enum class ScanLight : std::uint8_t { whiteLed, highCriLed, rgbNarrowband, screen, daylight, tungsten };
constexpr EnumInfo enumInfo(ScanLight) { return {"ScanLight", 6}; }

// The film dyes the computed colour profile assumes; one case, still
// written as its tag.
enum class DyeSet : std::uint8_t { genericC41 };
constexpr EnumInfo enumInfo(DyeSet) { return {"DyeSet", 1}; }

// Levels on 0..1: input black and white, midtone gamma (1 neutral), output
// black and white.
struct Levels {
    float inBlack;
    float inWhite;
    float gamma;
    float outBlack;
    float outWhite;

    static constexpr std::string_view wireName = "Levels";
    static constexpr auto layout() {
        return std::tuple{&Levels::inBlack, &Levels::inWhite, &Levels::gamma, &Levels::outBlack, &Levels::outWhite};
    }
};

struct LevelsSet {
    Levels rgb;
    Levels red;
    Levels green;
    Levels blue;

    static constexpr std::string_view wireName = "LevelsSet";
    static constexpr auto layout() {
        return std::tuple{&LevelsSet::rgb, &LevelsSet::red, &LevelsSet::green, &LevelsSet::blue};
    }
};

// Point curves in display gamma; an empty curve is straight.
struct Curves {
    std::vector<Point> rgb;
    std::vector<Point> red;
    std::vector<Point> green;
    std::vector<Point> blue;

    static constexpr std::string_view wireName = "Curves";
    static constexpr auto layout() { return std::tuple{&Curves::rgb, &Curves::red, &Curves::green, &Curves::blue}; }
};

// Per-band shifts, one value per band (red, orange, yellow, green, aqua,
// blue, purple, magenta), carried with whatever count they have.
struct Hsl {
    std::vector<float> hue;
    std::vector<float> saturation;
    std::vector<float> luminance;

    static constexpr std::string_view wireName = "Hsl";
    static constexpr auto layout() { return std::tuple{&Hsl::hue, &Hsl::saturation, &Hsl::luminance}; }
};

struct Wheel {
    float hue;
    float saturation;
    float luminance;

    static constexpr std::string_view wireName = "Wheel";
    static constexpr auto layout() { return std::tuple{&Wheel::hue, &Wheel::saturation, &Wheel::luminance}; }
};

struct ColorGrading {
    Wheel shadows;
    Wheel midtones;
    Wheel highlights;
    Wheel global;
    float blending;
    float balance;

    static constexpr std::string_view wireName = "ColorGrading";
    static constexpr auto layout() {
        return std::tuple{&ColorGrading::shadows, &ColorGrading::midtones, &ColorGrading::highlights,
                          &ColorGrading::global,  &ColorGrading::blending, &ColorGrading::balance};
    }
};

struct Adjustments {
    LevelsSet levels;
    Curves curves;
    Hsl hsl;
    ColorGrading grading;

    static constexpr std::string_view wireName = "Adjustments";
    static constexpr auto layout() {
        return std::tuple{&Adjustments::levels, &Adjustments::curves, &Adjustments::hsl, &Adjustments::grading};
    }
};

// A rectangle in fractions of the scan, before orientation.
struct CropRect {
    float x0;
    float y0;
    float x1;
    float y1;

    static constexpr std::string_view wireName = "CropRect";
    static constexpr auto layout() { return std::tuple{&CropRect::x0, &CropRect::y0, &CropRect::x1, &CropRect::y1}; }
};

// The quarter turns and flips that show the image upright.
struct Orientation {
    std::uint8_t quarterTurns;
    bool flipHorizontal;
    bool flipVertical;

    static constexpr std::string_view wireName = "Orientation";
    static constexpr auto layout() {
        return std::tuple{&Orientation::quarterTurns, &Orientation::flipHorizontal, &Orientation::flipVertical};
    }
};

// How the scan was made, for the computed colour profile.
struct ScanProfile {
    bool enabled;
    ScanLight light;
    DyeSet dyes;

    static constexpr std::string_view wireName = "ScanProfile";
    static constexpr auto layout() { return std::tuple{&ScanProfile::enabled, &ScanProfile::light, &ScanProfile::dyes}; }
};

// `amount` 0-150 (0 off), `radius` 0.5-3 pixels, `masking` 0-100.
struct Sharpening {
    float amount;
    float radius;
    float masking;

    static constexpr std::string_view wireName = "Sharpening";
    static constexpr auto layout() { return std::tuple{&Sharpening::amount, &Sharpening::radius, &Sharpening::masking}; }
};

// `flatField` names a calibration of the catalogue; the sliders are
// -100..100, `vignettingMidpoint` 0-100.
struct LensCorrection {
    std::optional<std::string> flatField;
    float vignetting;
    float vignettingMidpoint;
    float distortion;
    float redCyan;
    float blueYellow;

    static constexpr std::string_view wireName = "LensCorrection";
    static constexpr auto layout() {
        return std::tuple{&LensCorrection::flatField,  &LensCorrection::vignetting, &LensCorrection::vignettingMidpoint,
                          &LensCorrection::distortion, &LensCorrection::redCyan,    &LensCorrection::blueYellow};
    }
};

struct Vignette {
    float amount;
    float midpoint;
    float roundness;
    float feather;
    float highlights;

    static constexpr std::string_view wireName = "Vignette";
    static constexpr auto layout() {
        return std::tuple{&Vignette::amount, &Vignette::midpoint, &Vignette::roundness, &Vignette::feather,
                          &Vignette::highlights};
    }
};

struct Grain {
    float amount;
    float size;
    float roughness;

    static constexpr std::string_view wireName = "Grain";
    static constexpr auto layout() { return std::tuple{&Grain::amount, &Grain::size, &Grain::roughness}; }
};

struct ConversionSettings {
    std::uint32_t processVersion;
    FilmType filmType;
    BaseSetting base;
    BalanceMode balance;
    float analysisMargin;
    float blackPercentile;
    float whitePercentile;
    float exposure;
    std::optional<float> autoExposure;
    std::optional<float> autoColor;
    float contrast;
    float highlights;
    float shadows;
    float whites;
    float blacks;
    float cyanRed;
    float magentaGreen;
    float yellowBlue;
    float saturation;
    std::optional<Point> neutralPoint;
    std::optional<Rgb> slopes;
    std::optional<float> rollRange;
    std::optional<std::string> filmStock;
    std::optional<std::vector<float>> densityMatrix;
    ScanProfile profile;
    bool autoCrop;
    std::optional<CropRect> crop;
    float straighten;
    std::vector<Spot> spots;
    std::optional<Look> look;
    float lookAmount;
    Adjustments adjustments;
    Sharpening sharpening;
    LensCorrection lens;
    Vignette vignette;
    Grain grain;
    Orientation orientation;
    // The shape asked for the crop: width over height in pixels, before the
    // picture is turned. The engine crops to the largest box of that shape in
    // `crop`, or without one in what the frame keeps uncropped, at every
    // angle and lens correction. Absent: the crop keeps its own shape.
    std::optional<float> cropRatio;

    static constexpr std::string_view wireName = "ConversionSettings";
    static constexpr auto layout() {
        using S = ConversionSettings;
        return std::tuple{&S::processVersion, &S::filmType,     &S::base,          &S::balance,
                          &S::analysisMargin, &S::blackPercentile, &S::whitePercentile, &S::exposure,
                          &S::autoExposure,   &S::autoColor,    &S::contrast,      &S::highlights,
                          &S::shadows,        &S::whites,       &S::blacks,        &S::cyanRed,
                          &S::magentaGreen,   &S::yellowBlue,   &S::saturation,    &S::neutralPoint,
                          &S::slopes,         &S::rollRange,    &S::filmStock,     &S::densityMatrix,
                          &S::profile,        &S::autoCrop,     &S::crop,          &S::straighten,
                          &S::spots,          &S::look,         &S::lookAmount,    &S::adjustments,
                          &S::sharpening,     &S::lens,         &S::vignette,      &S::grain,
                          &S::orientation,    &S::cropRatio};
    }
};

CORVEL_CORE_VALUE(BaseSetting);
CORVEL_CORE_VALUE(Levels);
CORVEL_CORE_VALUE(LevelsSet);
CORVEL_CORE_VALUE(Curves);
CORVEL_CORE_VALUE(Hsl);
CORVEL_CORE_VALUE(Wheel);
CORVEL_CORE_VALUE(ColorGrading);
CORVEL_CORE_VALUE(Adjustments);
CORVEL_CORE_VALUE(CropRect);
CORVEL_CORE_VALUE(Orientation);
CORVEL_CORE_VALUE(ScanProfile);
CORVEL_CORE_VALUE(Sharpening);
CORVEL_CORE_VALUE(LensCorrection);
CORVEL_CORE_VALUE(Vignette);
CORVEL_CORE_VALUE(Grain);
CORVEL_CORE_VALUE(ConversionSettings);

}  // namespace CorvelCore
