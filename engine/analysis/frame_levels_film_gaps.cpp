// The gap between two frames that touch on a strip, and the frame cut
// past it.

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
#include "engine/analysis/second_order_fit.hpp"
#include "engine/analysis/select.hpp"

namespace corvel_engine::analysis::levels {

namespace {

// A gap between two frames is at most 10 % of the frame.
constexpr float widest_gap = 0.1f;
// A gap read only along a lamp's falloff (see `base_grain_steps`), no flat
// band at the base's level, leaves a sliver of at most a fifth of this
// frame's own lines past it (see `widest_sliver`).
constexpr float widest_sliver_under_lamp = 0.2f;
// Under a lamp that falls off, the film base along a gap is no one level:
// it runs from the rebate at one end of the gap to the rebate at the other.
// Each rebate follows the lamp along its side (see `LampFall`), as clear as
// the clearest tenth of the frame but for the lamp's falloff (see
// `most_falloff`) and the base band, and as clear as the film beside it;
// the base across the gap is no darker than the straight line from the one
// rebate's level to the other's by more than its grain (a lamp falling off
// toward the scan's corners lights the middle of a line more, not less),
// that line read through the square roots of the levels, where a scan read
// from a file as sRGB squares them and bows the fall under a straight one.
// The grain is the middle absolute step in log10 between neighbouring
// samples along the rebate, and a sample may stray from its level by four
// such steps (evenly spread grain strays by at most 1.7 of them, and the
// level read along the rebates strays too).
constexpr float base_grain_steps = 4.0f;
// Past a gap, a line darker than 3 % of the base (1.5 in log10) is a dense
// band rather than the next frame's picture, unless it is twice as bright
// (0.3 in log10) as the frame's densest film, its darkest 2 %: a dense band
// is the densest film there is.
constexpr float dense_band_share = 0.03f;
constexpr float densest_fraction = 0.02f;
constexpr float over_densest = 2.0f;

// A lamp's falloff along a rebate: log10 of the rebate's level as a
// quadratic of the place along it (a lamp falling off along a plane, and
// toward the scan's corners), over [-1, 1] from the rebate's start to its
// end.
struct LampFall {
    double a = 0.0, b = 0.0, c = 0.0;
    float at(double t) const { return static_cast<float>(std::pow(10.0, a + (b + c * t) * t)); }
};

// How deep into the frame of `n` lines the clearest film beside a rebate
// is read: as far as holder lines may reach (see `holder_reach`).
std::size_t clear_depth(std::size_t n) {
    return std::max<std::size_t>(3, static_cast<std::size_t>(holder_reach * static_cast<float>(n)));
}

// How much brighter than a rebate's outer line the film that deep in may be
// under the lamp alone: the most falloff over the frame (see the holes'
// lamp), over that share of it, twice as steep in a scan read from a file
// as sRGB.
float lamp_over_depth(std::size_t depth, std::size_t n) {
    return std::pow(1.0f - most_falloff,
                    -2.0f * static_cast<float>(depth) / static_cast<float>(std::max<std::size_t>(1, n)));
}

// The clearest film along one side of the frame: at each place along the
// side over `across`, the brightest of the `depth` lines in from the side
// (`up` from `lines.start`, else from `lines.end`), each sample read as the
// middle of three neighbours along its line (past a grain or a speck). No
// film is brighter than `ceiling`, the top of the base's band: a brighter
// sample is bare light (a sprocket hole in the rebate, the light past it).
std::vector<float> clearest_along(const Sampled& s, bool column, Span lines, bool up, Span across, std::size_t depth,
                                  float ceiling) {
    std::vector<float> out(across.length(), 0.0f);
    const auto at = [&](std::size_t line, std::size_t k) { return column ? s.at(line, k) : s.at(k, line); };
    // The middle of three samples in the order an insertion sort of them
    // leaves (as sorting the three does): the first two in order, the
    // third then before, between or after them, by the same comparisons.
    const auto middle_of = [](float a, float b, float c) {
        const bool swap = b < a;
        const float lo = swap ? b : a, hi = swap ? a : b;
        return c < lo ? lo : (c < hi ? c : hi);
    };
    for (std::size_t r = 0; r < std::min(depth, lines.length()); ++r) {
        const std::size_t line = up ? lines.start + r : lines.end - 1 - r;
        for (std::size_t k = across.start; k < across.end; ++k) {
            const float middle = middle_of(at(line, k > across.start ? k - 1 : k), at(line, k),
                                           at(line, k + 1 < across.end ? k + 1 : k));
            if (middle > out[k - across.start] && middle <= ceiling) out[k - across.start] = middle;
        }
    }
    return out;
}

// The film base along a rebate that runs along one side of the frame:
// `values`, the samples along it, follow a lamp's falloff (see `LampFall`)
// within `grain` in log10 on 90 % of them, never under `least_flat()`
// (which is at most `least`, and asked only of a line under `least`), or
// under `least_falling` where the fall along it spans more than that grain (a
// flat band lies under the clearest film by a lamp's fall alone where the
// lamp falls toward it across the frame; else it is picture), and the
// fall is the clearest film there (`clearest`, see `clearest_along`) but for
// that grain on 90 % of them: the picture inside a rebate is denser than
// its base, and a flat line of picture has clearer picture beside it. None
// where they do not (picture, a fogged rebate, a step in the level).
template <typename Least>
std::optional<LampFall> rebate_under_lamp(const std::vector<float>& values, const std::vector<float>& clearest,
                                          float least, const Least& least_flat, float least_falling, float grain,
                                          float lamp_over) {
    const std::size_t n = values.size();
    if (n < 10 || clearest.size() != n) return std::nullopt;
    const auto place = [n](std::size_t k) { return 2.0 * static_cast<double>(k) / static_cast<double>(n - 1) - 1.0; };
    for (const float v : values) {
        if (!(v > 0.0f) || !std::isfinite(v)) return std::nullopt;
    }
    const auto at = [&](std::size_t k) {
        return std::pair<double, double>{place(k), std::log10(static_cast<double>(values[k]))};
    };
    const std::optional<SecondOrder> fit = fit_second_order(n, at, 0.0);
    if (!fit) return std::nullopt;
    const LampFall fall{fit->a, fit->b, fit->c};
    const std::size_t most_missed = most_missed_of(n);
    const float under = std::pow(10.0f, -grain);
    std::size_t missed = 0, under_clearest = 0;
    float lowest = std::numeric_limits<float>::infinity(), highest = 0.0f;
    // The fall's level at each place, worked out once for both walks.
    std::vector<float> levels(n);
    for (std::size_t k = 0; k < n; ++k) {
        levels[k] = fall.at(place(k));
        lowest = std::min(lowest, levels[k]);
        highest = std::max(highest, levels[k]);
    }
    if (std::log10(highest / lowest) > grain ? lowest < least_falling : lowest < least && lowest < least_flat())
        return std::nullopt;
    for (std::size_t k = 0; k < n; ++k) {
        const float level = levels[k];
        if (std::fabs(std::log10(values[k] / level)) > grain && ++missed > most_missed) return std::nullopt;
        if (level * lamp_over < clearest[k] * under && ++under_clearest > most_missed) return std::nullopt;
    }
    return fall;
}

// A rebate's level at each place along it (under a lamp, or fogged), and
// how far its samples may stray from it.
struct LampRebate {
    std::vector<float> level;
    float grain = 0.0f;  // in log10
    // A fogged rebate's width in lines from the side (0 under a lamp): its
    // level is then the densest of its lines' at each place.
    std::size_t fogged = 0;
};

// A fogged rebate along one side of the frame: light that reached the
// film's edge (or age) darkens it in blotches, smooth along it, so that no
// one level nor a lamp's falloff follows it. Its level at each place is the
// middle of the samples within a `fog_window` share of its length round
// it, and its samples stray from that level by at most `grain` in log10 on
// 90 % of them (film base has the film's grain alone, a picture its
// texture too). Fog lies in blotches, thin in places: the rebate's
// clearest place lies under the base by no more than the rebate's own
// spread, its clearest over its densest, but for the base band (a band
// evenly dark all along is picture); none is brighter than the base (bare
// light is no rebate), and its densest no more than `most_fog` under the
// base. None where the line is no such rebate.
constexpr float fog_window = 0.04f;
// Fog over a rebate reaches 0.4 of a decade at the most, twice that in a
// scan read from a file as sRGB (see `lamp_over_depth`): denser, a band
// along the frame's side is picture (or edge print).
constexpr float most_fog = 0.8f;
std::optional<std::vector<float>> fogged_rebate(const std::vector<float>& values, float base, float grain) {
    const std::size_t n = values.size();
    if (n < 10) return std::nullopt;
    const std::size_t half = std::max<std::size_t>(2, static_cast<std::size_t>(fog_window * static_cast<float>(n)) / 2);
    std::vector<float> level(n), window;
    float clearest = 0.0f, densest = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < n; ++k) {
        window.clear();
        for (std::size_t j = k > half ? k - half : 0; j < std::min(n, k + half + 1); ++j)
            if (std::isfinite(values[j])) window.push_back(values[j]);
        if (window.empty()) return std::nullopt;
        level[k] = value_at_fraction(window, 0.5f);
        if (!(level[k] > base * std::pow(10.0f, -most_fog)) || level[k] > base * base_band) return std::nullopt;
        clearest = std::max(clearest, level[k]);
        densest = std::min(densest, level[k]);
    }
    if (clearest * (clearest / densest) * base_band < base) return std::nullopt;
    const std::size_t most_missed = most_missed_of(n);
    std::size_t missed = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const float v = values[k];
        if (!(v > 0.0f && std::fabs(std::log10(v / level[k])) <= grain) && ++missed > most_missed) return std::nullopt;
    }
    return level;
}

// The rebate along one side of the frame under a lamp that falls off
// along it: of the `reach` lines (columns where `column`) of `lines` past
// the first `first` from the side (`up` from `lines.start`, else from
// `lines.end`), each read over `along`, the clearest that follows the lamp
// (see `rebate_under_lamp`). The grain is the finest of those lines' (a
// rebate's is the film's grain alone, a picture's holds its texture too).
// A line falling along the side may lie as far under the clearest film as
// `least_falling`, a flat one only as far as `least` (see above).
// Where none follows the lamp, the first of them that is a fogged rebate
// of the film base `base` (see `fogged_rebate`), a band of such lines.
std::optional<LampRebate> lamp_rebate(const Sampled& s, bool column, Span lines, bool up, std::size_t first,
                                      std::size_t reach, Span along, float least, float least_falling, float base) {
    const std::size_t n = lines.length();
    if (first >= n) return std::nullopt;
    const auto line_at = [&](std::size_t r) { return up ? lines.start + r : lines.end - 1 - r; };
    std::vector<std::vector<float>> candidates;
    float grain = std::numeric_limits<float>::infinity();
    for (std::size_t r = first; r < std::min(n, first + reach); ++r) {
        candidates.push_back(line_values(s, column, line_at(r), along));
        grain = std::min(grain, line_grain(candidates.back()));
    }
    if (candidates.empty()) return std::nullopt;
    grain *= base_grain_steps;
    const Span inside = up ? Span{lines.start + first, lines.end} : Span{lines.start, lines.end - first};
    const std::vector<float> clearest = clearest_along(s, column, inside, up, along, clear_depth(n), base * base_band);
    const float lamp_over = lamp_over_depth(clear_depth(n), n);
    // A line flat along the side lies under `least`, as far as
    // `least_falling`, only where the lamp falls toward the side across the
    // frame: the clearest film of the half of the frame nearer the side
    // lies under the far half's, and the band lies no further under the
    // near half's than that fall again and the base band (the lamp's plane
    // carried on to the side). A flat band far under the clearest film with
    // no such fall (a flat sky) is picture.
    // Read only where a flat line lies under `least`: it is never over it.
    std::optional<float> flat_least;
    const auto least_flat = [&] {
        if (flat_least) return *flat_least;
        flat_least = least;
        if (least_falling < least && n >= 2) {
            const std::size_t middle = lines.start + n / 2;
            const auto half = [&](bool near) {
                const Span h = up == near ? Span{lines.start, middle} : Span{middle, lines.end};
                return column ? Extent{h.start, along.start, h.end, along.end}
                              : Extent{along.start, h.start, along.end, h.end};
            };
            const float near_clear = level_in(s, half(true), clear_fraction);
            const float far_clear = level_in(s, half(false), clear_fraction);
            if (far_clear > 0.0f)
                flat_least = std::clamp(near_clear * (near_clear / far_clear) / base_band, least_falling, least);
        }
        return *flat_least;
    };
    std::optional<LampFall> best;
    for (const std::vector<float>& values : candidates) {
        const std::optional<LampFall> fall =
            rebate_under_lamp(values, clearest, least, least_flat, least_falling, grain, lamp_over);
        if (fall && (!best || fall->at(0.0) > best->at(0.0))) best = fall;
    }
    const auto place = [&](std::size_t k) {
        return 2.0 * static_cast<double>(k) / static_cast<double>(std::max<std::size_t>(2, along.length()) - 1) - 1.0;
    };
    if (best) {
        LampRebate out{std::vector<float>(along.length()), grain};
        for (std::size_t k = 0; k < along.length(); ++k) out.level[k] = best->at(place(k));
        return out;
    }
    // A fogged rebate is a band: the lines inside the first that is one,
    // more than half the reach of them all told, are each one too; and it
    // ends within the holder's reach of the side, where the picture begins
    // (a smooth, clear picture, a night scene, runs on).
    const std::size_t least_width = std::max<std::size_t>(1, reach / 2);
    const std::size_t most_width = clear_depth(n);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::optional<std::vector<float>> level = fogged_rebate(candidates[i], base, grain);
        if (!level) continue;
        std::size_t width = 1;
        for (std::size_t r = first + i + 1; r < n && width <= most_width; ++r, ++width) {
            const std::optional<std::vector<float>> inner =
                fogged_rebate(line_values(s, column, line_at(r), along), base, grain);
            if (!inner) break;
            for (std::size_t k = 0; k < level->size(); ++k) (*level)[k] = std::min((*level)[k], (*inner)[k]);
        }
        if (width <= least_width || width > most_width) return std::nullopt;
        return LampRebate{std::move(*level), grain, first + i + width};
    }
    return std::nullopt;
}

// How many of `lines` read over `across` along `offsets` are film base:
// within the base band on 90 % of their samples, or, under a lamp that
// falls off, between a floor and the top of the band: as `on_base` tells
// the samples of each line of the axis (`line_count` of them) that are.
std::size_t base_lines(const LineCounts& on_base, std::size_t line_count, Span lines, Span across,
                       const std::vector<std::ptrdiff_t>& offsets) {
    if (across.length() == 0) return 0;
    const std::size_t most_missed = most_missed_of(across.length());
    const std::vector<ShearStretch> stretches = shear_stretches(across, offsets);
    std::size_t count = 0;
    for (std::size_t line = lines.start; line < lines.end; ++line)
        count += is_base_along(on_base, line_count, line, stretches, most_missed) ? 1 : 0;
    return count;
}

// The shear along which a film turned on the scanner reads straight: of
// the shifts up to the most turn, the one under which most of `lines` read
// over `across` are film base (a rebate's, a gap's); 0 where no turn finds
// more than the lines read straight. Where no line is film base at the
// base's level under any shear, the lines are read as clear down to
// `least` (a gap under a lamp that falls off along it, no line of it
// within the base band).
std::ptrdiff_t turn_of(const Sampled& s, float base, bool columns, Span lines, Span across, float least) {
    const auto most_shift = static_cast<std::ptrdiff_t>(most_slant(across.length()));
    const auto shift_at = [&](std::ptrdiff_t step) { return (most_shift * step + turn_steps / 2) / turn_steps; };
    const float over = base * base_band;
    const std::size_t line_count = columns ? s.nx : s.ny;
    for (const float floor : {0.0f, least}) {
        // The samples of every line that are film base, counted once for all the shears.
        const LineCounts on_base =
            floor > 0.0f
                ? LineCounts(s, columns, [&](std::size_t, std::size_t, float v) { return v >= floor && v <= over; })
                : LineCounts(s, columns, [&](std::size_t, std::size_t, float v) { return within_base(v, base); });
        std::ptrdiff_t shift = 0;
        std::size_t most_lines = base_lines(on_base, line_count, lines, across, shear_offsets(across, 0));
        for (std::ptrdiff_t step = 1; step <= turn_steps; ++step) {
            const std::ptrdiff_t d = shift_at(step);
            if (d == shift_at(step - 1)) continue;
            for (const std::ptrdiff_t signed_d : {d, -d}) {
                const std::size_t count =
                    base_lines(on_base, line_count, lines, across, shear_offsets(across, signed_d));
                if (count > most_lines) {
                    most_lines = count;
                    shift = signed_d;
                }
            }
        }
        if (most_lines > 0) return shift;
    }
    return 0;
}

// A rebate's samples `along` one side of the frame past the holder's
// edge where that slants over the rebate's ends: a holder turned with the
// film crosses the rebate's end lines only in part, so that they are no
// holder lines, and its edge reaches past them into the rebate by up to
// the most turn's slant over the rebate's length. From each end where
// holder lines lie (`held_start`, `held_end`), the samples as dark as the
// holder (under a quarter of the frame's clear film `clear`, see
// `is_holder_line`) running unbroken from that end on any of the rebate's
// `depth` lines in from the side (`up` from `lines.start`, else from
// `lines.end`) are no part of it.
Span past_slanted_holder(const Sampled& s, float clear, bool column, Span lines, bool up, Span depth, Span along,
                         bool held_start, bool held_end) {
    const std::size_t most = std::min(most_slant(along.length()), along.length() / 2);
    const auto dark = [&](std::size_t line, std::size_t k) {
        const float v = column ? s.at(line, k) : s.at(k, line);
        return v * holder_under_film <= clear;
    };
    std::size_t from_start = 0, from_end = 0;
    for (std::size_t r = depth.start; r < std::min(depth.end, lines.length()); ++r) {
        const std::size_t line = up ? lines.start + r : lines.end - 1 - r;
        std::size_t a = 0, b = 0;
        while (held_start && a < most && dark(line, along.start + a)) ++a;
        while (held_end && b < most && dark(line, along.end - 1 - b)) ++b;
        from_start = std::max(from_start, a);
        from_end = std::max(from_end, b);
    }
    return {along.start + from_start, along.end - from_end};
}

// A frame's levels as `level_in` reads them, its samples gathered once
// for all of them (see `level_samples`).
class FrameLevels {
  public:
    FrameLevels(const Sampled& s, const Extent& frame) : values_(level_samples(s, frame)) {}
    float at(float fraction) { return values_.empty() ? 0.0f : value_at_fraction(values_, fraction); }

  private:
    std::vector<float> values_;
};

// The frame cut past the gaps read at the film base `film_base` (see
// `split_at_film_gaps`); `clear` is the frame's level at `clear_fraction`,
// and `levels` its levels.
Extent split_at(const Sampled& s, const Extent& frame, float film_base, float clear, FrameLevels& levels) {
    const std::optional<float> base = film_base;
    // Read once, when a gap asks for the picture past it.
    std::optional<float> floor_level;
    const auto picture_floor = [&]() {
        if (!floor_level) {
            const float densest = std::max(0.0f, levels.at(densest_fraction));
            floor_level = std::min(dense_band_share * *base, over_densest * densest);
        }
        return *floor_level;
    };
    // Only a strip has gaps between its frames, and a gap meets the strip's
    // rebates at both its ends: film base along both sides the gap runs
    // between. A picture cut to itself has no rebate, and a clear band
    // across it is picture.
    std::vector<float> line_scratch;
    // Under a lamp, a gap's line may lie darker than the clearest film by
    // the lamp's falloff and the base band; a rebate as well, its fall read
    // along it (see `rebate_under_lamp`), by twice the falloff, as steep as
    // a scan read from a file as sRGB makes it (see `lamp_over_depth`).
    const float least_end = clear * (1.0f - most_falloff) / base_band;
    const float least_rebate = least_end * (1.0f - most_falloff);
    // Under a lamp that falls off across the frame, a rebate along a side
    // may be no flat line at the clearest film's level but one that
    // follows the lamp past any holder lines (see `lamp_rebate`).
    const auto rebate_along = [&](FrameSide side) {
        if (base_along(s, frame, side, clear)) return true;
        const bool column = side == FrameSide::Left || side == FrameSide::Right;
        const bool up = side == FrameSide::Left || side == FrameSide::Top;
        const Span lines = column ? Span{frame.x0, frame.x1} : Span{frame.y0, frame.y1};
        const Span across = column ? Span{frame.y0, frame.y1} : Span{frame.x0, frame.x1};
        const std::size_t n = lines.length();
        if (n == 0 || across.length() == 0) return false;
        const std::size_t reach =
            std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n)));
        const std::size_t first = holder_lines(s, clear, column, lines, across, !up, line_scratch);
        // Read between the holder lines at the rebate's ends, as a gap's
        // lines are (see `within_holder`): a rebate runs up to the holder
        // across the frame's ends, and its level is the film's, not the
        // holder's.
        const std::size_t held_start = holder_lines(s, clear, !column, across, lines, false, line_scratch);
        const std::size_t held_end = holder_lines(s, clear, !column, across, lines, true, line_scratch);
        if (held_start + held_end >= across.length()) return false;
        const Span along = past_slanted_holder(s, clear, column, lines, up, {first, first + reach},
                                               {across.start + held_start, across.end - held_end},
                                               held_start > 0, held_end > 0);
        if (along.end <= along.start) return false;
        return lamp_rebate(s, column, lines, up, first, reach, along, least_end, least_rebate, *base).has_value();
    };
    const bool column_gaps = rebate_along(FrameSide::Top) && rebate_along(FrameSide::Bottom);
    const bool row_gaps = rebate_along(FrameSide::Left) && rebate_along(FrameSide::Right);

    // Lines [from, to) of one axis over [c0, c1) of the other; returns them
    // cut past the gaps on each side of the centre.
    const auto cut = [&](std::size_t from, std::size_t to, std::size_t c0, std::size_t c1, bool columns,
                         std::size_t centre) {
        const std::size_t n = to - from;
        Span kept{from, to};
        if (n < 10 || c1 <= c0) return kept;
        // The lines are read along the film's turn: the shear under which
        // most of them are film base (the gap's, the rebates' along it),
        // straight where no turn finds more.
        const Span across{c0, c1};
        const std::ptrdiff_t shift = turn_of(s, *base, columns, {from, to}, across, least_end);
        const std::vector<float> turned =
            shift == 0 ? std::vector<float>{} : sheared(s, columns, across, shear_offsets(across, shift));
        const Sampled g = shift == 0 ? s : Sampled{turned, s.nx, s.ny};
        // Lines of film base: at the base's level on 90 % of their
        // length, or following a lamp's falloff from the rebate at one end
        // to the rebate at the other (see `base_grain_steps`), read along
        // the two sides the gaps run between.
        const std::size_t end_reach = std::min(
            c1 - c0, std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(c1 - c0))));
        // The rebates are read between the holder lines at the frame's
        // ends (a rebate runs up to the holder, whose level is no film's);
        // a holder line, never a gap, takes the level of the rebate's end.
        const std::size_t held_low = holder_lines(s, clear, columns, {from, to}, across, false, line_scratch);
        const std::size_t held_high = holder_lines(s, clear, columns, {from, to}, across, true, line_scratch);
        const auto rebate_at_end = [&](bool low) -> std::optional<LampRebate> {
            // Too few lines between the holder's to read a rebate along.
            if (held_low + held_high + 10 > n) return std::nullopt;
            std::optional<LampRebate> fall =
                lamp_rebate(g, !columns, across, low, 0, end_reach, {from + held_low, to - held_high}, least_end,
                            least_rebate, *base);
            if (!fall || held_low + held_high == 0) return fall;
            std::vector<float> level(n);
            const std::size_t last = fall->level.size() - 1;
            for (std::size_t k = 0; k < n; ++k) level[k] = fall->level[std::min(last, k > held_low ? k - held_low : 0)];
            fall->level = std::move(level);
            return fall;
        };
        const std::optional<LampRebate> low_fall = rebate_at_end(true);
        const std::optional<LampRebate> high_fall = rebate_at_end(false);
        const std::size_t most_missed = most_missed_of(c1 - c0);
        const float under =
            low_fall && high_fall ? std::pow(10.0f, -std::max(low_fall->grain, high_fall->grain)) : 1.0f;
        const float over = *base * base_band;
        // A fogged rebate's fog reaches no further than the rebate: between
        // the two, the gap is the film base within its band, and across
        // the fogged rebate as clear as the rebate beside it. A rebate read
        // as fogged may as well lie dim under a lamp falling off toward it
        // along the gap, where the rebate at the gap's other end follows a
        // lamp (two fogged rebates show none): then the gap just past it, as
        // wide again, lies under the base's band too (where fog alone
        // darkens the rebate it is at the base's level), and the gap's floor
        // runs to the rebate's own level, where that is the lower.
        std::vector<float> past_fog;
        const auto lamp_line = [&](std::size_t line) {
            if (!low_fall || !high_fall) return false;
            const auto end_level = [&](const LampRebate& fall, const LampRebate& other, bool low_end) {
                const float own = fall.level[line - from];
                if (fall.fogged == 0) return own;
                if (other.fogged > 0) return *base / base_band;
                const std::size_t fog = std::min(c1 - c0, fall.fogged);
                const std::size_t width = std::min(fog, c1 - c0 - fog);
                if (width == 0) return *base / base_band;
                past_fog.clear();
                for (std::size_t k = fog; k < fog + width; ++k) {
                    const std::size_t c = low_end ? c0 + k : c1 - 1 - k;
                    past_fog.push_back(columns ? g.at(line, c) : g.at(c, line));
                }
                const bool dim = value_at_fraction(past_fog, 0.5f) < *base / base_band;
                return dim ? std::min(*base / base_band, own) : *base / base_band;
            };
            const float low = end_level(*low_fall, *high_fall, true);
            const float high = end_level(*high_fall, *low_fall, false);
            const std::size_t low_fog = std::min(c1 - c0, low_fall->fogged);
            const std::size_t high_fog = std::min(c1 - c0, high_fall->fogged);
            std::size_t missed = 0;
            for (std::size_t c = c0; c < c1; ++c) {
                // Straight from the one rebate's level to the other's, as
                // the light through the film falls; read from a file as sRGB
                // each level is about its square (see `lamp_over_depth`),
                // bowing under that line by as much as the square of a
                // straight line bows under its own.
                const float root = std::sqrt(low) + (std::sqrt(high) - std::sqrt(low)) * static_cast<float>(c - c0) /
                                                        static_cast<float>(c1 - c0 - 1);
                float level = root * root;
                if (c < c0 + low_fog) level = low_fall->level[line - from];
                if (c >= c1 - high_fog) level = high_fall->level[line - from];
                const float v = columns ? g.at(line, c) : g.at(c, line);
                if (!(v >= level * under && v <= over) && ++missed > most_missed) return false;
            }
            return true;
        };
        std::vector<bool> level_gap(n), lamp_gap(n);
        for (std::size_t k = 0; k < n; ++k) {
            level_gap[k] = base_share(g, *base, columns, from + k, across) >= gap_base_share;
            lamp_gap[k] = level_gap[k] || lamp_line(from + k);
        }
        const auto widest = static_cast<std::size_t>(widest_gap * static_cast<float>(n));
        // Lines of picture among [l0, l1): mostly not film base, and
        // either not flat (a picture's texture, which a dense band lacks)
        // or their median brighter than 3 % of the base or than twice the
        // frame's densest film, whichever is lower (denser is a dense band),
        // and no brighter than the base's band (brighter is bare light, the
        // light table past the film's end, which no picture is).
        // The densest film moves with the film's contrast as read: a grey
        // scan read from a file as sRGB is about twice as steep, its
        // picture well under 3 % of the base.
        const auto picture_lines = [&](std::size_t l0, std::size_t l1) {
            std::size_t count = 0;
            std::vector<float> values;
            for (std::size_t line = l0; line < l1; ++line) {
                if (base_share(g, *base, columns, line, {c0, c1}) >= 0.5f) continue;
                values.clear();
                for (std::size_t c = c0; c < c1; ++c) values.push_back(columns ? g.at(line, c) : g.at(c, line));
                const float middle = value_at_fraction(values, 0.5f);
                if (middle > over) continue;
                if (middle > picture_floor() || !flat_median(values)) ++count;
            }
            return count;
        };
        // Lines among [l0, l1) that are no film base and end on it at both
        // ends, the rebates running along them.
        const auto framed_lines = [&](std::size_t l0, std::size_t l1) {
            std::size_t count = 0;
            for (std::size_t line = l0; line < l1; ++line) {
                if (base_share(g, *base, columns, line, {c0, c1}) >= 0.5f) continue;
                const bool low = base_share(g, *base, columns, line, {c0, c0 + end_reach}) >= 0.5f;
                const bool high = base_share(g, *base, columns, line, {c1 - end_reach, c1}) >= 0.5f;
                count += low && high ? 1 : 0;
            }
            return count;
        };
        const std::size_t least_picture = std::max<std::size_t>(2, n / 50);
        // Whether `past` lines past a gap are a sliver beside the `own`
        // lines of this frame before it, of the gap read at the base's level
        // or only along the lamp.
        const auto is_sliver = [n](std::size_t past, std::size_t own, bool under_lamp) {
            return under_lamp ? static_cast<float>(past) <= widest_sliver_under_lamp * static_cast<float>(own)
                              : static_cast<float>(past) <= widest_sliver * static_cast<float>(n);
        };
        centre = std::clamp(centre, from, to - 1);
        // The next frame past a gap runs to the scan's edge or the
        // holder without a rebate of its own: film base at the frame's
        // far end makes the band a clear part of this picture (a shore
        // line), bounded by its rebates on both sides. Film base is flat,
        // clear and at the base's level, or at the level of the rebates
        // its ends cross, where a lamp falling off toward the frame's end
        // dims both alike (and no brighter than the base: bare light is
        // no rebate): the next frame's thin picture (a night scene) may be
        // flat and nearly as clear.
        const auto at_its_ends = [&](std::size_t line) {
            line_scratch.clear();
            for (std::size_t c = 0; c < end_reach; ++c) {
                line_scratch.push_back(columns ? g.at(line, c0 + c) : g.at(c0 + c, line));
                line_scratch.push_back(columns ? g.at(line, c1 - 1 - c) : g.at(c1 - 1 - c, line));
            }
            const float ends = value_at_fraction(line_scratch, 0.5f);
            const float middle = line_median(g, columns, line, {c0, c1});
            return middle <= over && within_base(middle, ends);
        };
        const auto rebate_at = [&](bool at_start) {
            const std::size_t reach =
                std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n)));
            for (std::size_t r = 0; r < reach && r < n; ++r) {
                const std::size_t line = at_start ? from + r : to - 1 - r;
                if (is_base_line(g, clear, columns, line, {c0, c1}, line_scratch) &&
                    (base_share(g, *base, columns, line, {c0, c1}) >= 0.5f || at_its_ends(line)))
                    return true;
            }
            return false;
        };
        // A gap bounds this frame on one side only where the frame ends on
        // the other, at a rebate (flat, fogged or under a lamp, see
        // `rebate_along`), a gap or the holder or light past the film: a
        // picture that runs off the scan's edge on the far side as
        // well is a strip cut to one frame's width, and a band of film base
        // down it (a black pole) with picture on both sides is its own.
        const auto bounded = [&](bool at_start) {
            if (at_start ? from > 0 : to < (columns ? s.nx : s.ny)) return true;
            if (holder_lines(s, clear, columns, {from, to}, {c0, c1}, !at_start, line_scratch) > 0) return true;
            const FrameSide side = columns ? (at_start ? FrameSide::Left : FrameSide::Right)
                                           : (at_start ? FrameSide::Top : FrameSide::Bottom);
            if (rebate_at(at_start) || rebate_along(side)) return true;
            // Or a rebate under a lamp falling off along it.
            const std::size_t reach =
                std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n)));
            for (std::size_t r = 0; r < reach && r < n; ++r)
                if (lamp_line(at_start ? from + r : to - 1 - r)) return true;
            return false;
        };
        // The gaps on either side among the bands of `gap` lines.
        const auto gaps_among = [&](const std::vector<bool>& gap, bool under_lamp) {
            // The frame ends at its rebate on one side where one of the
            // lines within a rebate's reach of its end is film base, flat
            // (see `rebate_at`), or where a band of lines read as a gap's
            // are (under a lamp falling off along them) lies there, at the
            // level of a band further in but for the base's band (film base
            // of the same film, no holder): the band further in crosses
            // this frame's picture, or is the inner part of that rebate
            // past its sprocket holes.
            const std::size_t end_reach_lines =
                std::min(n, std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n))));
            const auto end_band = [&](bool at_start) -> std::optional<Span> {
                for (std::size_t r = 0; r < end_reach_lines; ++r) {
                    if (!gap[at_start ? r : n - 1 - r]) continue;
                    std::size_t e = r;
                    while (e < n && gap[at_start ? e : n - 1 - e]) ++e;
                    return at_start ? Span{from + r, from + e} : Span{to - e, to - r};
                }
                return std::nullopt;
            };
            const bool start_rebate = rebate_at(true), end_rebate = rebate_at(false);
            const std::optional<Span> start_band = end_band(true), end_band_span = end_band(false);
            std::vector<float> band_scratch;
            const auto band_level = [&](Span band) {
                band_scratch.clear();
                for (std::size_t line = band.start; line < band.end; ++line)
                    band_scratch.push_back(line_median(g, columns, line, {c0, c1}));
                return value_at_fraction(band_scratch, 0.5f);
            };
            const auto past_own_rebate = [&](Span band, bool at_start) {
                const std::optional<Span>& end = at_start ? start_band : end_band_span;
                return end && (at_start ? end->end <= band.start : band.end <= end->start) &&
                       within_base(band_level(*end), band_level(band));
            };
            std::optional<Span> start_gap, end_gap;
            for (std::size_t k = 0; k < n;) {
                if (!gap[k]) {
                    ++k;
                    continue;
                }
                std::size_t e = k;
                while (e < n && gap[e]) ++e;
                // Only a band with film on both sides is a gap between frames,
                // and only where the far side shows another picture; a band at
                // the frame's end is its rebate, one between dense bands too.
                // Of two such bands on one side, the inner is where this frame
                // ends unless picture lies between them, its lines ending on the
                // rebates along them: then the inner is a clear band across this
                // picture and the outer the gap. Between this frame's rebate and
                // the next one's lies a bar, which runs across the rebates.
                if (k > 0 && e < n && e - k <= widest) {
                    const std::size_t g0 = from + k, g1 = from + e;
                    if (g1 <= centre && is_sliver(k, n - e, under_lamp) && picture_lines(from, g0) >= least_picture &&
                        !start_rebate && !past_own_rebate({g0, g1}, true) &&
                        (!start_gap || framed_lines(start_gap->end, g0) < least_picture))
                        start_gap = Span{g0, g1};
                    if (g0 > centre && is_sliver(n - e, k, under_lamp) && picture_lines(g1, to) >= least_picture &&
                        !end_rebate && !past_own_rebate({g0, g1}, false) &&
                        (!end_gap || framed_lines(end_gap->end, g0) >= least_picture))
                        end_gap = Span{g0, g1};
                }
                k = e;
            }
            if (start_gap && !end_gap && !bounded(false)) start_gap.reset();
            if (end_gap && !start_gap && !bounded(true)) end_gap.reset();
            return std::pair{start_gap, end_gap};
        };
        // Read at the base's level first; under a lamp falling off along
        // the gap only where that finds none.
        std::optional<Span> start_gap, end_gap;
        std::tie(start_gap, end_gap) = gaps_among(level_gap, false);
        if (!start_gap && !end_gap) std::tie(start_gap, end_gap) = gaps_among(lamp_gap, true);
        // Read along a turn, a gap slants over the frame by the shear: the
        // frame keeps none of the frame past it, cutting at most the gap's
        // width into its own picture.
        const auto slant = static_cast<std::size_t>((std::abs(shift) + 1) / 2);
        if (start_gap) kept.start = start_gap->start + std::min(slant, start_gap->length());
        if (end_gap) kept.end = end_gap->end - std::min(slant, end_gap->length());
        return kept;
    };
    // A frame read by its lit film takes in a holder that lets a few per
    // cent through: a gap's lines are read over the film between the holder
    // lines at their ends, whatever share of them the holder takes.
    const auto within_holder = [&](bool column, Span lines, Span across) {
        return Span{lines.start + holder_lines(s, clear, column, lines, across, false, line_scratch),
                    lines.end - holder_lines(s, clear, column, lines, across, true, line_scratch)};
    };
    const Span rows = within_holder(false, {frame.y0, frame.y1}, {frame.x0, frame.x1});
    const Span xs =
        column_gaps ? cut(frame.x0, frame.x1, rows.start, rows.end, true, s.nx / 2) : Span{frame.x0, frame.x1};
    const Span columns = within_holder(true, xs, {frame.y0, frame.y1});
    const Span ys =
        row_gaps ? cut(frame.y0, frame.y1, columns.start, columns.end, false, s.ny / 2) : Span{frame.y0, frame.y1};
    return {xs.start, ys.start, xs.end, ys.end};
}

}  // namespace

Extent split_at_film_gaps(const Sampled& s, const Extent& frame) {
    // The film base as the film's brightest, a sharpened edge's overshoot
    // and all. Read past the overshoot, a clear band across a sharpened
    // picture scanned turned reads as base, and the rebates that tell it
    // from a gap, crossing the lines, read as none.
    const std::optional<float> base = brightest_film(s, frame, false);
    if (!base) return frame;
    FrameLevels levels(s, frame);
    const float clear = levels.at(clear_fraction);
    const Extent found = split_at(s, frame, *base, clear, levels);
    if (found != frame) return found;
    // The frame's brightest may be bare light rather than film: sprocket
    // holes the frame still holds, the light table past a turned strip's
    // end. Where the frame's brightest film lies at its bare light (its
    // brightest half per cent, within `hole_near_top`), no line along any
    // of the sides a gap runs between is flat at that level (a rebate at
    // the frame's brightest is the film base itself), and the rebates along
    // both of those sides show as the clearest flat line within the depth
    // the clearest film beside a rebate is read to, apart under the light
    // by more than the base band, as clear as the brightest tenth of the
    // frame and at one level with each other, the gaps are read at the
    // clearer rebate's level: the film base the gap shares with them.
    const float light = levels.at(bare_light_fraction);
    if (!(*base * hole_near_top >= light)) return frame;
    std::vector<float> scratch;
    const auto rebate_level = [&](FrameSide side) -> std::optional<float> {
        const bool column = side == FrameSide::Left || side == FrameSide::Right;
        const bool up = side == FrameSide::Left || side == FrameSide::Top;
        const Span lines = column ? Span{frame.x0, frame.x1} : Span{frame.y0, frame.y1};
        const Span across = column ? Span{frame.y0, frame.y1} : Span{frame.x0, frame.x1};
        std::optional<float> clearest;
        for (std::size_t r = 0; r < std::min(lines.length(), clear_depth(lines.length())); ++r) {
            const std::size_t line = up ? lines.start + r : lines.end - 1 - r;
            const std::optional<float> level = flat_line(s, column, line, across, scratch);
            if (!level) continue;
            if (within_base(*level, *base)) return std::nullopt;
            if (*level * base_band <= light && (!clearest || *level > *clearest)) clearest = level;
        }
        return clearest;
    };
    for (const auto& [near, far] :
         {std::pair{FrameSide::Top, FrameSide::Bottom}, std::pair{FrameSide::Left, FrameSide::Right}}) {
        const std::optional<float> a = rebate_level(near), b = rebate_level(far);
        if (!a || !b || !within_base(*a, *b) || std::min(*a, *b) * base_band < clear) continue;
        const Extent again = split_at(s, frame, std::max(*a, *b), clear, levels);
        if (again != frame) return again;
    }
    return frame;
}

}  // namespace corvel_engine::analysis::levels
