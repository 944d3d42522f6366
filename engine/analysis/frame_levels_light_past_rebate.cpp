// Bare light along the film's sides told from its rebates by level, and
// film base running past the scan on every side.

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

namespace {

// A flat run of lines along one side of the film, at one level.
struct FlatRun {
    std::size_t first = 0;  // its outermost line, counted in from the side
    std::size_t last = 0;   // its innermost
    float level = 0.0f;
};

// From one side of `film` inward (`column` lines, from the far end where
// `far`), over the outer quarter: the runs of flat lines at one level each
// (within the film base band of its outermost), read over the middle half
// of the side, clear of the corners and of most of a lamp's fall along it.
// The lines between two runs, where an edge takes in some of each (a line
// or two, see `off_turn_lines`, and a sharpened edge's undershoot), are
// passed over; the walk ends at more lines than that that are not flat:
// the picture.
std::vector<FlatRun> flat_runs_inward(const Sampled& s, const Extent& film, bool column, bool far,
                                      std::vector<float>& scratch) {
    const Span lines = column ? Span{film.x0, film.x1} : Span{film.y0, film.y1};
    const Span side = column ? Span{film.y0, film.y1} : Span{film.x0, film.x1};
    const Span across{side.start + side.length() / 4, side.end - side.length() / 4};
    const std::size_t reach = lines.length() / 4;
    const std::size_t between = std::max(off_turn_lines, undershoot_lines(lines.length()));
    std::vector<FlatRun> runs;
    std::size_t unflat = 0;
    for (std::size_t q = 0; q < reach; ++q) {
        const std::size_t line = far ? lines.end - 1 - q : lines.start + q;
        const std::optional<float> level = flat_line(s, column, line, across, scratch);
        if (!level) {
            if (++unflat > between) break;
            continue;
        }
        if (!runs.empty() && unflat == 0 && within_base(*level, runs.back().level)) {
            runs.back().last = q;
        } else {
            if (runs.empty() && q > between) break;
            runs.push_back({q, q, *level});
        }
        unflat = 0;
    }
    return runs;
}

// Fog lies on a rebate in blotches a tenth of the film across and more,
// smooth over a twenty-fifth of it: there a fogged rebate keeps to the
// middle of its samples but for its grain, as a picture's texture does not.
constexpr float fog_window = 0.04f;

// How far a line's samples stray in log10 from the middle of those within
// `fog_window` of its length round each, on nine in ten of them (a gap's
// share of film base); infinite where too few are finite and positive.
float stray_of(const std::vector<float>& values) {
    const std::size_t n = values.size();
    const std::size_t half = std::max<std::size_t>(2, static_cast<std::size_t>(fog_window * static_cast<float>(n)) / 2);
    std::vector<float> window, strays;
    for (std::size_t k = 0; k < n; ++k) {
        if (!(values[k] > 0.0f) || !std::isfinite(values[k])) continue;
        window.clear();
        for (std::size_t j = k > half ? k - half : 0; j < std::min(n, k + half + 1); ++j)
            if (values[j] > 0.0f && std::isfinite(values[j])) window.push_back(values[j]);
        strays.push_back(std::fabs(std::log10(values[k] / value_at_fraction(window, 0.5f))));
    }
    if (strays.size() < 10) return std::numeric_limits<float>::infinity();
    return value_at_fraction(strays, gap_base_share);
}

}  // namespace

Extent inside_dense_ring(const Sampled& s, const Extent& film) {
    if (film.x1 - film.x0 < 8 || film.y1 - film.y0 < 8) return film;
    std::vector<float> scratch;
    // Each side's ring: its darkest run of flat lines that the film right
    // inside it lies brighter than by more than the film base band (a
    // picture's flat dark stretch runs on at its own level); none where no
    // run is so. Sprocket holes part a rebate into bands along either side
    // of them, at one level: the ring ends past the innermost.
    std::array<std::optional<FlatRun>, 4> ring;
    for (std::size_t k = 0; k < 4; ++k) {
        const bool column = k < 2, far = k % 2 == 1;
        const Span lines = column ? Span{film.x0, film.x1} : Span{film.y0, film.y1};
        const Span side = column ? Span{film.y0, film.y1} : Span{film.x0, film.x1};
        const Span across{side.start + side.length() / 4, side.end - side.length() / 4};
        const std::size_t inner = undershoot_lines(lines.length());
        const std::vector<FlatRun> runs = flat_runs_inward(s, film, column, far, scratch);
        // A sharpened edge's undershoot is a ring no wider than the
        // sharpening's reach, with brighter film outside it (a rebate, the
        // picture's own edge); a slide's rebate runs on out to the film's
        // edge or to a holder darker than it.
        float brightest_outside = 0.0f;
        std::vector<FlatRun> dense;
        for (const FlatRun& r : runs) {
            const bool undershoot =
                r.last - r.first < inner && brightest_outside > r.level * base_band;
            brightest_outside = std::max(brightest_outside, r.level);
            if (undershoot) continue;
            // The film right inside the run: its brightest line of the next few.
            float next = 0.0f;
            for (std::size_t q = r.last + 1; q <= r.last + 1 + inner && q < lines.length(); ++q)
                next = std::max(next, line_median(s, column, far ? lines.end - 1 - q : lines.start + q, across));
            if (!(next > r.level * base_band)) continue;
            dense.push_back(r);
            if (!ring[k] || r.level < ring[k]->level) ring[k] = r;
        }
        const float dense_level = ring[k] ? ring[k]->level : 0.0f;
        for (const FlatRun& r : dense) {
            if (r.last > ring[k]->last && within_base(r.level, dense_level)) ring[k] = r;
        }
    }
    // The film inside the ring; a side's run no darker than the film's
    // densest there (its darkest fiftieth, but for the film base band) is
    // the picture's own, as film base along a negative's sides is.
    const auto inside_of = [&](const std::array<std::optional<FlatRun>, 4>& of) {
        Extent e = film;
        if (of[0]) e.x0 = film.x0 + of[0]->last + 1;
        if (of[1]) e.x1 = film.x1 - of[1]->last - 1;
        if (of[2]) e.y0 = film.y0 + of[2]->last + 1;
        if (of[3]) e.y1 = film.y1 - of[3]->last - 1;
        return e;
    };
    const float densest = level_in(s, inside_of(ring), 0.02f);
    std::size_t sides = 0;
    for (std::optional<FlatRun>& r : ring) {
        if (r && !(r->level <= densest * base_band)) r.reset();
        sides += r ? 1 : 0;
    }
    // A slide's rebate runs round its picture on all four sides at one
    // level, within a holder's mottle of it (a lamp's fall across the scan):
    // dense flat bands along fewer sides are the picture's own (a negative's
    // white backdrop on both sides, a slide's dark walls), as are bands of
    // unlike levels. A ring out to the scan's edges on every side is the
    // mount or the holder round the film, and stays for the readings that
    // tell the film by what holds it.
    if (sides < 4) return film;
    float darkest = std::numeric_limits<float>::infinity(), brightest = 0.0f;
    const std::array<bool, 4> at_edge{film.x0 == 0, film.x1 == s.nx, film.y0 == 0, film.y1 == s.ny};
    bool to_edges = true;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        darkest = std::min(darkest, ring[k]->level);
        brightest = std::max(brightest, ring[k]->level);
        to_edges = to_edges && at_edge[k] && ring[k]->first == 0;
    }
    if (brightest > darkest * mottle_band || to_edges) return film;
    return inside_of(ring);
}

Extent inside_light_past_rebate(const Sampled& s, const Extent& film) {
    // Bare light is brighter than any film base: a grey film's base and fog
    // hold back a twentieth of a decade of the lamp's light and more, and no
    // film base a whole decade.
    constexpr float light_over_base = 1.1220185f;
    // A rebate wider than 8 % of the film has a like one along the opposite
    // side (a strip's two rebates with their sprocket holes).
    constexpr float widest_lone_rebate = 0.08f;
    if (film.x1 - film.x0 < 4 || film.y1 - film.y0 < 4) return film;
    std::vector<float> scratch;
    // The rebate is film base, as clear as the clearest tenth of the film's
    // middle half: a flat dense band of the picture (a sky) inside a rebate
    // running on to the scan's edge is no rebate, nor that rebate light.
    // Both are read at their clearest tenth, where the grain lifts each
    // alike: a picture's clear film at the base's level (a black sign) lies
    // in the middle, under the brightest of a lamp falling off toward the
    // corners, and read at its median the rebate may lie further under it
    // than the base band, as a file's tone curve reads them.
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
        // A rebate fogged in blotches passes no one share of the light:
        // `passed` is then its clearest tenth's, and `stray` how far its
        // samples stray from their blotches' level (see `stray_of`).
        bool fogged = false;
        float stray = 0.0f;
        float spread = 1.0f;  // a fogged rebate's clearest tenth over its densest
        float grain = 0.0f;   // the rebate's grain (see `line_grain`)
        // Read past the light crossing the rebate's line, or fogged.
        bool past_light = false;
        // Read straight, a line inside the rebate back at the light's level:
        // bare light inside the film (its sprocket holes).
        bool light_inside = false;
    };
    // A fogged rebate's samples stray from their blotches' level by at most
    // four steps of the film base's grain (evenly spread grain strays by
    // about two of them, and the blotches' level strays too).
    constexpr float fog_grains = 4.0f;
    // The film with its side `k` (left, right, top, bottom) at `edge`.
    const auto with_side = [](Extent e, std::size_t k, std::size_t edge) {
        (k == 0 ? e.x0 : k == 1 ? e.x1 : k == 2 ? e.y0 : e.y1) = edge;
        return e;
    };
    const auto lit_side = [&](bool column, bool far, float slope, bool settle) -> std::optional<Lit> {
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
        // A sample of the rebate's line as bright as the light beside it is
        // no film base: light crossing the line (sprocket holes, the other
        // sides' light at its ends) where `past_light` passes over it. Half
        // the line is the rebate's, or none is.
        const auto crossing = [&](std::size_t r, std::size_t i) { return !(at(r, i) * light_over_base <= at(0, i)); };
        const auto a_share = [&](float p) { return p * light_over_base <= 1.0f && p >= least_base_share; };
        const auto passed_at = [&](std::size_t r, bool past_light) -> std::optional<float> {
            scratch.clear();
            std::size_t kept = 0;
            for (std::size_t i = across.start; i < across.end; ++i) {
                const bool skip = past_light && crossing(r, i);
                scratch.push_back(skip ? std::numeric_limits<float>::quiet_NaN() : at(r, i) / at(0, i));
                kept += skip ? 0 : 1;
            }
            if (kept * 2 < across.length()) return std::nullopt;
            const std::optional<float> passed = flat_median(scratch);
            return passed && a_share(*passed) ? passed : std::nullopt;
        };
        // Read along a turn a step or two off its own, a line or two between
        // the light and the rebate take in some of each (`off_turn_lines`):
        // the rebate may lie past them, and the light ends before them. So
        // may one line where the film's straight edge falls inside it
        // (`settle`): the rebate then begins where its lines settle at one
        // level.
        const std::size_t off_turn = slope != 0.0f ? off_turn_lines : settle ? 1 : 0;
        std::size_t r = k;
        if (settle && r + 2 < lines.length() && !within_base(median(r), median(r + 1))) ++r;
        const std::size_t settled_at = r;
        std::optional<float> passed = passed_at(r, false);
        while (!passed && r < k + off_turn && r + 1 < lines.length()) passed = passed_at(++r, false);
        // Read straight, the rebate's line may cross the other sides' light
        // at its ends, and sprocket holes: where it passes no one share so,
        // it is read past them.
        const bool past_light = !passed && slope == 0.0f;
        if (past_light) {
            r = settled_at;
            passed = passed_at(r, true);
            while (!passed && r < k + off_turn && r + 1 < lines.length()) passed = passed_at(++r, true);
        }
        // Read over the middle half of the side, clear of the other sides'
        // rebates, holes and light across its ends (along a turn it is read
        // so already).
        const Span middle{side.start + side.length() / 4, side.end - side.length() / 4};
        const auto middle_values = [&](std::size_t q, bool share) {
            std::vector<float> values;
            values.reserve(middle.length());
            for (std::size_t i = middle.start; i < middle.end; ++i)
                values.push_back(share ? at(q, i) / at(0, i) : at(q, i));
            return values;
        };
        // Fog makes the film base denser in blotches, never clearer: the
        // rebate passes no one share, and its clearest tenth no more than
        // the base's.
        bool fogged = false;
        float spread = 1.0f;
        if (!passed) {
            r = settled_at;
            std::vector<float> shares = middle_values(r, true);
            const float clearest = value_at_fraction(shares, clear_fraction);
            const float densest = value_at_fraction(shares, 1.0f - clear_fraction);
            if (a_share(clearest) && densest > 0.0f) {
                passed = clearest;
                spread = clearest / densest;
                fogged = true;
            }
        }
        if (!passed) return std::nullopt;
        if (r != k) rebate = median(r);
        // Read straight, over the middle half of the side, clear of the
        // light past the other sides at its ends; read along a turn a step
        // or two off its own, the line may take in some of the picture past
        // the rebate, and the rebate is read at its level.
        float rebate_clear = rebate;
        if (slope == 0.0f) {
            scratch.clear();
            for (std::size_t i = side.start + side.length() / 4; i < side.end - side.length() / 4; ++i)
                scratch.push_back(at(r, i));
            rebate_clear = value_at_fraction(scratch, clear_fraction);
        }
        if (!(rebate_clear * base_band >= clear)) return std::nullopt;
        // The light, read past the light crossing the rebate's line where
        // the rebate was read so.
        const auto is_light = [&](std::size_t q, bool past) {
            std::size_t bright = 0, read = 0;
            for (std::size_t i = across.start; i < across.end; ++i) {
                if (past && crossing(r, i)) continue;
                ++read;
                bright += at(q, i) >= at(r, i) * light_over_base ? 1 : 0;
            }
            return read > 0 && bright * 4 >= read * 3;
        };
        std::size_t lit = 0;
        while (lit < k && is_light(lit, past_light)) ++lit;
        if (lit == 0 || r - lit > off_turn) return std::nullopt;
        // A turned film's edge runs over several lines of the grid, half its
        // slant either way of the side's middle; the film begins at the
        // outermost.
        const std::ptrdiff_t half_slant = (std::abs(slant(side)) + 1) / 2;
        const auto first = static_cast<std::ptrdiff_t>(line(lit));
        const std::ptrdiff_t edge = far ? first + half_slant + 1 : first - half_slant;
        std::size_t wide = r + 1;
        while (wide < reach && within_base(median(wide), rebate)) ++wide;
        bool light_inside = false;
        for (std::size_t q = r + 1; slope == 0.0f && q < reach && !light_inside; ++q)
            light_inside = median(q) * base_band >= light;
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
                   rebate_bright,
                   fogged,
                   fogged ? stray_of(middle_values(r, false)) : 0.0f,
                   spread,
                   line_grain(middle_values(r, false)),
                   past_light || fogged,
                   light_inside};
    };
    // The four sides read along a turn of `slope` (a turn slants rows one way
    // and columns the other). A film's rebates along opposite sides are
    // alike: of two lit sides facing each other, a "rebate" wider than
    // `widest_lone_rebate` of the film and over twice the other's is a clear
    // band of the picture along that side, and what lies past it the film's
    // own rebate, no light.
    const auto lit_sides = [&](float slope, bool settle) {
        std::array<std::optional<Lit>, 4> read{
            lit_side(true, false, -slope, settle), lit_side(true, true, -slope, settle),
            lit_side(false, false, slope, settle), lit_side(false, true, slope, settle)};
        for (const std::size_t a : {std::size_t{0}, std::size_t{2}}) {
            if (!read[a] || !read[a + 1]) continue;
            const float across = static_cast<float>(a == 0 ? film.x1 - film.x0 : film.y1 - film.y0);
            const std::array<float, 2> wide{static_cast<float>(read[a]->rebate_lines),
                                            static_cast<float>(read[a + 1]->rebate_lines)};
            // A fogged reading tells no rebate wide enough to drop a flat one.
            for (const std::size_t k : {std::size_t{0}, std::size_t{1}}) {
                if (read[a + k]->fogged || !read[a + (k ^ 1)]->fogged) {
                    if (wide[k] > widest_lone_rebate * across && wide[k] > 2.0f * wide[k ^ 1]) read[a + k].reset();
                }
            }
        }
        return read;
    };
    std::array<std::optional<Lit>, 4> sides = lit_sides(0.0f, false);
    std::array<std::optional<Lit>, 4> settled = lit_sides(0.0f, true);
    // Film base running out to the scan's edges reads as light too, as
    // bright as any film inside it: the light is bare where the scan shows
    // light at its level inside the film (its sprocket holes), and only
    // then are its rebates read past the light crossing them, or fogged.
    const bool bare =
        std::any_of(sides.begin(), sides.end(), [](const std::optional<Lit>& l) { return l && l->light_inside; }) ||
        std::any_of(settled.begin(), settled.end(), [](const std::optional<Lit>& l) { return l && l->light_inside; });
    if (!bare) {
        for (auto* read : {&sides, &settled})
            for (std::optional<Lit>& side : *read)
                if (side && side->past_light) side.reset();
    }
    // The sides read as they stand with one share of the light, the fogged
    // readings left out.
    const auto unfogged = [](std::array<std::optional<Lit>, 4> read) {
        for (std::optional<Lit>& side : read)
            if (side && side->fogged) side.reset();
        return read;
    };
    // Whether a side tells the share `share` of the light that film base
    // of grain `grain` passes: its rebate passes it; fogged, it passes no
    // more than it (but for the base band), keeps to its blotches' level
    // within the base's grain, and lies in blotches, thin in places: its
    // clearest lies under the base by no more than its own spread, but for
    // the base band (a band evenly denser all along is picture).
    const auto tells = [&](const std::optional<Lit>& side, float share, float grain) {
        if (!side) return false;
        if (!side->fogged) return within_base(side->passed, share);
        return side->passed <= share * base_band && side->passed * side->spread * base_band >= share &&
               side->stray <= fog_grains * grain;
    };
    // Light read along three sides and none along the fourth, where a band
    // as bright as that light (or brighter, as a lamp falls off across the
    // film) and flat runs along the film's edge as wide as the light across
    // from it, then picture: light along three sides of a
    // film meets it at its rebates, and no film is clearer than its base, so
    // that band is the film's own rebate and the "light" its rebates all
    // round; what the three sides read as rebates inside them is the
    // picture's (the walls and floor of a dark room, at a level of their
    // own, on film cut at its edges). The film stays whole.
    const auto rebate_all_round = [&](const std::array<std::optional<Lit>, 4>& all) {
        const std::array<std::optional<Lit>, 4> read = unfogged(all);
        std::size_t unlit = read.size();
        for (std::size_t k = 0; k < read.size(); ++k) {
            if (read[k]) continue;
            if (unlit != read.size()) return false;
            unlit = k;
        }
        if (unlit == read.size()) return false;
        const Lit& facing = *read[unlit ^ 1];
        if (!(facing.passed > 0.0f)) return false;
        // A fogged rebate past the fourth side's light: that light is bare.
        if (tells(all[unlit], facing.passed, facing.grain)) return false;
        const float light = facing.rebate / facing.passed;
        const bool column = unlit < 2;
        const Span lines = column ? Span{film.x0, film.x1} : Span{film.y0, film.y1};
        const Span along = column ? Span{film.y0, film.y1} : Span{film.x0, film.x1};
        const auto line = [&](std::size_t q) { return unlit % 2 == 1 ? lines.end - 1 - q : lines.start + q; };
        // Over the middle half of the side, clear of the corners, and flat
        // once a lamp's fall along it is taken out.
        const Span middle{along.start + along.length() / 4, along.end - along.length() / 4};
        const auto level_of = [&](std::size_t q) -> std::optional<float> {
            if (const std::optional<float> flat = flat_line(s, column, line(q), middle, scratch)) return flat;
            std::optional<std::vector<float>> even = evened(line_values(s, column, line(q), middle), scratch);
            return even ? flat_median(*even) : std::nullopt;
        };
        std::size_t wide = 0;
        for (; wide < lines.length() / 4; ++wide) {
            const std::optional<float> level = level_of(wide);
            if (!level || !(*level * base_band >= light)) break;
        }
        // Past that band the picture, not a line at the level of the three
        // sides' rebates: that is light past a rebate the fourth side's
        // reading missed (its sprocket holes, a lamp falling off along it).
        if (wide < lines.length() / 4 && within_base(line_median(s, column, line(wide), middle), facing.rebate))
            return false;
        return wide > 0 && wide + 1 >= facing.light_lines && wide <= facing.light_lines + facing.mixed_lines + 1;
    };
    if (rebate_all_round(sides)) return film;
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
    // The film's straight edge along a side may fall inside a line of the
    // grid, which then takes in some of the light and some of the rebate:
    // that side reads no rebate, or one passing another share of the light.
    // Each side is read again past such a line (`settled`). The share is
    // the one that two sides or more tell read as they stand, and that the
    // most sides tell either way; each side then ends at whichever of its
    // readings passes it. A dark print's white border beside its picture's
    // flat dark edge, read on one side as it stands and on one more past
    // such a line, tells no share. The shares tried: the middle of the
    // sides' as they stand (first, so that it holds where no other tells
    // more), and each side's own.
    // Only a rebate passing one share tells a share; a fogged one may tell
    // it too, read against the film base's grain, the finest of the
    // unfogged rebates'.
    std::vector<float> candidates;
    float grain = std::numeric_limits<float>::infinity();
    for (const std::optional<Lit>& side : sides) {
        if (!side || side->fogged) continue;
        candidates.push_back(side->passed);
        grain = std::min(grain, side->grain);
    }
    for (const std::optional<Lit>& side : settled)
        if (side && !side->fogged) grain = std::min(grain, side->grain);
    if (!candidates.empty()) {
        std::vector<float> shares = candidates;
        candidates.insert(candidates.begin(), value_at_fraction(shares, 0.5f));
    }
    std::optional<float> share;
    std::pair<std::size_t, std::size_t> told_most{0, 0};  // sides either way, sides as they stand
    for (const float candidate : candidates) {
        std::pair<std::size_t, std::size_t> told{0, 0};
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const bool standing = tells(sides[k], candidate, grain);
            told.second += standing ? 1 : 0;
            told.first += standing || tells(settled[k], candidate, grain) ? 1 : 0;
        }
        if (told.second >= 2 && told > told_most) {
            told_most = told;
            share = candidate;
        }
    }
    if (share) {
        Extent inside = film;
        for (std::size_t k = 0; k < sides.size(); ++k) {
            if (tells(sides[k], *share, grain)) {
                inside = with_side(inside, k, sides[k]->edge);
            } else if (tells(settled[k], *share, grain)) {
                inside = with_side(inside, k, settled[k]->edge);
            }
        }
        return inside;
    }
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
            const std::array<std::optional<Lit>, 4> read = unfogged(lit_sides(slope, false));
            if (auto alike = inside_alike(read); alike.second > turned.second) turned = alike;
            for (std::size_t k = 0; k < read.size(); ++k) {
                if (read[k] && (!sharpest[k] || sharper(*read[k], *sharpest[k]))) sharpest[k] = read[k];
            }
        }
    }
    if (turned.second >= 2) return turned.first;
    if (const std::optional<Extent> straight = along_one_side(unfogged(sides))) return *straight;
    return inside_dense_ring(s, along_one_side(sharpest).value_or(film));
}

}  // namespace corvel_engine::analysis::levels
