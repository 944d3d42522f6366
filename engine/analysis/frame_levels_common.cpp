/*
 * Gives the scans of a film's brightness grid their shared measures: quantiles of the level, tests
 * that tell a line as film base or holder, and bounds of the bare light round the scan. Most of
 * the line tests rest on one step, which takes a line's finite samples, checks that enough of them
 * lie near their median, and compares that median with a reference by ratio. Holder shares are
 * built in two steps: ceilings are first read from the ends of the lines, then samples are counted
 * under them, either directly or through prepared counts. Turned film is handled with one offset
 * per position along a line, made once and then used to copy the grid or to test lines in place.
 * Nothing is kept between calls; callers pass the scratch buffers and the light levels that are
 * worth reusing.
 */
#include "engine/analysis/frame_levels_common.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "engine/analysis/select.hpp"
#include "engine/core/numeric.hpp"

namespace corvel_engine::analysis::levels {

namespace {

// A sample with its nearest neighbours along each axis, the darkest of
// them: a sharpened edge's overshoot, a line or two brighter than what lies
// beside it (a rebate along the holder, say), reads as that. Not finite
// where none of them is.
float settled(const Sampled& s, std::size_t i, std::size_t j) {
    float v = s.at(i, j);
    if (i > 0) v = num::fmin(v, s.at(i - 1, j));
    if (i + 1 < s.nx) v = num::fmin(v, s.at(i + 1, j));
    if (j > 0) v = num::fmin(v, s.at(i, j - 1));
    if (j + 1 < s.ny) v = num::fmin(v, s.at(i, j + 1));
    return v;
}

}  // namespace

// A fixed share of the axis, rounded down, but two lines at least, so that a coarse grid still
// allows for a soft edge.
std::size_t undershoot_lines(std::size_t n) {
    return std::max<std::size_t>(2, static_cast<std::size_t>(thinnest_holder * static_cast<float>(n)));
}

// The level is the 99th percentile and not the maximum, so a few glints or dust holes do not set
// it. With `settle`, narrow bright edges are taken down first. The ends of `e` must not lie before
// its starts, as the sizes are unsigned.
std::optional<float> brightest_film(const Sampled& s, const Extent& e, bool settle) {
    // Every k-th line each way, so that some 20,000 samples are read.
    const std::size_t area = (e.x1 - e.x0) * (e.y1 - e.y0);
    // Rounding down reads somewhat more than the target: 1,000 by 800 samples give sqrt(40) = 6.3,
    // so k = 6 and 167 by 134 = 22,378 are read. An area of 79,999 is still read whole.
    const auto k = static_cast<std::size_t>(std::max(1.0, std::floor(std::sqrt(static_cast<double>(area) / 20000.0))));
    std::vector<float> film;
    film.reserve(area / (k * k) + 1);
    for (std::size_t j = e.y0; j < e.y1; j += k) {
        for (std::size_t i = e.x0; i < e.x1; i += k) {
            const float v = settle ? settled(s, i, j) : s.at(i, j);
            if (std::isfinite(v)) film.push_back(v);
        }
    }
    // Counted after the thinning and without the samples that are not finite; an area under 20 by
    // 20 therefore has no level.
    if (film.size() < 400) return std::nullopt;
    const float base = value_at_fraction(film, 0.99f);
    // Written as a negation so that a NaN is turned away along with zero and negative levels,
    // which no ratio test could use.
    if (!(base > 0.0f)) return std::nullopt;
    return base;
}

// The band is a ratio either way, so it is as wide in log brightness above the base as below it. A
// NaN or infinite sample fails it and counts as no base.
bool within_base(float v, float base) {
    return v >= base / base_band && v <= base * base_band;
}

// Samples that are not finite stay in the divisor, so gaps in the data lower the share. An empty
// span gives 0, never a division by zero.
float base_share(const Sampled& s, float base, bool column, std::size_t line, Span across) {
    if (across.length() == 0) return 0.0f;
    std::size_t on_base = 0;
    for (std::size_t k = across.start; k < across.end; ++k) {
        if (within_base(column ? s.at(line, k) : s.at(k, line), base)) ++on_base;
    }
    return static_cast<float>(on_base) / static_cast<float>(across.length());
}

std::vector<float> line_values(const Sampled& s, bool column, std::size_t line, Span across) {
    std::vector<float> values;
    values.reserve(across.length());
    for (std::size_t k = across.start; k < across.end; ++k) values.push_back(column ? s.at(line, k) : s.at(k, line));
    return values;
}

float line_median(const Sampled& s, bool column, std::size_t line, Span across) {
    std::vector<float> values = line_values(s, column, line, across);
    return value_at_fraction(values, 0.5f);
}

// Takes the samples that are not finite out of the caller's vector, so the flat share is one of
// the finite samples alone. Fewer than four of them tell nothing. The band is set about the line's
// own median, which makes the test one of evenness at whatever level the line lies.
std::optional<float> flat_median(std::vector<float>& values) {
    std::erase_if(values, [](float v) { return !std::isfinite(v); });
    if (values.size() < 4) return std::nullopt;
    const float middle = value_at_fraction(values, 0.5f);
    const float lo = middle * base_flat_low, hi = middle * base_flat_high;
    const auto near = std::count_if(values.begin(), values.end(), [&](float v) { return v >= lo && v <= hi; });
    if (static_cast<float>(near) < flat_share * static_cast<float>(values.size())) return std::nullopt;
    return middle;
}

// `scratch` is overwritten on every call; a walk over many lines passes the same vector to save an
// allocation for each.
std::optional<float> flat_line(const Sampled& s, bool column, std::size_t line, Span across,
                               std::vector<float>& scratch) {
    scratch.clear();
    for (std::size_t k = across.start; k < across.end; ++k) scratch.push_back(column ? s.at(line, k) : s.at(k, line));
    return flat_median(scratch);
}

// Bounded from below only: a flat line far brighter than `clear`, such as bare light, passes too.
// Callers that must tell the two apart need a test of their own.
bool is_base_line(const Sampled& s, float clear, bool column, std::size_t line, Span across,
                  std::vector<float>& scratch) {
    const std::optional<float> middle = flat_line(s, column, line, across, scratch);
    return middle && *middle * base_band >= clear;
}

// Returns 0 where no finite sample lies under `ceiling`, which a caller has to tell from a real
// level.
float level_in(const Sampled& s, const Extent& e, float fraction,
               float ceiling) {
    std::vector<float> values = level_samples(s, e, ceiling);
    return values.empty() ? 0.0f : value_at_fraction(values, fraction);
}

std::vector<float> level_samples(const Sampled& s, const Extent& e, float ceiling) {
    std::vector<float> values;
    const std::size_t area = (e.x1 - e.x0) * (e.y1 - e.y0);
    const auto k = static_cast<std::size_t>(std::max(1.0, std::floor(std::sqrt(static_cast<double>(area) / 20000.0))));
    // Rounded up, as the loops take the first line of each step: 10 columns at k = 3 are read at
    // 0, 3, 6 and 9, and (10 + 2) / 3 = 4.
    if (area > 0) values.reserve(((e.x1 - e.x0 + k - 1) / k) * ((e.y1 - e.y0 + k - 1) / k));
    for (std::size_t j = e.y0; j < e.y1; j += k) {
        for (std::size_t i = e.x0; i < e.x1; i += k) {
            const float v = s.at(i, j);
            if (std::isfinite(v) && v < ceiling) values.push_back(v);
        }
    }
    return values;
}

// Holder is told relative to the film: the line must be flat, and its median times
// `holder_under_film` must still not exceed `clear`. A dark line with picture in it fails on
// flatness.
bool is_holder_line(const Sampled& s, float clear, bool column, std::size_t line, Span across,
                    std::vector<float>& scratch) {
    const std::optional<float> middle = flat_line(s, column, line, across, scratch);
    return middle && *middle * holder_under_film <= clear;
}

// Counts the unbroken run of holder lines from one end of `lines` inward. One line that is no
// holder ends it, and it never exceeds the `holder_reach` share of the lines, so a dark, flat
// picture cannot be taken for holder all the way across.
std::size_t holder_lines(const Sampled& s, float clear, bool column, Span lines, Span across, bool at_end,
                         std::vector<float>& scratch) {
    const auto widest = static_cast<std::size_t>(holder_reach * static_cast<float>(lines.length()));
    const auto line = [&](std::size_t k) { return at_end ? lines.end - 1 - k : lines.start + k; };
    std::size_t k = 0;
    while (k < widest && is_holder_line(s, clear, column, line(k), across, scratch)) ++k;
    return k;
}

bool base_along(const Sampled& s, const Extent& e, FrameSide which, float clear) {
    if (e.x1 <= e.x0 || e.y1 <= e.y0) return false;
    std::vector<float> scratch;
    const bool column = which == FrameSide::Left || which == FrameSide::Right;
    const bool up = which == FrameSide::Left || which == FrameSide::Top;
    const std::size_t from = column ? e.x0 : e.y0, to = column ? e.x1 : e.y1;
    const Span across = column ? Span{e.y0, e.y1} : Span{e.x0, e.x1};
    const std::size_t n = to - from;
    const auto line = [&](std::size_t k) { return up ? from + k : to - 1 - k; };
    // The search for base starts behind the holder and not at the extent's edge; otherwise a wide
    // bar would use up the whole reach before the film begins.
    std::size_t k = holder_lines(s, clear, column, {from, to}, across, !up, scratch);
    const std::size_t reach = std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n)));
    // The cap at `n` keeps `line(k)` inside the extent when the holder run and the reach together
    // are longer than it.
    for (const std::size_t last = std::min(n, k + reach); k < last; ++k) {
        if (is_base_line(s, clear, column, line(k), across, scratch)) return true;
    }
    return false;
}

// A tighter test than `flat_median`'s caller may expect to share: the band is under 2 % either
// side of `middle`, so for 100 it runs from 98.2 to 101.9, and six samples in ten must lie in it.
// Samples that are not finite count against the line.
bool is_flat(const std::vector<float>& values, float middle) {
    if (values.empty() || !(middle > 0.0f)) return false;
    const float lo = middle * 0.98175f, hi = middle * 1.01859f;
    const auto near = std::count_if(values.begin(), values.end(), [&](float v) { return v >= lo && v <= hi; });
    return static_cast<float>(near) >= 0.6f * static_cast<float>(values.size());
}

// Halfway between the least and the greatest share: 0.1 and 0.9 give 0.5. Where they differ by
// less than 0.3 no line stands out, and the limit is 2, which no share can reach, so no line
// passes as holder.
float holder_limit(const std::vector<float>& share) {
    if (share.empty()) return 2.0f;
    const auto [least, most] = std::minmax_element(share.begin(), share.end());
    if (*most - *least < 0.3f) return 2.0f;
    return 0.5f * (*least + *most);
}

namespace {

// Each column's (or row's) share of its samples over the rows (columns) of
// `across` that `is_dark(line, k, value)` holds for.
template <class IsDark>
std::vector<float> dark_shares(const Sampled& s, bool columns, Span across, IsDark is_dark) {
    // `is_dark` gets `k` as an index into the scan, not as an offset into `across`, because the
    // predicates use it to look up the ceiling of the crossing line.
    const std::size_t n = columns ? s.nx : s.ny;
    std::vector<float> share(n, 0.0f);
    if (across.length() == 0) return share;
    for (std::size_t line = 0; line < n; ++line) {
        std::size_t dark = 0;
        for (std::size_t k = across.start; k < across.end; ++k) {
            if (is_dark(line, k, columns ? s.at(line, k) : s.at(k, line))) ++dark;
        }
        share[line] = static_cast<float>(dark) / static_cast<float>(across.length());
    }
    return share;
}

}  // namespace

std::vector<float> holder_shares(const Sampled& s, float holder, bool columns, Span across, float floor) {
    return dark_shares(s, columns, across,
                       [&](std::size_t, std::size_t, float v) { return v <= holder && v >= floor; });
}

namespace {

// How many times the grain of a line's ends (the spread holding nine of
// their samples in ten) a step out of their level must clear: well past
// what grain, and a lamp's slow fall over the blocks either side of the
// step, make of an even holder.
constexpr float step_grains = 6.0f;

}  // namespace

// Finds film that is as dark as the holder allows yet brighter than the holder itself. Where a
// line's end lies at holder level and a clear step up follows further in, still under `holder`,
// the line's ceiling is set between the two levels. Infinity means that no such step was found and
// that `holder` alone decides.
std::vector<float> ceilings_at_their_ends(const Sampled& s, float holder, bool columns) {
    const std::size_t n = columns ? s.nx : s.ny;
    const std::size_t length = columns ? s.ny : s.nx;
    std::vector<float> ceiling(n, std::numeric_limits<float>::infinity());
    const std::size_t reach =
        std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(length)));
    // Each end needs a block of its own and another past a step; on a shorter line the blocks from
    // both ends would crowd each other.
    if (4 * reach >= length) return ceiling;
    const auto at = [&](std::size_t line, std::size_t k) { return columns ? s.at(line, k) : s.at(k, line); };
    // The median of the samples [k0, k1) along a line, counted from its
    // low end or its high one; none where under half of them are finite.
    std::vector<float> block;
    // Leaves the samples it read in `block`, which the grain loop below collects straight after
    // the call. A further call in between would replace them.
    const auto median_of = [&](std::size_t line, bool high, std::size_t k0, std::size_t k1) -> std::optional<float> {
        block.clear();
        for (std::size_t k = k0; k < k1; ++k)
            if (const float v = at(line, high ? length - 1 - k : k); std::isfinite(v) && v > 0.0f) block.push_back(v);
        // At least half must be usable: of a block of five, three finite samples are enough and
        // two are not.
        if (block.size() * 2 < k1 - k0) return std::nullopt;
        return value_at_fraction(block, 0.5f);
    };
    // The ends' grain: over every line's ends at or under the holder's
    // level, the spread (in log10) holding nine samples in ten of them
    // about their median. A mottled holder's blotches, a lamp falling off
    // along the scan's edges and ends at two levels all widen it: no step
    // within them tells film from holder.
    std::vector<float> ends;
    std::vector<std::optional<float>> end_level(2 * n);  // by line, low end then high
    for (std::size_t line = 0; line < n; ++line) {
        for (const bool high : {false, true}) {
            const std::optional<float> m = median_of(line, high, 0, reach);
            end_level[2 * line + (high ? 1 : 0)] = m;
            // Only ends dark enough to be holder add to the grain; picture or light running to the
            // scan's edge would widen it and hide real steps.
            if (m && *m <= holder) ends.insert(ends.end(), block.begin(), block.end());
        }
    }
    if (ends.empty()) return ceiling;
    const float middle = value_at_fraction(ends, 0.5f);
    for (float& v : ends) v = std::fabs(std::log10(v / middle));
    // The grain is a log spread, so its multiple becomes a factor: a spread of 0.01 gives 10^0.06,
    // a step of about 15 %, while one of 0.05 asks for a doubling.
    const float over = std::pow(10.0f, step_grains * value_at_fraction(ends, 0.9f));
    for (std::size_t line = 0; line < n; ++line) {
        for (const bool high : {false, true}) {
            const std::optional<float> m = end_level[2 * line + (high ? 1 : 0)];
            if (!m || *m > holder) continue;
            // Inward from the end while the samples keep to its level.
            std::size_t k = reach;
            // The end block is already measured, so the walk starts behind it. It stops at a
            // change in either direction and steps over samples that are not finite. The condition
            // keeps room for a whole block past the stop.
            while (k + reach < length) {
                const float v = at(line, high ? length - 1 - k : k);
                if (std::isfinite(v) && (v > *m * over || v * over < *m)) break;
                ++k;
            }
            if (k + reach >= length) continue;
            const std::optional<float> before = median_of(line, high, k - reach, k);
            const std::optional<float> after = median_of(line, high, k, k + reach);
            // One stray sample is enough to stop the walk, so the step must also show in the
            // medians of the blocks on both sides. A step to above `holder` needs no ceiling, as
            // the holder's level shuts those samples out already. With a step at both ends, the
            // lower ceiling holds.
            if (before && after && *after > *before * over && *after <= holder)
                ceiling[line] = std::min(ceiling[line], *before * over);
        }
    }
    return ceiling;
}

EndCeilings end_ceilings(const Sampled& s, float holder) {
    return {ceilings_at_their_ends(s, holder, true), ceilings_at_their_ends(s, holder, false)};
}

std::vector<float> holder_shares_under_ends(const Sampled& s, float holder, bool columns, Span across, float floor,
                                            const EndCeilings& ceilings) {
    const std::vector<float>& own = ceilings.of(columns);
    const std::vector<float>& other = ceilings.of(!columns);
    // A sample must lie under the ceiling of its own line and of the line crossing it there. Film
    // told by a step along the rows is thus left out of the columns' shares too.
    return dark_shares(s, columns, across, [&](std::size_t line, std::size_t k, float v) {
        return v <= holder && v >= floor && v <= own[line] && v <= other[k];
    });
}

HolderCounts holder_counts(const Sampled& s, float holder, float floor, const EndCeilings& ceilings) {
    // As `holder_shares_under_ends` tells a holder sample of a line.
    const auto holds = [&](bool columns) {
        // The level and the floor are captured by value and the ceilings by pointer, since this
        // predicate outlives the call of `holds` that makes it. `ceilings` itself has to live for
        // as long as the predicate is used.
        return [holder, floor, own = &ceilings.of(columns), other = &ceilings.of(!columns)](std::size_t line,
                                                                                            std::size_t k, float v) {
            return v <= holder && v >= floor && v <= (*own)[line] && v <= (*other)[k];
        };
    };
    return {LineCounts(s, true, holds(true)), LineCounts(s, false, holds(false))};
}

// Gives the shares of the overload above for the same levels and ceilings, but from ready counts,
// so that asking again for another `across` does not test the samples anew.
std::vector<float> holder_shares_under_ends(const HolderCounts& counts, const Sampled& s, bool columns, Span across) {
    const std::size_t n = columns ? s.nx : s.ny;
    std::vector<float> share(n, 0.0f);
    if (across.length() == 0) return share;
    const LineCounts& of = counts.of(columns);
    for (std::size_t line = 0; line < n; ++line)
        share[line] =
            static_cast<float>(of.count(line, across.start, across.end)) / static_cast<float>(across.length());
    return share;
}

// A quantile of the whole scan, lowered by the base band so that light a little under it still
// counts. It has a value even where the scan shows no bare light; only the tests on whole lines
// tell whether there is any.
float bare_light_level(const Sampled& s) {
    return level_in(s, Extent{0, 0, s.nx, s.ny}, bare_light_fraction) / base_band;
}

float lamp_light_level(const Sampled& s) {
    return bare_light_of(s).lamp;
}

// `light` is the strict level, and `lamp` the lowest one that light may fall to toward a dim side
// of the table.
BareLight bare_light_of(const Sampled& s) {
    const float light = bare_light_level(s);
    return {light, light * (1.0f - most_falloff)};
}

Extent inside_bare_light(const Sampled& s) {
    return inside_bare_light(s, bare_light_of(s));
}

Extent inside_slanted_light(const Sampled& s) {
    const BareLight light = bare_light_of(s);
    // The straight bounds come first, as the slant is only followed on sides where they have found
    // light. Both steps share one reading of the levels.
    return past_slanted_light(s, inside_bare_light(s, light), light);
}

// Moves each side inward in two stages: over lines at the full light, then over dimmer ones that
// may be a lamp falling off. As clear film can be just as bright as a dim lamp, the second stage
// counts only when something as dark as a holder follows it.
Extent inside_bare_light(const Sampled& s, const BareLight& bare) {
    const float light = bare.light, lamp = bare.lamp;
    const auto lit = [&](bool column, std::size_t k, float level) {
        const std::size_t n = column ? s.ny : s.nx;
        std::size_t at_light = 0;
        for (std::size_t t = 0; t < n; ++t) {
            const float v = column ? s.at(k, t) : s.at(t, k);
            at_light += std::isfinite(v) && v >= level ? 1 : 0;
        }
        // Nine samples in ten, in whole numbers: 900 of 1,000. A sample that is not finite counts
        // as unlit.
        return at_light * 10 >= n * 9;
    };
    // From the line at `from` (or before it, walking down), the bound of
    // the lit lines, no further than `limit`.
    const auto walk = [&](bool column, std::size_t from, std::size_t limit, bool up) {
        const std::size_t across = column ? s.ny : s.nx;
        // `p` is a bound between lines, not a line: walking down, the line next to it is p - 1.
        // The results can thus be used directly as an extent's starts and exclusive ends.
        const auto line = [&](std::size_t p) { return up ? p : p - 1; };
        std::size_t p = from;
        while (p != limit && lit(column, line(p), light)) p = up ? p + 1 : p - 1;
        std::size_t q = p;
        while (q != limit && lit(column, line(q), lamp)) q = up ? q + 1 : q - 1;
        // Without any dimmer lines there is nothing to decide, and a run that reaches the limit
        // has shown no end; both keep the strict bound.
        if (q == p || q == limit) return p;
        const float last = line_median(s, column, line(up ? q - 1 : q + 1), {0, across});
        // The holder's outer edge is soft in the scan, and a turned one
        // slants: the darkest of the lines a holder is at least wide.
        const std::size_t n = column ? s.nx : s.ny;
        float past = std::numeric_limits<float>::infinity();
        // A NaN median fails the comparison and is passed over. If no line gives a median, `past`
        // stays infinite and the strict bound is returned.
        for (std::size_t k = 0, r = q; k < undershoot_lines(n) && (up ? r < n : r > 0); ++k, r = up ? r + 1 : r - 1) {
            const float m = line_median(s, column, line(r), {0, across});
            if (m < past) past = m;
        }
        return past * holder_under_film <= last ? q : p;
    };
    Extent e{0, 0, s.nx, s.ny};
    // Each side may move by a quarter of the scan at most, so opposite sides cannot cross.
    e.x0 = walk(true, 0, s.nx / 4, true);
    e.x1 = walk(true, s.nx, s.nx - s.nx / 4, false);
    e.y0 = walk(false, 0, s.ny / 4, true);
    e.y1 = walk(false, s.ny, s.ny - s.ny / 4, false);
    return e;
}

std::size_t most_slant(std::size_t length) {
    return static_cast<std::size_t>(std::ceil(most_turn * static_cast<float>(length)));
}

Extent past_slanted_light(const Sampled& s, Extent bare) {
    // Tested here as well as in the overload called, to save reading the light's level from the
    // scan when no side has moved.
    if (bare.x0 == 0 && bare.y0 == 0 && bare.x1 == s.nx && bare.y1 == s.ny) return bare;
    if (bare.x1 <= bare.x0 || bare.y1 <= bare.y0) return bare;
    return past_slanted_light(s, bare, bare_light_of(s));
}

// Straight lines leave a wedge of light along a turned edge. Each side that has already left the
// scan's edge moves on while its line still shows some light, by no more lines than the largest
// turn can slant over that side's length.
Extent past_slanted_light(const Sampled& s, Extent bare, const BareLight& lamp_light) {
    if (bare.x0 == 0 && bare.y0 == 0 && bare.x1 == s.nx && bare.y1 == s.ny) return bare;
    if (bare.x1 <= bare.x0 || bare.y1 <= bare.y0) return bare;
    const float light = lamp_light.lamp;
    const auto lit_in = [&](bool column, std::size_t line, Span across) {
        std::size_t count = 0;
        for (std::size_t k = across.start; k < across.end; ++k)
            count += (column ? s.at(line, k) : s.at(k, line)) >= light ? 1 : 0;
        // More than one sample in fifty: on 200 samples, 5 count as light and 4 do not, so a few
        // specks do not move the side.
        return count * 50 > across.length();
    };
    // The outer quarters are left out: from 0 to 100, 25 to 75 is read. A wedge that only touches
    // a corner then does not cost the film further lines.
    const auto middle_half = [](std::size_t from, std::size_t to) {
        return Span{from + (to - from) / 4, to - (to - from) / 4};
    };
    // Taken from `bare` and not from the moving `held`, so the order of the four loops below does
    // not change the result.
    const Span rows = middle_half(bare.y0, bare.y1), columns = middle_half(bare.x0, bare.x1);
    const std::size_t sx = most_slant(bare.y1 - bare.y0), sy = most_slant(bare.x1 - bare.x0);
    Extent held = bare;
    for (std::size_t k = 0; held.x0 > 0 && k < sx && lit_in(true, held.x0, rows); ++k) ++held.x0;
    for (std::size_t k = 0; held.x1 < s.nx && k < sx && lit_in(true, held.x1 - 1, rows); ++k) --held.x1;
    for (std::size_t k = 0; held.y0 > 0 && k < sy && lit_in(false, held.y0, columns); ++k) ++held.y0;
    for (std::size_t k = 0; held.y1 < s.ny && k < sy && lit_in(false, held.y1 - 1, columns); ++k) --held.y1;
    return held;
}

// The turn is spread about the middle of `across`, so a line keeps its place there and shifts in
// opposite directions at its ends. Over five positions a shift of 2 gives -0.8, -0.4, 0, 0.4 and
// 0.8, rounded to -1, 0, 0, 0 and 1.
std::vector<std::ptrdiff_t> shear_offsets(Span across, std::ptrdiff_t shift) {
    std::vector<std::ptrdiff_t> out(across.length());
    const double middle = (static_cast<double>(across.start) + static_cast<double>(across.end) - 1.0) / 2.0;
    const double slope = static_cast<double>(shift) / static_cast<double>(std::max<std::size_t>(1, across.length()));
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<std::ptrdiff_t>(std::lround(slope * (static_cast<double>(across.start + k) - middle)));
    return out;
}

// Returns a copy of the grid in which lines slanting by `offsets` run straight. Positions outside
// `across` keep their values, and reads past the scan's edge repeat its outermost line. `offsets`
// holds one entry for each position of `across`.
std::vector<float> sheared(const Sampled& s, bool columns, Span across, const std::vector<std::ptrdiff_t>& offsets) {
    std::vector<float> out(s.values.begin(), s.values.end());
    const auto last = static_cast<std::ptrdiff_t>(columns ? s.nx : s.ny) - 1;
    const std::size_t lines = columns ? s.nx : s.ny;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const std::size_t at = across.start + k;
        for (std::size_t line = 0; line < lines; ++line) {
            const auto read = static_cast<std::size_t>(
                std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(line) + offsets[k], 0, last));
            if (columns)
                out[at * s.nx + line] = s.at(read, at);
            else
                out[line * s.nx + at] = s.at(at, read);
        }
    }
    return out;
}

// Finds the smallest count that reaches the share by the same float division as `base_share`, so
// that counting misses and comparing shares cannot disagree by a rounding. Were the share 0.8, ten
// samples would need 8 and could miss 2.
std::size_t most_missed_of(std::size_t length) {
    std::size_t base_least = 0;
    while (static_cast<float>(base_least) / static_cast<float>(length) < gap_base_share) ++base_least;
    return length - base_least;
}

bool is_base_along(const Sampled& s, float base, bool columns, std::size_t line, Span across,
                   const std::vector<std::ptrdiff_t>& offsets, std::size_t most_missed) {
    const auto last_line = static_cast<std::ptrdiff_t>(columns ? s.nx : s.ny) - 1;
    std::size_t missed = 0;
    // Stops at the first miss too many, which makes rejecting a line, the common case in a search,
    // cheap.
    for (std::size_t k = 0; k < offsets.size() && missed <= most_missed; ++k) {
        const auto read = static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(line) + offsets[k], 0, last_line));
        const std::size_t at = across.start + k;
        missed += within_base(columns ? s.at(read, at) : s.at(at, read), base) ? 0 : 1;
    }
    return missed <= most_missed;
}

// Joins neighbours with equal offsets, so that each stretch can be read from one straight line:
// -1, 0, 0, 0, 1 becomes three stretches of 1, 3 and 1 positions.
std::vector<ShearStretch> shear_stretches(Span across, const std::vector<std::ptrdiff_t>& offsets) {
    std::vector<ShearStretch> stretches;
    for (std::size_t k = 0; k < offsets.size();) {
        std::size_t e = k + 1;
        while (e < offsets.size() && offsets[e] == offsets[k]) ++e;
        stretches.push_back({across.start + k, across.start + e, offsets[k]});
        k = e;
    }
    return stretches;
}

// Agrees with the overload that reads samples if `on_base` counts by the same base test and the
// stretches come from the same offsets. It costs one count for each stretch instead of one read
// for each sample.
bool is_base_along(const LineCounts& on_base, std::size_t line_count, std::size_t line,
                   const std::vector<ShearStretch>& stretches, std::size_t most_missed) {
    const auto last_line = static_cast<std::ptrdiff_t>(line_count) - 1;
    std::size_t missed = 0;
    for (const ShearStretch& stretch : stretches) {
        const auto read = static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(line) + stretch.offset, 0, last_line));
        missed += stretch.end - stretch.start - on_base.count(read, stretch.start, stretch.end);
        if (missed > most_missed) return false;
    }
    return true;
}

// The median step between neighbours, in log10, hardly sees a slow fall of the lamp or a single
// edge: 100, 101, 100, 200 has steps of 0.004, 0.004 and 0.301, and gives 0.004.
float line_grain(const std::vector<float>& values) {
    std::vector<float> steps;
    for (std::size_t k = 0; k + 1 < values.size(); ++k) {
        const float a = values[k], b = values[k + 1];
        if (a > 0.0f && b > 0.0f && std::isfinite(a) && std::isfinite(b)) steps.push_back(std::fabs(std::log10(b / a)));
    }
    return steps.empty() ? 0.0f : value_at_fraction(steps, 0.5f);
}

std::optional<std::array<float, falloff_parts>> tops_of_parts(std::span<const float> line,
                                                              std::vector<float>& scratch) {
    const std::size_t n = line.size();
    if (n < 3 * falloff_parts) return std::nullopt;
    std::array<float, falloff_parts> tops{};
    for (std::size_t i = 0; i < falloff_parts; ++i) {
        // Multiplying before dividing leaves no sample out and none read twice: in three parts, 10
        // samples split at 3 and 6, and the last part takes four.
        scratch.assign(line.begin() + static_cast<std::ptrdiff_t>(i * n / falloff_parts),
                       line.begin() + static_cast<std::ptrdiff_t>((i + 1) * n / falloff_parts));
        tops[i] = value_at_fraction(scratch, 0.98f);
        if (!(tops[i] > 0.0f)) return std::nullopt;
    }
    return tops;
}

std::optional<std::vector<float>> evened(std::span<const float> line, std::vector<float>& scratch) {
    const std::optional<std::array<float, falloff_parts>> tops = tops_of_parts(line, scratch);
    if (!tops) return std::nullopt;
    return evened(line, *tops);
}

// Takes out a lamp's straight fall along the line. No result does not always mean bad data: it
// also comes where the fall is too small to matter, so the caller can go on with the line as it
// is.
std::optional<std::vector<float>> evened(std::span<const float> line, const std::array<float, falloff_parts>& tops) {
    const std::size_t n = line.size();
    // The straight line through the outer thirds' tops, at the thirds'
    // middles 1/6, 1/2 and 5/6 of the way along.
    const float first = tops.front(), last = tops.back();
    const float middle = 0.5f * (first + last);
    // Only a fall near a straight line can be divided out; a middle well above or below the mean
    // of the outer tops is something else. A NaN is rejected as well.
    if (!(std::fabs(std::log10(tops[1] / middle)) <= even_light)) return std::nullopt;
    // The outer middles lie two thirds of the line apart, hence the 1.5. With tops of 90 and 110
    // over 300 samples the slope is 0.1, the start 90 - 5 = 85 and the end 114.9.
    const float slope = (last - first) * 1.5f / static_cast<float>(n);
    const float at_start = first - slope * static_cast<float>(n) / 6.0f;
    const float at_end = at_start + slope * static_cast<float>(n - 1);
    const float brighter = std::max(at_start, at_end), dimmer = std::min(at_start, at_end);
    if (!(dimmer > 0.0f) || !(brighter > dimmer * hole_near_top) || !(dimmer >= brighter * (1.0f - most_falloff)))
        return std::nullopt;
    std::vector<float> out(n);
    // Raises the line to its brighter end instead of dimming it: in the example above the first
    // sample is multiplied by 114.9 / 85 = 1.35 and the last by 1.
    for (std::size_t k = 0; k < n; ++k) out[k] = line[k] * brighter / (at_start + slope * static_cast<float>(k));
    return out;
}

}  // namespace corvel_engine::analysis::levels
