// The tuning of dust detection, the clone-source suggestion, the dust view
// and spot healing, in one plain value record.
//
// Distances are in working pixels (pixels of the reduced copy a search works
// on, long edge at most `work_size`); the noise is the robust noise level of
// the local-contrast image, in natural-log units of brightness; a speck's
// radius r is that of a disc of the speck's pixel area.
//
// The default record serves the rising search (colour and black-and-white
// negatives, positives), the dust view, the suggestion and healing; there the
// sensitivity slider moves the speck threshold itself. A record made for a
// film kind (the slide search) keeps the threshold fixed at `threshold_base`
// x noise and lets the slider move `min_strength` instead, along a table of
// eleven steps per kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace corvel_engine::dust {

// The kind of film detection is tuned for. Not in the order of the settings'
// film types.
enum class FilmKind : std::uint8_t {
    ColorNegative = 0,  // dark specks, colour
    Slide = 1,          // dark specks, colour
    BlackAndWhite = 2,  // dark specks, monochrome
    Positive = 3,       // dark or bright specks, colour
};

// `max_neighbours` at this value sets no limit on crowding.
inline constexpr std::size_t no_neighbour_limit = std::numeric_limits<std::size_t>::max();

struct DustParams {
    // Distances beyond r of the four rings sampled for busyness.
    std::array<float, 4> busy_rings{4.0f, 8.0f, 13.0f, 19.0f};
    std::size_t contrast_radius = 12;    // half-width of the local-contrast box (side 25)
    std::size_t noise_block = 48;        // side of the blocks of the noise estimate
    std::size_t noise_quantile = 4;      // noise from the block median at n / this of n sorted
    std::size_t min_area = 3;            // smallest speck, pixels
    std::size_t max_neighbours = 3;      // dropped with this many other dips near; no_neighbour_limit: none
    std::size_t source_directions = 12;  // directions tried by the source suggestion
    std::uint32_t work_size = 4200;      // long edge of the working copy, at most
    float noise_floor = 0.004f;          // the noise level is never below this
    float noise_fallback = 0.05f;        // noise when the area holds no whole block
    float threshold_base = 9.0f;         // threshold = (base - sensitivity * slope) * noise
    float threshold_slope = 5.0f;
    float threshold_floor = 0.06f;  // before the monochrome factor
    float mono_factor = 1.3f;       // threshold factor of a monochrome search
    float grow_fraction = 0.5f;     // a speck grows over contrast above this x threshold
    float max_radius = 0.006f;      // largest speck radius, fraction of the long edge
    float max_elongation = 3.0f;    // long / short side of the bounding box, at most
    float min_fill = 0.35f;         // share of its bounding box a speck fills, at least
    float large_size = 8.0f;        // a box side longer than this makes a speck large
    float large_min_fill = 0.6f;    // fill share of a large speck, at least
    float large_min_peak = 2.0f;    // peak of a large speck, at least this x threshold
    float min_strength = 0.0f;      // peak / threshold, at least
    float drop_ring_gap = 3.0f;     // channel drops measured this far beyond r
    float min_drop_ratio = 0.72f;   // colour search: weakest / strongest drop, at least
    float min_drop = 0.15f;         // strongest channel drop, at least (log units)
    float max_busyness = 1.8f;      // busyness below this x noise
    float max_edge_width = 3.0f;    // 20 % to 80 % width of the rim, at most
    float edge_reach = 7.0f;        // the rim profile runs out to r + this
    float crowd_radius = 40.0f;     // other dips within this count as neighbours
    float radius_scale = 1.4f;      // offered radius (r * scale + pad) / long edge
    float radius_pad = 1.5f;
    float feather_inner = 0.8f;    // healing: blend inner edge, radii, without feather
    float feather_outer = 1.25f;   // healing: blend outer edge, radii, without feather
    float source_distance = 2.6f;  // source suggestion: candidates this many radii away
    float ring_factor = 1.6f;      // outer radius of compared rings, radii
    float gain_min = 0.25f;        // healing: per-channel colour gain limits
    float gain_max = 4.0f;
    float min_heal_radius = 1.0f;    // healing: smallest radius, pixels
    float min_source_radius = 1.5f;  // source suggestion: smallest radius, pixels

    friend bool operator==(const DustParams&, const DustParams&) = default;

    // The defaults with the kind's own values, the kind's threshold base, no
    // slope, and `min_strength` from the kind's table at `slider` (0..100).
    static DustParams for_film_at(FilmKind kind, float slider);
    // for_film_at(kind, 50).
    static DustParams for_film(FilmKind kind);
    // A copy with only the threshold base, slope and `min_strength` set as
    // for_film_at does.
    DustParams at_slider(FilmKind kind, float slider) const;
};

struct SliderThreshold {
    float base = 0.0f;          // the kind's threshold base
    float min_strength = 0.0f;  // the kind's table at the slider
    friend bool operator==(const SliderThreshold&, const SliderThreshold&) = default;
};

// The kind's threshold base and its `min_strength` at `slider`: linear
// between the table's steps of 10; a slider that is not a number counts as
// 50, others are held to 0..100.
SliderThreshold slider_to_threshold(FilmKind kind, float slider);

}  // namespace corvel_engine::dust
