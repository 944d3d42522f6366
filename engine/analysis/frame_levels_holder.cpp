// The holder round the film, told by its level: as a narrow cluster or a
// spike of the scan's histogram, or as a ring along the scan's edges.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/analysis/frame_levels.hpp"
#include "engine/analysis/frame_levels_common.hpp"
#include "engine/analysis/select.hpp"

namespace corvel_engine::analysis::levels {

namespace {

// The histogram of log10 brightness the holder is read from.
constexpr float bin_width = 0.05f;
// The darkest samples set aside as specks before the holder is looked for.
constexpr float speck_share = 0.002f;
// A holder covers at least this share of the scan.
constexpr float least_holder = 0.015f;
// Bins above its peak a flat holder may spread over (0.2 in log10).
constexpr std::size_t flat_bins = 4;
// The film lies at least this many bins (0.15 in log10) above the holder's
// top, with next to nothing between, and covers at least 30 % of the scan.
constexpr std::size_t least_gap_bins = 3;
constexpr float least_film = 0.3f;

// A holder that lets light through may be mottled (grey-brown card varies
// in blotches by 15 % and more) and the densest film may reach below it, so
// that it is neither a narrow cluster nor a spike of the histogram. It is
// still told at the scan's edges, which it lines on all four sides at one
// level (or three, where the next frame on the strip takes the fourth):
// each side flat within its mottle (90 % of its outer lines within
// 0.1 in log10 of their median, beyond a 15 % mottle), the sides'
// medians within that factor of each other, and the brightest side 0.05 in
// log10 darker than the film's brightest inside the ring (its base along the
// holder's inner edge, or its clearest picture: a colour film's picture may
// be hardly brighter than a holder passing 10 %): a rebate running to the
// scan's edges is film base, as bright as the film's brightest, and bare
// light is brighter. The level sits just over the ring's brightest, its
// floor just under the ring's darkest (2nd percentile): film denser than the
// holder is no holder.
constexpr float mottle_share = 0.9f;
constexpr float mottle_top = 0.98f;
constexpr float ring_under_film = 1.1220185f;
constexpr float mottle_margin = 1.05f;

// The lamp's fall along a side of the holder, in log10 a line: the slope of
// the least-squares line through the logs of its (positive) `values` at
// their places `along` it, at most `most_fall` over its `length` either
// way; none (0) where the values give no slope.
float lamp_fall_along(const std::vector<float>& values, const std::vector<float>& along, float most_fall,
                      float length) {
    double sum_t = 0.0, sum_l = 0.0, sum_tt = 0.0, sum_tl = 0.0, count = 0.0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!(values[k] > 0.0f)) continue;
        const double t = along[k], l = std::log10(values[k]);
        sum_t += t;
        sum_l += l;
        sum_tt += t * t;
        sum_tl += t * l;
        count += 1.0;
    }
    const double spread = count * sum_tt - sum_t * sum_t;
    if (!(spread > 0.0 && length > 0.0f)) return 0.0f;
    const float most = most_fall / length;
    return std::clamp(static_cast<float>((count * sum_tl - sum_t * sum_l) / spread), -most, most);
}

}  // namespace

std::optional<Holder> holder_level(const Sampled& s) {
    // Brightness counts as at least 1e-6; only finite samples count.
    // The samples are read four at a time, into four lanes, each with its
    // own darkest and brightest and its own histogram, joined afterwards: a
    // run of samples alike (a holder, a rebate) then waits on no one count.
    // The levels are all positive and finite, their least and most the
    // same whichever lane met them first, and the counts sums.
    constexpr std::size_t lanes = 4;
    std::size_t n = 0;
    std::array<float, lanes> darkest_in{}, brightest_in{};
    darkest_in.fill(std::numeric_limits<float>::max());
    brightest_in.fill(0.0f);
    for (std::size_t k = 0; k < s.values.size(); ++k) {
        const float v = s.values[k];
        if (!std::isfinite(v)) continue;
        ++n;
        float& darkest = darkest_in[k % lanes];
        float& brightest = brightest_in[k % lanes];
        darkest = std::min(darkest, std::max(v, 1e-6f));
        brightest = std::max(brightest, std::max(v, 1e-6f));
    }
    if (n < 400) return std::nullopt;
    float darkest = darkest_in[0], brightest = brightest_in[0];
    for (std::size_t l = 1; l < lanes; ++l) {
        darkest = std::min(darkest, darkest_in[l]);
        brightest = std::max(brightest, brightest_in[l]);
    }
    const float lo = std::log10(darkest);
    const auto bins = static_cast<std::size_t>((std::log10(brightest) - lo) / bin_width) + 2;
    const auto bin_of = [&](float v) {
        return std::min(bins - 1, static_cast<std::size_t>((std::log10(std::max(v, 1e-6f)) - lo) / bin_width));
    };
    std::vector<std::size_t> lane_hist(lanes * bins, 0);
    for (std::size_t k = 0; k < s.values.size(); ++k) {
        if (const float v = s.values[k]; std::isfinite(v)) ++lane_hist[(k % lanes) * bins + bin_of(v)];
    }
    std::vector<std::size_t> hist(bins, 0);
    for (std::size_t l = 0; l < lanes; ++l)
        for (std::size_t b = 0; b < bins; ++b) hist[b] += lane_hist[l * bins + b];

    // The bin of the darkest samples once specks are set aside.
    std::size_t first = 0;
    for (std::size_t seen = 0;
         first + 1 < bins && static_cast<float>(seen + hist[first]) <= speck_share * static_cast<float>(n);) {
        seen += hist[first++];
    }
    // The holder's peak: the fullest bin just above the specks.
    std::size_t peak = first;
    for (std::size_t b = first; b < std::min(bins, first + flat_bins + 1); ++b) {
        if (hist[b] > hist[peak]) peak = b;
    }
    const auto film_above = [&](std::size_t from) {
        std::size_t above = 0;
        for (std::size_t b = from; b < bins; ++b) above += hist[b];
        return static_cast<float>(above) >= least_film * static_cast<float>(n);
    };
    const auto level_at = [&](float bin) { return std::pow(10.0f, lo + bin_width * bin); };

    // Its flat top: bins holding a tenth of the peak or more.
    std::size_t top = peak;
    while (top + 1 < bins && hist[top + 1] * 10 >= hist[peak]) ++top;
    std::size_t mass = 0;
    for (std::size_t b = peak >= 2 ? peak - 2 : 0; b <= top; ++b) mass += hist[b];
    const bool substantial = static_cast<float>(mass) >= least_holder * static_cast<float>(n);
    if (substantial && top - peak <= flat_bins) {
        // Next to nothing between the holder and the film: no bin above the
        // top holds more than 3 % of the peak or 0.1 % of the samples. The
        // level is the middle of that empty stretch.
        const std::size_t empty = std::max<std::size_t>(hist[peak] * 3 / 100, n / 1000);
        std::size_t film = top + 1;
        while (film < bins && hist[film] <= empty) ++film;
        if (film < bins && film - top - 1 >= least_gap_bins && film_above(film)) {
            return Holder{level_at(0.5f * static_cast<float>(top + 1 + film)), true, 0.0f, std::nullopt};
        }
    }
    // The densest film may reach the level of a holder that lets some light
    // through; the holder, flat, still stands out as a spike over it: its
    // bin (or two, where it straddles them) holds over twice what each of
    // the three bins above holds. The level is just above the spike.
    const std::size_t spike_top = peak + 1 < bins && hist[peak + 1] * 10 >= hist[peak] * 3 ? peak + 1 : peak;
    std::size_t spike = 0;
    for (std::size_t b = peak >= 1 ? peak - 1 : 0; b <= spike_top; ++b) spike += hist[b];
    if (static_cast<float>(spike) < least_holder * static_cast<float>(n)) return std::nullopt;
    // Film right above the spike would fill the bins next to it; an empty
    // bin right above it sets the film apart, however much of it lies past
    // (a picture's clipped highlights, themselves flat at the film's densest).
    const std::size_t next_to_nothing = std::max<std::size_t>(hist[peak] * 3 / 100, n / 1000);
    for (std::size_t b = spike_top + 1; b <= spike_top + 3; ++b) {
        if (b < bins && hist[b] <= next_to_nothing) break;
        if (b >= bins || hist[b] * 2 > hist[peak]) return std::nullopt;
    }
    // Flat as a holder is, not as a pale wall of the picture.
    std::vector<float> in_spike;
    const std::size_t spike_first = peak >= 1 ? peak - 1 : 0;
    for (const float v : s.values) {
        if (!std::isfinite(v)) continue;
        const std::size_t b = bin_of(v);
        if (b >= spike_first && b <= spike_top) in_spike.push_back(v);
    }
    const float middle = value_at_fraction(in_spike, 0.5f);
    if (!is_flat(in_spike, middle)) return std::nullopt;
    if (!film_above(spike_top + 1)) return std::nullopt;
    return Holder{level_at(static_cast<float>(spike_top) + 1.5f), false, 0.0f, std::nullopt};
}

std::optional<Holder> edge_holder(const Sampled& s) {
    // Too few lines to tell a ring of holder from the film.
    if (s.nx < 50 || s.ny < 50) return std::nullopt;
    // A light table round the holder: each side's bare light, in from the
    // scan's edge, is passed over, and the holder read inside it.
    const BareLight light = bare_light_of(s);
    const Extent bare = inside_bare_light(s, light);
    if (bare.x1 - bare.x0 < 50 || bare.y1 - bare.y0 < 50) return std::nullopt;
    const Extent held = past_slanted_light(s, bare, light);
    // Each side's outer lines, and the film well inside them. Where bare
    // light lies past a side, a sharpened scan's edge undershoots along the
    // holder's outer edge there, darker than the holder and no wider than
    // the ring round the picture: that side's lines are read past it.
    const std::size_t kx = std::max<std::size_t>(2, s.nx / 100), ky = std::max<std::size_t>(2, s.ny / 100);
    const std::size_t ux0 = held.x0 > 0 ? undershoot_lines(s.nx) : 0;
    const std::size_t ux1 = held.x1 < s.nx ? undershoot_lines(s.nx) : 0;
    const std::size_t uy0 = held.y0 > 0 ? undershoot_lines(s.ny) : 0;
    const std::size_t uy1 = held.y1 < s.ny ? undershoot_lines(s.ny) : 0;
    // Where lit lines were passed over at the holder's outer edge, it is
    // turned: each side is read clear of the corners, where the other
    // sides' light slants in.
    const bool turned = held != bare;
    const std::size_t cx = turned ? most_slant(held.x1 - held.x0) : 0;
    const std::size_t cy = turned ? most_slant(held.y1 - held.y0) : 0;
    const Extent sides[4] = {{held.x0 + ux0, held.y0 + cy, held.x0 + ux0 + kx, held.y1 - cy},
                             {held.x1 - ux1 - kx, held.y0 + cy, held.x1 - ux1, held.y1 - cy},
                             {held.x0 + cx, held.y0 + uy0, held.x1 - cx, held.y0 + uy0 + ky},
                             {held.x0 + cx, held.y1 - uy1 - ky, held.x1 - cx, held.y1 - uy1}};
    // The ring read as it stands, and where that finds no holder, read
    // again with the lamp's fall taken out (`level_lamp`).
    const auto ring_holder = [&](bool level_lamp) -> std::optional<Holder> {
        // Each side's outer lines and their median, where they are flat
        // within the mottle (with `level_lamp`, once the lamp's fall along
        // the side is taken out: the straight line in log10 that fits the
        // side along its length, its fall end to end at most the lamp's, see
        // `most_falloff`).
        const float most_lamp_fall = -std::log10(1.0f - most_falloff);
        struct Side {
            std::vector<float> values;
            std::vector<float> along;  // each value's place along the side, in lines
            float middle = 0.0f;
            float slope = 0.0f;  // the lamp's fall along the side, log10 a line
            float even = 0.0f;   // the median with the scan's lamp taken out (see below)
            FrameSide which = FrameSide::Left;
        };
        std::vector<Side> flat;
        std::optional<FrameSide> open_side;  // the one side that is not
        for (const FrameSide which : {FrameSide::Left, FrameSide::Right, FrameSide::Top, FrameSide::Bottom}) {
            const Extent& e = sides[static_cast<std::size_t>(which)];
            const bool column = which == FrameSide::Left || which == FrameSide::Right;
            Side side{{}, {}, 0.0f, 0.0f, 0.0f, which};
            for (std::size_t j = e.y0; j < e.y1; ++j) {
                for (std::size_t i = e.x0; i < e.x1; ++i) {
                    const float v = s.at(i, j);
                    if (!std::isfinite(v)) return std::nullopt;
                    side.values.push_back(v);
                    if (level_lamp) side.along.push_back(static_cast<float>(column ? j : i));
                }
            }
            std::vector<float> sorted = side.values;  // reordered by the median
            side.middle = value_at_fraction(sorted, 0.5f);
            if (!(side.middle > 0.0f)) {
                open_side = which;
                continue;
            }
            // Read as it stands, the side's values are its levels; with
            // `level_lamp`, the lamp's fall along the side is taken out.
            std::vector<float> levelled = side.values;
            if (level_lamp) {
                const float length = static_cast<float>(column ? e.y1 - e.y0 : e.x1 - e.x0);
                side.slope = lamp_fall_along(side.values, side.along, most_lamp_fall, length);
                const float centre = static_cast<float>(column ? e.y0 + e.y1 : e.x0 + e.x1) / 2.0f;
                for (std::size_t k = 0; k < side.values.size(); ++k)
                    levelled[k] = side.values[k] * std::pow(10.0f, -side.slope * (side.along[k] - centre));
            }
            const float middle = value_at_fraction(levelled, 0.5f);
            const float lo = middle / mottle_band, hi = middle * mottle_band;
            const auto near =
                std::count_if(levelled.begin(), levelled.end(), [&](float v) { return v >= lo && v <= hi; });
            if (static_cast<float>(near) >= mottle_share * static_cast<float>(side.values.size())) {
                flat.push_back(std::move(side));
            } else {
                open_side = which;
            }
        }
        // As it stands, each side's level is its median. With `level_lamp`,
        // the lamp's fall across the scan, as the flat sides along each axis
        // read it (the top and bottom its fall across the columns, the left and
        // right down the rows), is taken out of each side's median before the
        // sides are compared: under a lamp that falls off, a holder's far side
        // lies darker than its near one by the lamp's fall, not by its own.
        for (Side& side : flat) side.even = side.middle;
        if (level_lamp) {
            float across_columns = 0.0f, down_rows = 0.0f;
            {
                float sum_x = 0.0f, sum_y = 0.0f;
                int count_x = 0, count_y = 0;
                for (const Side& side : flat) {
                    if (side.which == FrameSide::Top || side.which == FrameSide::Bottom) {
                        sum_x += side.slope;
                        ++count_x;
                    } else {
                        sum_y += side.slope;
                        ++count_y;
                    }
                }
                if (count_x > 0) across_columns = sum_x / static_cast<float>(count_x);
                if (count_y > 0) down_rows = sum_y / static_cast<float>(count_y);
            }
            const float mid_x = static_cast<float>(s.nx) / 2.0f, mid_y = static_cast<float>(s.ny) / 2.0f;
            for (Side& side : flat) {
                const Extent& e = sides[static_cast<std::size_t>(side.which)];
                const bool column = side.which == FrameSide::Left || side.which == FrameSide::Right;
                // The side's place across its length.
                const float place = static_cast<float>(column ? e.x0 + e.x1 : e.y0 + e.y1) / 2.0f;
                std::vector<float> levelled(side.values.size());
                for (std::size_t k = 0; k < side.values.size(); ++k) {
                    const float x = column ? place : side.along[k], y = column ? side.along[k] : place;
                    levelled[k] =
                        side.values[k] * std::pow(10.0f, -(across_columns * (x - mid_x) + down_rows * (y - mid_y)));
                }
                side.even = value_at_fraction(levelled, 0.5f);
            }
        }
        // The next frame on the strip, past a bar or touching, may take one
        // side's edge; the other three still hold the film between two of them.
        if (flat.size() < 3) return std::nullopt;
        // The next frame's picture at the scan's edge may itself be flat within
        // the mottle (a dense sky), but at a level of its own: of four flat
        // sides, the one whose level lies apart from the other three's is the
        // next frame's. `alike_but(skip)`: whether the flat sides' levels, but
        // for the side `skip` (none where it is past the last), lie within the
        // mottle of each other.
        const auto alike_but = [&](std::size_t skip) {
            float lo = std::numeric_limits<float>::infinity(), hi = 0.0f;
            for (std::size_t k = 0; k < flat.size(); ++k) {
                if (k == skip) continue;
                lo = std::min(lo, flat[k].even);
                hi = std::max(hi, flat[k].even);
            }
            return hi <= lo * mottle_band;
        };
        if (flat.size() == 4 && !alike_but(flat.size())) {
            std::optional<std::size_t> apart;
            for (std::size_t k = 0; k < flat.size(); ++k) {
                if (!alike_but(k)) continue;
                if (apart) return std::nullopt;
                apart = k;
            }
            if (!apart) return std::nullopt;
            open_side = flat[*apart].which;
            flat.erase(flat.begin() + static_cast<std::ptrdiff_t>(*apart));
        }
        std::vector<float> ring;
        float brightest_side = 0.0f;
        float darkest_even = std::numeric_limits<float>::infinity(), brightest_even = 0.0f;
        for (const Side& side : flat) {
            brightest_side = std::max(brightest_side, side.middle);
            darkest_even = std::min(darkest_even, side.even);
            brightest_even = std::max(brightest_even, side.even);
            ring.insert(ring.end(), side.values.begin(), side.values.end());
        }
        if (brightest_even > darkest_even * mottle_band) return std::nullopt;
        const float top = value_at_fraction(ring, mottle_top);
        const std::size_t mx = (held.x1 - held.x0) / 10, my = (held.y1 - held.y0) / 10;
        const Extent inside{held.x0 + mx, held.y0 + my, held.x1 - mx, held.y1 - my};
        // The film's brightest: its clearest picture well inside, or its base
        // between the ring and there (a rebate along the holder's inner edge),
        // read clear of the corners, where a turned film's light slants in.
        float film_brightest = level_in(s, inside, 0.99f);
        const Extent bands[4] = {{held.x0 + ux0 + kx, inside.y0, inside.x0, inside.y1},
                                 {inside.x1, inside.y0, held.x1 - ux1 - kx, inside.y1},
                                 {inside.x0, held.y0 + uy0 + ky, inside.x1, inside.y0},
                                 {inside.x0, inside.y1, inside.x1, held.y1 - uy1 - ky}};
        for (const Extent& band : bands) {
            if (band.x0 < band.x1 && band.y0 < band.y1)
                film_brightest = std::max(film_brightest, level_in(s, band, 0.99f));
        }
        if (!(brightest_side * ring_under_film <= film_brightest)) return std::nullopt;
        return Holder{top * mottle_margin, false, value_at_fraction(ring, 1.0f - mottle_top) / mottle_margin,
                      open_side};
    };
    if (const std::optional<Holder> as_it_stands = ring_holder(false)) return as_it_stands;
    return ring_holder(true);
}

}  // namespace corvel_engine::analysis::levels
