// The film that a holder holds: the lines between the holder's, run on
// over dense bands past them, read along the film's turn.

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

// The film base along the holder's inner edge, read where the film found
// holds none of it (cut short of its rebates at dense picture on every
// side): on each line across the film, from the scan's edge (or the bare
// light along it, outside `lit`) inward past the holder (within its mottle,
// whose blotches pass its level), the first lighter samples, where the
// film's rebate lies: the middle of the first three, where a sharpened edge
// overshoots. Their median, where they are flat as film base is
// (`flat_share` of them within the base band of it) and found on at least
// half the lines; none otherwise.
std::optional<float> base_past_holder(const Sampled& s, float holder, const Extent& film, const Extent& lit) {
    std::vector<float> values;
    std::size_t lines = 0;
    // From `start` lines in from the line's start (or end) to `reach`.
    const auto first_past = [&](bool column, std::size_t line, bool from_end, std::size_t start, std::size_t reach) {
        const std::size_t n = column ? s.ny : s.nx;
        const auto at = [&](std::size_t k) {
            const std::size_t p = from_end ? n - 1 - k : k;
            return column ? s.at(line, p) : s.at(p, line);
        };
        ++lines;
        std::size_t k = start;
        while (k < reach && at(k) <= holder * mottle_band) ++k;
        if (k == start || k >= reach) return;
        if (const auto level = rebate_level(at, k, true, [&](std::size_t q) { return q < reach; }))
            values.push_back(*level);
    };
    for (std::size_t j = film.y0; j < film.y1; ++j) {
        first_past(false, j, false, lit.x0, film.x0);
        first_past(false, j, true, s.nx - lit.x1, s.nx - film.x1);
    }
    for (std::size_t i = film.x0; i < film.x1; ++i) {
        first_past(true, i, false, lit.y0, film.y0);
        first_past(true, i, true, s.ny - lit.y1, s.ny - film.y1);
    }
    if (values.empty() || values.size() * 2 < lines) return std::nullopt;
    const float middle = value_at_fraction(values, 0.5f);
    const auto near = std::count_if(values.begin(), values.end(),
                                    [&](float v) { return v >= middle / base_band && v <= middle * base_band; });
    if (static_cast<float>(near) < flat_share * static_cast<float>(values.size())) return std::nullopt;
    return middle;
}

// Whether film base runs along one side of the frame under a lamp that
// falls off along it: as `base_along` reads it (past any holder lines at
// the side, one of the next few lines flat and as clear as the film's
// brightest tenth `clear`), each line read with the lamp's fall along it
// taken out where it falls off evenly (see `evened`). A file's tone curve
// steepens the lamp's fall, and read as they stand the side's lines then
// spread past the film base's flatness. Evened, a line is raised to its
// lamp's bright end, and the film base there is the film's clearest: the
// line is at least as clear as the brightest tenth, with no allowance for
// the base band (a dark picture's smooth edge, evened, lies under it).
bool base_along_under_lamp(const Sampled& s, const Extent& e, FrameSide which, float clear) {
    if (e.x1 <= e.x0 || e.y1 <= e.y0) return false;
    std::vector<float> scratch, even_scratch;
    const bool column = which == FrameSide::Left || which == FrameSide::Right;
    const bool up = which == FrameSide::Left || which == FrameSide::Top;
    const std::size_t from = column ? e.x0 : e.y0, to = column ? e.x1 : e.y1;
    const Span across = column ? Span{e.y0, e.y1} : Span{e.x0, e.x1};
    const std::size_t n = to - from;
    std::size_t k = holder_lines(s, clear, column, {from, to}, across, !up, scratch);
    const std::size_t reach = std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n)));
    for (const std::size_t last = std::min(n, k + reach); k < last; ++k) {
        const std::vector<float> line = line_values(s, column, up ? from + k : to - 1 - k, across);
        std::optional<std::vector<float>> even = evened(line, even_scratch);
        if (!even) continue;
        if (const std::optional<float> middle = flat_median(*even); middle && *middle >= clear) return true;
    }
    return false;
}

// Whether film base runs along one of the frame's sides that a holder
// bounds (not on the scan's edge), as its lines stand or under a lamp
// that falls off along them.
bool base_inside_the_holder(const Sampled& s, const Extent& e) {
    const float clear = level_in(s, e, clear_fraction);
    const auto along = [&](FrameSide which) {
        return base_along(s, e, which, clear) || base_along_under_lamp(s, e, which, clear);
    };
    return (e.x0 > 0 && along(FrameSide::Left)) || (e.x1 < s.nx && along(FrameSide::Right)) ||
           (e.y0 > 0 && along(FrameSide::Top)) || (e.y1 < s.ny && along(FrameSide::Bottom));
}

// A bar between two frames inside the scan is as full of holder as the
// holder along its edges: its fullest line's share of holder samples lies
// nine tenths of the way or more from the least filled line's to the most's.
constexpr float full_bar = 0.9f;

// The film's turn is read in sixteen steps each way up to the most turn: a
// step slants a line of some 500 samples (the grid's 250,000 over a square
// scan) by under a line and a half, so that the nearest step leaves under
// one line between a line read along it and the film's own.
constexpr int turn_read_steps = 16;

// Which samples count as holder in a line's share (see `holder_shares` and
// `holder_shares_under_ends`): at or under the holder's level and at or
// over its floor, and, with `ceilings`, under the ceilings of the sample's
// own line and of the line across.
struct HolderSamples {
    const Sampled* s = nullptr;
    float level = 0.0f;
    float floor = 0.0f;
    const EndCeilings* ceilings = nullptr;
    bool holds(bool columns, std::size_t line, std::size_t k, float v) const {
        if (!(v <= level && v >= floor)) return false;
        return !ceilings || (v <= ceilings->of(columns)[line] && v <= ceilings->of(!columns)[k]);
    }
};

// The bar before the next frame, where the next frame lies past one of the
// scan's sides (see `Holder::open_side`): the lines along that side, of
// columns or rows, read over `across` with the samples `holder` tells, and
// the side's end of them (`up`: past the last line).
struct BarBeforeNext {
    HolderSamples holder;
    bool columns = false;
    Span across;
    bool up = false;
};

// The fullest share of holder samples over the lines of `run`, each read
// along every turn up to the most (see `turn_read_steps`): a bar across a
// film turned on the scanner slants over more lines of the grid than it
// takes, and no straight line lies full along it, but the line along the
// turn through its middle does. Reading stops at `enough`.
float fullest_along_turn(const BarBeforeNext& next, Span run, float enough) {
    const Sampled& s = *next.holder.s;
    const Span across = next.across;
    if (across.length() == 0) return 0.0f;
    const auto last = static_cast<std::ptrdiff_t>(next.columns ? s.nx : s.ny) - 1;
    float fullest = 0.0f;
    for (int step = 1; step <= turn_read_steps && fullest < enough; ++step) {
        for (const int sign : {1, -1}) {
            const float slope = static_cast<float>(sign * step) * most_turn / static_cast<float>(turn_read_steps);
            const auto shift = static_cast<std::ptrdiff_t>(std::lround(slope * static_cast<float>(across.length())));
            const std::vector<std::ptrdiff_t> offsets = shear_offsets(across, shift);
            for (std::size_t line = run.start; line < run.end; ++line) {
                std::size_t count = 0;
                for (std::size_t k = across.start; k < across.end; ++k) {
                    const auto read = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(
                        static_cast<std::ptrdiff_t>(line) + offsets[k - across.start], 0, last));
                    const float v = next.columns ? s.at(read, k) : s.at(k, read);
                    if (next.holder.holds(next.columns, read, k, v)) ++count;
                }
                fullest = std::max(fullest, static_cast<float>(count) / static_cast<float>(across.length()));
            }
        }
    }
    return fullest;
}

// The stretch of lines between the lines that are mostly holder, given each
// line's share of holder samples: a line is holder when its share lies
// nearer the most holder-filled line's than the least's. Of several
// stretches, the one holding `centre`, else the longest (the last of equally
// long ones). All lines when no line stands out as holder. With
// `full_bars`, a run of holder lines inside the scan that nowhere comes as
// full as a bar (see `full_bar`) is no holder but dense picture, darker in
// places than a mottled holder. Between `centre` and the side of the scan
// the next frame lies past (`next`), the bar before it may lie along the
// film's turn: a run there is read along the turn as well. Elsewhere it is
// read straight only: the picture's own dense bands lie along the film's
// turn too, and read along it may come as full as a bar.
std::optional<Span> between_holder_lines(const std::vector<float>& share, std::size_t centre, bool full_bars,
                                         const std::optional<BarBeforeNext>& next) {
    const std::size_t n = share.size();
    if (n == 0) return std::nullopt;
    const float limit = holder_limit(share);
    std::vector<bool> holder_line(n);
    for (std::size_t i = 0; i < n; ++i) holder_line[i] = share[i] >= limit;
    if (full_bars) {
        const auto [least, most] = std::minmax_element(share.begin(), share.end());
        const float bar = *least + full_bar * (*most - *least);
        for (std::size_t i = 0; i < n;) {
            if (!holder_line[i]) {
                ++i;
                continue;
            }
            std::size_t j = i;
            float peak = 0.0f;
            while (j < n && holder_line[j]) peak = std::max(peak, share[j++]);
            const bool toward_next = next && (next->up ? i >= centre : j <= centre);
            if (i > 0 && j < n && peak < bar && (!toward_next || fullest_along_turn(*next, {i, j}, bar) < bar))
                std::fill(holder_line.begin() + i, holder_line.begin() + j, false);
            i = j;
        }
    }
    std::optional<Span> holding, longest;
    std::size_t start = 0;
    bool open = false;
    for (std::size_t i = 0; i <= n; ++i) {
        const bool film = i < n && !holder_line[i];
        if (film && !open) {
            open = true;
            start = i;
        } else if (!film && open) {
            open = false;
            const Span run{start, i};
            if (run.start <= centre && centre < run.end) holding = run;
            if (!longest || run.length() >= longest->length()) longest = run;
        }
    }
    return holding ? holding : longest;
}

// The film past the thin dark rings along its stretch's ends: a run of at
// most `thin` holder lines with film past it is the undershoot that
// sharpening or bicubic scaling leaves along a bright edge (the picture's
// against its rebate), not holder, which is wider; the film runs on past it.
Span past_thin_rings(const std::vector<float>& share, Span film, std::size_t thin) {
    const float limit = holder_limit(share);
    const std::size_t n = share.size();
    for (;;) {
        std::size_t k = film.end;
        while (k < n && share[k] >= limit) ++k;
        if (k == film.end || k == n || k - film.end > thin) break;
        while (k < n && share[k] < limit) ++k;
        film.end = k;
    }
    for (;;) {
        std::size_t k = film.start;
        while (k > 0 && share[k - 1] >= limit) --k;
        if (k == film.start || k == 0 || film.start - k > thin) break;
        while (k > 0 && share[k - 1] < limit) --k;
        film.start = k;
    }
    return film;
}

// The film run on over the lines past its ends that are no holder, given
// each line's share of holder samples (see `between_holder_lines`).
Span over_film_lines(const std::vector<float>& share, Span film) {
    const float limit = holder_limit(share);
    while (film.start > 0 && share[film.start - 1] < limit) --film.start;
    while (film.end < share.size() && share[film.end] < limit) ++film.end;
    return film;
}

// A holder told at three of the scan's edges holds the film out to them:
// every line between the film and each of those edges is holder. At the
// fourth edge the next frame lies: past the holder lines next to the film
// (a bar, or none where the two frames touch) only film, out to the edge.
// The next frame's picture may read as dark as a holder that lets some
// light through, in places; where it does, the next frame must begin with
// its film base at `base` (its rebate past the bar, or the gap between
// touching frames, on which the film found may end), and hold no band as
// dark as the holder with film base past it again (the bar and the next
// frame's rebate, past a dense band of the film's own picture and its
// rebate).
// A dense part of the picture read at the holder's level is no holder: the
// film's rebate, and the holder, lie past it.
bool reaches_its_holder(const Sampled& s, const Holder& h, const Extent& e, std::optional<float> base,
                        const Extent& lit) {
    const std::vector<float> column_share = holder_shares(s, h.level, true, {e.y0, e.y1}, h.floor);
    const std::vector<float> row_share = holder_shares(s, h.level, false, {e.x0, e.x1}, h.floor);
    // Bare light past the holder (a light table round it, outside `lit`) is
    // as good as the scan's edge; a sharpened scan's undershoot along the
    // light, darker than the holder, may lie between them. From the film's
    // side at `from` (the first line past it), outward to `edge`, where the
    // bare light or the scan's edge begins, of `n` lines.
    const auto side_holds = [&](const std::vector<float>& share, std::size_t from, std::size_t edge, bool outward_up,
                                FrameSide which) {
        const float limit = holder_limit(share);
        const std::size_t n = share.size();
        const Outward out{edge, outward_up};
        const bool columns = which == FrameSide::Left || which == FrameSide::Right;
        const Span across = columns ? Span{e.y0, e.y1} : Span{e.x0, e.x1};
        // A holder told below a floor (film denser than it lies there) does
        // not count a sharpened edge's undershoot, darker still, as holder:
        // that ring may lie between the film and the holder. From `start`
        // outward, past the lines of such a ring.
        const auto past_ring = [&](std::size_t start) {
            if (!(h.floor > 0.0f)) return start;
            return out.past(start, undershoot_lines(n),
                            [&](std::size_t line) { return line_median(s, columns, line, across) < h.floor; });
        };
        const std::size_t ring_end = past_ring(from);
        std::size_t p = ring_end;
        while (!out.at_edge(p) && share[out.line_at(p)] >= limit) p = out.step(p);
        if (p == ring_end) p = from;
        if (which != h.open_side) {
            const bool light_past = outward_up ? edge < n : edge > 0;
            const std::size_t left = outward_up ? (p < edge ? edge - p : 0) : (p > edge ? p - edge : 0);
            return out.at_edge(p) || (light_past && p != from && left <= undershoot_lines(n));
        }
        std::size_t q = p;
        while (!out.at_edge(q) && share[out.line_at(q)] < limit) q = out.step(q);
        if (out.at_edge(q)) return true;
        if (!base) return false;
        const auto base_line = [&](std::size_t line) {
            return base_share(s, *base, columns, line, across) >= gap_base_share;
        };
        const auto on_base = [&](std::size_t pos) { return base_line(out.line_at(pos)); };
        // The next frame's film base right past the bar; where the frames
        // touch, the gap may have been taken in, and the film then ends on it.
        const bool touching_on_gap = p == from && base_line(outward_up ? from - 1 : from);
        // Past the bar, its ring and the next rebate's overshoot, brighter
        // than the film base, may come first.
        if (!touching_on_gap) {
            p = out.past(past_ring(p), undershoot_lines(n),
                         [&](std::size_t line) { return line_median(s, columns, line, across) > *base * base_band; });
        }
        if (!touching_on_gap && (out.at_edge(p) || !on_base(p))) return false;
        while (!out.at_edge(p) && on_base(p)) p = out.step(p);
        // Past it, no band as dark as the holder with film base past it.
        while (!out.at_edge(p)) {
            while (!out.at_edge(p) && share[out.line_at(p)] < limit) p = out.step(p);
            while (!out.at_edge(p) && share[out.line_at(p)] >= limit) p = out.step(p);
            if (!out.at_edge(p) && on_base(p)) return false;
        }
        return true;
    };
    return side_holds(column_share, e.x0, lit.x0, false, FrameSide::Left) &&
           side_holds(column_share, e.x1, lit.x1, true, FrameSide::Right) &&
           side_holds(row_share, e.y0, lit.y0, false, FrameSide::Top) &&
           side_holds(row_share, e.y1, lit.y1, true, FrameSide::Bottom);
}

// The film's turn on the scanner, read from its rebates on all four sides
// at once: the slope, up to the most turn in its steps each way, under
// which most rows over the film's columns `xs` and columns over its rows
// `ys` are film base. A turn slants rows one way and columns the other.
// Straight where no turn finds more.
float turn_slope(const Sampled& s, float base, Span xs, Span ys) {
    // Over the film's middle, clear of the corners, where the film found
    // may take in some holder.
    const auto middle = [](Span film) { return Span{film.start + film.length() / 10, film.end - film.length() / 10}; };
    xs = middle(xs);
    ys = middle(ys);
    if (xs.length() == 0 || ys.length() == 0) return 0.0f;
    // The shear is level at a line's middle sample: a line that is film
    // base along some turn is film base there, and only such lines are read.
    const auto base_at_middle = [&](bool columns, Span across) {
        std::vector<std::size_t> lines;
        const std::size_t at = across.start + (across.length() - 1) / 2;
        for (std::size_t line = 0; line < (columns ? s.nx : s.ny); ++line)
            if (within_base(columns ? s.at(line, at) : s.at(at, line), base)) lines.push_back(line);
        return lines;
    };
    const std::vector<std::size_t> rows = base_at_middle(false, xs), columns = base_at_middle(true, ys);
    // The samples of every row and column that are film base, told once
    // for all the turns.
    const auto within = [&](std::size_t, std::size_t, float v) { return within_base(v, base); };
    const LineCounts rows_on_base = rows.empty() ? LineCounts() : LineCounts(s, false, within);
    const LineCounts columns_on_base = columns.empty() ? LineCounts() : LineCounts(s, true, within);
    const auto lines_at = [&](float slope) {
        const auto count = [&](bool along_columns, const std::vector<std::size_t>& lines, Span across, float t) {
            const auto shift = static_cast<std::ptrdiff_t>(std::lround(t * static_cast<float>(across.length())));
            const std::vector<ShearStretch> stretches = shear_stretches(across, shear_offsets(across, shift));
            const std::size_t most_missed = most_missed_of(across.length());
            const LineCounts& on_base = along_columns ? columns_on_base : rows_on_base;
            const std::size_t line_count = along_columns ? s.nx : s.ny;
            std::size_t n = 0;
            for (const std::size_t line : lines)
                n += is_base_along(on_base, line_count, line, stretches, most_missed) ? 1 : 0;
            return n;
        };
        return count(false, rows, xs, slope) + count(true, columns, ys, -slope);
    };
    float best = 0.0f;
    std::size_t most = lines_at(0.0f);
    for (int step = 1; step <= turn_read_steps; ++step) {
        for (const int sign : {1, -1}) {
            const float slope = static_cast<float>(sign * step) * most_turn / static_cast<float>(turn_read_steps);
            if (const std::size_t count = lines_at(slope); count > most) {
                most = count;
                best = slope;
            }
        }
    }
    return best;
}

}  // namespace

namespace {

// What both readings of the film a holder holds (see `held_extent`) read
// alike, read once.
struct HeldKept {
    // The ceilings at the lines' ends under the holder's level.
    const EndCeilings& ceilings;
    // The lines' holder samples under the holder's level, its floor and
    // those ceilings.
    HolderCounts counts;
    // The same at no floor, as the walk over dense bands past the film's
    // ends reads them: `counts` where the holder has no floor, else counted
    // when first asked for.
    std::optional<HolderCounts> floorless;
    // The lines inside the bare light, read when first asked for.
    std::optional<Extent> lit;

    const HolderCounts& walk_counts(const Sampled& s, const Holder& found) {
        if (found.floor == 0.0f) return counts;
        if (!floorless) floorless = holder_counts(s, found.level, 0.0f, ceilings);
        return *floorless;
    }
};

// Each line's share of holder samples over `across`, but for the samples
// lighter than the holder across their lines' ends, which are the
// picture's dense film (see `holder_shares_under_ends`).
std::vector<float> shares_of_holder(const Sampled& s, const HeldKept& kept, bool columns, Span across) {
    return holder_shares_under_ends(kept.counts, s, columns, across);
}

// The film a holder holds, its holder lines read as `between_holder_lines`
// reads them with `full_bars`. With `as_with_bars`, whether each of those
// readings comes out as it does with full bars: nothing else in the reading
// tells the two apart, so that where they all do, the film read with only
// full bars takes the same course and is the same film.
std::optional<Extent> held_extent_read(const Sampled& s, const Holder& found, HeldKept& kept, bool full_bars,
                                       bool* as_with_bars = nullptr) {
    const EndCeilings& ceilings = kept.ceilings;
    const float holder = found.level;
    const auto between = [&](const std::vector<float>& share, std::size_t centre,
                             const std::optional<BarBeforeNext>& next) {
        const std::optional<Span> lines = between_holder_lines(share, centre, full_bars, next);
        if (as_with_bars && *as_with_bars && !full_bars) {
            const std::optional<Span> bars = between_holder_lines(share, centre, true, next);
            *as_with_bars = bars.has_value() == lines.has_value() &&
                            (!lines || (bars->start == lines->start && bars->end == lines->end));
        }
        return lines;
    };
    const Span all_rows{0, s.ny};
    // The bar before the next frame, along the lines of `columns` read over
    // `across` with the samples `holder_samples` tells, where the next frame
    // lies past one of their ends.
    const auto bar_before_next = [&](bool columns, const HolderSamples& holder_samples,
                                     Span across) -> std::optional<BarBeforeNext> {
        if (!found.open_side) return std::nullopt;
        const FrameSide side = *found.open_side;
        if ((side == FrameSide::Left || side == FrameSide::Right) != columns) return std::nullopt;
        return BarBeforeNext{holder_samples, columns, across, side == FrameSide::Right || side == FrameSide::Bottom};
    };
    const HolderSamples under_ends{&s, holder, found.floor, &ceilings};
    // The first reading, over every row, counts every dark sample: a
    // column's own ceiling there would part the picture's columns unevenly
    // where dense film lies under some and not others.
    std::optional<Span> xs = between(holder_shares(s, holder, true, all_rows, found.floor), s.nx / 2,
                                     bar_before_next(true, HolderSamples{&s, holder, found.floor, nullptr}, all_rows));
    if (!xs) return std::nullopt;
    std::optional<Span> ys =
        between(shares_of_holder(s, kept, false, *xs), s.ny / 2, bar_before_next(false, under_ends, *xs));
    if (!ys) return std::nullopt;
    // Once more, each axis over the other's film only: a holder wide on one
    // axis no longer hides the other's holder lines.
    const std::size_t thin_x = undershoot_lines(s.nx), thin_y = undershoot_lines(s.ny);
    const std::vector<float> column_share = shares_of_holder(s, kept, true, *ys);
    xs = between(column_share, s.nx / 2, bar_before_next(true, under_ends, *ys));
    if (!xs) return std::nullopt;
    xs = past_thin_rings(column_share, *xs, thin_x);
    const std::vector<float> row_share = shares_of_holder(s, kept, false, *xs);
    ys = between(row_share, s.ny / 2, bar_before_next(false, under_ends, *xs));
    if (!ys) return std::nullopt;
    ys = past_thin_rings(row_share, *ys, thin_y);
    // A sharpened scan's edges undershoot: a thin dark ring round the
    // picture, darker than the holder, with the rebate past it. A holder is
    // wider than that ring on at least one side it bounds.
    const auto holder_lines_past = [](const std::vector<float>& share, Span film, bool up) {
        const float limit = holder_limit(share);
        std::size_t count = 0;
        if (up) {
            for (std::size_t k = film.end; k < share.size() && share[k] >= limit; ++k) ++count;
        } else {
            for (std::size_t k = film.start; k > 0 && share[k - 1] >= limit; --k) ++count;
        }
        return count;
    };
    const bool wide_somewhere = (xs->start > 0 && holder_lines_past(column_share, *xs, false) > thin_x) ||
                                (xs->end < s.nx && holder_lines_past(column_share, *xs, true) > thin_x) ||
                                (ys->start > 0 && holder_lines_past(row_share, *ys, false) > thin_y) ||
                                (ys->end < s.ny && holder_lines_past(row_share, *ys, true) > thin_y);
    if (!wide_somewhere) return std::nullopt;
    // A holder holds the film between two of its sides: a flat dense area
    // of the picture along one side is no holder, whether it shows as a
    // spike in the levels (a clipped sky) or stands apart under the film (a
    // sky denser than a holder that lets some light through, which the
    // holder lines then pass for film).
    if (!(xs->start > 0 && xs->end < s.nx) && !(ys->start > 0 && ys->end < s.ny)) return std::nullopt;
    // Nor where the film found is a sliver at the scan's edge, under a
    // tenth of it: a flat band of the picture denser than the holder (a sky
    // in a holder that lets some light through) was read as the holder, its
    // level a part of every line across the film, and only the lines with
    // none of the band (the rebate and the holder past the picture) read as
    // film. Dense picture may leave the film found that small, but between
    // holder lines, away from the scan's edge.
    const auto sliver_at_edge = [](Span film, std::size_t n) {
        return film.length() * 10 < n && (film.start == 0 || film.end == n);
    };
    if (sliver_at_edge(*xs, s.nx) || sliver_at_edge(*ys, s.ny)) return std::nullopt;

    // A dark band with a narrow strip of film base past it is dense film (a
    // bright sky on the negative) with its rebate, not holder, unless it is
    // as dark as the holder elsewhere in the scan (a bar between two frames
    // of the strip): the frame takes in the band and the strip.
    // The film's base is its brightest, unless the film found holds none of
    // it: then it is read along the holder's inner edge.
    const Extent so_far{xs->start, ys->start, xs->end, ys->end};
    if (!kept.lit) kept.lit = inside_slanted_light(s);
    const Extent lit = *kept.lit;
    std::optional<float> base = brightest_film(s, so_far);
    if (base) {
        const std::optional<float> rebate = base_past_holder(s, holder, so_far, lit);
        if (rebate && *rebate > *base * base_band) base = rebate;
        // The columns were read over the rows first found: a dense band down
        // the picture may have read as holder there. The columns past the
        // film's ends that are no holder over the rows found since are film.
        xs = over_film_lines(shares_of_holder(s, kept, true, *ys), *xs);
        // A film turned on the scanner slants its rebates over more lines
        // than they take, and no line lies on one: the lines are read along
        // the turn as well. A turn read a step off may miss what the
        // straight lines find: the film runs on as far as either reading
        // takes it.
        const float slope = turn_slope(s, *base, *xs, *ys);
        const auto widened_along_turn = [&](bool columns, Span film, Span across) {
            const auto shift = static_cast<std::ptrdiff_t>(
                std::lround((columns ? -slope : slope) * static_cast<float>(across.length())));
            const HolderCounts& walk_counts = kept.walk_counts(s, found);
            if (shift == 0) return widened(s, holder, *base, columns, film, across, found.open_side, lit, walk_counts);
            const std::vector<float> turned = sheared(s, columns, across, shear_offsets(across, shift));
            const Span straight = widened(s, holder, *base, columns, film, across, found.open_side, lit, walk_counts);
            // The film's ends were found on the straight lines: along the
            // turn, an edge past them crosses half the shear's lines.
            const std::size_t off_turn = static_cast<std::size_t>(std::abs(shift)) / 2 + 1;
            const Span along = widened(Sampled{turned, s.nx, s.ny}, holder, *base, columns, film, across,
                                       found.open_side, lit, off_turn);
            return Span{std::min(straight.start, along.start), std::max(straight.end, along.end)};
        };
        const Span before = *xs;
        xs = widened_along_turn(true, *xs, *ys);
        // Widened, the film's columns take in what the rows were read
        // without: dense picture along the bottom over the columns cut away
        // (a dense band and the rebate past it, or picture run on over)
        // read as holder there. The rows past the film's ends that are no
        // holder over the columns taken in are film.
        if (xs->start != before.start || xs->end != before.end) {
            ys = over_film_lines(shares_of_holder(s, kept, false, *xs), *ys);
        }
        const Span rows_before = *ys;
        ys = widened_along_turn(false, *ys, *xs);
        // The rows widened in turn (dense picture along the bottom run on
        // over to the gap before the next frame) give the columns' lines
        // the ends they were read without: the columns are widened again.
        if (ys->start != rows_before.start || ys->end != rows_before.end) xs = widened_along_turn(true, *xs, *ys);
    }
    if (xs->length() * 10 < 3 * s.nx || ys->length() * 10 < 3 * s.ny) return std::nullopt;
    // A holder holds film: it surrounds the film on all four sides, or
    // film base runs along the inner edge of one of its sides. A flat dense
    // area of the picture (a white backdrop on both sides, a clear sky over
    // the top) with picture beside it and no film base between is picture,
    // however dark and flat.
    const Extent found_extent{xs->start, ys->start, xs->end, ys->end};
    const bool surrounds = xs->start > 0 && xs->end < s.nx && ys->start > 0 && ys->end < s.ny;
    // A holder told only at the scan's edges shows film base along its
    // inner edge too: a rebate running to the scan's edges is as flat and
    // as level all round, but has picture inside it.
    // Such a holder is also darker than the film's clear tenth: a
    // strip's rebate with its sprocket holes is not.
    const bool told_at_edges = found.floor > 0.0f;
    if (told_at_edges && !(found.level <= level_in(s, found_extent, clear_fraction))) return std::nullopt;
    if ((!surrounds || told_at_edges) && !base_inside_the_holder(s, found_extent)) return std::nullopt;
    if (found.open_side && !reaches_its_holder(s, found, found_extent, base, lit)) return std::nullopt;
    return found_extent;
}

}  // namespace

std::optional<Extent> held_extent(const Sampled& s, const Holder& found) {
    // Dense picture in a mottled holder may pass for holder lines, and a
    // run of them for a bar: read so, the film ends there, cut. Where the
    // holder holds film, its film is read again with only full bars inside
    // the scan, and holds where it takes in more, as far as the holder
    // round it: a side it moves out to the scan's edge took in a bar that
    // a turn left less full, and the next frame past it. Film cut so may
    // show no film base along the holder's inner edge, and fail as held
    // film: the film read with only full bars then holds alone.
    const EndCeilings ceilings = end_ceilings(s, found.level);
    HeldKept kept{ceilings, holder_counts(s, found.level, found.floor, ceilings), std::nullopt, std::nullopt};
    // Where every reading of holder lines comes out alike with full bars
    // only, the second reading would take the first's course: it is not
    // made again.
    bool as_with_bars = true;
    const std::optional<Extent> any = held_extent_read(s, found, kept, false, &as_with_bars);
    const std::optional<Extent> bars = as_with_bars ? any : held_extent_read(s, found, kept, true);
    if (!any) return bars;
    if (!bars) return any;
    const bool to_edge = (bars->x0 < any->x0 && bars->x0 == 0) || (bars->x1 > any->x1 && bars->x1 == s.nx) ||
                         (bars->y0 < any->y0 && bars->y0 == 0) || (bars->y1 > any->y1 && bars->y1 == s.ny);
    const auto area = [](const Extent& e) { return (e.x1 - e.x0) * (e.y1 - e.y0); };
    return !to_edge && area(*bars) > area(*any) ? bars : any;
}

}  // namespace corvel_engine::analysis::levels
