// Speck detection: finding what looks like dust in a search area of the
// working image.
//
// A speck is a connected patch whose local contrast exceeds a threshold set
// from the measured noise. It is offered only if its size, shape, colour,
// surroundings, rim and crowding all fit dust, it is not already covered by
// one of the frame's spots, and it does not overlap a stronger speck. The
// tests run in a fixed order and the first that fails names the patch's
// fate; with diagnostics on, `detect` returns one record per patch so that
// the fate of each can be inspected.
//
// Distances are in working pixels; candidates leave in fractions of the
// working image (x of the width, y of the height, radius of the long edge),
// which are fractions of the whole scan as well.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/dust/contrast.hpp"
#include "engine/dust/spot.hpp"

namespace corvel_engine::dust {

struct DustParams;

// Which polarity of speck is looked for; contrast c is positive where a
// pixel is darker than its surroundings.
enum class DustLooks : std::uint8_t {
    Dark = 0,    // seeds where c > threshold
    Bright = 1,  // seeds where -c > threshold
    Either = 2,  // seeds where |c| > threshold
};

// A speck offered to the user.
struct DustCandidate {
    float x = 0.0f;                // centre, fraction of the width
    float y = 0.0f;                // centre, fraction of the height
    float radius = 0.0f;           // fraction of the long edge
    float strength = 0.0f;         // peak contrast / threshold: 1 is just at the threshold
    std::optional<SpotMask> mask;  // the speck's outline
    friend bool operator==(const DustCandidate&, const DustCandidate&) = default;
};

enum class Diagnostics : std::uint8_t {
    Off = 0,       // record nothing
    Measured = 1,  // a record for every patch that passes the size tests
    All = 2,       // also too large and too small patches, and every measurement of rejected ones
};

// The fate of a patch, in the order the tests run.
enum class Reason : std::uint8_t {
    TooLarge = 0,     // more pixels than the area limit
    TooSmall = 1,     // fewer than `min_area` pixels
    Elongated = 2,    // long / short side of the box above `max_elongation`
    Sparse = 3,       // fills less than `min_fill` of its box
    LargeSparse = 4,  // large, and fills less than `large_min_fill`
    LargeWeak = 5,    // large, and peak below `large_min_peak` x threshold
    Weak = 6,         // strength below `min_strength`
    Faint = 7,        // strongest channel drop below `min_drop`
    ChannelFlat = 8,  // some channel does not drop
    Coloured = 9,     // colour search, weakest / strongest drop below `min_drop_ratio`
    Busy = 10,        // busyness at least `max_busyness` x noise
    SoftEdge = 11,    // no sharp rim, or a rim wider than `max_edge_width`
    Crowded = 12,     // `max_neighbours` or more other dips within `crowd_radius`
    Healed = 13,      // overlaps one of the frame's spots
    Overlaps = 14,    // overlaps a stronger speck already taken
    OverLimit = 15,   // the limit of candidates was reached before it
    Kept = 16,        // returned as a candidate
};

// One diagnostic record per examined patch; the optional measurements are
// absent until they ran.
struct DipInfo {
    std::optional<std::size_t> candidate_index;  // position among the returned candidates
    std::optional<std::array<float, 3>> drops;   // channel drops
    std::optional<float> max_drop;
    std::optional<float> drop_ratio;  // weakest / strongest drop
    std::optional<float> busy_ratio;  // busyness / noise
    std::optional<bool> edge_sharp;
    float edge_px = 0.0f;              // rim width
    std::size_t area = 0;              // pixels
    std::size_t neighbours = 0;        // other dips within `crowd_radius`
    std::array<float, 2> centre{};     // fractions of width and height
    std::array<float, 2> centre_px{};  // pixel centroid + 0.5
    float polarity = 1.0f;             // +1 dark, -1 bright
    float box_width = 0.0f;
    float box_height = 0.0f;
    float elongation = 0.0f;    // long / short side of the box
    float fill_share = 0.0f;    // pixels / box area
    float peak_ratio = 0.0f;    // peak / threshold
    float equiv_radius = 0.0f;  // sqrt(pixels / pi)
    bool is_large = false;      // a box side above `large_size`
    Reason reason = Reason::Kept;
};

struct Detection {
    std::vector<DustCandidate> candidates;   // strongest first
    std::vector<DipInfo> dips;               // empty with diagnostics off
    std::vector<std::size_t> accepted;       // per candidate, the index of its record in `dips`
    PixelRect rect_px;                       // the search rectangle in working pixels
    std::array<std::size_t, 2> work_dims{};  // working width and height
    float noise_level = 0.0f;                // 0 when the search area was too small
    float threshold = 0.0f;
};

// A search rectangle in fractions: x of the width, y of the height; x1, y1
// at the far edges.
struct SearchRect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 1.0f;
    float y1 = 1.0f;
};

inline constexpr std::size_t no_limit = std::numeric_limits<std::size_t>::max();

// The specks of `rect` in the context's working image, strongest first, at
// most `limit`. `colour` is false for monochrome film (a higher threshold, no
// colour test); `sensitivity` runs 0..100; only the spots' position and
// radius are read. A rectangle 8 working pixels wide or high or less gives
// nothing (noise level and threshold 0).
Detection detect(const DustParams& params, const SearchContext& ctx, SearchRect rect, DustLooks looks, bool colour,
                 float sensitivity, std::span<const Spot> spots, std::size_t limit, Diagnostics diagnostics);

// `detect` with the noise level of the same context and rectangle already
// measured: repeated searches of one area at several sensitivities share it.
Detection detect_with_noise(const DustParams& params, const SearchContext& ctx, SearchRect rect, DustLooks looks,
                            bool colour, float sensitivity, std::span<const Spot> spots, std::size_t limit,
                            Diagnostics diagnostics, float noise_level);

// The working-pixel rectangle `detect` searches for `rect`: fractions held to
// 0..1, scaled, truncated and capped at the size.
PixelRect pixel_rect(SearchRect rect, std::size_t width, std::size_t height);

}  // namespace corvel_engine::dust
