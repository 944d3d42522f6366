#include "engine/analysis/reading/levels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

#include "engine/analysis/reading/lines.hpp"
#include "engine/analysis/select.hpp"

namespace corvel_engine::analysis::reading {

namespace {

// No scan's grain reads under this (a tenth of a per cent): a 16-bit
// scan's steps and the proxy's own filtering leave at least that between
// neighbouring samples of any material but a clipped one.
constexpr float least_grain = 0.001f;
// The median gap between two neighbours of a normal grain is 0.954 sigma.
constexpr float gap_per_sigma = 0.954f;
// A channel at 98 % of full scale is clipped (the film base detection's level).
constexpr float clip_level = 0.98f;
// The grain is read over segments of lines this long: short enough that a
// lamp's fall or a holder's mottle hardly moves along one, long enough that
// its sigma reads within a fifth.
constexpr std::size_t segment = 16;
// Steps between neighbours are read over segments of 8.
constexpr std::size_t step_segment = 8;

// A line flat within the grain: P10 to P90 of its samples within eight
// sigma (a normal grain spans 2.6 sigma there; the rest allows for the
// soft edges of what lies beside it).
constexpr float grain_flat = 8.0f;
// A material's neighbouring samples differ by its grain: a line whose
// median step is within this many sigma of the grain is smooth.
constexpr float smooth_grain = 2.5f;
// A holder's mottle (grey-brown card varies by a sixth in blotches a tenth
// of the scan across) keeps its lines within 0.15 decade, P10 to P90.
constexpr float mottle_flat = 0.15f;
// A holder passes at most a third of what the clearest film passes (half a
// decade under it): card and plastic masks are opaque or nearly so.
constexpr float holder_under_film = 0.5f;
// Film passes light in a continuum of densities: a holder darker than the
// densest film by more than a band of the picture's darkest steps (0.15
// decade) stands apart from it; a flat dense band of the picture does not.
constexpr float holder_apart = 0.15f;
// Bare light is neutral (its tint within 0.1 of grey) where the orange
// mask's tint lies 0.12 and more over it.
constexpr float neutral_tint = 0.1f;
constexpr float mask_over_light = 0.12f;
// The picture of a colour negative wears the mask: its median tint lies
// over 0.3 however grey the scene (a print's or a grey film's near 0).
constexpr float masked_picture = 0.3f;
// The edge runs and the holder are read over the middle half of each side,
// clear of the other sides' corners; at most a third of the scan in.
constexpr float side_reach = 1.0f / 3.0f;
// The lines at a material's edge that may read some of what lies beside
// it: a soft edge's one or two.
constexpr std::size_t soft_lines = 2;
// The steepest turn read: 3.4 degrees.
constexpr float most_turn = 0.06f;

bool top_or_left(Side s) {
    return s == Side::Left || s == Side::Top;
}

// The line `d` lines in from side `s`.
std::size_t line_in(const LevelField& f, Side s, std::size_t d) {
    const bool columns = along_columns(s);
    return top_or_left(s) ? d : f.lines(columns) - 1 - d;
}

// The middle half of a side's lines.
std::pair<std::size_t, std::size_t> middle_half(const LevelField& f, Side s) {
    const std::size_t len = f.length(along_columns(s));
    return {len / 4, len - len / 4};
}

// How rough a line is, in sigma of a grain: the median step between
// neighbours, which a material's slow mottle or a lamp's fall hardly
// moves and a picture's texture does; neighbours alike to the last bit
// (clipped) are left out.
float roughness(std::span<const float> v) {
    std::vector<float> steps;
    steps.reserve(v.size());
    for (std::size_t k = 1; k < v.size(); ++k) {
        if (!std::isfinite(v[k]) || !std::isfinite(v[k - 1]) || v[k] == v[k - 1]) continue;
        steps.push_back(std::fabs(v[k] - v[k - 1]));
    }
    return steps.empty() ? 0.0f : value_at_fraction(steps, 0.5f) / gap_per_sigma;
}

// The sigma of values about the straight line through them (least
// squares): a flat material's grain, however its samples lie together.
float sigma_about_line(std::span<const float> v) {
    const std::size_t n = v.size();
    if (n < 3) return 0.0f;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(k), y = v[k];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double dn = static_cast<double>(n);
    const double den = dn * sxx - sx * sx;
    const double b = den > 0 ? (dn * sxy - sx * sy) / den : 0.0;
    const double a = (sy - b * sx) / dn;
    double ss = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double r = v[k] - (a + b * static_cast<double>(k));
        ss += r * r;
    }
    return static_cast<float>(std::sqrt(ss / (dn - 2.0)));
}

// A line's median and spread after its own trend is taken out, a slope and
// a bow: the lamp's fall along it, before the fall is known (along any
// straight line a fall of linear and radial terms is one such curve).
Spread detrended(std::vector<float>& v) {
    std::erase_if(v, [](float x) { return !std::isfinite(x); });
    const std::size_t n = v.size();
    if (n < 4) return spread_of(v);
    // Least squares on polynomials of the centred position that are
    // orthogonal over it: x, and x^2 less its mean.
    const double mid = 0.5 * (static_cast<double>(n) - 1.0);
    double xx = 0, x4 = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(k) - mid;
        xx += x * x;
        x4 += x * x * x * x;
    }
    const double mean_xx = xx / static_cast<double>(n);
    const double qq = x4 - static_cast<double>(n) * mean_xx * mean_xx;
    double xy = 0, qy = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(k) - mid;
        xy += x * v[k];
        qy += (x * x - mean_xx) * v[k];
    }
    const double slope = xx > 0 ? xy / xx : 0.0, bow = qq > 0 ? qy / qq : 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(k) - mid;
        v[k] -= static_cast<float>(slope * x + bow * (x * x - mean_xx));
    }
    return spread_of(v);
}

// The run of lines from side `s` inward, starting `start` lines in, that
// are flat alike: each flat (within the grain, or within a holder's mottle
// where the first is dark) at the first's level. A line or two at its
// start that read some of what lies outside it (a soft or turned edge) are
// passed over, and counted in its depth.
EdgeRun run_from(const LevelField& f, Side s, std::size_t start, float grain, float dark_grain, float top, bool trend) {
    const bool columns = along_columns(s);
    const auto [from, to] = middle_half(f, s);
    const auto reach = static_cast<std::size_t>(side_reach * static_cast<float>(f.lines(columns)));
    std::vector<float> v;
    float rough = 0.0f;
    const auto read = [&](std::size_t d) {
        f.read(columns, line_in(f, s, d), from, to, v);
        rough = roughness(v);
        return trend ? detrended(v) : spread_of(v);
    };
    constexpr std::size_t soft_edge = 2;
    for (std::size_t skip = 0; skip <= (start == 0 ? 0 : soft_edge); ++skip) {
        const std::size_t first_line = start + skip;
        if (first_line >= reach) break;
        const Spread first = read(first_line);
        const bool dark = first.median <= top - holder_under_film;
        const float limit = dark ? mottle_flat : grain_flat * grain;
        // A holder's mottle varies slowly: its neighbours differ by the
        // grain (its own, where the dark reads noisier than the film),
        // where a dark picture's texture differs more.
        const auto smooth = [&] { return !dark || rough <= smooth_grain * std::max(grain, dark_grain); };
        if (!(first.spread <= limit) || !smooth()) continue;
        const float near = dark ? std::max(4.0f * grain, 0.25f * first.spread) : 4.0f * grain;
        std::size_t d = first_line;
        std::vector<float> medians;
        float widest = 0.0f;
        for (; d < reach; ++d) {
            const Spread here = read(d);
            if (!(here.spread <= limit) || !smooth() || !(std::fabs(here.median - first.median) <= near)) break;
            medians.push_back(here.median);
            widest = std::max(widest, here.spread);
        }
        EdgeRun run;
        run.depth = d - start;
        run.skipped = skip;
        run.level = value_at_fraction(medians, 0.5f);
        run.spread = widest;
        run.material = dark ? Material::Holder : Material::Base;
        return run;
    }
    return {};
}

// The run from side `s` inward from `start` lines in, as `run_from` reads
// it, where `start` is past another material: the line or two right at the
// edge between the two may read some of each and lie flat along the side
// all the same. The run is then the one past them (those lines counted in
// its depth and skipped), and none where nothing deeper follows.
EdgeRun run_past_edge(const LevelField& f, Side s, std::size_t start, float grain, float dark_grain, float top) {
    EdgeRun r = run_from(f, s, start, grain, dark_grain, top, false);
    if (start == 0 || r.depth == 0 || r.depth > soft_lines) return r;
    EdgeRun past = run_from(f, s, start + r.depth, grain, dark_grain, top, false);
    if (!(past.depth > r.depth)) return {};
    past.skipped += r.depth;
    past.depth += r.depth;
    return past;
}

// The samples of the lines [start, start + depth) in from side `s`, over
// the middle half of the side.
void run_samples(const LevelField& f, Side s, std::size_t start, std::size_t depth, std::vector<float>& out) {
    const bool columns = along_columns(s);
    const auto [from, to] = middle_half(f, s);
    std::vector<float> v;
    for (std::size_t d = start; d < start + depth; ++d) {
        f.read(columns, line_in(f, s, d), from, to, v);
        for (const float x : v)
            if (std::isfinite(x)) out.push_back(x);
    }
}

// The median tint of the samples of a run.
float run_tint(const ScanGrid& g, Side s, std::size_t start, std::size_t depth) {
    const bool columns = along_columns(s);
    const std::size_t len = columns ? g.ny : g.nx, n = columns ? g.nx : g.ny;
    std::vector<float> t;
    for (std::size_t d = start; d < start + depth; ++d) {
        const std::size_t line = top_or_left(s) ? d : n - 1 - d;
        for (std::size_t k = len / 4; k < len - len / 4; ++k) {
            const float v = columns ? g.tint_at(line, k) : g.tint_at(k, line);
            if (std::isfinite(v)) t.push_back(v);
        }
    }
    return t.empty() ? 0.0f : value_at_fraction(t, 0.5f);
}

// The P99.5 of finite values of a field over an extent, every `k`-th sample.
float level_at(const LevelField& f, const Extent& e, float fraction) {
    std::vector<float> v;
    const std::size_t area = e.width() * e.height();
    const auto k = std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(static_cast<double>(area) / 40000.0)));
    for (std::size_t j = e.y0; j < e.y1; j += k) {
        for (std::size_t i = e.x0; i < e.x1; i += k) {
            const float x = f.at(i, j);
            if (std::isfinite(x)) v.push_back(x);
        }
    }
    return v.empty() ? 0.0f : value_at_fraction(v, fraction);
}

// Where a flat material along side `s` ends on each line across the side:
// the first sample from the scan's edge (past `start` lines) off its level.
// The turn is the slope of those ends along the side.
std::optional<float> edge_slope(const LevelField& f, Side s, std::size_t start, float level, float near) {
    const bool columns = along_columns(s);
    const std::size_t across = f.lines(columns), len = f.length(columns);
    const auto reach = static_cast<std::size_t>(side_reach * static_cast<float>(across));
    std::vector<std::pair<float, float>> ends;
    for (std::size_t k = len / 10; k < len - len / 10; ++k) {
        std::size_t d = start;
        while (d < reach) {
            const std::size_t line = line_in(f, s, d);
            const float v = columns ? f.at(line, k) : f.at(k, line);
            if (!(std::fabs(v - level) <= near)) break;
            ++d;
        }
        if (d > start && d < reach) ends.emplace_back(static_cast<float>(k), static_cast<float>(line_in(f, s, d)));
    }
    if (ends.size() < 8) return std::nullopt;
    // Least squares, then again without the ends more than three cells off.
    const auto fit = [](const std::vector<std::pair<float, float>>& p) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [x, y] : p) {
            sx += x;
            sy += y;
            sxx += static_cast<double>(x) * x;
            sxy += static_cast<double>(x) * y;
        }
        const double n = static_cast<double>(p.size());
        const double den = n * sxx - sx * sx;
        const double b = den > 0 ? (n * sxy - sx * sy) / den : 0.0;
        return std::pair{(sy - b * sx) / n, b};
    };
    auto [a, b] = fit(ends);
    std::vector<std::pair<float, float>> kept;
    for (const auto& p : ends) {
        if (std::fabs(p.second - static_cast<float>(a + b * p.first)) <= 3.0f) kept.push_back(p);
    }
    if (kept.size() * 2 < ends.size()) return std::nullopt;
    std::tie(a, b) = fit(kept);
    return static_cast<float>(b);
}

// The brightest a holder's ring reaches but for specks (its 98th
// percentile, a grain over it), never more than twice its mottle over its
// median: a bright band of the picture crossing the ring is no holder.
// The ring's median, its 2nd, 5th, 95th and 98th percentiles, in that
// order, are what a holder's ring is read at.
constexpr std::array<float, 5> ring_fractions{0.5f, 0.02f, 0.05f, 0.95f, 0.98f};

// Its mottle: half the spread of its middle nine tenths.
float ring_mottle(const std::vector<float>& at) { return 0.5f * (at[3] - at[2]); }

// Its top, from the values at `ring_fractions`.
float holder_top_at(const std::vector<float>& at, float grain) {
    return std::min(at[4], at[0] + 2.0f * ring_mottle(at)) + 2.0f * grain;
}

float holder_top(std::vector<float>& ring, float grain) {
    return holder_top_at(values_at_fractions_in(ring, ring_fractions), grain);
}

// Whether a holder whose brightest is `top` stands apart from the film in
// `e`: next to none of the film (half a per cent, what soft edges and specks
// leave) lies within `holder_apart` over it. Film denser than the holder
// (a sharpened edge's undershoot, a dense band) does not count against it.
bool stands_apart(const LevelField& f, const Extent& e, float top) {
    std::size_t n = 0, between = 0;
    const std::size_t area = e.width() * e.height();
    const auto k = std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(static_cast<double>(area) / 40000.0)));
    for (std::size_t j = e.y0; j < e.y1; j += k) {
        for (std::size_t i = e.x0; i < e.x1; i += k) {
            const float x = f.at(i, j);
            if (!std::isfinite(x)) continue;
            ++n;
            between += x > top && x <= top + holder_apart ? 1 : 0;
        }
    }
    return n > 0 && between * 200 <= n;
}

}  // namespace

// A gap between two frames touching on the strip: a band of lines across
// the film inside `e` (columns or rows), each flat within the grain and
// smooth over its middle, less its outer sixth at each end where the
// rebates across it lie (fogged or not), meeting the rebates at both ends
// at its level or clearer (the rebates' median at its level or under it;
// the light through sprocket holes there, at `lit` or over it or brighter
// than any film over the band, left out), and the clearest film beside it.
// It is narrow (a tenth of the film across at most, as `find_evidence`
// asks of a gap) and has film on both sides. The clearest such band.
struct GapBand {
    bool columns = false;
    std::size_t start = 0, end = 0;  // its lines
    std::size_t from = 0, to = 0;    // its middle, along them
    float level = 0.0f;
};

constexpr float widest_gap_band = 0.1f;

std::optional<GapBand> gap_band(const LevelField& f, const Extent& e, float grain, float lit) {
    const float band = 4.0f * grain;
    std::optional<GapBand> best;
    std::vector<float> v, ends;
    for (const bool columns : {true, false}) {
        const std::size_t lo = columns ? e.x0 : e.y0, hi = columns ? e.x1 : e.y1;
        const std::size_t a = columns ? e.y0 : e.x0, b = columns ? e.y1 : e.x1;
        if (hi < lo + 10 || b < a + 12) continue;
        const std::size_t from = a + (b - a) / 6, to = b - (b - a) / 6;
        const auto widest = static_cast<std::size_t>(widest_gap_band * static_cast<float>(hi - lo));
        // Each line's level over its middle, or NaN where it is no gap's.
        std::vector<float> level(hi - lo, std::numeric_limits<float>::quiet_NaN());
        for (std::size_t k = lo; k < hi; ++k) {
            f.read(columns, k, from, to, v);
            if (!(roughness(v) <= smooth_grain * grain)) continue;
            const Spread mid = spread_of(v);
            if (!(mid.spread <= grain_flat * grain)) continue;
            ends.clear();
            for (const auto& [p, q] : {std::pair{a, from}, std::pair{to, b}}) {
                f.read(columns, k, p, q, v);
                for (const float x : v)
                    if (std::isfinite(x) && x < std::min(lit, mid.median + light_over_base)) ends.push_back(x);
            }
            if (ends.empty() || !(value_at_fraction(ends, 0.5f) <= mid.median + band)) continue;
            level[k - lo] = mid.median;
        }
        for (std::size_t k = 1; k + 1 < hi - lo;) {
            if (!std::isfinite(level[k])) {
                ++k;
                continue;
            }
            std::size_t q = k;
            while (q + 1 < hi - lo && std::isfinite(level[q]) && std::fabs(level[q] - level[k]) <= band) ++q;
            // Lines of one level, film past both ends.
            if (q - k >= 2 && q - k <= widest && !std::isfinite(level[q]) && !std::isfinite(level[k - 1])) {
                std::vector<float> run(level.begin() + static_cast<std::ptrdiff_t>(k),
                                       level.begin() + static_cast<std::ptrdiff_t>(q));
                const float at = value_at_fraction(run, 0.5f);
                // The film beside it, over its width again on either side,
                // lies at its level or under it: it is the clearest film
                // there, as the base is.
                std::vector<float> beside;
                const std::size_t w = q - k;
                for (std::size_t m = k > w ? k - w : 0; m < std::min(hi - lo, q + w); ++m) {
                    if (m >= k && m < q) continue;
                    f.read(columns, lo + m, from, to, v);
                    for (const float x : v)
                        if (std::isfinite(x)) beside.push_back(x);
                }
                const bool clearest_there = !beside.empty() && value_at_fraction(beside, 0.995f) <= at + band;
                if (clearest_there && (!best || at > best->level))
                    best = GapBand{columns, lo + k, lo + q, from, to, at};
            }
            k = q;
        }
    }
    return best;
}

float LampFall::raw(std::size_t i, std::size_t j) const {
    const float x = nx > 1 ? 2.0f * static_cast<float>(i) / static_cast<float>(nx - 1) - 1.0f : 0.0f;
    const float y = ny > 1 ? 2.0f * static_cast<float>(j) / static_cast<float>(ny - 1) - 1.0f : 0.0f;
    return ax * x + ay * y + ar * (x * x + y * y);
}

float LampFall::scale_at(float level) const {
    if (scales[0] == scales[1] || levels[0] == levels[1]) return scales[0];
    const float t = std::clamp((level - levels[0]) / (levels[1] - levels[0]), 0.0f, 1.0f);
    return scales[0] + t * (scales[1] - scales[0]);
}

float LampFall::depth() const {
    float lo = 0.0f;
    for (const std::size_t i : {std::size_t{0}, nx / 2, nx - 1}) {
        for (const std::size_t j : {std::size_t{0}, ny / 2, ny - 1}) lo = std::min(lo, at(i, j));
    }
    return -lo;
}

namespace {

// The median of the scan's levels, read at up to some 40000 of them; none
// when none is finite.
std::optional<float> middle_level(const ScanGrid& g) {
    std::vector<float> v;
    const std::size_t every = std::max<std::size_t>(1, g.level.size() / 40000);
    for (std::size_t k = 0; k < g.level.size(); k += every)
        if (std::isfinite(g.level[k])) v.push_back(g.level[k]);
    if (v.empty()) return std::nullopt;
    return value_at_fraction(v, 0.5f);
}

// The grain of the brighter half of a grid (see `grain_of`), or the darker
// half's read as `roughness` reads a line: the median step between
// neighbours, which a holder's own noise sets and a dense picture's
// texture exceeds.
// `median` is the grid's median level (see `middle_level`), none when it
// has none.
float grain_in(const ScanGrid& g, bool bright, const std::optional<float>& median) {
    if (g.level.empty() || !median) return least_grain;
    const auto clipped = [&](std::size_t i, std::size_t j) {
        const Rgb& c = g.colour_at(i, j);
        return std::max({c.r, c.g, c.b}) >= clip_level;
    };
    // The brighter half is the film, and bare light, past a dark holder
    // whose levels the scanner's noise (or a file's tone curve) roughens or
    // smooths apart from the film's: the darker half is read apart.
    const float middle = *median;
    const std::size_t length = bright ? segment : step_segment;
    std::vector<float> sigmas;
    std::vector<float> seg;
    const auto segments = [&](bool columns) {
        const std::size_t lines = columns ? g.nx : g.ny, len = columns ? g.ny : g.nx;
        const std::size_t every = std::max<std::size_t>(1, lines / 200);
        for (std::size_t line = 0; line < lines; line += every) {
            for (std::size_t k = 0; k + length <= len; k += length) {
                seg.clear();
                std::size_t steps = 0;
                for (std::size_t q = k; q < k + length; ++q) {
                    const std::size_t i = columns ? line : q, j = columns ? q : line;
                    const float a = g.at(i, j);
                    if (!std::isfinite(a) || clipped(i, j) || (bright ? a < middle : a >= middle)) break;
                    steps += !seg.empty() && a != seg.back() ? 1 : 0;
                    seg.push_back(a);
                }
                if (seg.size() < length) continue;
                // Unclipped film alike to the last bit (made up, or under
                // the file's least step) is as flat as any: the least grain.
                // Between neighbours such samples say nothing of it.
                if (bright) {
                    sigmas.push_back(steps == 0 ? 0.0f : sigma_about_line(seg));
                } else if (steps >= 4) {
                    sigmas.push_back(roughness(seg));
                }
            }
        }
    };
    segments(false);
    segments(true);
    if (sigmas.empty()) return least_grain;
    return std::max(least_grain, value_at_fraction(sigmas, 0.1f));
}

// Where the fall was read from a holder alone, the film base inside it
// may fall farther or less (a file's tone curve is steeper at the base's
// level than in its dark toe): how the base right inside the holder falls
// against the fall read says by how many times. The holder's inner edge is
// found on each line across the side apart (the film may be turned, and
// its turn is not known yet), and the few samples past its soft edge are
// the rebate's; a side whose samples are not flat within the grain about
// the fit (the picture running up to the holder) tells nothing. Each side's
// base is at a level of its own (a rebate's fog varies). A scale within
// four times its own uncertainty (the grain over the fall's spread across
// the samples) of one is one.
void scale_fall_for_base(const LevelField& raw, const std::array<EdgeRun, 4>& first, float grain, LampFall& fall) {
    // Past the holder: over it by more than half the least a holder lies
    // under the film, whatever the fall across it.
    constexpr float off_holder = 0.5f * holder_under_film;
    constexpr std::size_t soft_edge = 2, taken = 4;
    struct SidePoints {
        std::vector<std::pair<float, float>> at;  // fall, level
        double mf = 0, mv = 0, fv = 0, ff = 0;
    };
    std::vector<float> holder_levels, base_levels;
    std::vector<SidePoints> all;
    for (const Side s : sides) {
        const EdgeRun& r = first[index(s)];
        if (r.material == Material::Film || r.depth == 0 || !(r.spread <= grain_flat * grain)) continue;
        if (r.material != Material::Holder) return;
        holder_levels.push_back(r.level);
        const bool columns = along_columns(s);
        const auto [from, to] = middle_half(raw, s);
        const auto reach = static_cast<std::size_t>(side_reach * static_cast<float>(raw.lines(columns)));
        SidePoints p;
        for (std::size_t k = from; k < to; ++k) {
            const auto sample = [&](std::size_t d) {
                const std::size_t line = line_in(raw, s, d);
                return columns ? raw.at(line, k) : raw.at(k, line);
            };
            std::size_t d = 0;
            while (d < reach && std::fabs(sample(d) - r.level) <= off_holder) ++d;
            for (std::size_t e = d + soft_edge; e < std::min(reach, d + soft_edge + taken); ++e) {
                const float x = sample(e);
                if (!std::isfinite(x) || !(x > r.level + off_holder)) break;
                const std::size_t line = line_in(raw, s, e);
                p.at.emplace_back(columns ? fall.at(line, k) : fall.at(k, line), x);
            }
        }
        if (p.at.size() < 8 * taken) continue;
        for (const auto& [f, x] : p.at) {
            p.mf += f;
            p.mv += x;
        }
        p.mf /= static_cast<double>(p.at.size());
        p.mv /= static_cast<double>(p.at.size());
        for (const auto& [f, x] : p.at) {
            p.fv += (f - p.mf) * (x - p.mv);
            p.ff += (f - p.mf) * (f - p.mf);
        }
        if (!(p.ff > 0)) continue;
        // Flat about its own fit within the grain, as a rebate is.
        const double own = p.fv / p.ff;
        std::vector<float> left;
        for (const auto& [f, x] : p.at) left.push_back(static_cast<float>(x - p.mv - own * (f - p.mf)));
        const Spread sp = spread_of(left);
        if (!(sp.spread <= grain_flat * grain)) continue;
        base_levels.push_back(static_cast<float>(p.mv));
        all.push_back(std::move(p));
    }
    double fv = 0, ff = 0;
    for (const SidePoints& p : all) {
        fv += p.fv;
        ff += p.ff;
    }
    if (holder_levels.empty() || base_levels.empty() || !(ff > 0)) return;
    const double scale = fv / ff;
    const double uncertain = grain / std::sqrt(ff);
    // Nor is one whose leftover across the scan stays within the base's
    // band: it needs no taking out.
    if (!(scale > 0) || !(std::fabs(scale - 1.0) > 4.0 * uncertain) ||
        !(std::fabs(scale - 1.0) * fall.depth() > 4.0 * grain))
        return;
    fall.levels = {value_at_fraction(holder_levels, 0.5f), value_at_fraction(base_levels, 0.5f)};
    fall.scales = {1.0f, static_cast<float>(scale)};
}

// The fall read from the brighter flat runs (bare light, film base) alone,
// where the holder lies flat along other sides: a file's tone curve bends
// the fall apart by level (its dark toe falls less than the light), so that
// one fall fitted to both leaves the brighter runs tilted. The holder then
// falls by its own share of that fall (the slope of its levels against it,
// each side about its own level). It is taken where it leaves the flat runs
// flatter all told than the one fall does: the one fall is the best of all
// that fall alike, so only a holder falling by a share of its own makes it
// so, and where it barely does the two fall alike. None where the brighter
// runs alone tell no fall.
std::optional<LampFall> fall_by_level(std::span<const FallPoint> points, const std::array<EdgeRun, 4>& first,
                                      const std::optional<LampFall>& joint, std::size_t nx, std::size_t ny,
                                      float least) {
    std::vector<FallPoint> bright, dark;
    for (const FallPoint& p : points) (first[p.material].material == Material::Holder ? dark : bright).push_back(p);
    if (bright.empty() || dark.empty()) return std::nullopt;
    // The sum of the squares of points' levels about a fall (each point's
    // by the fall's scale at its level), each side about its own mean.
    const auto squares = [](std::span<const FallPoint> pts, const LampFall& f) {
        std::array<double, 4> sum{}, n{};
        const auto off = [&](const FallPoint& p) { return p.level - f.scale_at(p.level) * f.at(p.i, p.j); };
        for (const FallPoint& p : pts) {
            sum[p.material] += off(p);
            n[p.material] += 1.0;
        }
        double ss = 0.0;
        for (const FallPoint& p : pts) {
            const double d = off(p) - sum[p.material] / n[p.material];
            ss += d * d;
        }
        return ss;
    };
    std::optional<LampFall> own = fit_fall(bright, first.size(), nx, ny, 0.0f);
    if (!own) return std::nullopt;
    // The holder's share of the fall: its levels' slope against the fall,
    // each side about its own mean.
    std::array<double, 4> mf{}, mv{}, n{};
    for (const FallPoint& p : dark) {
        mf[p.material] += own->at(p.i, p.j);
        mv[p.material] += p.level;
        n[p.material] += 1.0;
    }
    double fv = 0.0, ff = 0.0;
    for (const FallPoint& p : dark) {
        const double f = own->at(p.i, p.j) - mf[p.material] / n[p.material];
        fv += f * (p.level - mv[p.material] / n[p.material]);
        ff += f * f;
    }
    if (ff > 0.0) {
        std::vector<float> bright_levels, dark_levels;
        for (const FallPoint& p : bright) bright_levels.push_back(p.level);
        for (const FallPoint& p : dark) dark_levels.push_back(p.level);
        own->levels = {value_at_fraction(bright_levels, 0.5f), value_at_fraction(dark_levels, 0.5f)};
        own->scales = {1.0f, static_cast<float>(std::max(0.0, fv / ff))};
    }
    // Taken where it leaves the flat runs flatter all told than the fall
    // fitted to all of them does (or, where that fell within the grain, no
    // fall at all, and it falls by more than the grain itself).
    LampFall level_scan;
    level_scan.nx = nx;
    level_scan.ny = ny;
    const double apart = squares(points, *own), together = squares(points, joint ? *joint : level_scan);
    if (!(apart < together)) return std::nullopt;
    if (!joint && !(own->depth() >= least)) return std::nullopt;
    return own;
}

}  // namespace

float grain_of(const ScanGrid& g) {
    return grain_in(g, true, middle_level(g));
}

std::optional<LampFall> fit_fall(std::span<const FallPoint> points, std::size_t materials, std::size_t nx,
                                 std::size_t ny, float least) {
    // Unknowns: three fall terms, then one level per material that has
    // points (a side with nothing flat along it has none).
    std::vector<std::size_t> slot(materials, materials);
    std::size_t used = 0;
    for (const FallPoint& p : points) {
        if (p.material >= materials) return std::nullopt;
        if (slot[p.material] == materials) slot[p.material] = used++;
    }
    const std::size_t m = 3 + used;
    if (used == 0 || points.size() < 8 * m) return std::nullopt;
    std::vector<double> ata(m * m, 0.0), atb(m, 0.0);
    LampFall shape;
    shape.nx = nx;
    shape.ny = ny;
    std::vector<double> row(m);
    for (const FallPoint& p : points) {
        const float x = nx > 1 ? 2.0f * static_cast<float>(p.i) / static_cast<float>(nx - 1) - 1.0f : 0.0f;
        const float y = ny > 1 ? 2.0f * static_cast<float>(p.j) / static_cast<float>(ny - 1) - 1.0f : 0.0f;
        std::fill(row.begin(), row.end(), 0.0);
        row[0] = x;
        row[1] = y;
        row[2] = static_cast<double>(x) * x + static_cast<double>(y) * y;
        row[3 + slot[p.material]] = 1.0;
        for (std::size_t a = 0; a < m; ++a) {
            atb[a] += row[a] * p.level;
            for (std::size_t b = 0; b < m; ++b) ata[a * m + b] += row[a] * row[b];
        }
    }
    // Gaussian elimination with partial pivoting; terms the points cannot
    // tell apart leave the fit undecided.
    for (std::size_t c = 0; c < m; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < m; ++r)
            if (std::fabs(ata[r * m + c]) > std::fabs(ata[pivot * m + c])) pivot = r;
        if (!(std::fabs(ata[pivot * m + c]) > 1e-9)) return std::nullopt;
        for (std::size_t k = 0; k < m; ++k) std::swap(ata[c * m + k], ata[pivot * m + k]);
        std::swap(atb[c], atb[pivot]);
        for (std::size_t r = 0; r < m; ++r) {
            if (r == c) continue;
            const double f = ata[r * m + c] / ata[c * m + c];
            for (std::size_t k = c; k < m; ++k) ata[r * m + k] -= f * ata[c * m + k];
            atb[r] -= f * atb[c];
        }
    }
    LampFall fall = shape;
    fall.ax = static_cast<float>(atb[0] / ata[0]);
    fall.ay = static_cast<float>(atb[1] / ata[1 * m + 1]);
    fall.ar = static_cast<float>(atb[2] / ata[2 * m + 2]);
    // Its top over the grid: at a corner, the middle, or where the radial
    // term's slope is level along an edge.
    float top = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < nx; i += std::max<std::size_t>(1, nx / 64)) {
        for (std::size_t j = 0; j < ny; j += std::max<std::size_t>(1, ny / 64)) top = std::max(top, fall.raw(i, j));
    }
    for (const std::size_t i : {std::size_t{0}, nx - 1})
        for (const std::size_t j : {std::size_t{0}, ny - 1}) top = std::max(top, fall.raw(i, j));
    fall.top = top;
    if (!(fall.depth() >= least)) return std::nullopt;
    return fall;
}

std::vector<float> under_one_light(const ScanGrid& g, const LampFall& fall) {
    std::vector<float> out = g.level;
    if (fall.flat()) return out;
    if (fall.scales[0] == fall.scales[1]) {
        for (std::size_t j = 0; j < g.ny; ++j) {
            for (std::size_t i = 0; i < g.nx; ++i) out[j * g.nx + i] -= fall.at(i, j);
        }
        return out;
    }
    // Each sample by the scale at its own level.
    for (std::size_t j = 0; j < g.ny; ++j) {
        for (std::size_t i = 0; i < g.nx; ++i) {
            float& x = out[j * g.nx + i];
            if (std::isfinite(x)) x -= fall.scale_at(x) * fall.at(i, j);
        }
    }
    return out;
}

ScanLevels read_levels(const ScanGrid& g) {
    ScanLevels out;
    // Both grains part the scan at its median level, read once.
    const std::optional<float> middle = middle_level(g);
    out.grain = grain_in(g, true, middle);
    out.dark_grain = grain_in(g, false, middle);
    out.fall.nx = std::max<std::size_t>(1, g.nx);
    out.fall.ny = std::max<std::size_t>(1, g.ny);
    if (g.nx < 8 || g.ny < 8) return out;

    // First the flat materials along each side as they are, their own
    // trend along the side taken out: the lamp's fall is read from them.
    LevelField raw{g.level, g.nx, g.ny, 0.0f};
    const float top = level_at(raw, g.whole(), 0.995f);
    std::array<EdgeRun, 4> first{};
    for (const Side s : sides) first[index(s)] = run_from(raw, s, 0, out.grain, out.dark_grain, top, true);
    std::vector<FallPoint> points;
    for (const Side s : sides) {
        const EdgeRun& r = first[index(s)];
        // Only what is flat within the grain tells the fall: a holder's
        // mottle would pass for one. Every line of the run tells it: how
        // they fall from the scan's edge inward is all that tells the fall
        // across a strip between its two rebates, and a few lines' worth of
        // it is lost in the grain.
        if (r.material == Material::Film || r.depth == 0 || !(r.spread <= grain_flat * out.grain)) continue;
        const bool columns = along_columns(s);
        const auto [from, to] = middle_half(raw, s);
        for (std::size_t d = 0; d < r.depth; ++d) {
            const std::size_t line = line_in(raw, s, d);
            for (std::size_t k = from; k < to; ++k) {
                const std::size_t i = columns ? line : k, j = columns ? k : line;
                const float x = raw.at(i, j);
                if (std::isfinite(x)) points.push_back({i, j, x, index(s)});
            }
        }
    }
    // A fall within the grain needs no taking out.
    std::optional<LampFall> fall = fit_fall(points, 4, g.nx, g.ny, 4.0f * out.grain);
    if (const std::optional<LampFall> apart = fall_by_level(points, first, fall, g.nx, g.ny, 4.0f * out.grain))
        fall = apart;
    if (fall) out.fall = *fall;
    if (!out.fall.flat()) scale_fall_for_base(raw, first, out.grain, out.fall);

    const std::vector<float> even = under_one_light(g, out.fall);
    LevelField field{even, g.nx, g.ny, 0.0f};
    const float even_top = level_at(field, g.whole(), 0.995f);

    // The film's tint: the median over the middle of the scan.
    {
        std::vector<float> t;
        for (std::size_t j = g.ny / 4; j < g.ny - g.ny / 4; j += 2)
            for (std::size_t i = g.nx / 4; i < g.nx - g.nx / 4; i += 2)
                if (std::isfinite(g.tint_at(i, j))) t.push_back(g.tint_at(i, j));
        out.orange = !t.empty() && value_at_fraction(t, 0.5f) > masked_picture;
    }

    // The runs again under one light. The brightest flat runs along the
    // sides may be bare light; what lies right inside them says.
    std::array<EdgeRun, 4> runs{};
    for (const Side s : sides) runs[index(s)] = run_from(field, s, 0, out.grain, out.dark_grain, even_top, false);
    float brightest_run = -std::numeric_limits<float>::infinity();
    for (const EdgeRun& r : runs)
        if (r.material == Material::Base && r.depth > 0) brightest_run = std::max(brightest_run, r.level);
    std::array<bool, 4> bright{};
    std::array<EdgeRun, 4> inside_bright{};
    for (const Side s : sides) {
        const EdgeRun& r = runs[index(s)];
        bright[index(s)] = r.material == Material::Base && r.depth > 0 && r.level >= brightest_run - out.base_band();
        if (bright[index(s)])
            inside_bright[index(s)] = run_past_edge(field, s, r.depth, out.grain, out.dark_grain, even_top);
    }

    // The film's turn, from the straight inner edges of the runs along the
    // sides (holder, light or rebate): a turn slants rows one way and
    // columns the other.
    {
        std::vector<float> slopes;
        const float mottle_near = [&] {
            float widest = 0.0f;
            for (const EdgeRun& r : runs)
                if (r.material == Material::Holder) widest = std::max(widest, r.spread);
            return widest;
        }();
        for (const Side s : sides) {
            const EdgeRun& r = runs[index(s)];
            if (r.material == Material::Film || r.depth == 0) continue;
            // Every sample of the material lies within its spread of its
            // level, and within its mottle where it is holder.
            const float near =
                std::max({out.base_band(), r.spread, r.material == Material::Holder ? mottle_near : 0.0f});
            if (const std::optional<float> slope = edge_slope(field, s, 0, r.level, near))
                slopes.push_back(along_columns(s) ? -*slope : *slope);
        }
        // One turn slants every side alike: two sides at least agree on it
        // within a line over the scan's length.
        if (slopes.size() >= 2) {
            std::vector<float> sorted = slopes;
            const float t = value_at_fraction(sorted, 0.5f);
            const float within = 1.0f / static_cast<float>(std::max(g.nx, g.ny));
            const auto agree =
                std::count_if(slopes.begin(), slopes.end(), [&](float x) { return std::fabs(x - t) <= within; });
            // A turn under half a line over the scan's length is none.
            const float least = 0.5f / static_cast<float>(std::max(g.nx, g.ny));
            if (agree >= 2 && std::fabs(t) >= least && std::fabs(t) <= most_turn) out.turn = t;
        }
    }
    field.turn = out.turn;
    if (out.turn != 0.0f) {
        // The runs again, along the turn.
        for (const Side s : sides) runs[index(s)] = run_from(field, s, 0, out.grain, out.dark_grain, even_top, false);
        brightest_run = -std::numeric_limits<float>::infinity();
        for (const EdgeRun& r : runs)
            if (r.material == Material::Base && r.depth > 0) brightest_run = std::max(brightest_run, r.level);
        for (const Side s : sides) {
            const EdgeRun& r = runs[index(s)];
            bright[index(s)] =
                r.material == Material::Base && r.depth > 0 && r.level >= brightest_run - out.base_band();
            inside_bright[index(s)] =
                bright[index(s)] ? run_past_edge(field, s, r.depth, out.grain, out.dark_grain, even_top) : EdgeRun{};
        }
    }
    // Lines at a material's edge read some of each, more where the turn
    // slants a line over them: the film inside the runs is read that far
    // in past them.
    const std::size_t edge_lines =
        2 + static_cast<std::size_t>(std::ceil(std::fabs(out.turn) * 0.5f * static_cast<float>(std::max(g.nx, g.ny))));

    // Sprocket holes: rows of bare light in the outer quarter of two
    // opposite sides. Their light is bare light as well.
    std::optional<float> holes_light;
    {
        std::array<std::size_t, 4> hole_lines{};
        std::vector<float> lights, v;
        for (const Side s : sides) {
            const bool columns = along_columns(s);
            const std::size_t reach = field.lines(columns) / 4, len = field.length(columns);
            for (std::size_t d = 0; d < reach; ++d) {
                field.read(columns, line_in(field, s, d), len / 10, len - len / 10, v);
                if (const std::optional<float> l = hole_light(v, out.grain)) {
                    lights.push_back(*l);
                    ++hole_lines[index(s)];
                }
            }
        }
        const bool across = hole_lines[0] >= 2 && hole_lines[1] >= 2;
        const bool down = hole_lines[2] >= 2 && hole_lines[3] >= 2;
        if ((across || down) && !lights.empty()) holes_light = value_at_fraction(lights, 0.5f);
    }

    // The clearest film inside those runs and whatever dark run lies right
    // inside them, the holes' light left out: bare light is brighter than
    // any film.
    const auto film_in = [&](const Extent& e) {
        std::vector<float> v;
        const std::size_t area = e.width() * e.height();
        const auto k =
            std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(static_cast<double>(area) / 40000.0)));
        const float ceiling =
            holes_light ? *holes_light - 0.5f * light_over_base : std::numeric_limits<float>::infinity();
        for (std::size_t j = e.y0; j < e.y1; j += k) {
            for (std::size_t i = e.x0; i < e.x1; i += k) {
                const float x = field.at(i, j);
                if (std::isfinite(x) && x < ceiling) v.push_back(x);
            }
        }
        return v;
    };
    const auto clearest_in = [&](const Extent& e, float fraction) {
        std::vector<float> v = film_in(e);
        return v.empty() ? -std::numeric_limits<float>::infinity() : value_at_fraction(v, fraction);
    };
    float inside_clearest = -std::numeric_limits<float>::infinity();
    {
        std::array<std::size_t, 4> d{};
        for (const Side s : sides) {
            const EdgeRun& r = runs[index(s)];
            d[index(s)] = r.depth;
            if (bright[index(s)] && inside_bright[index(s)].material == Material::Holder)
                d[index(s)] += inside_bright[index(s)].depth;
        }
        for (std::size_t& x : d) x += edge_lines;
        const Extent e{std::min(g.nx / 3, d[0]), std::min(g.ny / 3, d[2]), std::max(g.nx - g.nx / 3, g.nx - d[1]),
                       std::max(g.ny - g.ny / 3, g.ny - d[3])};
        inside_clearest = clearest_in(e, 0.995f);
    }

    // A run read as dark for lying half a decade under the scan's brightest
    // is film base where it lies at the clearest film's level or over it,
    // flat within the grain: a holder lies half a decade under any film,
    // and the light through sprocket holes or round the film, read through
    // a file's tone curve, lies that far over the base.
    const auto as_base = [&](EdgeRun r, float clearest) {
        if (r.material == Material::Holder && r.depth > 0 && r.spread <= grain_flat * out.grain &&
            r.level >= clearest - 2.0f * out.base_band())
            r.material = Material::Base;
        return r;
    };
    for (const Side s : sides) {
        runs[index(s)] = as_base(runs[index(s)], inside_clearest);
        inside_bright[index(s)] = as_base(inside_bright[index(s)], inside_clearest);
    }

    // The holder: a dark run flat within its mottle along the scan's edge,
    // or right inside a bright run there, on two sides or more whose levels
    // agree within it (a dense sky along one side is no holder): three, or
    // two opposite sides where neither of the others shows film base at the
    // scan's edge (a strip's rebates there run past any holder). And it
    // holds film: it is darker than any film inside it, or film base runs
    // right inside it on some side (a holder that lets light through may be
    // brighter than the densest film).
    std::array<EdgeRun, 4> dark{};
    std::array<std::size_t, 4> dark_start{};
    for (const Side s : sides) {
        const EdgeRun& r = runs[index(s)];
        if (r.material == Material::Holder && r.depth > 0) {
            dark[index(s)] = r;
        } else if (bright[index(s)] && inside_bright[index(s)].material == Material::Holder &&
                   inside_bright[index(s)].depth > 0) {
            dark[index(s)] = inside_bright[index(s)];
            dark_start[index(s)] = r.depth;
        }
    }
    HolderLevels holder;
    {
        std::vector<float> lv;
        float widest = 0.0f;
        for (const Side s : sides) {
            if (dark[index(s)].depth == 0) continue;
            lv.push_back(dark[index(s)].level);
            widest = std::max(widest, dark[index(s)].spread);
        }
        if (lv.size() >= 2) {
            const float mid = value_at_fraction(lv, 0.5f);
            const float near = std::max(4.0f * out.grain, 0.5f * widest);
            std::array<bool, 4> alike{};
            std::size_t count = 0;
            for (const Side s : sides) {
                alike[index(s)] = dark[index(s)].depth > 0 && std::fabs(dark[index(s)].level - mid) <= near;
                count += alike[index(s)] ? 1 : 0;
            }
            const bool across = alike[0] && alike[1], down = alike[2] && alike[3];
            const auto base_at_edge = [&](Side s) { return runs[index(s)].material == Material::Base; };
            bool holds = count >= 3;
            if (count == 2 && across) holds = !base_at_edge(Side::Top) && !base_at_edge(Side::Bottom);
            if (count == 2 && down) holds = !base_at_edge(Side::Left) && !base_at_edge(Side::Right);
            if (holds) {
                std::vector<float> ring;
                bool base_inside = false;
                std::array<std::size_t, 4> d{};
                for (const Side s : sides) {
                    d[index(s)] = runs[index(s)].depth;
                    if (!alike[index(s)]) continue;
                    run_samples(field, s, dark_start[index(s)] + dark[index(s)].skipped,
                                dark[index(s)].depth - dark[index(s)].skipped, ring);
                    d[index(s)] = dark_start[index(s)] + dark[index(s)].depth;
                    const EdgeRun past = as_base(
                        run_from(field, s, d[index(s)], out.grain, out.dark_grain, even_top, false), inside_clearest);
                    base_inside = base_inside || (past.material == Material::Base && past.depth > 0 &&
                                                  past.level >= inside_clearest - 2.0f * out.base_band());
                }
                for (std::size_t& x : d) x += edge_lines;
                const Extent e{std::min(g.nx / 3, d[0]), std::min(g.ny / 3, d[2]),
                               std::max(g.nx - g.nx / 3, g.nx - d[1]), std::max(g.ny - g.ny / 3, g.ny - d[3])};
                const float top_of_ring = holder_top(ring, out.grain);
                // A gap of base between two frames inside it is film base
                // inside it too, whatever fog hides along its rebates.
                const float lit =
                    holes_light ? *holes_light - 0.5f * light_over_base : std::numeric_limits<float>::infinity();
                base_inside = base_inside || gap_band(field, e, out.grain, lit).has_value();
                if (base_inside || stands_apart(field, e, top_of_ring)) holder.sides = alike;
            }
        }
    }
    // Bare light: a bright run brighter than any film inside it, with the
    // holder right inside it, or a flat run of film base clearly darker;
    // or, on orange film, neutral.
    std::array<std::size_t, 4> past_light{};
    std::vector<float> light_levels;
    for (const Side s : sides) {
        if (!bright[index(s)]) continue;
        EdgeRun& r = runs[index(s)];
        const EdgeRun& next = inside_bright[index(s)];
        const bool holder_inside = holder.sides[index(s)] && dark_start[index(s)] == r.depth;
        const bool base_inside =
            next.material == Material::Base && next.depth > 0 && next.level <= r.level - light_over_base;
        bool neutral = false;
        if (out.orange) {
            const float tint = run_tint(g, s, 0, r.depth);
            neutral = std::fabs(tint) <= neutral_tint;
            if (next.material == Material::Base && next.depth > 0)
                neutral = neutral || run_tint(g, s, r.depth, next.depth) - tint >= mask_over_light;
        }
        const bool over_film = r.level >= inside_clearest + light_over_base;
        if (!neutral && !((holder_inside || base_inside) && over_film)) continue;
        r.material = Material::Light;
        past_light[index(s)] = r.depth;
        light_levels.push_back(r.level);
    }
    // A bright run at the level of another side's bright run that is no
    // light is film base too: the rebates of one film lie at one level,
    // and a thin flat band of its picture may lie inside one of them.
    for (const Side s : sides) {
        if (past_light[index(s)] == 0) continue;
        for (const Side o : sides) {
            if (o == s || !bright[index(o)] || past_light[index(o)] > 0) continue;
            if (std::fabs(runs[index(o)].level - runs[index(s)].level) <= out.base_band()) {
                past_light[index(s)] = 0;
                runs[index(s)].material = Material::Base;
                break;
            }
        }
    }
    light_levels.clear();
    for (const Side s : sides)
        if (past_light[index(s)] > 0) light_levels.push_back(runs[index(s)].level);
    // A holder side right inside a bright run that is no light is the bar
    // before the next frame, whose rebate lies at the scan's edge.
    for (const Side s : sides) {
        if (holder.sides[index(s)] && dark_start[index(s)] > 0 && past_light[index(s)] == 0)
            holder.sides[index(s)] = false;
    }
    if (!light_levels.empty()) {
        out.light = value_at_fraction(light_levels, 0.5f);
        for (const Side s : sides) out.light_depth[index(s)] = past_light[index(s)];
    } else if (holes_light) {
        out.light = holes_light;
    }
    // What lies along each side past the light: the holder, or film.
    std::array<EdgeRun, 4> inner{};
    for (const Side s : sides) {
        if (holder.sides[index(s)]) {
            inner[index(s)] = dark[index(s)];
        } else if (past_light[index(s)] > 0) {
            inner[index(s)] = inside_bright[index(s)];
        } else {
            inner[index(s)] = runs[index(s)];
        }
        if (!holder.sides[index(s)] && inner[index(s)].material == Material::Holder) inner[index(s)] = EdgeRun{};
    }
    std::vector<float> ring;
    for (const Side s : sides) {
        if (holder.sides[index(s)])
            run_samples(field, s, past_light[index(s)] + inner[index(s)].skipped,
                        inner[index(s)].depth - inner[index(s)].skipped, ring);
    }
    if (!ring.empty()) {
        const std::vector<float> at = values_at_fractions_in(ring, ring_fractions);
        holder.level = at[0];
        const float lo = at[1];
        holder.mottle = ring_mottle(at);
        holder.top = holder_top_at(at, out.grain);
        holder.floor = lo - 2.0f * out.grain;
        out.holder = holder;
    }
    for (const Side s : sides) out.edges[index(s)] = inner[index(s)];

    // Inside the light and holder: the clearest and densest film.
    const auto depth_of = [&](Side s) {
        return past_light[index(s)] + (holder.sides[index(s)] ? inner[index(s)].depth : std::size_t{0});
    };
    // Past the lines at the edge of the light or holder, which read some
    // of each (see `edge_lines`).
    const auto inward = [&](Side s) { return depth_of(s) > 0 ? depth_of(s) + edge_lines : std::size_t{0}; };
    const Extent inside{std::min(g.nx / 3, inward(Side::Left)), std::min(g.ny / 3, inward(Side::Top)),
                        std::max(g.nx - g.nx / 3, g.nx - inward(Side::Right)),
                        std::max(g.ny - g.ny / 3, g.ny - inward(Side::Bottom))};
    // Both read from one gathering of the film inside.
    if (std::vector<float> film = film_in(inside); film.empty()) {
        out.clearest = out.densest = -std::numeric_limits<float>::infinity();
    } else {
        constexpr std::array<float, 2> film_ends{0.005f, 0.995f};
        const std::vector<float> at = values_at_fractions_in(film, film_ends);
        out.densest = at[0];
        out.clearest = at[1];
    }

    // The film base: the first flat run inside the holder and the light on
    // each side (the rebate), read along the turn, as clear as the film's
    // clearest; or a flat run of it at the scan's edge itself.
    std::array<EdgeRun, 4> rebates{};
    float clearest_rebate = -std::numeric_limits<float>::infinity();
    for (const Side s : sides) {
        const EdgeRun r =
            as_base(run_past_edge(field, s, depth_of(s), out.grain, out.dark_grain, even_top), out.clearest);
        if (r.material != Material::Base || r.depth == 0) continue;
        if (!(r.level >= out.clearest - 2.0f * out.base_band())) continue;
        rebates[index(s)] = r;
        clearest_rebate = std::max(clearest_rebate, r.level);
    }
    // The rebates of one film lie at its base, each within the band of it,
    // so within two bands of each other (a lamp's fall left over from side
    // to side, a file's tone curve bending it by level): those within two
    // bands of the clearest are its base.
    BaseLevels base;
    std::vector<float> base_levels, red, green, blue, flat;
    // One sample of the base: its level, and its colour lifted by the
    // lamp's fall there.
    const auto take = [&](std::pair<std::size_t, std::size_t> at) {
        const auto [i, j] = at;
        if (std::isfinite(field.at(i, j))) flat.push_back(field.at(i, j));
        const Rgb& c = g.colour_at(i, j);
        const float lift = std::pow(10.0f, -out.fall.scale_at(g.at(i, j)) * out.fall.at(i, j));
        red.push_back(c.r * lift);
        green.push_back(c.g * lift);
        blue.push_back(c.b * lift);
    };
    for (const Side s : sides) {
        const EdgeRun& r = rebates[index(s)];
        if (r.depth == 0 || !(r.level >= clearest_rebate - 2.0f * out.base_band())) continue;
        base.sides[index(s)] = true;
        base_levels.push_back(r.level);
        const bool columns = along_columns(s);
        const auto [from, to] = middle_half(field, s);
        for (std::size_t d = depth_of(s) + r.skipped; d < depth_of(s) + r.depth; ++d) {
            const std::size_t line = line_in(field, s, d);
            for (std::size_t k = from; k < to; ++k) {
                take(field.position(columns, line, k));
            }
        }
    }
    // Where no rebate shows it (fogged all round), the base shows in a gap
    // between two frames touching on the strip, if anywhere.
    if (base_levels.empty()) {
        const float lit = out.light ? *out.light - 0.5f * light_over_base : std::numeric_limits<float>::infinity();
        if (const std::optional<GapBand> gap = gap_band(field, inside, out.grain, lit)) {
            base.gap = true;
            base_levels.push_back(gap->level);
            for (std::size_t line = gap->start; line < gap->end; ++line) {
                for (std::size_t k = gap->from; k < gap->to; ++k) {
                    take(field.position(gap->columns, line, k));
                }
            }
        }
    }
    if (!base_levels.empty()) {
        base.level = value_at_fraction(base_levels, 0.5f);
        base.colour = {value_at_fraction(red, 0.5f), value_at_fraction(green, 0.5f), value_at_fraction(blue, 0.5f)};
        base.tint = fast_log10(std::max(base.colour.r, 1e-6f)) - fast_log10(std::max(base.colour.b, 1e-6f));
        out.base = base;
        // The grain as the base's own lines show it: P25 to P75 of a normal
        // grain spans 1.349 sigma.
        if (flat.size() >= 16) {
            const float q1 = value_at_fraction(flat, 0.25f), q3 = value_at_fraction(flat, 0.75f);
            out.grain = std::max(least_grain, (q3 - q1) / 1.349f);
        }
    }
    return out;
}

}  // namespace corvel_engine::analysis::reading
