// What the engine measures on a frame, guesses about its film, proposes for
// its tone, says about a scan file and renders.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "client/records/Settings.h"

namespace CorvelCore {

enum class AnalysisWarning : std::uint8_t { baseNearClipping, noFilmBorder, bareLightDominant };
constexpr EnumInfo enumInfo(AnalysisWarning) { return {"AnalysisWarning", 3}; }

// A frame's straight-line density sums (process version 2); `sumD` and
// `sumDm` hold red, green and blue.
struct SlopeStats {
    double n;
    double sumM;
    double sumMm;
    std::vector<double> sumD;
    std::vector<double> sumDm;

    static constexpr std::string_view wireName = "SlopeStats";
    static constexpr auto layout() {
        return std::tuple{&SlopeStats::n, &SlopeStats::sumM, &SlopeStats::sumMm, &SlopeStats::sumD, &SlopeStats::sumDm};
    }
};

// What the engine measured on a frame for a given set of settings. The
// `picture` may be left out (absent).
struct Analysis {
    Rgb base;
    Rgb black;
    Rgb white;
    float autoExposure;
    std::optional<CropRect> frame;
    Rgb neutralShift;
    Rgb slopes;
    std::vector<float> densityMatrix;
    std::vector<AnalysisWarning> warnings;
    std::optional<SlopeStats> slopeStats;
    Rgb autoColor;
    std::optional<CropRect> picture = std::nullopt;

    static constexpr std::string_view wireName = "Analysis";
    static constexpr auto layout() {
        using A = Analysis;
        return std::tuple{&A::base,          &A::black,    &A::white,      &A::autoExposure,
                          &A::frame,         &A::neutralShift, &A::slopes, &A::densityMatrix,
                          &A::warnings,      &A::slopeStats, &A::autoColor, &A::picture};
    }
};

struct FilmGuess {
    FilmType filmType;
    bool sure;

    static constexpr std::string_view wireName = "FilmGuess";
    static constexpr auto layout() { return std::tuple{&FilmGuess::filmType, &FilmGuess::sure}; }
};

// The values Auto proposes for the six Tone sliders.
struct AutoTone {
    float exposure;
    float contrast;
    float highlights;
    float shadows;
    float whites;
    float blacks;

    static constexpr std::string_view wireName = "AutoTone";
    static constexpr auto layout() {
        return std::tuple{&AutoTone::exposure, &AutoTone::contrast, &AutoTone::highlights,
                          &AutoTone::shadows,  &AutoTone::whites,   &AutoTone::blacks};
    }
};

// A rendered picture, 8 bits per channel in the order red, green, blue,
// alpha, rows from the top without gaps; `histogram` holds 256 counts each
// for red, green and blue, or none.
struct PreviewImage {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t fullWidth;
    std::uint32_t fullHeight;
    Bytes rgba;
    std::vector<std::uint32_t> histogram;

    // The pixel bytes, when there are exactly `width` x `height` x 4 of them;
    // nothing otherwise. Read the pixels only through this.
    std::optional<std::span<const std::uint8_t>> pixels() const;

    static constexpr std::string_view wireName = "PreviewImage";
    static constexpr auto layout() {
        return std::tuple{&PreviewImage::width,      &PreviewImage::height, &PreviewImage::fullWidth,
                          &PreviewImage::fullHeight, &PreviewImage::rgba,   &PreviewImage::histogram};
    }
};

struct Size {
    std::uint32_t width;
    std::uint32_t height;

    static constexpr std::string_view wireName = "Size";
    static constexpr auto layout() { return std::tuple{&Size::width, &Size::height}; }
};

// How a scan file was read; `orientation` comes from the file's EXIF (none
// for camera RAW files).
struct ScanInfo {
    std::uint32_t width;
    std::uint32_t height;
    bool isCameraRaw;
    std::string make;
    std::string model;
    std::optional<std::string> note;
    Orientation orientation;

    static constexpr std::string_view wireName = "ScanInfo";
    static constexpr auto layout() {
        return std::tuple{&ScanInfo::width, &ScanInfo::height, &ScanInfo::isCameraRaw, &ScanInfo::make,
                          &ScanInfo::model, &ScanInfo::note,   &ScanInfo::orientation};
    }
};

CORVEL_CORE_VALUE(SlopeStats);
CORVEL_CORE_VALUE(Analysis);
CORVEL_CORE_VALUE(FilmGuess);
CORVEL_CORE_VALUE(AutoTone);
CORVEL_CORE_VALUE(PreviewImage);
CORVEL_CORE_VALUE(Size);
CORVEL_CORE_VALUE(ScanInfo);

}  // namespace CorvelCore
