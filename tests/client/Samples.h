// Record values for the client tests: the plainest settings (every optional
// absent, no spots, straight curves) and values with every optional present.
#pragma once

#include <string>

#include "client/records/Analysis.h"
#include "client/records/Catalog.h"
#include "client/records/Metadata.h"
#include "client/records/Settings.h"

namespace ClientTest {

using namespace CorvelCore;

// Maps 0 to 1 onto itself with gamma 1, so input and output agree.
inline Levels neutralLevels() { return {.inBlack = 0, .inWhite = 1, .gamma = 1, .outBlack = 0, .outWhite = 1}; }

// The empty braces leave curves and hsl at their members' defaults. `fullSettings` later fills one
// part of each on top of this.
inline Adjustments plainAdjustments() {
    const Wheel w{.hue = 0, .saturation = 0, .luminance = 0};
    return {.levels = {neutralLevels(), neutralLevels(), neutralLevels(), neutralLevels()},
            .curves = {},
            .hsl = {},
            .grading = {.shadows = w, .midtones = w, .highlights = w, .global = w, .blending = 50, .balance = 0}};
}

// The base that `fullSettings` starts from, so a change here shows in both samples. Designated
// initialisers must follow the declaration order of the struct, and a field left out silently
// takes its default. Neutral doesn't mean zero throughout: lookAmount is 1 and several midpoints
// are 50.
inline ConversionSettings plainSettings() {
    return {.processVersion = 3,
            .filmType = FilmType::colorNegative,
            .base = {BaseSetting::Auto{}},
            .balance = BalanceMode::filmBorder,
            .analysisMargin = 0.05f,
            .blackPercentile = 0.1f,
            .whitePercentile = 99.9f,
            .exposure = 0,
            .autoExposure = std::nullopt,
            .autoColor = std::nullopt,
            .contrast = 0,
            .highlights = 0,
            .shadows = 0,
            .whites = 0,
            .blacks = 0,
            .cyanRed = 0,
            .magentaGreen = 0,
            .yellowBlue = 0,
            .saturation = 0,
            .neutralPoint = std::nullopt,
            .slopes = std::nullopt,
            .rollRange = std::nullopt,
            .filmStock = std::nullopt,
            .densityMatrix = std::nullopt,
            .profile = {.enabled = false, .light = ScanLight::whiteLed, .dyes = DyeSet::genericC41},
            .autoCrop = true,
            .crop = std::nullopt,
            .straighten = 0,
            .spots = {},
            .look = std::nullopt,
            .lookAmount = 1,
            .adjustments = plainAdjustments(),
            .sharpening = {.amount = 0, .radius = 1, .masking = 0},
            .lens = {.flatField = std::nullopt,
                     .vignetting = 0,
                     .vignettingMidpoint = 50,
                     .distortion = 0,
                     .redCyan = 0,
                     .blueYellow = 0},
            .vignette = {.amount = 0, .midpoint = 50, .roundness = 0, .feather = 50, .highlights = 0},
            .grain = {.amount = 0, .size = 25, .roughness = 50},
            .orientation = {.quarterTurns = 0, .flipHorizontal = false, .flipVertical = false},
            .cropRatio = std::nullopt};
}

// The 16 hex digits at 4 bits each make 64 bits, as many as the 8 by 8 cells; change size and
// string together.
inline SpotMask sampleMask() {
    return {.x0 = 0.1f, .y0 = 0.2f, .x1 = 0.3f, .y1 = 0.4f, .width = 8, .height = 8, .bits = "00ff00ff00ff00ff"};
}

// The four curves have two points, one point and none, so sequences of different lengths follow
// one another. The matrix is the nine values of a 3 by 3 identity, and the negative saturation
// brings in a sign.
inline Look sampleLook() {
    return {.id = "look.portra",
            .name = "Portra",
            .description = "Warm skin",
            .creator = "Orvane",
            .formatVersion = 1,
            .monochrome = false,
            .curveRgb = {{0, 0}, {1, 1}},
            .curveR = {{0.5f, 0.55f}},
            .curveG = {},
            .curveB = {},
            .matrix = std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1},
            .saturation = -5};
}

// Feather and opacity are written out as 0 here, while the second spot in `fullSettings` leaves
// them to their defaults, so the two forms meet in one list.
inline Spot fullSpot() {
    return {.x = 0.5f,
            .y = 0.25f,
            .radius = 0.01f,
            .source = Point{0.6f, 0.3f},
            .fill = true,
            .mask = sampleMask(),
            .path = {{0.5f, 0.25f}, {0.55f, 0.3f}},
            .exact = true,
            .feather = 0.0f,
            .opacity = 0.0f,
            .hidden = true};
}

// Every optional present, every sequence filled, every case with payload.
inline ConversionSettings fullSettings() {
    // Fields not assigned below keep their plain value; contrast, for one, stays 0.
    ConversionSettings s = plainSettings();
    s.filmType = FilmType::slide;
    // The plain sample uses the Auto case, this one the case that carries a colour, so together
    // they cover a choice with and without payload.
    s.base = {BaseSetting::Values{Rgb{0.8f, 0.5f, 0.3f}}};
    s.balance = BalanceMode::autoLevels;
    s.exposure = -0.5f;
    s.autoExposure = 0.25f;
    s.autoColor = 25;
    s.neutralPoint = Point{0.5f, 0.5f};
    s.slopes = Rgb{1.1f, 1.0f, 0.9f};
    s.rollRange = 2.5f;
    s.filmStock = "Kodak Portra 400";
    s.densityMatrix = std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    s.profile = {.enabled = true, .light = ScanLight::tungsten, .dyes = DyeSet::genericC41};
    s.crop = CropRect{0.1f, 0.1f, 0.9f, 0.9f};
    s.cropRatio = 1.5f;
    // A filled spot is followed by a sparse one. If reading the first took a byte too many or too
    // few, the second would come out wrong.
    s.spots = {fullSpot(), Spot{.x = 0.1f, .y = 0.1f, .radius = 0.02f, .source = std::nullopt}};
    s.look = sampleLook();
    s.adjustments.curves.rgb = {{0, 0}, {0.5f, 0.6f}, {1, 1}};
    // Round brackets make eight values of 10. Braces would make a list of two values, 8 and 10.
    s.adjustments.hsl.hue = std::vector<float>(8, 10.0f);
    s.lens.flatField = "calibration-1";
    s.orientation = {.quarterTurns = 3, .flipHorizontal = true, .flipVertical = false};
    return s;
}

// Numbers differ between neighbouring fields of the same type, so a mix-up shows in a comparison:
// frame starts at 0.05 and picture at 0.1, and sumD holds 1, 2, 3 where sumDm holds 4, 5, 6.
inline Analysis fullAnalysis() {
    return {.base = {0.9f, 0.6f, 0.4f},
            .black = {0.1f, 0.1f, 0.1f},
            .white = {0.95f, 0.9f, 0.85f},
            .autoExposure = 0.3f,
            .frame = CropRect{0.05f, 0.05f, 0.95f, 0.95f},
            .neutralShift = {0.01f, 0, -0.01f},
            .slopes = {1.05f, 1.0f, 0.95f},
            .densityMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1},
            .warnings = {AnalysisWarning::noFilmBorder, AnalysisWarning::bareLightDominant},
            .slopeStats = SlopeStats{.n = 100, .sumM = 50, .sumMm = 30, .sumD = {1, 2, 3}, .sumDm = {4, 5, 6}},
            .autoColor = {0.02f, 0, 0},
            .picture = CropRect{0.1f, 0.1f, 0.9f, 0.9f}};
}

}  // namespace ClientTest
