/*
 * Builds the detection parameters for a kind of film and a sensitivity slider. for_film_at starts
 * from the defaults, lets apply_kind overwrite what the kind changes, and finishes with at_slider,
 * which sets the three threshold fields from a table. The numeric value of FilmKind is the row
 * index into that table, so the enum and the rows must keep the same order.
 */
#include "engine/dust/params.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/numeric.hpp"

namespace corvel_engine::dust {

namespace {

using Table = std::array<float, 12>;

// Word 0: the kind's threshold base; words 1..11: `min_strength` at slider
// 0, 10, ... 100. Each row falls (or stays level) as the slider rises, so a
// higher slider never asks more of a speck.
constexpr std::array<Table, 4> threshold_tables{{
    {4.0f, 6.85f, 5.7f, 5.25f, 4.75f, 4.2f, 3.9f, 3.6f, 3.25f, 2.8f, 2.5f, 2.15f},  // ColorNegative
    {9.0f, 3.7f, 3.4f, 3.2f, 3.05f, 2.85f, 2.7f, 2.55f, 2.25f, 2.1f, 2.0f, 1.85f},  // Slide
    {3.5f, 8.0f, 8.0f, 8.0f, 7.95f, 7.3f, 6.9f, 5.9f, 4.85f, 4.3f, 3.9f, 3.4f},     // BlackAndWhite
    {3.5f, 3.1f, 2.8f, 2.75f, 2.5f, 2.4f, 2.3f, 2.15f, 2.0f, 1.85f, 1.8f, 1.7f},    // Positive
}};

const Table& table_of(FilmKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    // A byte that names no kind reads as the default search's kind.
    return threshold_tables[i < threshold_tables.size() ? i : 0];
}

float table_value(const Table& t, float slider) {
    // NaN is replaced before the cast to an index below, and reads as the middle of the slider.
    const float s = std::isnan(slider) ? 50.0f : num::clamp(slider, 0.0f, 100.0f);
    const float h = s / 10.0f;
    // The cap keeps t[2 + i] inside the table: slider 100 becomes segment 9 with fraction 1 and
    // returns the last word.
    const float whole = std::min(std::floor(h), 9.0f);
    const float frac = h - whole;
    const auto i = static_cast<std::size_t>(whole);
    const float a = t[1 + i];
    if (frac <= 0.0f) return a;
    const float b = t[2 + i];
    if (frac >= 1.0f) return b;
    // Holds rounding within the two stops, so the result cannot step outside its segment.
    return num::clamp(a + (b - a) * frac, std::min(a, b), std::max(a, b));
}

// Everything but the threshold base, slope and `min_strength` that a kind
// changes from the defaults.
void apply_kind(DustParams& p, FilmKind kind) {
    // A value that matches no case leaves the defaults in place, while its thresholds still come
    // from row 0.
    switch (kind) {
        case FilmKind::ColorNegative:
            p.min_area = 2;
            p.max_neighbours = no_neighbour_limit;
            p.max_radius = 0.00588947f;
            p.max_elongation = 7.295513f;
            p.min_fill = 0.20084096f;
            p.large_size = 19.27199f;
            p.large_min_fill = 0.7212084f;
            p.large_min_peak = 2.2231514f;
            p.min_drop_ratio = 0.72f;
            p.min_drop = 0.15f;
            p.max_busyness = 1.8f;
            p.max_edge_width = 5.7320476f;
            p.crowd_radius = 15.360002f;
            break;
        case FilmKind::Slide:
            p.min_area = 2;
            p.max_neighbours = 17;
            p.max_radius = 0.0031882036f;
            p.max_elongation = 5.4510126f;
            p.min_fill = 0.43859825f;
            p.large_size = 8.263981f;
            p.large_min_fill = 0.41837716f;
            p.large_min_peak = 1.077875f;
            p.min_drop_ratio = 0.4066694f;
            p.min_drop = 0.4706391f;
            p.max_busyness = 2.8396306f;
            p.max_edge_width = 5.6135826f;
            p.crowd_radius = 59.079483f;
            break;
        // This kind and Positive set three fields only; the other limits stay at their defaults.
        case FilmKind::BlackAndWhite:
            p.min_area = 3;
            p.max_neighbours = 29;
            p.crowd_radius = 11.214947f;
            break;
        case FilmKind::Positive:
            p.min_area = 3;
            p.max_neighbours = 22;
            p.crowd_radius = 41.25345f;
            break;
    }
}

}  // namespace

SliderThreshold slider_to_threshold(FilmKind kind, float slider) {
    const Table& t = table_of(kind);
    return {t[0], table_value(t, slider)};
}

// Works on a copy and keeps every other field, so parameters tuned by hand survive a slider
// change. The slope is reset so that none carries over from the original.
DustParams DustParams::at_slider(FilmKind kind, float slider) const {
    DustParams p = *this;
    const SliderThreshold st = slider_to_threshold(kind, slider);
    p.threshold_base = st.base;
    p.threshold_slope = 0.0f;
    p.min_strength = st.min_strength;
    return p;
}

DustParams DustParams::for_film_at(FilmKind kind, float slider) {
    DustParams p;
    apply_kind(p, kind);
    return p.at_slider(kind, slider);
}

// Slider 50 falls on a stop, so ColorNegative gets base 4.0 and min_strength 3.9 without
// interpolation.
DustParams DustParams::for_film(FilmKind kind) {
    return for_film_at(kind, 50.0f);
}

}  // namespace corvel_engine::dust
