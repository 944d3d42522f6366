#include "engine/analysis/frame_levels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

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

// The film base band: within 0.06 in log10 (about 15 %) of the base.
constexpr float base_band = 1.1481536f;
// A line of the gap between two frames is film base on 90 % of its length;
// the gap is at most 10 % of the frame.
constexpr float gap_base_share = 0.9f;
constexpr float widest_gap = 0.1f;
// Past a gap between frames that touch on the strip, the scan shows at most
// about a third of the next frame, a quarter of the lines read (a third
// over one and a third): a scan of one frame that took in more of the next
// is a scan of two, and a band with that much picture past it is the
// picture's own. A gap read only along a lamp's falloff (see
// `base_grain_steps`), no flat band at the base's level, leaves a sliver
// of at most a fifth of this frame's own lines past it.
constexpr float widest_sliver = 0.25f;
constexpr float widest_sliver_under_lamp = 0.2f;
// Under a lamp that falls off, the film base along a gap is no one level:
// it runs from the rebate at one end of the gap to the rebate at the other.
// Each rebate follows the lamp along its side (see `LampFall`), as clear as
// the clearest tenth of the frame but for the lamp's falloff (see the
// holes' lamp below) and the base band, and as clear as the film beside it;
// the base across the gap is no darker than the straight line from the one
// rebate's level to the other's by more than its grain (a lamp falling off
// toward the scan's corners lights the middle of a line more, not less).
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
// A rebate (film base along the frame's side) shows within the outer 3 % of
// the frame past any holder (at least 2 lines), where the film's edge is not
// sharp in the scan.
constexpr float rebate_reach = 0.03f;
// Holder lines left inside a frame read by its lit film: flat, darker than
// a quarter of the film's brightest tenth, within 15 % of the frame's side.
constexpr float holder_under_film = 4.0f;
constexpr float holder_reach = 0.15f;

// Film base along a holder's inner edge is flat: 60 % of a line within 6 %
// (0.025 in log10) of its median, which a picture's texture is not; and
// clear: its median at least as bright as the brightest tenth of the film,
// but for the 15 % of the base band.
constexpr float base_flat_low = 0.9440609f, base_flat_high = 1.0592537f;
constexpr float flat_share = 0.6f;
constexpr float clear_fraction = 0.9f;

// Sprocket holes: bare light shining through the film, so nearer the
// brightest of their line than the film base between them (bare light is
// flat, often clipped, but a lamp may fall off along the line), and each at
// least 10 % brighter than the film base beside it (a B&W base may let 90 %
// of the light through, a hole all of it); between a fifth
// and three quarters of the line (35 mm holes are 2.8 mm every 4.75 mm); at
// least three of them in a row, evenly spaced (each spacing within a quarter
// of their median); and the film base between them flat and as clear as the
// clearest fifth of the frame's film, bare light left out (film base is the
// clearest film: lights of a picture on a darker ground are no holes). Bare
// light is the brightest half per cent of the frame and what lies near it.
// They lie in the outer quarter of the frame, on both sides.
constexpr float hole_near_top = 1.05f;
constexpr float hole_over_base = 1.1f;
constexpr float hole_base_fraction = 0.8f;
constexpr float bare_light_fraction = 0.995f;
constexpr float least_hole_share = 0.2f, most_hole_share = 0.75f;
constexpr std::size_t least_holes = 3;
constexpr float hole_pitch_spread = 0.25f;
constexpr float hole_reach = 0.25f;
// A light table's lamp may fall off toward a corner by a third: along a
// line of holes the light then falls off evenly, from end to end by at most
// 35 %, and the brightest of each third of the line (a hole's light, a
// third of the line holding at least one hole) lies on a straight line
// within 0.02 in log10 (grain, and a lamp's slight curve).
constexpr std::size_t falloff_parts = 3;
constexpr float most_falloff = 0.35f;
constexpr float even_light = 0.02f;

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
constexpr float mottle_band = 1.2589254f;
constexpr float mottle_share = 0.9f;
constexpr float mottle_top = 0.98f;
constexpr float ring_under_film = 1.1220185f;
constexpr float mottle_margin = 1.05f;

// The undershoot ring that sharpening or bicubic scaling leaves round the
// picture is at most this share of the scan wide (a holder is wider on
// some side).
constexpr float thinnest_holder = 0.01f;

// The lines such a ring takes, of `n` (at least two).
std::size_t undershoot_lines(std::size_t n) {
    return std::max<std::size_t>(2, static_cast<std::size_t>(thinnest_holder * static_cast<float>(n)));
}

// A rebate's level past the holder, its first samples from `k` on, upward
// or downward, while `inside` allows: the middle of the first three, where
// a sharpened edge overshoots. None without a finite one.
template <class At, class Inside>
std::optional<float> rebate_level(const At& at, std::size_t k, bool up, const Inside& inside) {
    std::array<float, 3> first{};
    std::size_t m = 0;
    for (std::size_t i = 0; i < first.size() && (up || i <= k); ++i) {
        const std::size_t q = up ? k + i : k - i;
        if (!inside(q)) break;
        if (const float v = at(q); std::isfinite(v)) first[m++] = v;
    }
    if (m == 0) return std::nullopt;
    std::sort(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(m));
    return first[(m - 1) / 2];
}

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t length() const { return end - start; }
};

// A walk outward over the lines of one axis, to `edge`, where the scan's
// edge or the bare light along it begins. Positions are boundaries between
// lines: upward the line after one, downward the line before it.
struct Outward {
    std::size_t edge = 0;
    bool up = true;
    bool at_edge(std::size_t p) const { return up ? p >= edge : p <= edge; }
    std::size_t line_at(std::size_t p) const { return up ? p : p - 1; }
    std::size_t step(std::size_t p) const { return up ? p + 1 : p - 1; }
    // From `start` outward over at most `most` lines that each `hold`s,
    // short of the edge.
    template <class Holds>
    std::size_t past(std::size_t start, std::size_t most, const Holds& hold) const {
        std::size_t p = start;
        while (!at_edge(p) && (up ? p - start : start - p) < most && hold(line_at(p))) p = step(p);
        return p;
    }
};

// A sample with its nearest neighbours along each axis, the darkest of
// them: a sharpened edge's overshoot, a line or two brighter than what lies
// beside it (a rebate along the holder, say), reads as that. Not finite
// where none of them is.
float settled(const Sampled& s, std::size_t i, std::size_t j) {
    float v = s.at(i, j);
    if (i > 0) v = std::fmin(v, s.at(i - 1, j));
    if (i + 1 < s.nx) v = std::fmin(v, s.at(i + 1, j));
    if (j > 0) v = std::fmin(v, s.at(i, j - 1));
    if (j + 1 < s.ny) v = std::fmin(v, s.at(i, j + 1));
    return v;
}

// The brightest film in a rectangle: the value at 0.99 of its finite
// samples, each read past a sharpened edge's overshoot where `settle`
// asks; none for too few samples or no light at all.
std::optional<float> brightest_film(const Sampled& s, const Extent& e, bool settle = true) {
    // Every k-th line each way, so that some 20,000 samples are read.
    const std::size_t area = (e.x1 - e.x0) * (e.y1 - e.y0);
    const auto k = static_cast<std::size_t>(std::max(1.0, std::floor(std::sqrt(static_cast<double>(area) / 20000.0))));
    std::vector<float> film;
    film.reserve(area / (k * k) + 1);
    for (std::size_t j = e.y0; j < e.y1; j += k) {
        for (std::size_t i = e.x0; i < e.x1; i += k) {
            const float v = settle ? settled(s, i, j) : s.at(i, j);
            if (std::isfinite(v)) film.push_back(v);
        }
    }
    if (film.size() < 400) return std::nullopt;
    const float base = value_at_fraction(film, 0.99f);
    if (!(base > 0.0f)) return std::nullopt;
    return base;
}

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

// Whether a sample is film base: within the base band of `base`.
bool within_base(float v, float base) {
    return v >= base / base_band && v <= base * base_band;
}

// The share of a line's samples over `across` that are film base.
float base_share(const Sampled& s, float base, bool column, std::size_t line, Span across) {
    if (across.length() == 0) return 0.0f;
    std::size_t on_base = 0;
    for (std::size_t k = across.start; k < across.end; ++k) {
        if (within_base(column ? s.at(line, k) : s.at(k, line), base)) ++on_base;
    }
    return static_cast<float>(on_base) / static_cast<float>(across.length());
}

// The median of a line's samples over `across`.
// The samples of a column or row `line` over [across).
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

// The median of a line's values where the line is flat (60 % of its finite
// values within 6 % of the median), as film base and holder are and a
// picture's texture is not; none otherwise. Drops the values that are not
// finite and reorders the rest.
std::optional<float> flat_median(std::vector<float>& values) {
    std::erase_if(values, [](float v) { return !std::isfinite(v); });
    if (values.size() < 4) return std::nullopt;
    const float middle = value_at_fraction(values, 0.5f);
    const float lo = middle * base_flat_low, hi = middle * base_flat_high;
    const auto near = std::count_if(values.begin(), values.end(), [&](float v) { return v >= lo && v <= hi; });
    if (static_cast<float>(near) < flat_share * static_cast<float>(values.size())) return std::nullopt;
    return middle;
}

// The median of a line of [across) where the line is flat (see
// `flat_median`).
std::optional<float> flat_line(const Sampled& s, bool column, std::size_t line, Span across,
                               std::vector<float>& scratch) {
    scratch.clear();
    for (std::size_t k = across.start; k < across.end; ++k) scratch.push_back(column ? s.at(line, k) : s.at(k, line));
    return flat_median(scratch);
}

// A line that is film base running along a side: flat, and as clear as the
// brightest tenth of the film `clear` (bare light past the film counts as
// clear).
bool is_base_line(const Sampled& s, float clear, bool column, std::size_t line, Span across,
                  std::vector<float>& scratch) {
    const std::optional<float> middle = flat_line(s, column, line, across, scratch);
    return middle && *middle * base_band >= clear;
}

// The value at `fraction` of the finite samples of a rectangle under
// `ceiling` (some 20,000 of them read).
float level_in(const Sampled& s, const Extent& e, float fraction,
               float ceiling = std::numeric_limits<float>::infinity()) {
    std::vector<float> values;
    const std::size_t area = (e.x1 - e.x0) * (e.y1 - e.y0);
    const auto k = static_cast<std::size_t>(std::max(1.0, std::floor(std::sqrt(static_cast<double>(area) / 20000.0))));
    for (std::size_t j = e.y0; j < e.y1; j += k) {
        for (std::size_t i = e.x0; i < e.x1; i += k) {
            const float v = s.at(i, j);
            if (std::isfinite(v) && v < ceiling) values.push_back(v);
        }
    }
    return values.empty() ? 0.0f : value_at_fraction(values, fraction);
}

// Whether a line is flat and dark as a holder is: its median under a
// quarter of the brightest tenth of the film `clear`.
bool is_holder_line(const Sampled& s, float clear, bool column, std::size_t line, Span across,
                    std::vector<float>& scratch) {
    const std::optional<float> middle = flat_line(s, column, line, across, scratch);
    return middle && *middle * holder_under_film <= clear;
}

// How many of `lines` at their start (or their end) are holder lines over
// `across`, running unbroken from there: at most `holder_reach` of them.
std::size_t holder_lines(const Sampled& s, float clear, bool column, Span lines, Span across, bool at_end,
                         std::vector<float>& scratch) {
    const auto widest = static_cast<std::size_t>(holder_reach * static_cast<float>(lines.length()));
    const auto line = [&](std::size_t k) { return at_end ? lines.end - 1 - k : lines.start + k; };
    std::size_t k = 0;
    while (k < widest && is_holder_line(s, clear, column, line(k), across, scratch)) ++k;
    return k;
}

// Whether film base runs along one side of the frame: past any holder lines
// at the side, one of the next few lines is film base.
bool base_along(const Sampled& s, const Extent& e, FrameSide which, float clear) {
    if (e.x1 <= e.x0 || e.y1 <= e.y0) return false;
    std::vector<float> scratch;
    const bool column = which == FrameSide::Left || which == FrameSide::Right;
    const bool up = which == FrameSide::Left || which == FrameSide::Top;
    const std::size_t from = column ? e.x0 : e.y0, to = column ? e.x1 : e.y1;
    const Span across = column ? Span{e.y0, e.y1} : Span{e.x0, e.x1};
    const std::size_t n = to - from;
    const auto line = [&](std::size_t k) { return up ? from + k : to - 1 - k; };
    std::size_t k = holder_lines(s, clear, column, {from, to}, across, !up, scratch);
    const std::size_t reach = std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n)));
    for (const std::size_t last = std::min(n, k + reach); k < last; ++k) {
        if (is_base_line(s, clear, column, line(k), across, scratch)) return true;
    }
    return false;
}

// Whether film base runs along one of the frame's sides that a holder
// bounds (not on the scan's edge).
bool base_inside_the_holder(const Sampled& s, const Extent& e) {
    const float clear = level_in(s, e, clear_fraction);
    return (e.x0 > 0 && base_along(s, e, FrameSide::Left, clear)) ||
           (e.x1 < s.nx && base_along(s, e, FrameSide::Right, clear)) ||
           (e.y0 > 0 && base_along(s, e, FrameSide::Top, clear)) ||
           (e.y1 < s.ny && base_along(s, e, FrameSide::Bottom, clear));
}

// Whether brightness values are flat as a holder is: 60 % of them within
// 2 % (0.008 in log10) of `middle`.
bool is_flat(const std::vector<float>& values, float middle) {
    if (values.empty() || !(middle > 0.0f)) return false;
    const float lo = middle * 0.98175f, hi = middle * 1.01859f;
    const auto near = std::count_if(values.begin(), values.end(), [&](float v) { return v >= lo && v <= hi; });
    return static_cast<float>(near) >= 0.6f * static_cast<float>(values.size());
}

// A line is holder when its share of holder samples lies nearer the most
// holder-filled line's than the least's, and no line is where the two differ
// by under 0.3 (above 1: nothing reaches it).
float holder_limit(const std::vector<float>& share) {
    if (share.empty()) return 2.0f;
    const auto [least, most] = std::minmax_element(share.begin(), share.end());
    if (*most - *least < 0.3f) return 2.0f;
    return 0.5f * (*least + *most);
}

// A bar between two frames inside the scan is as full of holder as the
// holder along its edges: its fullest line's share of holder samples lies
// nine tenths of the way or more from the least filled line's to the most's.
constexpr float full_bar = 0.9f;

// The stretch of lines between the lines that are mostly holder, given each
// line's share of holder samples: a line is holder when its share lies
// nearer the most holder-filled line's than the least's. Of several
// stretches, the one holding `centre`, else the longest (the last of equally
// long ones). All lines when no line stands out as holder. With
// `full_bars`, a run of holder lines inside the scan that nowhere comes as
// full as a bar (see `full_bar`) is no holder but dense picture, darker in
// places than a mottled holder.
std::optional<Span> between_holder_lines(const std::vector<float>& share, std::size_t centre, bool full_bars) {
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
            if (i > 0 && j < n && peak < bar) std::fill(holder_line.begin() + i, holder_line.begin() + j, false);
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

// Each column's (or row's) share of samples at or under the holder level
// (and at or over `floor`, under which film denser than the holder lies),
// over the rows (columns) of `across`.
std::vector<float> holder_shares(const Sampled& s, float holder, bool columns, Span across, float floor = 0.0f) {
    const std::size_t n = columns ? s.nx : s.ny;
    std::vector<float> share(n, 0.0f);
    if (across.length() == 0) return share;
    for (std::size_t line = 0; line < n; ++line) {
        std::size_t dark = 0;
        for (std::size_t k = across.start; k < across.end; ++k) {
            const float v = columns ? s.at(line, k) : s.at(k, line);
            if (v <= holder && v >= floor) ++dark;
        }
        share[line] = static_cast<float>(dark) / static_cast<float>(across.length());
    }
    return share;
}

// The level at which a sample is bare light (a light table round the
// holder): the scan's brightest, within the grain of it.
float bare_light_level(const Sampled& s) {
    return level_in(s, Extent{0, 0, s.nx, s.ny}, bare_light_fraction) / base_band;
}

// The level at which a sample along the scan's edges is bare light under a
// lamp that falls off toward a corner (see `most_falloff`): the light there
// lies under the scan's brightest by as much as the lamp falls.
float lamp_light_level(const Sampled& s) {
    return bare_light_level(s) * (1.0f - most_falloff);
}

// The scan inside the bare light along its edges: from each side, the lines
// within its outer quarter that lie nine in ten at the light's level (see
// `bare_light_level`), as far in as they run unbroken. Under a lamp that
// falls off, the light along a side may lie under that level: its lines
// count at the lamp's level (see `lamp_light_level`) where a holder bounds
// them: within the thinnest holder's width past them, a line darker than a
// quarter of the light (as a holder is beside the film, see
// `holder_under_film`). A film's rebate running along the scan's edge may
// be as bright, but the picture past it is no holder.
Extent inside_bare_light(const Sampled& s) {
    const float light = bare_light_level(s), lamp = lamp_light_level(s);
    const auto lit = [&](bool column, std::size_t k, float level) {
        const std::size_t n = column ? s.ny : s.nx;
        std::size_t at_light = 0;
        for (std::size_t t = 0; t < n; ++t) {
            const float v = column ? s.at(k, t) : s.at(t, k);
            at_light += std::isfinite(v) && v >= level ? 1 : 0;
        }
        return at_light * 10 >= n * 9;
    };
    // From the line at `from` (or before it, walking down), the bound of
    // the lit lines, no further than `limit`.
    const auto walk = [&](bool column, std::size_t from, std::size_t limit, bool up) {
        const std::size_t across = column ? s.ny : s.nx;
        const auto line = [&](std::size_t p) { return up ? p : p - 1; };
        std::size_t p = from;
        while (p != limit && lit(column, line(p), light)) p = up ? p + 1 : p - 1;
        std::size_t q = p;
        while (q != limit && lit(column, line(q), lamp)) q = up ? q + 1 : q - 1;
        if (q == p || q == limit) return p;
        const float last = line_median(s, column, line(up ? q - 1 : q + 1), {0, across});
        // The holder's outer edge is soft in the scan, and a turned one
        // slants: the darkest of the lines a holder is at least wide.
        const std::size_t n = column ? s.nx : s.ny;
        float past = std::numeric_limits<float>::infinity();
        for (std::size_t k = 0, r = q; k < undershoot_lines(n) && (up ? r < n : r > 0); ++k, r = up ? r + 1 : r - 1) {
            const float m = line_median(s, column, line(r), {0, across});
            if (m < past) past = m;
        }
        return past * holder_under_film <= last ? q : p;
    };
    Extent e{0, 0, s.nx, s.ny};
    e.x0 = walk(true, 0, s.nx / 4, true);
    e.x1 = walk(true, s.nx, s.nx - s.nx / 4, false);
    e.y0 = walk(false, 0, s.ny / 4, true);
    e.y1 = walk(false, s.ny, s.ny - s.ny / 4, false);
    return e;
}

// A film turned a degree or two on the scanner slants every line along it:
// a gap between frames a few lines high then crosses more lines of the grid
// than it takes, and no line lies in it. Turns up to 2.5 degrees are read
// (the far end of a line that many lines from its near end: tan 2.5 deg),
// in eight steps each way.
constexpr float most_turn = 0.0437f;
constexpr std::ptrdiff_t turn_steps = 8;
// A turn read a step or two off its true one (see `turn_slope`) slants a
// rebate's inner edge over a line or two more than the lines read along it.
constexpr std::size_t off_turn_lines = 2;

// How many lines the most turn slants a line of `length` lines by.
std::size_t most_slant(std::size_t length) {
    return static_cast<std::size_t>(std::ceil(most_turn * static_cast<float>(length)));
}

// A holder turned on the light table slants its outer edge over the lines
// inside the bare light (`bare`): past a lit side, the lines with more than
// a fiftieth of their samples at the light (read over the middle half of
// the side, clear of the other sides' light slanting in at the corners)
// are passed over, as far as the most turn slants a side.
Extent past_slanted_light(const Sampled& s, Extent bare) {
    if (bare.x0 == 0 && bare.y0 == 0 && bare.x1 == s.nx && bare.y1 == s.ny) return bare;
    if (bare.x1 <= bare.x0 || bare.y1 <= bare.y0) return bare;
    const float light = lamp_light_level(s);
    const auto lit_in = [&](bool column, std::size_t line, Span across) {
        std::size_t count = 0;
        for (std::size_t k = across.start; k < across.end; ++k)
            count += (column ? s.at(line, k) : s.at(k, line)) >= light ? 1 : 0;
        return count * 50 > across.length();
    };
    const auto middle_half = [](std::size_t from, std::size_t to) {
        return Span{from + (to - from) / 4, to - (to - from) / 4};
    };
    const Span rows = middle_half(bare.y0, bare.y1), columns = middle_half(bare.x0, bare.x1);
    const std::size_t sx = most_slant(bare.y1 - bare.y0), sy = most_slant(bare.x1 - bare.x0);
    Extent held = bare;
    for (std::size_t k = 0; held.x0 > 0 && k < sx && lit_in(true, held.x0, rows); ++k) ++held.x0;
    for (std::size_t k = 0; held.x1 < s.nx && k < sx && lit_in(true, held.x1 - 1, rows); ++k) --held.x1;
    for (std::size_t k = 0; held.y0 > 0 && k < sy && lit_in(false, held.y0, columns); ++k) ++held.y0;
    for (std::size_t k = 0; held.y1 < s.ny && k < sy && lit_in(false, held.y1 - 1, columns); ++k) --held.y1;
    return held;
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

// Where the film's ends move over dense bands past them (see held_extent):
// walking outward from each end, a dark band that is not as dark as the
// holder elsewhere, followed by a strip of film base, is taken in with the
// strip. So is a dense band of the picture followed by more picture up to
// the film's own rebate, where every line ends on the rebates along it and
// nothing but holder lies past the rebate (a mottled holder that lets some
// light through reads as dark as the picture's densest parts). The walk
// ends at a band as dark as the holder, at one that reaches the scan's
// edge, at bare light, and at anything else past a band. A strip wider than
// 15 % of the scan is other film: that end stays. Toward `next_frame`, the
// side where the next frame on the strip is known to lie, a band as dark as
// the holder is the bar before it, however mottled; a picture run on to its
// rebate there has the bar past the rebate, and the next frame's film base
// past the bar; toward a next frame touching this one, the strip run on to
// may be the gap before it, with that frame's picture past the gap. An end
// runs on over picture only where the film's other end lies at its edge.
//
// Read along a film's turn (`off_turn` lines above 0, see `held_extent`),
// the film's ends were found on the straight lines, and the dense band past
// an end may begin up to `off_turn` lines further out, where its edge
// crosses the sheared lines; and a turn read a step off leaves a line or
// two (`off_turn_lines`) between a picture run on over and its rebate that
// are neither: the walk passes over both.
Span widened(const Sampled& s, float holder, float base, bool columns, Span film, Span across,
             std::optional<FrameSide> next_frame, const Extent& lit, std::size_t off_turn = 0) {
    const std::vector<float> dark = holder_shares(s, holder, columns, across);
    const float limit = holder_limit(dark);
    const auto is_dark = [&](std::size_t line) { return dark[line] >= limit; };
    const std::size_t n = dark.size();
    // The lines of the other axis that read as holder over the film's span:
    // where that axis's film ended, at a dense band of the picture.
    const std::vector<float> dark_across = holder_shares(s, holder, !columns, film);
    const float limit_across = holder_limit(dark_across);
    const auto line_value = [&](std::size_t line, std::size_t k) { return columns ? s.at(line, k) : s.at(k, line); };
    const std::size_t lines_across = columns ? s.ny : s.nx;
    // Where the bare light along the scan's edges ends (`lit`), across the
    // lines.
    const std::size_t lit_low = columns ? lit.y0 : lit.x0, lit_high = columns ? lit.y1 : lit.x1;
    // And along them, where the walks outward meet it.
    const std::size_t lit_walk_low = columns ? lit.x0 : lit.y0, lit_walk_high = columns ? lit.x1 : lit.y1;
    // Where the film found on the other axis runs on to the scan's edge, the
    // next frame may touch this one there, the film running on through it:
    // this film's lines end on the gap between the two, the film base across
    // the film nearest that edge in the far half, not on a rebate.
    const auto gap_toward = [&](bool high) -> Span {
        const FrameSide side =
            columns ? (high ? FrameSide::Bottom : FrameSide::Top) : (high ? FrameSide::Right : FrameSide::Left);
        if ((next_frame && next_frame != side) || (high ? across.end < lines_across : across.start > 0)) return {0, 0};
        const auto gap_line = [&](std::size_t k) { return base_share(s, base, !columns, k, film) >= gap_base_share; };
        // The k-th line from the edge inward, over the far half of the film.
        const std::size_t half = across.length() / 2;
        const auto line = [&](std::size_t k) { return high ? across.end - 1 - k : across.start + k; };
        std::size_t k = 0;
        while (k < half && !gap_line(line(k))) ++k;
        if (k == half) return {0, 0};
        std::size_t e = k;
        while (e < half && gap_line(line(e))) ++e;
        return high ? Span{line(e - 1), line(k) + 1} : Span{line(k), line(e - 1) + 1};
    };
    const Span gap_low = gap_toward(false), gap_high = gap_toward(true);
    // The holder's level away from the lines [b0, b1): the median
    // brightness of the holder lines at the scan's edges, columns and rows,
    // other than those. Bare light past the holder stands for the scan's
    // edge where it is clearly brighter than the film base: a rebate
    // running on to the scan's edge reads as bare light does.
    const auto clearly_lit = [&](const Extent& band) {
        return band.x0 < band.x1 && band.y0 < band.y1 && level_in(s, band, 0.5f) > base * base_band;
    };
    const Extent edges{clearly_lit({0, 0, lit.x0, s.ny}) ? lit.x0 : 0,
                       clearly_lit({0, 0, s.nx, lit.y0}) ? lit.y0 : 0,
                       clearly_lit({lit.x1, 0, s.nx, s.ny}) ? lit.x1 : s.nx,
                       clearly_lit({0, lit.y1, s.nx, s.ny}) ? lit.y1 : s.ny};
    const auto holder_elsewhere = [&](std::size_t b0, std::size_t b1) -> std::optional<float> {
        std::vector<float> values;
        for (const bool edge_columns : {true, false}) {
            const Span inside = edge_columns ? Span{edges.x0, edges.x1} : Span{edges.y0, edges.y1};
            const Span along = edge_columns ? Span{edges.y0, edges.y1} : Span{edges.x0, edges.x1};
            const std::vector<float> share = holder_shares(s, holder, edge_columns, along);
            const float edge_limit = holder_limit(share);
            const auto take = [&](std::size_t line) {
                if (edge_columns == columns && line >= b0 && line < b1) return;
                for (std::size_t k = along.start; k < along.end; k += 4)
                    values.push_back(edge_columns ? s.at(line, k) : s.at(k, line));
            };
            std::size_t first = inside.start;
            while (first < inside.end && share[first] >= edge_limit) take(first++);
            for (std::size_t last = inside.end; last > first && share[last - 1] >= edge_limit; --last) take(last - 1);
        }
        if (values.size() < 13) return std::nullopt;
        return value_at_fraction(values, 0.5f);
    };
    // A band's median brightness, and whether it is flat as a holder is.
    struct Band {
        float level = 0.0f;
        bool flat = false;
    };
    const auto band_of = [&](std::size_t b0, std::size_t b1) {
        std::vector<float> values;
        for (std::size_t line = b0; line < b1; ++line) {
            for (std::size_t k = across.start; k < across.end; ++k) values.push_back(line_value(line, k));
        }
        Band band;
        band.level = value_at_fraction(values, 0.5f);
        band.flat = is_flat(values, band.level);
        return band;
    };
    // The film's level at one end of `lines`: the median of its outer
    // lines' medians (where its rebate lies).
    const auto own_edge = [&](const Span& lines, bool at_end) {
        const std::size_t reach = std::min(
            lines.length(), std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n))));
        std::vector<float> medians;
        for (std::size_t k = 0; k < reach; ++k)
            medians.push_back(line_median(s, columns, at_end ? lines.end - 1 - k : lines.start + k, across));
        return value_at_fraction(medians, 0.5f);
    };
    // Whether most lines of [b0, b1) show film base within the outer 3 %
    // (at least 2 samples) of both their ends, or right past them.
    const auto base_at_both_ends = [&](std::size_t b0, std::size_t b1) {
        const std::size_t reach = std::min(
            across.length(),
            std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(across.length()))));
        const auto on_base = [&](float v) { return within_base(v, base); };
        std::size_t both = 0;
        for (std::size_t line = b0; line < b1; ++line) {
            bool low = false, high = false;
            for (std::size_t k = 0; k < reach; ++k) {
                low = low || on_base(line_value(line, across.start + k));
                high = high || on_base(line_value(line, across.end - 1 - k));
            }
            // The film found on the other axis may end short of its rebate,
            // at a dense band of the picture: past its end, over film as
            // dark as the holder or over that band's lines (a mottled
            // holder's level lies within the picture's densest), the first
            // lighter sample is the rebate. Light at the base's level from
            // there on out to the scan's edge is the light round the
            // holder, as bright as a rebate the scan clipped.
            const auto dense = [&](std::size_t k) {
                return line_value(line, k) <= holder || dark_across[k] >= limit_across;
            };
            const auto light_from = [&](std::size_t k, bool up) {
                for (std::size_t q = k;; q = up ? q + 1 : q - 1) {
                    if (!on_base(line_value(line, q))) return false;
                    if (up ? q + 1 == lines_across : q == 0) return true;
                }
            };
            std::size_t k = across.start;
            while (k > 0 && dense(k - 1)) --k;
            low = low || (k > 0 && k < across.start && on_base(line_value(line, k - 1)) && !light_from(k - 1, false));
            k = across.end;
            while (k < lines_across && dense(k)) ++k;
            high = high ||
                   (k < lines_across && k > across.end && on_base(line_value(line, k)) && !light_from(k, true));
            // Or it ended short at picture lighter than the holder, past a
            // dense band: from the scan's edge (or the bare light along it)
            // inward, past the holder (within its mottle), the first
            // lighter sample is the rebate, outside the film found.
            const float mottled = holder * mottle_band;
            const auto at = [&](std::size_t q) { return line_value(line, q); };
            // The rebate's first sample, or past its overshoot (where the
            // base was read with it or without it).
            const auto rebate_on_base = [&](std::size_t from, bool up) {
                if (on_base(at(from))) return true;
                const auto inside = [&](std::size_t q) { return up ? q < across.start : q >= across.end; };
                const std::optional<float> level = rebate_level(at, from, up, inside);
                return level && on_base(*level);
            };
            k = lit_low;
            while (k < across.start && line_value(line, k) <= mottled) ++k;
            low = low || (k > lit_low && k < across.start && rebate_on_base(k, true));
            k = lit_high;
            while (k > across.end && line_value(line, k - 1) <= mottled) --k;
            high = high || (k < lit_high && k > across.end && rebate_on_base(k - 1, false));
            // Or it ends on the gap before the next frame.
            for (k = gap_low.start; k < gap_low.end; ++k) low = low || on_base(line_value(line, k));
            for (k = gap_high.start; k < gap_high.end; ++k) high = high || on_base(line_value(line, k));
            both += low && high ? 1 : 0;
        }
        return both * 2 > b1 - b0;
    };
    // Where a walk leaves the film's end, and whether it ran on over picture
    // to the film's rebate.
    struct Reach {
        std::size_t end = 0;
        bool over_picture = false;
    };
    const auto walk = [&](bool outward_up) -> Reach {
        const std::size_t end = outward_up ? film.end : film.start;
        Reach reach{end, false};
        std::size_t pos = end;
        const Outward out{outward_up ? n : 0, outward_up};
        if (off_turn > 0 && !out.at_edge(pos) && !is_dark(out.line_at(pos))) {
            const std::size_t q = out.past(pos, off_turn, [&](std::size_t line) { return !is_dark(line); });
            if (!out.at_edge(q) && is_dark(out.line_at(q))) pos = q;
        }
        while (!out.at_edge(pos)) {
            std::size_t b = pos;
            while (!out.at_edge(b) && is_dark(out.line_at(b))) b = out.step(b);
            if (b == pos || out.at_edge(b)) break;
            // The band is lines [pos, b) upward, [b, pos) downward.
            const std::size_t b0 = std::min(pos, b), b1 = std::max(pos, b);
            const std::optional<float> elsewhere = holder_elsewhere(b0, b1);
            const Band band = band_of(b0, b1);
            // As dark as the holder: a flat band is holder (a bar between two
            // frames); a textured one is dense film only where nothing but
            // holder lies past its strip, where no next frame can be.
            // Film base at both ends of the band's lines (the frame's
            // rebates running along it) makes it film, however dark: a bar
            // of the holder runs across the rebates too.
            const bool holder_dark = elsewhere &&
                                     std::max(band.level, 1e-4f) <= std::max(*elsewhere, 1e-4f) * 1.2589254f &&
                                     !base_at_both_ends(b0, b1);
            const FrameSide toward = columns ? (outward_up ? FrameSide::Right : FrameSide::Left)
                                             : (outward_up ? FrameSide::Bottom : FrameSide::Top);
            if (holder_dark && (band.flat || next_frame == toward)) break;
            const auto on_base = [&](std::size_t p) {
                return base_share(s, base, columns, out.line_at(p), across) >= gap_base_share;
            };
            // A sharpened edge overshoots: a line or two brighter than the
            // film base may lie between a dense band and the rebate past
            // it, and between the rebate and the holder.
            const auto past_overshoot = [&](std::size_t p) {
                return out.past(p, undershoot_lines(n), [&](std::size_t line) {
                    return line_median(s, columns, line, across) > base * base_band;
                });
            };
            const auto base_past_overshoot = [&](std::size_t p) {
                const std::size_t q = past_overshoot(p);
                return q != p && !out.at_edge(q) && on_base(q) ? q : p;
            };
            std::size_t e = base_past_overshoot(b);
            // A dense band of the picture itself, with more picture past it:
            // its lines, and the picture's past it, end on the rebates
            // running along them, where a holder's bar runs across the
            // rebates. The film runs on over that picture to its own rebate,
            // with nothing but holder past the rebate.
            bool over_picture = false;
            if (!on_base(e) && !holder_dark && base_at_both_ends(b0, b1)) {
                std::size_t p = e;
                while (!out.at_edge(p) && !on_base(p) && base_at_both_ends(out.line_at(p), out.line_at(p) + 1))
                    p = out.step(p);
                if (off_turn > 0 && !out.at_edge(p) && !on_base(p)) {
                    std::size_t q = p;
                    for (std::size_t k = 0; k < off_turn_lines; ++k) {
                        q = out.step(q);
                        if (out.at_edge(q)) break;
                        if (on_base(q)) {
                            p = q;
                            break;
                        }
                    }
                }
                if (!out.at_edge(p)) p = base_past_overshoot(p);
                if (!out.at_edge(p) && on_base(p)) {
                    e = p;
                    over_picture = true;
                }
            }
            const std::size_t strip_start = e;
            while (!out.at_edge(e) && on_base(e)) e = out.step(e);
            if (e == strip_start) break;
            if (const std::size_t q = past_overshoot(e); q != e && (out.at_edge(q) || is_dark(out.line_at(q)))) e = q;
            // A strip running on to the scan's edge that is clearly brighter
            // than the film's own outer lines (its rebate) is the light round
            // the holder, which may read at the film's brightest where a
            // light table falls off or a sharpened edge overshoots (the
            // rebate then reads under the film's brightest, by a base band
            // or so). Where the film found ends at dense picture short of
            // its rebate, its outer lines, further under, are no rebate: the
            // strip is light only where it is clearly brighter than the film
            // base.
            const float own = own_edge(film, outward_up);
            const float rebate = own * base_band * base_band >= base ? own : base;
            if (out.at_edge(e) &&
                band_of(std::min(strip_start, e), std::max(strip_start, e)).level > rebate * base_band)
                break;
            const std::size_t width = outward_up ? e - strip_start : strip_start - e;
            if (width * 100 >= 15 * n) return {end, false};
            // A band as dark as the holder with a strip of film base past it
            // running on to the scan's edge is a bar with the next frame's
            // rebate past it, the scan cut before that frame's picture.
            if (holder_dark && out.at_edge(e)) break;
            if (holder_dark || over_picture) {
                std::size_t past = e;
                while (!out.at_edge(past) && is_dark(out.line_at(past))) past = out.step(past);
                // A band as dark as the holder, with film past its strip whose
                // lines end on the rebates along them, is a bar with the next
                // frame past it: the strip is that frame's rebate.
                if (holder_dark && past != e && base_at_both_ends(std::min(e, past), std::max(e, past))) break;
                // Toward the next frame, the bar and the next frame's film base.
                const bool next_past_bar = past != e && next_frame == toward && !out.at_edge(past) && on_base(past);
                // Or, run on over picture, the strip is the gap before the
                // next frame touching this one: past it, that frame's picture
                // runs on to the holder or the scan's edge without film base
                // of its own.
                bool next_touching = false;
                if (over_picture && past == e && (!next_frame || next_frame == toward)) {
                    std::size_t q = e;
                    while (!out.at_edge(q) && !on_base(q)) q = out.step(q);
                    next_touching = q != e && out.at_edge(q);
                }
                // Past the holder, bare light out to the scan's edge; a
                // sharpened scan's undershoot along the light, darker than
                // the holder, may lie between them.
                const std::size_t light = outward_up ? lit_walk_high : lit_walk_low;
                if (outward_up ? light < n && past < light && light - past <= undershoot_lines(n)
                               : light > 0 && past > light && past - light <= undershoot_lines(n))
                    past = light;
                while (!out.at_edge(past) && line_median(s, columns, out.line_at(past), across) > base * base_band)
                    past = out.step(past);
                if (!out.at_edge(past) && !next_past_bar && !next_touching) break;
            }
            reach = {e, reach.over_picture || over_picture};
            pos = e;
        }
        return reach;
    };
    const Reach low = walk(false), high = walk(true);
    // The film runs on over its picture to its rebate at one end only where
    // its other end lies at its edge: at the scan's edge, the holder or its
    // own rebate. Past a dense band at one end of a film found far too
    // small, every line reaches the rebates along it, and the walk would
    // leave the picture's other side cut away; the film stays as found.
    const auto at_its_edge = [&](std::size_t p, bool outward_up) {
        if (outward_up ? p >= n : p == 0) return true;
        if (is_dark(outward_up ? p : p - 1)) return true;
        return own_edge(outward_up ? Span{film.start, p} : Span{p, film.end}, outward_up) >= base / base_band;
    };
    if ((low.over_picture && !at_its_edge(high.end, true)) || (high.over_picture && !at_its_edge(low.end, false)))
        return film;
    return {low.end, high.end};
}

// How far a line sheared by `shift` lines over `across` moves at each of its
// samples there: level at its middle, `shift` lines on from start to end.
std::vector<std::ptrdiff_t> shear_offsets(Span across, std::ptrdiff_t shift) {
    std::vector<std::ptrdiff_t> out(across.length());
    const double middle = (static_cast<double>(across.start) + static_cast<double>(across.end) - 1.0) / 2.0;
    const double slope = static_cast<double>(shift) / static_cast<double>(std::max<std::size_t>(1, across.length()));
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<std::ptrdiff_t>(std::lround(slope * (static_cast<double>(across.start + k) - middle)));
    return out;
}

// The grid sheared along a turn over `across`: each line of one axis read
// along `offsets`; past the grid's sides the outermost line stands in, and
// past `across` the lines are read straight.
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

// The most samples a line over `length` of them may miss the film base by
// and still be film base: what a gap's share leaves.
std::size_t most_missed_of(std::size_t length) {
    std::size_t base_least = 0;
    while (static_cast<float>(base_least) / static_cast<float>(length) < gap_base_share) ++base_least;
    return length - base_least;
}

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
// middle of three neighbours along its line (past a grain or a speck).
std::vector<float> clearest_along(const Sampled& s, bool column, Span lines, bool up, Span across, std::size_t depth) {
    std::vector<float> out(across.length(), 0.0f);
    const auto at = [&](std::size_t line, std::size_t k) { return column ? s.at(line, k) : s.at(k, line); };
    for (std::size_t r = 0; r < std::min(depth, lines.length()); ++r) {
        const std::size_t line = up ? lines.start + r : lines.end - 1 - r;
        for (std::size_t k = across.start; k < across.end; ++k) {
            std::array<float, 3> three{at(line, k > across.start ? k - 1 : k), at(line, k),
                                       at(line, k + 1 < across.end ? k + 1 : k)};
            std::sort(three.begin(), three.end());
            if (three[1] > out[k - across.start]) out[k - across.start] = three[1];
        }
    }
    return out;
}

// The film base along a rebate that runs along one side of the frame:
// `values`, the samples along it, follow a lamp's falloff (see `LampFall`)
// within `grain` in log10 on 90 % of them, never under `least`, and the
// fall is the clearest film there (`clearest`, see `clearest_along`) but for
// that grain on 90 % of them: the picture inside a rebate is denser than
// its base, and a flat line of picture has clearer picture beside it. None
// where they do not (picture, a fogged rebate, a step in the level).
std::optional<LampFall> rebate_under_lamp(const std::vector<float>& values, const std::vector<float>& clearest,
                                          float least, float grain, float lamp_over) {
    const std::size_t n = values.size();
    if (n < 10 || clearest.size() != n) return std::nullopt;
    const auto place = [n](std::size_t k) { return 2.0 * static_cast<double>(k) / static_cast<double>(n - 1) - 1.0; };
    // Least squares over 1, t, t^2.
    std::array<double, 9> m{};
    std::array<double, 3> r{};
    for (std::size_t k = 0; k < n; ++k) {
        if (!(values[k] > 0.0f) || !std::isfinite(values[k])) return std::nullopt;
        const double t = place(k), y = std::log10(static_cast<double>(values[k]));
        const std::array<double, 3> p{1.0, t, t * t};
        for (std::size_t i = 0; i < 3; ++i) {
            r[i] += p[i] * y;
            for (std::size_t j = 0; j < 3; ++j) m[i * 3 + j] += p[i] * p[j];
        }
    }
    const auto det3 = [](const std::array<double, 9>& q) {
        return q[0] * (q[4] * q[8] - q[5] * q[7]) - q[1] * (q[3] * q[8] - q[5] * q[6]) +
               q[2] * (q[3] * q[7] - q[4] * q[6]);
    };
    const double d = det3(m);
    if (!(std::fabs(d) > 0.0)) return std::nullopt;
    std::array<double, 3> x{};
    for (std::size_t i = 0; i < 3; ++i) {
        std::array<double, 9> q = m;
        for (std::size_t j = 0; j < 3; ++j) q[j * 3 + i] = r[j];
        x[i] = det3(q) / d;
    }
    const LampFall fall{x[0], x[1], x[2]};
    const std::size_t most_missed = most_missed_of(n);
    const float under = std::pow(10.0f, -grain);
    std::size_t missed = 0, under_clearest = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const float level = fall.at(place(k));
        if (level < least) return std::nullopt;
        if (std::fabs(std::log10(values[k] / level)) > grain && ++missed > most_missed) return std::nullopt;
        if (level * lamp_over < clearest[k] * under && ++under_clearest > most_missed) return std::nullopt;
    }
    return fall;
}

// The middle absolute step in log10 between neighbouring samples of a
// line: its grain, where the line is flat or follows a lamp. 0 where none
// are finite and positive.
float line_grain(const std::vector<float>& values) {
    std::vector<float> steps;
    for (std::size_t k = 0; k + 1 < values.size(); ++k) {
        const float a = values[k], b = values[k + 1];
        if (a > 0.0f && b > 0.0f && std::isfinite(a) && std::isfinite(b)) steps.push_back(std::fabs(std::log10(b / a)));
    }
    return steps.empty() ? 0.0f : value_at_fraction(steps, 0.5f);
}

// A rebate under a lamp, and how far its samples may stray from it.
struct LampRebate {
    LampFall fall;
    float grain = 0.0f;  // in log10
};

// The rebate along one side of the frame under a lamp that falls off
// along it: of the `reach` lines (columns where `column`) of `lines` past
// the first `first` from the side (`up` from `lines.start`, else from
// `lines.end`), each read over `along`, the clearest that follows the lamp
// (see `rebate_under_lamp`). The grain is the finest of those lines' (a
// rebate's is the film's grain alone, a picture's holds its texture too).
std::optional<LampRebate> lamp_rebate(const Sampled& s, bool column, Span lines, bool up, std::size_t first,
                                      std::size_t reach, Span along, float least) {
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
    const std::vector<float> clearest = clearest_along(s, column, inside, up, along, clear_depth(n));
    const float lamp_over = lamp_over_depth(clear_depth(n), n);
    std::optional<LampRebate> best;
    for (const std::vector<float>& values : candidates) {
        const std::optional<LampFall> fall = rebate_under_lamp(values, clearest, least, grain, lamp_over);
        if (fall && (!best || fall->at(0.0) > best->fall.at(0.0))) best = LampRebate{*fall, grain};
    }
    return best;
}

// Whether `line` read over `across` along `offsets` (see `shear_offsets`)
// is film base: no more than `most_missed` of its samples miss the base
// (reading stops past that).
bool is_base_along(const Sampled& s, float base, bool columns, std::size_t line, Span across,
                   const std::vector<std::ptrdiff_t>& offsets, std::size_t most_missed) {
    const auto last_line = static_cast<std::ptrdiff_t>(columns ? s.nx : s.ny) - 1;
    std::size_t missed = 0;
    for (std::size_t k = 0; k < offsets.size() && missed <= most_missed; ++k) {
        const auto read = static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(line) + offsets[k], 0, last_line));
        const std::size_t at = across.start + k;
        missed += within_base(columns ? s.at(read, at) : s.at(at, read), base) ? 0 : 1;
    }
    return missed <= most_missed;
}

// How many of `lines` read over `across` along `offsets` are film base.
std::size_t base_lines(const Sampled& s, float base, bool columns, Span lines, Span across,
                       const std::vector<std::ptrdiff_t>& offsets) {
    if (across.length() == 0) return 0;
    const std::size_t most_missed = most_missed_of(across.length());
    std::size_t count = 0;
    for (std::size_t line = lines.start; line < lines.end; ++line)
        count += is_base_along(s, base, columns, line, across, offsets, most_missed) ? 1 : 0;
    return count;
}

// The shear along which a film turned on the scanner reads straight: of
// the shifts up to the most turn, the one under which most of `lines` read
// over `across` are film base (a rebate's, a gap's); 0 where no turn finds
// more than the lines read straight.
std::ptrdiff_t turn_of(const Sampled& s, float base, bool columns, Span lines, Span across) {
    std::ptrdiff_t shift = 0;
    std::size_t most_lines = base_lines(s, base, columns, lines, across, shear_offsets(across, 0));
    const auto most_shift = static_cast<std::ptrdiff_t>(most_slant(across.length()));
    const auto shift_at = [&](std::ptrdiff_t step) { return (most_shift * step + turn_steps / 2) / turn_steps; };
    for (std::ptrdiff_t step = 1; step <= turn_steps; ++step) {
        const std::ptrdiff_t d = shift_at(step);
        if (d == shift_at(step - 1)) continue;
        for (const std::ptrdiff_t signed_d : {d, -d}) {
            const std::size_t count = base_lines(s, base, columns, lines, across, shear_offsets(across, signed_d));
            if (count > most_lines) {
                most_lines = count;
                shift = signed_d;
            }
        }
    }
    return shift;
}

// The film's turn on the scanner, read from its rebates on all four sides
// at once: the slope, up to the most turn in sixteen steps each way, under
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
    const auto lines_at = [&](float slope) {
        const auto count = [&](bool along_columns, const std::vector<std::size_t>& lines, Span across, float t) {
            const auto shift = static_cast<std::ptrdiff_t>(std::lround(t * static_cast<float>(across.length())));
            const std::vector<std::ptrdiff_t> offsets = shear_offsets(across, shift);
            const std::size_t most_missed = most_missed_of(across.length());
            std::size_t n = 0;
            for (const std::size_t line : lines)
                n += is_base_along(s, base, along_columns, line, across, offsets, most_missed) ? 1 : 0;
            return n;
        };
        return count(false, rows, xs, slope) + count(true, columns, ys, -slope);
    };
    constexpr int steps = 16;
    float best = 0.0f;
    std::size_t most = lines_at(0.0f);
    for (int step = 1; step <= steps; ++step) {
        for (const int sign : {1, -1}) {
            const float slope = static_cast<float>(sign * step) * most_turn / static_cast<float>(steps);
            if (const std::size_t count = lines_at(slope); count > most) {
                most = count;
                best = slope;
            }
        }
    }
    return best;
}

}  // namespace

std::optional<Holder> holder_level(const Sampled& s) {
    // Brightness counts as at least 1e-6; only finite samples count.
    std::size_t n = 0;
    float darkest = std::numeric_limits<float>::max(), brightest = 0.0f;
    for (const float v : s.values) {
        if (!std::isfinite(v)) continue;
        ++n;
        darkest = std::min(darkest, std::max(v, 1e-6f));
        brightest = std::max(brightest, std::max(v, 1e-6f));
    }
    if (n < 400) return std::nullopt;
    const float lo = std::log10(darkest);
    const auto bins = static_cast<std::size_t>((std::log10(brightest) - lo) / bin_width) + 2;
    std::vector<std::size_t> hist(bins, 0);
    const auto bin_of = [&](float v) {
        return std::min(bins - 1, static_cast<std::size_t>((std::log10(std::max(v, 1e-6f)) - lo) / bin_width));
    };
    for (const float v : s.values) {
        if (std::isfinite(v)) ++hist[bin_of(v)];
    }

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
    const Extent bare = inside_bare_light(s);
    if (bare.x1 - bare.x0 < 50 || bare.y1 - bare.y0 < 50) return std::nullopt;
    const Extent held = past_slanted_light(s, bare);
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
                    side.along.push_back(static_cast<float>(column ? j : i));
                }
            }
            std::vector<float> sorted = side.values;  // reordered by the median
            side.middle = value_at_fraction(sorted, 0.5f);
            if (!(side.middle > 0.0f)) {
                open_side = which;
                continue;
            }
            // The least-squares line through the logs of the values along the side.
            double sum_t = 0.0, sum_l = 0.0, sum_tt = 0.0, sum_tl = 0.0, count = 0.0;
            for (std::size_t k = 0; k < side.values.size(); ++k) {
                if (!(side.values[k] > 0.0f)) continue;
                const double t = side.along[k], l = std::log10(side.values[k]);
                sum_t += t;
                sum_l += l;
                sum_tt += t * t;
                sum_tl += t * l;
                count += 1.0;
            }
            const double spread = count * sum_tt - sum_t * sum_t;
            const float length = static_cast<float>(column ? e.y1 - e.y0 : e.x1 - e.x0);
            if (level_lamp && spread > 0.0 && length > 0.0f) {
                const float most = most_lamp_fall / length;
                side.slope = std::clamp(static_cast<float>((count * sum_tl - sum_t * sum_l) / spread), -most, most);
            }
            const float centre = static_cast<float>(column ? e.y0 + e.y1 : e.x0 + e.x1) / 2.0f;
            std::vector<float> levelled(side.values.size());
            for (std::size_t k = 0; k < side.values.size(); ++k)
                levelled[k] = side.values[k] * std::pow(10.0f, -side.slope * (side.along[k] - centre));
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
        // The lamp's fall across the scan, as the flat sides along each axis
        // read it (the top and bottom its fall across the columns, the left and
        // right down the rows), taken out of each side's median before the
        // sides are compared: under a lamp that falls off, a holder's far side
        // lies darker than its near one by the lamp's fall, not by its own.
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

namespace {

// The film a holder holds, its holder lines read as `between_holder_lines`
// reads them with `full_bars`.
std::optional<Extent> held_extent_read(const Sampled& s, const Holder& found, bool full_bars) {
    const float holder = found.level;
    const Span all_rows{0, s.ny};
    std::optional<Span> xs =
        between_holder_lines(holder_shares(s, holder, true, all_rows, found.floor), s.nx / 2, full_bars);
    if (!xs) return std::nullopt;
    std::optional<Span> ys =
        between_holder_lines(holder_shares(s, holder, false, *xs, found.floor), s.ny / 2, full_bars);
    if (!ys) return std::nullopt;
    // Once more, each axis over the other's film only: a holder wide on one
    // axis no longer hides the other's holder lines.
    const std::size_t thin_x = undershoot_lines(s.nx), thin_y = undershoot_lines(s.ny);
    const std::vector<float> column_share = holder_shares(s, holder, true, *ys, found.floor);
    xs = between_holder_lines(column_share, s.nx / 2, full_bars);
    if (!xs) return std::nullopt;
    xs = past_thin_rings(column_share, *xs, thin_x);
    const std::vector<float> row_share = holder_shares(s, holder, false, *xs, found.floor);
    ys = between_holder_lines(row_share, s.ny / 2, full_bars);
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
    const Extent lit = past_slanted_light(s, inside_bare_light(s));
    std::optional<float> base = brightest_film(s, so_far);
    if (base) {
        const std::optional<float> rebate = base_past_holder(s, holder, so_far, lit);
        if (rebate && *rebate > *base * base_band) base = rebate;
        // The columns were read over the rows first found: a dense band down
        // the picture may have read as holder there. The columns past the
        // film's ends that are no holder over the rows found since are film.
        xs = over_film_lines(holder_shares(s, holder, true, *ys, found.floor), *xs);
        // A film turned on the scanner slants its rebates over more lines
        // than they take, and no line lies on one: the lines are read along
        // the turn as well. A turn read a step off may miss what the
        // straight lines find: the film runs on as far as either reading
        // takes it.
        const float slope = turn_slope(s, *base, *xs, *ys);
        const auto widened_along_turn = [&](bool columns, Span film, Span across) {
            const auto shift = static_cast<std::ptrdiff_t>(
                std::lround((columns ? -slope : slope) * static_cast<float>(across.length())));
            if (shift == 0) return widened(s, holder, *base, columns, film, across, found.open_side, lit);
            const std::vector<float> turned = sheared(s, columns, across, shear_offsets(across, shift));
            const Span straight = widened(s, holder, *base, columns, film, across, found.open_side, lit);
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
            ys = over_film_lines(holder_shares(s, holder, false, *xs, found.floor), *ys);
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
    const std::optional<Extent> any = held_extent_read(s, found, false);
    const std::optional<Extent> bars = held_extent_read(s, found, true);
    if (!any) return bars;
    if (!bars) return any;
    const bool to_edge = (bars->x0 < any->x0 && bars->x0 == 0) || (bars->x1 > any->x1 && bars->x1 == s.nx) ||
                         (bars->y0 < any->y0 && bars->y0 == 0) || (bars->y1 > any->y1 && bars->y1 == s.ny);
    const auto area = [](const Extent& e) { return (e.x1 - e.x0) * (e.y1 - e.y0); };
    return !to_edge && area(*bars) > area(*any) ? bars : any;
}

Extent split_at_film_gaps(const Sampled& s, const Extent& frame) {
    // The film base as the film's brightest, a sharpened edge's overshoot
    // and all. Read past the overshoot, a clear band across a sharpened
    // picture scanned turned reads as base, and the rebates that tell it
    // from a gap, crossing the lines, read as none.
    const std::optional<float> base = brightest_film(s, frame, false);
    if (!base) return frame;
    const float clear = level_in(s, frame, clear_fraction);
    // Read once, when a gap asks for the picture past it.
    std::optional<float> floor_level;
    const auto picture_floor = [&]() {
        if (!floor_level) {
            const float densest = std::max(0.0f, level_in(s, frame, densest_fraction));
            floor_level = std::min(dense_band_share * *base, over_densest * densest);
        }
        return *floor_level;
    };
    // Only a strip has gaps between its frames, and a gap meets the strip's
    // rebates at both its ends: film base along both sides the gap runs
    // between. A picture cut to itself has no rebate, and a clear band
    // across it is picture.
    std::vector<float> line_scratch;
    // Under a lamp, a rebate may lie darker than the clearest film by the
    // lamp's falloff and the base band.
    const float least_end = clear * (1.0f - most_falloff) / base_band;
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
        return lamp_rebate(s, column, lines, up, first, reach, across, least_end).has_value();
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
        const std::ptrdiff_t shift = turn_of(s, *base, columns, {from, to}, across);
        const std::vector<float> turned =
            shift == 0 ? std::vector<float>{} : sheared(s, columns, across, shear_offsets(across, shift));
        const Sampled g = shift == 0 ? s : Sampled{turned, s.nx, s.ny};
        // Lines of film base: at the base's level on 90 % of their
        // length, or following a lamp's falloff from the rebate at one end
        // to the rebate at the other (see `base_grain_steps`), read along
        // the two sides the gaps run between.
        const std::size_t end_reach = std::min(
            c1 - c0, std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(c1 - c0))));
        const std::optional<LampRebate> low_fall =
            lamp_rebate(g, !columns, across, true, 0, end_reach, {from, to}, least_end);
        const std::optional<LampRebate> high_fall =
            lamp_rebate(g, !columns, across, false, 0, end_reach, {from, to}, least_end);
        const std::size_t most_missed = most_missed_of(c1 - c0);
        const float under =
            low_fall && high_fall ? std::pow(10.0f, -std::max(low_fall->grain, high_fall->grain)) : 1.0f;
        const float over = *base * base_band;
        const auto lamp_line = [&](std::size_t line) {
            if (!low_fall || !high_fall) return false;
            const double t = 2.0 * static_cast<double>(line - from) / static_cast<double>(n - 1) - 1.0;
            const float low = low_fall->fall.at(t), high = high_fall->fall.at(t);
            std::size_t missed = 0;
            for (std::size_t c = c0; c < c1; ++c) {
                // Straight from the one rebate's level to the other's.
                const float level = low + (high - low) * static_cast<float>(c - c0) / static_cast<float>(c1 - c0 - 1);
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
        // frame's densest film, whichever is lower (denser is a dense band).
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
                if (value_at_fraction(values, 0.5f) > picture_floor() || !flat_median(values)) ++count;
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
        // the other, at a rebate, a gap or the holder or light past the
        // film: a picture that runs off the scan's edge on the far side as
        // well is a strip cut to one frame's width, and a band of film base
        // down it (a black pole) with picture on both sides is its own.
        const auto bounded = [&](bool at_start) {
            if (at_start ? from > 0 : to < (columns ? s.nx : s.ny)) return true;
            if (holder_lines(s, clear, columns, {from, to}, {c0, c1}, !at_start, line_scratch) > 0) return true;
            const FrameSide side = columns ? (at_start ? FrameSide::Left : FrameSide::Right)
                                           : (at_start ? FrameSide::Top : FrameSide::Bottom);
            if (rebate_at(at_start) || base_along(s, frame, side, clear)) return true;
            // Or a rebate under a lamp falling off along it.
            const std::size_t reach =
                std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n)));
            for (std::size_t r = 0; r < reach && r < n; ++r)
                if (lamp_line(at_start ? from + r : to - 1 - r)) return true;
            return false;
        };
        // The gaps on either side among the bands of `gap` lines.
        const auto gaps_among = [&](const std::vector<bool>& gap, bool under_lamp) {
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
                        !rebate_at(true) && (!start_gap || framed_lines(start_gap->end, g0) < least_picture))
                        start_gap = Span{g0, g1};
                    if (g0 > centre && is_sliver(n - e, k, under_lamp) && picture_lines(g1, to) >= least_picture &&
                        !rebate_at(false) && (!end_gap || framed_lines(end_gap->end, g0) >= least_picture))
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

namespace {

// Whether the samples of one line cross a row of sprocket holes (see the
// levels at the top).
bool holes_along(std::span<const float> line, float clear, std::vector<float>& scratch) {
    const std::size_t n = line.size();
    if (n < 4 * least_holes) return false;
    // The holes' light, the line's brightest (its value at 0.98), and the
    // level of the film base between them, the middle of what lies clearly
    // under that light. A lamp that falls off along the line dims some
    // holes more than others, and the base beside them alike: a sample is
    // hole light where it lies nearer the holes' light than the base's
    // level, over their geometric middle.
    scratch.assign(line.begin(), line.end());
    const float top = value_at_fraction(scratch, 0.98f);
    if (!(top > 0.0f)) return false;
    std::erase_if(scratch, [&](float v) { return !(v * hole_over_base <= top); });
    if (scratch.size() < 4) return false;
    const float under = value_at_fraction(scratch, 0.5f);
    if (!(under > 0.0f)) return false;
    const float hole = std::sqrt(top * under);
    // The holes: runs of hole light; one darker sample inside a
    // run does not end it.
    std::vector<Span> holes;
    std::size_t lit = 0;
    std::vector<float> between;
    for (std::size_t k = 0; k < n; ++k) {
        const float v = line[k];
        const bool bright = v >= hole;
        if (bright) {
            ++lit;
            if (!holes.empty() && holes.back().end + 1 >= k) {
                holes.back().end = k + 1;
            } else {
                holes.push_back({k, k + 1});
            }
        } else if (std::isfinite(v)) {
            between.push_back(v);
        }
    }
    const float share = static_cast<float>(lit) / static_cast<float>(n);
    if (share < least_hole_share || share > most_hole_share || between.size() < 4) return false;
    // Only whole holes count for the spacing: not those cut by the line's ends.
    std::vector<Span> whole;
    for (const Span& h : holes) {
        if (h.start > 0 && h.end < n && h.length() >= 2) whole.push_back(h);
    }
    if (whole.size() < least_holes) return false;
    std::vector<float> pitches;
    for (std::size_t i = 1; i < whole.size(); ++i) {
        pitches.push_back(static_cast<float>(whole[i].start - whole[i - 1].start));
        // Each hole stands clear of the film base beside it, as bare light
        // does of any film: grain along film base under a lamp that falls
        // off along the line makes runs near the line's top at its bright
        // end, each barely over the base beside it.
        const auto brightest_of = [&](Span h) {
            return *std::max_element(line.begin() + h.start, line.begin() + h.end);
        };
        scratch.assign(line.begin() + whole[i - 1].end, line.begin() + whole[i].start);
        if (!(value_at_fraction(scratch, 0.5f) * hole_over_base <=
              std::max(brightest_of(whole[i - 1]), brightest_of(whole[i]))))
            return false;
    }
    std::vector<float> sorted = pitches;
    const float pitch = value_at_fraction(sorted, 0.5f);
    for (const float p : pitches) {
        if (std::fabs(p - pitch) > hole_pitch_spread * pitch) return false;
    }
    // Film base between the holes: flat and clearly darker than the holes.
    const float base = value_at_fraction(between, 0.5f);
    if (!(base * hole_over_base <= top) || !(base * base_band >= clear)) return false;
    const float lo = base * base_flat_low, hi = base * base_flat_high;
    const auto near = std::count_if(between.begin(), between.end(), [&](float v) { return v >= lo && v <= hi; });
    return static_cast<float>(near) >= flat_share * static_cast<float>(between.size());
}

// `line` with the falloff of the light along it taken out, where it falls
// off evenly (see the levels at the top): the brightest of each third
// stands for the light there, and the light along the line is the straight
// line through them, which must pass within `even_light` of the middle
// third's and fall off by over `hole_near_top` and at most `most_falloff`
// from end to end. Every sample is then raised by the light's fall from the
// line's brighter end. Nothing where the light does not fall off so.
std::optional<std::vector<float>> evened(std::span<const float> line, std::vector<float>& scratch) {
    const std::size_t n = line.size();
    if (n < 3 * falloff_parts) return std::nullopt;
    std::array<float, falloff_parts> tops{};
    for (std::size_t i = 0; i < falloff_parts; ++i) {
        scratch.assign(line.begin() + static_cast<std::ptrdiff_t>(i * n / falloff_parts),
                       line.begin() + static_cast<std::ptrdiff_t>((i + 1) * n / falloff_parts));
        tops[i] = value_at_fraction(scratch, 0.98f);
        if (!(tops[i] > 0.0f)) return std::nullopt;
    }
    // The straight line through the outer thirds' tops, at the thirds'
    // middles 1/6, 1/2 and 5/6 of the way along.
    const float first = tops.front(), last = tops.back();
    const float middle = 0.5f * (first + last);
    if (!(std::fabs(std::log10(tops[1] / middle)) <= even_light)) return std::nullopt;
    const float slope = (last - first) * 1.5f / static_cast<float>(n);
    const float at_start = first - slope * static_cast<float>(n) / 6.0f;
    const float at_end = at_start + slope * static_cast<float>(n - 1);
    const float brighter = std::max(at_start, at_end), dimmer = std::min(at_start, at_end);
    if (!(dimmer > 0.0f) || !(brighter > dimmer * hole_near_top) || !(dimmer >= brighter * (1.0f - most_falloff)))
        return std::nullopt;
    std::vector<float> out(n);
    for (std::size_t k = 0; k < n; ++k) out[k] = line[k] * brighter / (at_start + slope * static_cast<float>(k));
    return out;
}

// Whether a line of [across) crosses a row of sprocket holes: as it is, or
// under a light that falls off along it.
bool crosses_holes(const Sampled& s, bool column, std::size_t line, Span across, float clear,
                   std::vector<float>& scratch) {
    const std::vector<float> values = line_values(s, column, line, across);
    if (holes_along(values, clear, scratch)) return true;
    const std::optional<std::vector<float>> even = evened(values, scratch);
    return even && holes_along(*even, clear, scratch);
}

}  // namespace

bool film_base_all_round(const Sampled& s, const Extent& film) {
    if (s.nx == 0 || s.ny == 0 || film.x1 <= film.x0 || film.y1 <= film.y0) return false;
    std::vector<float> scratch;
    std::array<float, 4> edges{};
    const std::array<std::pair<bool, std::size_t>, 4> lines{
        {{true, 0}, {true, s.nx - 1}, {false, 0}, {false, s.ny - 1}}};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto [column, line] = lines[k];
        const std::optional<float> middle = flat_line(s, column, line, {0, column ? s.ny : s.nx}, scratch);
        if (!middle) return false;
        edges[k] = *middle;
    }
    // Film base is the clearest film: an edge darker than the film's middle
    // row is no film base (a holder is), and the film's levels need no
    // reading.
    scratch.clear();
    const std::size_t middle_row = (film.y0 + film.y1) / 2;
    for (std::size_t i = film.x0; i < film.x1; ++i) scratch.push_back(s.at(i, middle_row));
    const float middle = value_at_fraction(scratch, 0.5f);
    if (std::any_of(edges.begin(), edges.end(), [&](float e) { return !(e >= middle); })) return false;
    const float clear = level_in(s, film, clear_fraction);
    if (!(clear > 0.0f)) return false;
    return std::all_of(edges.begin(), edges.end(),
                       [&](float e) { return e * base_band >= clear && e <= clear * base_band; });
}

Extent inside_light_past_rebate(const Sampled& s, const Extent& film) {
    // Bare light is brighter than any film base: a grey film's base and fog
    // hold back a twentieth of a decade of the lamp's light and more, and no
    // film base a whole decade.
    constexpr float light_over_base = 1.1220185f;
    constexpr float least_base_share = 0.1f;
    // A rebate wider than 8 % of the film has a like one along the opposite
    // side (a strip's two rebates with their sprocket holes).
    constexpr float widest_lone_rebate = 0.08f;
    if (film.x1 - film.x0 < 4 || film.y1 - film.y0 < 4) return film;
    std::vector<float> scratch;
    // The rebate is film base, as clear as the clearest tenth of the film's
    // middle half: a flat dense band of the picture (a sky) inside a rebate
    // running on to the scan's edge is no rebate, nor that rebate light.
    const std::size_t qx = (film.x1 - film.x0) / 4, qy = (film.y1 - film.y0) / 4;
    const float clear = level_in(s, {film.x0 + qx, film.y0 + qy, film.x1 - qx, film.y1 - qy}, clear_fraction);
    // From one side of the film inward, its lines read along a turn of
    // `slope` lines across for each along the side (see `shear_offsets`):
    // the share of the bare light there that the rebate right inside it
    // passes, the rebate's level, and where the film begins (its outermost
    // line of the grid: past it on the far sides); none where no such rebate
    // lies there.
    struct Lit {
        float passed = 0.0f;
        float rebate = 0.0f;
        std::size_t edge = 0;
        std::size_t light_lines = 0;  // the lines all light
        std::size_t mixed_lines = 0;  // the lines between the light and the rebate
        std::size_t rebate_lines = 0;  // the lines at the rebate's level, from its first inward
        // The rebate's level at its brighter end where the lamp falls off
        // evenly along it (see `evened`); else its level.
        float rebate_bright = 0.0f;
    };
    // The film with its side `k` (left, right, top, bottom) at `edge`.
    const auto with_side = [](Extent e, std::size_t k, std::size_t edge) {
        (k == 0 ? e.x0 : k == 1 ? e.x1 : k == 2 ? e.y0 : e.y1) = edge;
        return e;
    };
    const auto lit_side = [&](bool column, bool far, float slope) -> std::optional<Lit> {
        const Span lines = column ? Span{film.x0, film.x1} : Span{film.y0, film.y1};
        const Span side = column ? Span{film.y0, film.y1} : Span{film.x0, film.x1};
        // Along a turn, over the middle half of the side, clear of the other
        // sides' light slanting in at the corners.
        const Span across = slope == 0.0f ? side : Span{side.start + side.length() / 4, side.end - side.length() / 4};
        const auto slant = [&](Span over) {
            return static_cast<std::ptrdiff_t>(std::lround(slope * static_cast<float>(over.length())));
        };
        const std::ptrdiff_t shift = slant(across);
        const std::size_t reach = lines.length() / 4;
        const auto line = [&](std::size_t k) { return far ? lines.end - 1 - k : lines.start + k; };
        const std::vector<std::ptrdiff_t> offsets = shear_offsets(across, shift);
        const auto last = static_cast<std::ptrdiff_t>(column ? s.nx : s.ny) - 1;
        const auto at = [&](std::size_t q, std::size_t i) {
            const auto read = static_cast<std::size_t>(
                std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(line(q)) + offsets[i - across.start], 0, last));
            return column ? s.at(read, i) : s.at(i, read);
        };
        const auto median = [&](std::size_t q) {
            scratch.clear();
            for (std::size_t i = across.start; i < across.end; ++i) scratch.push_back(at(q, i));
            return value_at_fraction(scratch, 0.5f);
        };
        const float light = median(0);
        if (!(light > 0.0f)) return std::nullopt;
        // The first line under the light's level is the rebate.
        std::size_t k = 0;
        float rebate = light;
        for (; k < reach; ++k) {
            rebate = median(k);
            if (!(rebate * base_band >= light)) break;
        }
        if (k == 0 || k == reach) return std::nullopt;
        // The rebate read against the light beside it, sample by sample: a
        // lamp falling off along the side dims both alike.
        const auto passed_at = [&](std::size_t r) {
            scratch.clear();
            for (std::size_t i = across.start; i < across.end; ++i) scratch.push_back(at(r, i) / at(0, i));
            const std::optional<float> passed = flat_median(scratch);
            return passed && *passed * light_over_base <= 1.0f && *passed >= least_base_share ? passed : std::nullopt;
        };
        // Read along a turn a step or two off its own, a line or two between
        // the light and the rebate take in some of each (`off_turn_lines`):
        // the rebate may lie past them, and the light ends before them.
        const std::size_t off_turn = slope == 0.0f ? 0 : off_turn_lines;
        std::size_t r = k;
        std::optional<float> passed = passed_at(r);
        while (!passed && r < k + off_turn && r + 1 < lines.length()) passed = passed_at(++r);
        if (!passed) return std::nullopt;
        if (r != k) rebate = median(r);
        if (!(rebate * base_band >= clear)) return std::nullopt;
        const auto is_light = [&](std::size_t q) {
            std::size_t bright = 0;
            for (std::size_t i = across.start; i < across.end; ++i)
                bright += at(q, i) >= at(r, i) * light_over_base ? 1 : 0;
            return bright * 4 >= across.length() * 3;
        };
        std::size_t lit = 0;
        while (lit < k && is_light(lit)) ++lit;
        if (lit == 0 || r - lit > off_turn) return std::nullopt;
        // A turned film's edge runs over several lines of the grid, half its
        // slant either way of the side's middle; the film begins at the
        // outermost.
        const std::ptrdiff_t half_slant = (std::abs(slant(side)) + 1) / 2;
        const auto first = static_cast<std::ptrdiff_t>(line(lit));
        const std::ptrdiff_t edge = far ? first + half_slant + 1 : first - half_slant;
        std::size_t wide = r + 1;
        while (wide < reach && within_base(median(wide), rebate)) ++wide;
        std::vector<float> rebate_line;
        rebate_line.reserve(across.length());
        for (std::size_t i = across.start; i < across.end; ++i) rebate_line.push_back(at(r, i));
        float rebate_bright = rebate;
        if (std::optional<std::vector<float>> even = evened(rebate_line, scratch))
            rebate_bright = value_at_fraction(*even, 0.5f);
        return Lit{*passed,
                   rebate,
                   static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(edge, static_cast<std::ptrdiff_t>(lines.start),
                                                                       static_cast<std::ptrdiff_t>(lines.end))),
                   lit,
                   r - lit,
                   wide - r,
                   rebate_bright};
    };
    // The four sides read along a turn of `slope` (a turn slants rows one way
    // and columns the other). A film's rebates along opposite sides are
    // alike: of two lit sides facing each other, a "rebate" wider than
    // `widest_lone_rebate` of the film and over twice the other's is a clear
    // band of the picture along that side, and what lies past it the film's
    // own rebate, no light.
    const auto lit_sides = [&](float slope) {
        std::array<std::optional<Lit>, 4> read{lit_side(true, false, -slope), lit_side(true, true, -slope),
                                               lit_side(false, false, slope), lit_side(false, true, slope)};
        for (const std::size_t a : {std::size_t{0}, std::size_t{2}}) {
            if (!read[a] || !read[a + 1]) continue;
            const float across = static_cast<float>(a == 0 ? film.x1 - film.x0 : film.y1 - film.y0);
            const std::array<float, 2> wide{static_cast<float>(read[a]->rebate_lines),
                                            static_cast<float>(read[a + 1]->rebate_lines)};
            for (const std::size_t k : {std::size_t{0}, std::size_t{1}}) {
                if (wide[k] > widest_lone_rebate * across && wide[k] > 2.0f * wide[k ^ 1]) read[a + k].reset();
            }
        }
        return read;
    };
    const std::array<std::optional<Lit>, 4> sides = lit_sides(0.0f);
    // A band of clear film along one side of a picture with flat picture
    // inside it (grass under a clear band along the bottom) reads as light
    // past a rebate on its own. Light along one side only is told from it by
    // the film's base along another side: the film's outer line there flat
    // and passing what the rebate inside the light passes, not as much
    // brighter as light is; under a lamp falling off along that line, flat
    // once the fall is taken out and at the level of the rebate's brighter
    // end, where the two meet. A picture cut to itself shows picture there, and
    // a side with light along it shows the light. Where two sides read so,
    // neither is sure and the film stays whole; none where no side reads so.
    const auto along_one_side = [&](const std::array<std::optional<Lit>, 4>& read) -> std::optional<Extent> {
        std::optional<Extent> found;
        for (std::size_t lit = 0; lit < read.size(); ++lit) {
            if (!read[lit]) continue;
            const Extent inside = with_side(film, lit, read[lit]->edge);
            const float rebate = read[lit]->rebate;
            bool based = false;
            for (std::size_t k = 0; k < read.size() && !based; ++k) {
                if (k == lit) continue;
                const bool column = k < 2;
                const std::size_t outer =
                    column ? (k == 0 ? inside.x0 : inside.x1 - 1) : (k == 2 ? inside.y0 : inside.y1 - 1);
                const Span across = column ? Span{inside.y0, inside.y1} : Span{inside.x0, inside.x1};
                const std::optional<float> base = flat_line(s, column, outer, across, scratch);
                based = base && within_base(*base, rebate) && *base < rebate * light_over_base;
                if (!based && !base) {
                    // Under a lamp falling off along the line, film base is
                    // flat once the fall is taken out, at the level of the
                    // rebate's brighter end.
                    const float bright = read[lit]->rebate_bright;
                    if (std::optional<std::vector<float>> even =
                            evened(line_values(s, column, outer, across), scratch)) {
                        const std::optional<float> evened_base = flat_median(*even);
                        based = evened_base && within_base(*evened_base, bright) &&
                                *evened_base < bright * light_over_base;
                    }
                }
            }
            if (!based) continue;
            if (found) return film;
            found = inside;
        }
        return found;
    };
    // One film base runs along the light, passing one share of it on every
    // side however the lamp falls off: light along two sides or more has
    // rebates passing alike shares of it inside. The film inside them, and
    // how many sides it is told on.
    const auto inside_alike = [&](const std::array<std::optional<Lit>, 4>& read) -> std::pair<Extent, std::size_t> {
        std::vector<float> shares;
        for (const std::optional<Lit>& side : read)
            if (side) shares.push_back(side->passed);
        if (shares.size() < 2) return {film, 0};
        const float share = value_at_fraction(shares, 0.5f);
        Extent inside = film;
        std::size_t alike = 0;
        for (std::size_t k = 0; k < read.size(); ++k) {
            if (!read[k] || !within_base(read[k]->passed, share)) continue;
            inside = with_side(inside, k, read[k]->edge);
            ++alike;
        }
        return {inside, alike};
    };
    if (const auto [inside, alike] = inside_alike(sides); alike >= 2) return inside;
    // A film turned on the table: its sides read along the turn, up to the
    // most turn in sixteen steps each way; the turn telling the light on
    // most sides holds. Light along one side only is read along the turn
    // whose reading of that side holds the most lines all light and the
    // fewest taking in some of each, as the light's edge runs along it.
    constexpr int steps = 16;
    std::pair<Extent, std::size_t> turned{film, 0};
    std::array<std::optional<Lit>, 4> sharpest{};
    const auto sharper = [](const Lit& a, const Lit& b) {
        return a.light_lines != b.light_lines ? a.light_lines > b.light_lines : a.mixed_lines < b.mixed_lines;
    };
    for (int step = 1; step <= steps; ++step) {
        for (const int sign : {1, -1}) {
            const float slope = static_cast<float>(sign * step) * most_turn / static_cast<float>(steps);
            const std::array<std::optional<Lit>, 4> read = lit_sides(slope);
            if (auto alike = inside_alike(read); alike.second > turned.second) turned = alike;
            for (std::size_t k = 0; k < read.size(); ++k) {
                if (read[k] && (!sharpest[k] || sharper(*read[k], *sharpest[k]))) sharpest[k] = read[k];
            }
        }
    }
    if (turned.second >= 2) return turned.first;
    if (const std::optional<Extent> straight = along_one_side(sides)) return *straight;
    return along_one_side(sharpest).value_or(film);
}

Extent without_sprocket_holes(const Sampled& s, const Extent& frame) {
    if (frame.x1 <= frame.x0 || frame.y1 <= frame.y0) return frame;
    std::vector<float> scratch;
    // The clear film the base between holes is measured against: bare
    // light (the holes, a light table past the film) left out.
    const float light = level_in(s, frame, bare_light_fraction);
    const float clear = level_in(s, frame, hole_base_fraction, light / hole_near_top);
    // Within the outer quarter of one side, walking inward from the
    // frame's end, the lines of `g` crossing holes: how many, and the
    // innermost. Lines [from, to) of one axis, over `across` of the other.
    struct Crossed {
        std::size_t lines = 0;
        std::size_t innermost = 0;
    };
    const auto crossing = [&](const Sampled& g, bool column, std::size_t from, std::size_t to, bool up, Span across) {
        const auto reach = static_cast<std::size_t>(hole_reach * static_cast<float>(to - from));
        Crossed c;
        for (std::size_t k = 0; k < reach; ++k) {
            if (crosses_holes(g, column, up ? from + k : to - 1 - k, across, clear, scratch)) {
                c.innermost = k;
                ++c.lines;
            }
        }
        return c;
    };
    // How far the frame's two sides along one axis move in past the holes:
    // past the innermost line crossing them, one line further in. Two lines
    // at least on each side, so that one line of a picture's pattern is not
    // taken for holes; holes show on both sides of a strip, and a row on one
    // side only may be a pattern of the picture. A side whose row of holes
    // the frame found already leaves out (a holder's edge or a dense band
    // read as one) shows that row past the frame, within the same reach:
    // the frame stays there, and the other side moves past its own row.
    const auto past_holes = [&](bool column, std::size_t from, std::size_t to, Span across) {
        const Crossed near = crossing(s, column, from, to, true, across);
        const Crossed far = crossing(s, column, from, to, false, across);
        const auto beyond = [&](bool up) {
            const auto reach = static_cast<std::size_t>(hole_reach * static_cast<float>(to - from));
            const std::size_t end = column ? s.nx : s.ny;
            std::size_t lines = 0;
            for (std::size_t k = 1; k <= reach; ++k) {
                if (up ? k > from : to + k > end) break;
                lines += crosses_holes(s, column, up ? from - k : to + k - 1, across, clear, scratch) ? 1 : 0;
            }
            return lines;
        };
        const std::size_t none = 0;
        if (near.lines >= 2 && far.lines >= 2) return std::pair{near.innermost + 2, far.innermost + 2};
        if (near.lines >= 2 && far.lines == 0 && beyond(false) >= 2) return std::pair{near.innermost + 2, none};
        if (far.lines >= 2 && near.lines == 0 && beyond(true) >= 2) return std::pair{none, far.innermost + 2};
        return std::pair{none, none};
    };
    Extent out = frame;
    const Span xs{frame.x0, frame.x1}, ys{frame.y0, frame.y1};
    // Holes along the top and bottom (a strip running across the scan),
    // then along the left and right (one running down it).
    if (const auto [top, bottom] = past_holes(false, frame.y0, frame.y1, xs); top > 0 || bottom > 0) {
        out.y0 += top;
        out.y1 -= std::min(bottom, out.y1 - out.y0);
    } else if (const auto [left, right] = past_holes(true, frame.x0, frame.x1, ys); left > 0 || right > 0) {
        out.x0 += left;
        out.x1 -= std::min(right, out.x1 - out.x0);
    }
    if (out.x1 <= out.x0 || out.y1 <= out.y0) return frame;
    return out;
}

}  // namespace corvel_engine::analysis::levels
