// What the engine measured on one frame.
//
// An `Analysis` is made once for a frame and its current settings, kept with
// the frame (next to its analysis key) and handed back unchanged to every
// later conversion of that frame — previews, zoom tiles, export — so the
// exported file matches what was shown and a roll can share one film base,
// range and slope set.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"
#include "engine/settings/scan.hpp"

namespace corvel_engine::analysis {

enum class AnalysisWarning : std::uint8_t {
    BaseNearClipping,   // "base_near_clipping": the film base lies near the sensor's clipping level
    NoFilmBorder,       // "no_film_border": too little film border to measure the base on
    BareLightDominant,  // "bare_light_dominant": bare light past the film edge filled the brightest samples
};

// Straight-line regression sums of one frame's density samples, pooled over a roll.
struct SlopeStats {
    double n = 0.0;
    double sum_m = 0.0;
    double sum_mm = 0.0;
    std::array<double, 3> sum_d{};
    std::array<double, 3> sum_dm{};

    // The centred sums of the fit: Sxx and Sxy per channel.
    struct Centered {
        double sxx = 0.0;
        std::array<double, 3> sxy{};
    };

    // (Defined with the slope fit, slope_stats.cpp.) The sums over the
    // density triples whose mean density m exceeds 0.25.
    static SlopeStats from_densities(std::span<const std::array<float, 3>> triples);
    Centered centered() const;
    // The fitted slopes pulled towards `prior`, mean 1; the prior alone when
    // fewer than 1000 triples were fitted or m did not vary.
    Rgb slopes_toward(const Rgb& prior) const;

    friend bool operator==(const SlopeStats&, const SlopeStats&) = default;
};

inline constexpr Mat3f identity3{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};

struct Analysis {
    Rgb base{1.0f, 1.0f, 1.0f};           // film base, the measured image's linear RGB
    Rgb black;                            // black point per channel
    Rgb white{1.0f, 1.0f, 1.0f};          // white point per channel
    float auto_exposure = 0.0f;           // negatives: automatic exposure
    std::optional<settings::CropRect> frame;  // detected film frame, scan fractions
    Rgb neutral_shift;                    // negatives: neutral correction
    Rgb slopes{1.0f, 1.0f, 1.0f};         // dye-layer slopes, mean 1
    Mat3f density_matrix = identity3;     // identity = none
    std::vector<AnalysisWarning> warnings;  // in the order raised
    std::optional<SlopeStats> slope_stats;  // process 2 negatives
    Rgb auto_color;                       // process 2: automatic colour shift applied
    std::optional<settings::CropRect> picture;  // process 3 negatives: picture inside the rebate

    friend bool operator==(const Analysis&, const Analysis&) = default;
};

// A pixel rectangle of an image; x1 and y1 are exclusive.
struct FrameRect {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const FrameRect&, const FrameRect&) = default;

    // The rectangle in fractions of an image of that size (each taken as at least 1).
    settings::CropRect normalized(std::uint32_t image_width, std::uint32_t image_height) const;
    // Moves each edge inwards by `margin` (held within 0..0.45) of the size;
    // the result is always at least one pixel wide and high.
    FrameRect inset(float margin) const;
};

std::string_view warning_text(AnalysisWarning w);

json::Value to_json(AnalysisWarning w);
json::Value to_json(const SlopeStats& s);
json::Value to_json(const Analysis& a);
json::Status read_json(const json::Node& n, AnalysisWarning& out);
json::Status read_json(const json::Node& n, SlopeStats& out);
json::Status read_json(const json::Node& n, Analysis& out);

// Compact text; equal analyses give equal text (it is part of render cache
// keys). Values that are not finite are written as null.
std::string analysis_to_json(const Analysis& a);
std::expected<Analysis, json::Error> analysis_from_json(std::string_view text);

}  // namespace corvel_engine::analysis
