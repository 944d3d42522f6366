#include "engine/analysis/picture.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>

#include "engine/analysis/frame.hpp"
#include "engine/analysis/picture_grid.hpp"
#include "engine/analysis/second_order_fit.hpp"
#include "engine/analysis/select.hpp"
#include "engine/core/numeric.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::picture {

namespace {

using analysis::FrameRect;
using analysis::value_at_fraction;
using detail::above_rebate;
using detail::cells_across;
using detail::cells_along;
using detail::cells_of;
using detail::centre_value;
using detail::centre_values;
using detail::clear_up_to;
using detail::density_grid;
using detail::level_near;
using detail::levels_past;
using detail::min_step;
using detail::SideLines;
using detail::SideView;
using detail::take_out_lamp_fall;
using detail::thinnest_across;
using detail::thinnest_stretch;

// Forgets the edge a side's search found: the side holds picture out to
// the frame.
void drop_edge(EdgeSearch& side) {
    side.inset.reset();
    side.support = 0;
    side.slope = 0.0f;
    side.from_rebate = false;
}

// The grid is at most this many cells on the image's long edge.
constexpr std::uint64_t grid_long_edge = 2048;
// A frame narrower or lower than this many cells is not searched.
constexpr std::uint32_t min_cells = 40;
// The share of the picture's thinnest density that a sharp edge must climb
// to at once to count as the picture's edge.
constexpr float sharp_share = 0.75f;
// The thickest rebate that reads as film base on a side on the image's edge.
constexpr float base_reading = 0.15f;
// Two rebates of the same film base read within this density of each other
// (the grain and the light's fall-off across the frame).
constexpr float same_base = 0.05f;
// Rebates along opposite sides are alike when the narrower is at least
// this share of the wider.
constexpr float alike = 0.6f;
// The share of the picture's middle as dense as its densest part.
constexpr float densest_share = 0.99f;
// Cells of density the rise must hold without a break.
constexpr std::uint32_t rise_run = 8;
// The slopes fit_edge tries: steps of 0.035 / 28 cells per line (between
// two of them an edge's ends along the grid's longest side lie within two
// thirds of a cell of one), out to `slope_steps` of them each way: 0.0525,
// as film laid in a holder or on a light table sits turned by up to 3
// degrees (tan 3 degrees is 0.0524).
constexpr int slope_steps = 42;
constexpr int slope_count = 2 * slope_steps + 1;

// The density a sharp edge climbs to at once: `sharp_share` of the picture's
// thinnest, never above it (a picture thinner than its film base reads
// below 0).
float sharp_floor(float floor) {
    return num::fmin(floor, sharp_share * floor);
}

// How many cells further in the picture starts at a corner than its two
// edges say: walk the diagonal inward from the corner point the insets give
// (whole cells) for the first of two dense cells in a row. Found at once
// gives 0, k steps in gives k + 1, not within `steps` gives 0. Cells off
// the grid are not dense.
std::uint32_t corner_push(const DensityGrid& grid, Side across, Side down, float across_inset, float down_inset,
                          std::uint32_t steps, float threshold) {
    const std::int64_t ia = num::saturate_cast<std::uint32_t>(across_inset);
    const std::int64_t ib = num::saturate_cast<std::uint32_t>(down_inset);
    const std::int64_t column = across == Side::Left ? ia : std::int64_t{grid.width} - 1 - ia;
    const std::int64_t row = down == Side::Top ? ib : std::int64_t{grid.height} - 1 - ib;
    const std::int64_t dc = across == Side::Left ? 1 : -1;
    const std::int64_t dr = down == Side::Top ? 1 : -1;
    const auto dense = [&](std::int64_t k) {
        const std::int64_t r = row + k * dr;
        const std::int64_t c = column + k * dc;
        if (r < 0 || c < 0 || r >= grid.height || c >= grid.width) return false;
        return grid.at(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)) >= threshold;
    };
    for (std::int64_t k = 0; k < steps; ++k) {
        if (dense(k) && dense(k + 1)) return static_cast<std::uint32_t>(k == 0 ? 0 : k + 1);
    }
    return 0;
}

// What lies just past a side of the frame.
enum class End : std::uint8_t {
    Unknown,      // not read, or something of the film's (a neighbouring picture)
    ImageEdge,    // the image ends there
    Dark,         // a holder or a bar: denser than the picture, or flat and denser than the rebate
    Light,        // bare light: clearer than film base, or flat and clearer than the rebate
    Base,         // film base: the frame's edge lies in a gap or a rebate
    PictureFrom,  // film base, and the picture starts at the frame's edge
};

// Ends past which the film does not go on.
bool film_ends(End e) {
    return e == End::ImageEdge || e == End::Dark || e == End::Light;
}

// The end a side's frame edge has past it, from the level of the light
// there along the side and that level's spread, beside the rebate's level
// inside and the picture's densest. Flat: as flat as film base reads along
// a side. A black holder's noise may spread its level, and sprocket holes
// bare light's, but no film is denser than the one or clearer than the
// other.
End end_past(float level, float spread, float rebate, float densest) {
    if (std::fabs(level) <= same_base) return End::Base;
    if (level > densest) return End::Dark;
    if (level < -same_base) return End::Light;  // no film is clearer than its base
    if (!(spread <= same_base) || !(std::fabs(level - rebate) > same_base)) return End::Unknown;
    return level > rebate ? End::Dark : End::Light;
}

// How far apart two edges fitted across a side of `cells` may lie and be
// one: the fit's window and its margin.
float one_width(std::uint32_t cells) {
    const auto p = static_cast<float>(cells);
    return 2.0f * num::fmax(0.0015f * p, 1.5f) + num::fmax(0.002f * p, 3.0f);
}

// A fogged rebate's edge is straight wherever it shows: the rise points of
// nine lines in ten that rise support it (lines lost in a blotch, or along
// a picture thinner there than the fog, rise nowhere else).
bool straight_where_shown(const EdgeSearch& e) {
    return e.support * 10 >= 9 * e.rise_points;
}

// An edge that holds wherever the picture shows it: half the lines that
// rise rise on it, the rest further in (a picture starting thin there: a
// dark foreground, a night sky) but for a tenth outside it. An edge
// straight where it shows holds so; fog hides a rebate's edge along much
// of the side, and its lines along a thin picture rise late.
bool holds_where_shown(const EdgeSearch& e) {
    return e.inset && e.support * 2 >= e.rise_points && e.outward * 10 <= e.rise_points;
}

// A frame turned against a holder's edge has the holder past part of a
// side and the film's rebate coming into the light read past the rest: the
// lines at one end of the side, a quarter of them, read the holder, flat
// and denser than the picture's densest, and none past the side is clearer
// than film base (no bare light), as light mixed of the holder's and the
// film's lies between the two. `levels` are the lines' levels in order
// along the side.
bool holder_past_part(std::span<const float> levels, float densest) {
    const std::size_t quarter = levels.size() / 4;
    if (quarter < 3) return false;
    if (!(*std::min_element(levels.begin(), levels.end()) >= -same_base)) return false;
    const auto flat_and_dense = [&](std::span<const float> end) {
        std::vector<float> v(end.begin(), end.end());
        const float level = value_at_fraction(v, 0.5f);
        for (float& x : v) x = std::fabs(x - level);
        // The deviation of normal noise, as flat as film base reads along a side.
        return 1.4826f * value_at_fraction(v, 0.5f) <= same_base && *std::min_element(end.begin(), end.end()) > densest;
    };
    return flat_and_dense(levels.first(quarter)) || flat_and_dense(levels.last(quarter));
}

// The two sides across side `i`'s lines.
std::array<std::size_t, 2> across_of(std::size_t i) {
    return i < 2 ? std::array<std::size_t, 2>{2, 3} : std::array<std::size_t, 2>{0, 1};
}

}  // namespace

float centre_floor(const DensityGrid& grid) {
    return centre_value(grid, 0.01f);
}

std::optional<EdgeLine> fit_edge(std::span<const EdgePoint> points, float centre, float tolerance) {
    if (points.empty()) return std::nullopt;
    const float window = 2.0f * tolerance;
    std::vector<float> q(points.size());
    std::vector<std::uint32_t> keys(points.size());
    // The edge at the i-th slope in order of growing size, the negative one
    // of each pair first: 0, -1, 1, -2, 2, ... steps of 0.035 / 28.
    const auto candidate = [&](int i) {
        const int k = i % 2 == 0 ? i / 2 : -(i + 1) / 2;
        const float slope = static_cast<float>(k) * 0.035f / 28.0f;
        // The intercept each point implies at this slope; the densest window
        // of intercepts is the edge.
        // Sorted by their order keys, which sort as the floats do.
        for (std::size_t j = 0; j < points.size(); ++j) {
            keys[j] = analysis::total_order_key(points[j].d - (points[j].t - centre) * slope);
        }
        std::sort(keys.begin(), keys.end());
        for (std::size_t j = 0; j < points.size(); ++j) q[j] = analysis::from_total_order_key(keys[j]);
        std::size_t left = 0;
        std::size_t best = 0;
        float estimate = 0.0f;
        for (std::size_t r = 0; r < q.size(); ++r) {
            while (left < r && q[r] - q[left] > window) ++left;
            const std::size_t count = r - left + 1;
            if (count > best) {
                best = count;
                estimate = q[(left + r) / 2];
            }
        }
        return EdgeLine{estimate, slope, centre, best};
    };
    // Well supported and nearest to level: of the slopes supported at least
    // 85 % as well as the best, the first in that order; a slight tilt must
    // earn its place. The slopes are tried in that order only as far as
    // that one is known for certain: no slope has more support than there
    // are points, so one supported 85 % as well as all of them qualifies
    // whatever the slopes after it hold, and one under 85 % of the best so
    // far tried does not. Which one wins is the same as trying them all.
    const float enough_for_any = 0.85f * static_cast<float>(points.size());
    std::array<EdgeLine, slope_count> candidates{};
    std::size_t most = 0;
    for (int i = 0; i < slope_count; ++i) {
        candidates[static_cast<std::size_t>(i)] = candidate(i);
        most = std::max(most, candidates[static_cast<std::size_t>(i)].support);
        const float enough_so_far = 0.85f * static_cast<float>(most);
        for (int j = 0; j <= i; ++j) {
            const auto support = static_cast<float>(candidates[static_cast<std::size_t>(j)].support);
            if (support >= enough_for_any) return candidates[static_cast<std::size_t>(j)];
            if (!(support < enough_so_far)) break;  // qualifies or not by the slopes still untried
        }
    }
    const float enough = 0.85f * static_cast<float>(most);
    for (const EdgeLine& c : candidates) {
        if (static_cast<float>(c.support) >= enough) return c;
    }
    return std::nullopt;  // not reached: the best candidate always qualifies
}

namespace {

// How many of a side's lines read film base under a lamp's fall along the
// side. A lamp falling off toward the scan's corners dims the rebate toward
// the ends of each side by a share of its light, which a file's tone curve
// turns into as many more decades as it makes of every other (the grain's
// with them): a fixed thickness of film base holds that fall on a linear
// scan and not on one read through a curve. The fall is the curve of the
// second order in the line through the lines' levels (`levels`, of the lines
// `starts` names, in order along the side) by least squares. It is a lamp's
// where nine lines in ten lie within a quarter of its depth along the side
// (a lamp's light falls smoothly, and a band of the picture ends at a step
// that no such curve follows within a quarter of it) and where its clearest
// reads as film base. A line then reads film base where it reads so itself
// or lies no denser than the fall by four times the grain of one line's
// level (read from the steps between neighbouring lines, over which the fall
// changes little): hardly one line in 10,000 of a rebate lies past that. A
// line clearer than the fall reads the picture's clear film beside the
// rebate, or the rebate where the lamp is brighter. None without a lamp's
// fall, nor with too few lines to fit one.
std::size_t base_lines_under_lamp(std::span<const EdgePoint> starts, std::span<const float> levels) {
    const std::size_t n = levels.size();
    if (n < 16 || starts.size() != n) return 0;
    double mt = 0.0;
    for (const EdgePoint& p : starts) mt += p.t;
    mt /= static_cast<double>(n);
    const double half = std::max(0.5 * static_cast<double>(starts.back().t - starts.front().t), 1.0);
    // The fall as level = a + b u + c u^2, u the line from the middle, -1 to
    // 1 along the side.
    const auto at = [&](std::size_t i) { return std::pair<double, double>{(starts[i].t - mt) / half, levels[i]}; };
    const std::optional<analysis::SecondOrder> fit = analysis::fit_second_order(n, at, 1e-12);
    if (!fit) return 0;
    const double a = fit->a, b = fit->b, c = fit->c;
    const auto fall_at_u = [&](double u) { return a + u * (b + u * c); };
    const auto fall = [&](float t) { return fall_at_u((t - mt) / half); };
    // Its clearest and densest along the side: at an end, or where it turns.
    const double u0 = (starts.front().t - mt) / half, u1 = (starts.back().t - mt) / half;
    double clearest = std::min(fall_at_u(u0), fall_at_u(u1));
    double densest = std::max(fall_at_u(u0), fall_at_u(u1));
    if (c != 0.0) {
        const double turn = -b / (2.0 * c);
        if (turn > u0 && turn < u1) {
            clearest = std::min(clearest, fall_at_u(turn));
            densest = std::max(densest, fall_at_u(turn));
        }
    }
    if (!(clearest <= base_reading)) return 0;
    const double quarter = 0.25 * (densest - clearest);
    std::size_t near = 0;
    for (std::size_t i = 0; i < n; ++i) near += std::fabs(levels[i] - fall(starts[i].t)) <= quarter ? 1 : 0;
    if (near * 10 < 9 * n) return 0;
    std::vector<float> steps;
    steps.reserve(n - 1);
    for (std::size_t i = 1; i < n; ++i) steps.push_back(std::fabs(levels[i] - levels[i - 1]));
    // The deviation of normal noise, from the median step between two lines.
    const double grain = 1.4826 * static_cast<double>(value_at_fraction(steps, 0.5f)) / std::sqrt(2.0);
    std::size_t base = 0;
    for (std::size_t i = 0; i < n; ++i) {
        base += levels[i] <= base_reading || levels[i] - fall(starts[i].t) <= 4.0 * grain ? 1 : 0;
    }
    return base;
}

}  // namespace

EdgeSearch search_side(const DensityGrid& grid, Side side, bool at_image_edge, float floor, bool whole_scan,
                       bool wide_rebate, bool fogged) {
    const SideLines s(grid, side);
    const SideView& g = s.view;
    const std::uint32_t across = cells_across(grid, side);
    const std::uint32_t along = cells_along(grid, side);
    const auto p = static_cast<float>(across);
    const auto l = static_cast<float>(along);
    const std::uint32_t depth_limit = std::max(4u, cells_of(0.08f, across));
    // On a frame that fills the scan the rise lies at most 8 % in: a wider
    // clear band along an edge of a scan cut to its picture is picture. So
    // does it past a rebate read thicker than film base (fogged): a wider
    // dark band along a side (a dark room's walls) is the picture's.
    const std::uint32_t wide_limit =
        !wide_rebate && (whole_scan || fogged) ? depth_limit + 1 : std::max(depth_limit, cells_of(0.2f, across));
    const std::uint32_t level_window = s.level_window;

    EdgeSearch out;
    out.at_image_edge = at_image_edge;
    out.lines = s.count();
    std::vector<float> levels;
    std::vector<float> excesses;
    std::vector<EdgePoint> starts;
    std::vector<EdgePoint> rises;
    std::vector<float> rise_levels;  // the rebate's level on the lines that rise
    std::size_t base_lines = 0;      // lines whose rebate reads as film base
    for (std::uint32_t t = s.first_line; t < s.end_line; ++t) {
        const float level = thinnest_stretch(g, t, 2 * level_window).level;
        // Where the rebate starts (outside it may be holder or bare light).
        std::optional<std::uint32_t> start;
        for (std::uint32_t d = 0; d < level_window && !start; ++d) {
            if (g(t, d) < level + above_rebate) start = d;
        }
        if (!start) continue;
        const std::uint32_t k0 = *start;
        const auto line = static_cast<float>(t);
        levels.push_back(level);
        if (level <= base_reading) ++base_lines;
        starts.push_back({line, static_cast<float>(k0)});
        excesses.push_back(g(t, 0) - level);

        // The rise: the first place from which eight cells in a row are as
        // dense as the picture's thinnest part, reached by a real step. It
        // is looked for up to 8 % of the side in, wherever the rebate starts:
        // scans that show more film around the frame have wide rebates.
        // Past that, up to a fifth of the side, only while the line is still
        // clear rebate: a film strip running off the scan shows that much.
        // On a frame that fills the scan a clear rebate may reach 8 % itself.
        //
        // The picture's edge may be thinner than its middle's thinnest part
        // (a dark foreground along one side): a run only as dense as
        // `sharp_share` of it is the picture too where the line climbs
        // straight from the rebate to it, within the three cells of a sharp
        // edge; a gradual rise that reaches no more stays rebate.
        //
        // A turned film's edge crosses the side's lines at a slant, so the
        // outer cells of a line may be bare light past the film's edge. On
        // film whose picture is nowhere clearer than its base, a line whose
        // thinnest stretch reads clearer than that base reads the light, and
        // the film starts where the light ends: where the thinnest stretch
        // past that reads as film base, the picture rises over it, not over
        // the light, however thin the picture's thinnest (a thin clear line
        // across it reads at the base's level). That rebate counts no
        // denser than the picture's thinnest or the base, whichever is
        // denser: past the light a rise needs no more than one over film
        // base, so a thin picture beside a rebate read a little thick there
        // (a colour film's base under the light near its edge) is still
        // found. Film thicker than a rebate past the light is the picture's,
        // and the line rises over the light.
        float rebate = level;
        if (level < -same_base && !(floor < -same_base)) {
            const std::uint32_t reach = 2 * level_window;
            std::uint32_t film_from = 0;
            while (film_from < reach && g(t, film_from) < level + above_rebate) ++film_from;
            float film = std::numeric_limits<float>::quiet_NaN();
            for (std::uint32_t j = film_from + 1; j < film_from + 1 + reach; ++j) {
                film = num::fmin(film, ((g(t, j) + g(t, j + 1)) + g(t, j + 2)) / 3.0f);
            }
            if (film_from < reach && film <= base_reading) rebate = num::fmin(film, num::fmax(floor, 0.0f));
        }
        const float threshold = num::fmax(rebate + above_rebate, floor);
        const float low = num::fmax(rebate + above_rebate, sharp_floor(floor));
        // Past a fogged rebate's blotches a line is still rebate while it
        // is thinner than any picture.
        const float clear_below = fogged ? low : level + above_rebate;
        // The cell right before a rise may take in some of the rebate and
        // some of the picture, where the edge falls inside it: the line is
        // still clear up to the rise while the cells before that one are.
        bool clear = true;
        for (std::uint32_t x = k0 + 1; x < wide_limit; ++x) {
            clear = clear && (x < k0 + 2 || g(t, x - 2) < clear_below);
            if (x >= depth_limit && !clear) break;
            const auto run_over = [&](float v) {
                for (std::uint32_t i = 0; i < rise_run; ++i) {
                    if (!(g(t, x + i) >= v)) return false;
                }
                return true;
            };
            if (!run_over(low)) continue;
            const std::uint32_t before = std::max(k0, x >= 2 ? x - 2 : 0);
            const float step = g(t, x + 1) - g(t, before);
            const bool dense = run_over(threshold);
            if (!dense && step >= num::fmax(min_step, low - level)) {
                rises.push_back({line, static_cast<float>(x)});
                rise_levels.push_back(level);
                break;
            }
            if (!dense) continue;
            if (step >= min_step) {
                rises.push_back({line, static_cast<float>(x)});
                rise_levels.push_back(level);
            }
            break;
        }
    }
    out.rise_points = rises.size();
    out.rebate_level = value_at_fraction(levels, 0.5f);
    out.rebate_low = value_at_fraction(rise_levels, 0.1f);
    out.outer_excess = value_at_fraction(excesses, 0.5f);

    // Trust: a thick "rebate" is picture reaching the frame's edge, so its
    // rises are not an edge. On the image's edge the frame may not be film at
    // all, so both tests are stricter there.
    bool fallback = false;
    if (!at_image_edge || fogged) {
        if (out.rebate_level > 0.6f) rises.clear();
        fallback = !fogged && out.outer_excess >= 0.3f;
    } else {
        if (out.rebate_level > base_reading) rises.clear();
        fallback = out.outer_excess >= 0.5f && out.rebate_level <= base_reading;
    }
    // A scan cut to the film: a rebate runs along the whole side, film base
    // on at least nine lines in ten, where a band of the picture does not;
    // under a lamp's fall along the side, the lines on that fall read so.
    if (whole_scan && !fogged && base_lines * 10 < 9 * std::size_t{out.lines}) {
        base_lines = std::max(base_lines, base_lines_under_lamp(starts, levels));
    }
    if (whole_scan && !fogged && base_lines * 10 < 9 * std::size_t{out.lines}) {
        rises.clear();
        fallback = false;
    }

    const float centre = 0.5f * l;
    const float tolerance = num::fmax(0.0015f * p, 1.5f);
    const float margin = num::fmax(0.002f * p, 3.0f);
    // Any edge stands on eight points at least.
    constexpr float least_support = 8.0f;
    const float min_support = num::fmax(0.3f * static_cast<float>(out.lines), least_support);
    const auto supported = [&](const std::optional<EdgeLine>& fit) {
        return fit && static_cast<float>(fit->support) >= min_support;
    };
    // The more inward end of the fitted edge.
    const auto inner_end = [&](const EdgeLine& fit) { return num::fmax(fit.at(0.0f), fit.at(l - 1.0f)); };
    const auto as_inset = [&](float cells) { return num::fmax(cells / p, 0.005f); };

    // Fog hides a rebate's inner edge under its blotches, where the picture
    // is no denser than the fog, and the lines there rise nowhere; a line
    // whose picture starts thin rises further in. A fogged rebate's edge
    // stands on half the lines that rise at least, and none but a tenth of
    // them rise outside it (in the rebate), however few lines rise in all.
    const std::optional<EdgeLine> fit = fit_edge(rises, centre, tolerance);
    if (fit) {
        out.outward = static_cast<std::size_t>(std::count_if(
            rises.begin(), rises.end(), [&](const EdgePoint& pt) { return pt.d - fit->at(pt.t) < -tolerance; }));
    }
    const bool under_fog = fogged && fit && static_cast<float>(fit->support) >= least_support &&
                           fit->support * 2 >= rises.size() && out.outward * 10 <= rises.size();
    if (supported(fit) || under_fog) {
        // The picture starts inside both ends of the line and inside almost
        // every rise point that agrees with it, within the window the fit
        // counts its support in: a point further in is a line whose picture
        // starts thin (or clipped with the rebate) and rises later.
        const float band = num::fmax(2.0f * tolerance, 0.006f * p);
        std::vector<float> inliers;
        for (const EdgePoint& pt : rises) {
            if (std::fabs(pt.d - fit->at(pt.t)) <= band) inliers.push_back(pt.d);
        }
        const float p95 = value_at_fraction(inliers, 0.95f);
        out.inset = as_inset(num::fmax(inner_end(*fit), p95) + margin);
        out.support = fit->support;
        out.slope = fit->slope;
    } else if (const std::optional<EdgeLine> edge = fit_edge(starts, centre, tolerance); fallback && supported(edge)) {
        // No rise to trust, but a clear rebate start (a holder or light
        // outside it): the picture starts just inside where the rebate does.
        std::vector<float> residuals;
        for (const EdgePoint& pt : starts) {
            const float r = pt.d - edge->at(pt.t);
            if (std::fabs(r) <= 4.0f * tolerance) residuals.push_back(r);
        }
        const float spread = num::fmax(value_at_fraction(residuals, 0.95f), 0.0f);
        out.inset = as_inset((inner_end(*edge) + spread) + margin);
        out.support = edge->support;
        out.slope = edge->slope;
        out.from_rebate = true;
    }
    return out;
}

namespace {

// The search, its grid filled as far as it was read.
std::optional<SearchResult> search_frame(const image::Image& image, const FrameRect& frame_in, const Rgb& base) {
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    const FrameRect frame = analysis::clamp_to_image(frame_in, w, h);
    const std::uint64_t long_edge = std::max(w, h);
    const auto z =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (long_edge + grid_long_edge - 1) / grid_long_edge));
    if ((frame.x1 - frame.x0) / z < min_cells || (frame.y1 - frame.y0) / z < min_cells) return std::nullopt;

    // A side within m pixels of the image's edge may be no film edge at all,
    // and is searched with stricter trust. A frame on all four edges (a scan
    // cropped to the film, or to the picture) is searched the same way: its
    // rebate is cut, and a picture that reaches the edges finds no edge.
    const std::uint64_t m = std::max<std::uint64_t>(z, long_edge / 200);
    const std::array<bool, 4> at_edge = {frame.x0 <= m, w - frame.x1 <= m, frame.y0 <= m, h - frame.y1 <= m};
    const bool fills = std::all_of(at_edge.begin(), at_edge.end(), [](bool b) { return b; });

    SearchResult out;
    out.grid = density_grid(image, frame, z, base);
    const LampFall fall = take_out_lamp_fall(out.grid);
    // The middle's thinnest density (`centre_floor`) and its densest, read
    // together: the search below leaves the grid as it is.
    constexpr std::array<float, 2> floor_and_densest{0.01f, densest_share};
    const std::vector<float> centre = centre_values(out.grid, floor_and_densest);
    out.centre_floor = centre[0];
    const auto side_search = [&](std::size_t i, bool wide) {
        EdgeSearch side = search_side(out.grid, static_cast<Side>(i), at_edge[i], out.centre_floor, fills, wide);
        // A side that a holder or bare light bounds shows the film's edge:
        // where the picture along it is thinner than any of its middle (a
        // dark sky over the top, a night scene), its rise over the rebate is
        // still clearly denser than film base, and is looked for again at
        // that level.
        if (!side.inset && !at_edge[i]) {
            const EdgeSearch thin = search_side(out.grid, static_cast<Side>(i), false, above_rebate, fills, wide);
            if (thin.inset) side = thin;
        }
        // Nothing past a frame that fills the scan says it holds more than
        // the picture: only a rebate of film base along the side whose edge
        // at least half the side agrees on is one, not a pattern of the
        // picture's that lines up along part of it.
        if (fills && side.inset && side.support * 2 < side.lines) drop_edge(side);
        return side;
    };
    for (std::size_t i = 0; i < out.sides.size(); ++i) out.sides[i] = side_search(i, false);
    // A rebate along the image's edge is film base, or fogged in blotches
    // between which it reads the base: bands along two opposite sides there
    // whose lines all but a tenth read denser than another side's rebate of
    // film base, by more than two rebates of one base differ, are the
    // picture's own (a dark room's walls where the film runs off the scan).
    // Only where a rebate across each band's ends reads that base as well:
    // a lamp falling off across the frame dims a rebate and the ends of
    // those across it alike.
    {
        const std::array<EdgeSearch, 4> plain = out.sides;
        std::array<bool, 4> dense_band{};
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const EdgeSearch& own = plain[i];
            if (!at_edge[i] || !own.inset || own.from_rebate) continue;
            const auto cells = num::saturate_cast<std::uint32_t>(
                *own.inset * static_cast<float>(cells_across(out.grid, static_cast<Side>(i))));
            dense_band[i] = std::any_of(plain.begin(), plain.end(), [&](const EdgeSearch& e) {
                if (&e == &plain[i] || !e.inset || e.from_rebate || !(std::fabs(e.rebate_level) <= same_base) ||
                    !(own.rebate_low - e.rebate_level > same_base)) {
                    return false;
                }
                const std::array<std::size_t, 2> across = across_of(i);
                return std::any_of(across.begin(), across.end(), [&](std::size_t c) {
                    const std::optional<float> ends = level_near(out.grid, static_cast<Side>(c), i % 2 == 1, cells);
                    return ends && std::fabs(*ends - e.rebate_level) <= same_base && own.rebate_low - *ends > same_base;
                });
            });
        }
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (dense_band[i] && dense_band[i ^ 1]) drop_edge(out.sides[i]);
        }
    }

    // What lies just past each side of the frame. Where it is film base (the
    // gap between touching frames, a rebate the frame left out), the frame's
    // edge lies at or inside the rebate there: what follows at the base's
    // level may be the rest of it, but a band clearly denser than that base,
    // however flat and straight, is the picture's own (a dark room's walls)
    // and no second rebate. Clearly: by more than picture lies above its
    // rebate, and by more than three times the spread of the levels past the
    // edge along the side (the grain and the light's fall along it).
    const float base_sum = num::fmax((base.r + base.g) + base.b, 1e-6f);
    const float densest = centre[1];
    std::array<End, 4> ends{};
    std::array<float, 4> levels_past_by_side{}, spreads_past{};
    for (std::size_t i = 0; i < out.sides.size(); ++i) {
        if (at_edge[i]) {
            ends[i] = End::ImageEdge;
            continue;
        }
        EdgeSearch& side = out.sides[i];
        const auto s = static_cast<Side>(i);
        // The end read over `window` cells past the edge, its level and
        // spread, and whether it reads what no film is (denser than its
        // densest, a holder along part of the side, or clearer than its
        // base); none where too few lines are read.
        struct Past {
            End end;
            float level, spread;
            bool no_film;
        };
        const auto end_over = [&](std::uint32_t window) -> std::optional<Past> {
            std::vector<float> past = levels_past(image, frame, z, base_sum, out.grid, fall, s, window);
            if (past.size() * 2 < std::max<std::size_t>(side.lines, 1)) return std::nullopt;
            const bool holder_part = holder_past_part(past, densest);
            const float level = value_at_fraction(past, 0.5f);
            for (float& v : past) v = std::fabs(v - level);
            const float spread = 1.4826f * value_at_fraction(past, 0.5f);  // the deviation of normal noise
            End end = end_past(level, spread, side.rebate_level, densest);
            if (end == End::Unknown && holder_part) end = End::Dark;
            const bool no_film = level > densest || level < -same_base || holder_part;
            return Past{end, level, spread, no_film};
        };
        const std::uint32_t window = SideLines(out.grid, s).level_window;
        std::optional<Past> read = end_over(window);
        // A window whose levels spread along the side may hold what lies
        // past the edge and what lies past that (a holder's bar, then the
        // next frame's rebate, beside a turned film's edge): the cells just
        // past the edge, the three over which a sharp edge ends, end the
        // film where they read what no film is. A narrow gap between two
        // frames and the next picture read together there.
        constexpr std::uint32_t nearest_cells = 3;
        if (read && read->end == End::Unknown && window > nearest_cells) {
            if (const std::optional<Past> near = end_over(nearest_cells); near && near->no_film) read = near;
        }
        if (!read) continue;
        ends[i] = read->end;
        levels_past_by_side[i] = read->level;
        spreads_past[i] = read->spread;
    }
    // A band past which film base lies: denser than the base past it by more
    // than picture lies above its rebate and by more than three times the
    // spread of the levels there, and wider than the cells its level is read
    // in (an edge found within those already lies at the frame's edge).
    const auto band_inside = [&](std::size_t i) {
        const EdgeSearch& side = out.sides[i];
        if (ends[i] != End::Base || !(side.rebate_level > same_base)) return false;
        const auto s = static_cast<Side>(i);
        const auto across = static_cast<float>(cells_across(out.grid, s));
        if (side.inset && !(*side.inset * across > static_cast<float>(SideLines(out.grid, s).level_window))) {
            return false;
        }
        return side.rebate_level - levels_past_by_side[i] >= num::fmax(above_rebate, 3.0f * spreads_past[i]);
    };
    // The base's level is film base's, and the frame's edges lie at the ends
    // of its rebates, only where a rebate along another side reads it up to
    // where the film ends, and where the bands along both opposite sides
    // read alike: a base measured on bare light reads the light past the
    // frame as base, and a real rebate as such a band, on one side or
    // another.
    const auto base_read_elsewhere = [&](std::size_t a, std::size_t b) {
        for (std::size_t j = 0; j < out.sides.size(); ++j) {
            const EdgeSearch& e = out.sides[j];
            if (j != a && j != b && e.inset && !e.from_rebate && std::fabs(e.rebate_level) <= same_base &&
                film_ends(ends[j])) {
                return true;
            }
        }
        return false;
    };
    // Such a band past one side only, where another side's rebate reads the
    // base, is the picture's as well (a dark room's wall along the bottom of
    // a frame cut at the picture).
    std::array<bool, 4> lone_band{};
    for (std::size_t i = 0; i < out.sides.size(); ++i) {
        lone_band[i] = band_inside(i) && !band_inside(i ^ 1) && base_read_elsewhere(i, i);
    }
    for (std::size_t i = 0; i < out.sides.size(); ++i) {
        if (!lone_band[i]) continue;
        ends[i] = End::PictureFrom;
        drop_edge(out.sides[i]);
    }
    for (const std::size_t a : {std::size_t{0}, std::size_t{2}}) {
        const std::size_t b = a + 1;
        if (!band_inside(a) || !band_inside(b) || !base_read_elsewhere(a, b)) continue;
        if (!(std::fabs(out.sides[a].rebate_level - out.sides[b].rebate_level) <= same_base)) continue;
        for (const std::size_t i : {a, b}) {
            ends[i] = End::PictureFrom;
            drop_edge(out.sides[i]);
        }
    }

    // Light piping in from the film's edge fogs a rebate in blotches, denser
    // than the film base and too thick to read as it where the frame's side
    // lies on the image's edge. A side without an edge, past which the film
    // ends, is searched again for an edge past a rebate of any thickness
    // up to a picture's; what it finds is the fogged rebate's inner edge
    // where it has every other sign of one: it runs straight along at least
    // half the side, the opposite side's edge (film base's or fogged) lies
    // alike in width, or it holds wherever it shows and lies at the width
    // of an opposite edge that holds so along half its side (a fog thick in
    // blotches, or a picture as thin as the fog, hides it along the rest),
    // and another side's rebate reads film base (as thick as one on the
    // image's edge may read). A dark band of the picture's own
    // lacks one of them: on a picture cut to itself no side reads film base,
    // and a band inside one need not be as wide as the film's rebate across
    // from it.
    {
        const std::array<EdgeSearch, 4> plain = out.sides;
        std::array<std::optional<EdgeSearch>, 4> fogged{};
        std::array<bool, 4> along_half{};  // the fogged edge runs along half the side
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (plain[i].inset || plain[i].lines == 0 || !film_ends(ends[i])) continue;
            EdgeSearch f =
                search_side(out.grid, static_cast<Side>(i), at_edge[i], out.centre_floor, fills, false, true);
            if (!f.inset || f.rebate_level <= same_base) continue;
            along_half[i] = f.support * 2 >= f.lines;
            if (along_half[i] || holds_where_shown(f)) fogged[i] = f;
        }
        const auto reads_base = [&](const EdgeSearch& e) {
            return e.inset && !e.from_rebate && std::fabs(e.rebate_level) <= base_reading;
        };
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (!fogged[i]) continue;
            const std::size_t j = i ^ 1;
            const EdgeSearch& other = plain[j].inset && !plain[j].from_rebate ? plain[j] : fogged[j].value_or(plain[j]);
            if (!other.inset || other.from_rebate) continue;
            const float own = *fogged[i]->inset, across = *other.inset;
            if (!(num::fmin(own, across) >= alike * num::fmax(own, across))) continue;
            // An edge along less of the side, holding wherever it shows, lies
            // at the width of the opposite one, holding so itself along half
            // its side.
            const std::uint32_t cells = cells_across(out.grid, static_cast<Side>(i));
            if (!along_half[i] && !(std::fabs(own - across) * static_cast<float>(cells) <= one_width(cells) &&
                                    holds_where_shown(other) && other.support * 2 >= other.lines)) {
                continue;
            }
            bool base_shown = false;
            for (std::size_t k = 0; k < plain.size(); ++k) base_shown = base_shown || (k != i && reads_base(plain[k]));
            if (base_shown) out.sides[i] = *fogged[i];
        }
    }

    if (!fills) {
        // A side whose picture the search missed (picture as thin as the
        // rebate along it, as a scan exposed bright clips both) has a
        // rebate as wide as the opposite side's, read at the same level,
        // where nothing denser than the rebate lies within that width: the
        // film's rebates run alike along both sides of the picture.
        const std::array<EdgeSearch, 4> found_sides = out.sides;
        for (std::size_t i = 0; i < found_sides.size(); ++i) {
            const EdgeSearch& own = found_sides[i];
            const EdgeSearch& other = found_sides[i ^ 1];
            if (own.inset || !other.inset || other.from_rebate || own.lines == 0) continue;
            if (ends[i] == End::PictureFrom) continue;
            if (!(std::fabs(own.rebate_level - other.rebate_level) <= same_base)) continue;
            const auto side = static_cast<Side>(i);
            const auto across = static_cast<float>(cells_across(out.grid, side));
            // The opposite edge's rise points lie inside its inset by the
            // margin and within the fit's window.
            const float margin = num::fmax(0.002f * across, 3.0f);
            const float window = 2.0f * num::fmax(0.0015f * across, 1.5f);
            const float depth = *other.inset * across - margin - window;
            if (depth > 0.0f &&
                clear_up_to(out.grid, side, own.rebate_level, num::saturate_cast<std::uint32_t>(depth))) {
                out.sides[i].inset = other.inset;
                out.sides[i].slope = 0.0f;
            }
        }

        // For the same reason a clear band along one side only, at the same
        // level and wider than the rebate along the opposite side, is the
        // rebate and then the picture's own clear film (a shore under a
        // bright sky): the picture there starts where it does on the opposite
        // side. Only where the frame ends alike on both (at the image's edge,
        // a holder or a bar, bare light, or film base past both, as along
        // rows of sprocket holes): past a neighbouring frame's picture, or
        // film base on one side only, the frame's edge may lie anywhere in a
        // gap or a rebate.
        const std::array<EdgeSearch, 4> paired_sides = out.sides;
        for (const auto& [a, b] : {std::pair{Side::Left, Side::Right}, std::pair{Side::Top, Side::Bottom}}) {
            const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
            const EdgeSearch &ea = paired_sides[ia], &eb = paired_sides[ib];
            if (!ea.inset || !eb.inset || ea.from_rebate || eb.from_rebate) continue;
            const std::size_t narrow = *ea.inset <= *eb.inset ? ia : ib, wide = narrow ^ 1;
            const EdgeSearch &en = paired_sides[narrow], &ew = paired_sides[wide];
            if (ends[narrow] != ends[wide] || !(film_ends(ends[narrow]) || ends[narrow] == End::Base)) continue;
            if (!(std::fabs(en.rebate_level - ew.rebate_level) <= same_base)) continue;
            const auto across = static_cast<float>(cells_across(out.grid, a));
            // Apart by more than the fit's window and margin.
            const float margin = num::fmax(0.002f * across, 3.0f);
            const float window = 2.0f * num::fmax(0.0015f * across, 1.5f);
            if ((*ew.inset - *en.inset) * across > window + margin) {
                out.sides[wide].inset = en.inset;
                out.sides[wide].slope = 0.0f;
            }
        }
    }
    if (fills) {
        // A strip of film cut at its edges shows its rebate along two
        // opposite sides, as wide on one as on the other (35 mm film up to
        // a sixth of its width each): a rebate wider than 8 % is one only
        // where the opposite side shows its like. A wide clear band along
        // one side of a picture cut to itself stays picture.
        //
        // Two dark edges of a picture look the same, so a wide pair needs a
        // rebate's sign besides: film base at its level along one of the
        // other two sides, found there as a narrow rebate, as the ends of a
        // frame cut from the strip show it.
        const std::array<EdgeSearch, 4> narrow_sides = out.sides;
        std::array<bool, 4> film_pair{};  // sides of a wide pair signed as the film's rebates
        const auto base_elsewhere = [&](Side c, Side d, float level) {
            const std::array<Side, 2> others{c, d};
            return std::any_of(others.begin(), others.end(), [&](Side other) {
                const EdgeSearch& e = narrow_sides[static_cast<std::size_t>(other)];
                return e.inset && !e.from_rebate && e.rebate_level <= base_reading &&
                       std::fabs(e.rebate_level - level) <= same_base;
            });
        };
        for (const auto& [a, b] : {std::pair{Side::Left, Side::Right}, std::pair{Side::Top, Side::Bottom}}) {
            const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
            EdgeSearch wa = side_search(ia, true), wb = side_search(ib, true);
            // One of the pair may be fogged where the other reads film base,
            // its edge along half the side, or wherever it shows at the other
            // one's width: the sign is then read at the film base's level.
            // Two dark bands are no such pair.
            float level = std::max(wa.rebate_level, wb.rebate_level);
            const std::uint32_t across_cells = cells_across(out.grid, a);
            const auto alike_in_width = [&](const EdgeSearch& e, const EdgeSearch& f) {
                return e.inset && f.inset &&
                       std::fabs(*e.inset - *f.inset) * static_cast<float>(across_cells) <= one_width(across_cells);
            };
            for (auto [own, other, i] : {std::tuple{&wa, &wb, ia}, std::tuple{&wb, &wa, ib}}) {
                if (own->inset || !other->inset || other->from_rebate) continue;
                if (!(std::fabs(other->rebate_level) <= same_base)) continue;
                const EdgeSearch f =
                    search_side(out.grid, static_cast<Side>(i), true, out.centre_floor, true, true, true);
                const bool shown = f.support * 2 >= f.lines || (straight_where_shown(f) && alike_in_width(f, *other));
                if (f.inset && shown && !(f.rebate_level <= same_base)) {
                    *own = f;
                    level = other->rebate_level;
                }
            }
            if (!wa.inset || !wb.inset || wa.from_rebate || wb.from_rebate) continue;
            const float wide = std::max(*wa.inset, *wb.inset), narrow = std::min(*wa.inset, *wb.inset);
            const bool across = a == Side::Left;
            // Or the pair itself signs it: one of them film base, the other
            // denser in blotches between which it reads that base (a fogged
            // rebate across from a clear one). Either its clearest lines read
            // that base and its edge runs straight along nine lines in ten of
            // its side; or, where the fog hides its edge along part of the
            // side, the clear one's runs along nine lines in ten, the fogged
            // one's is straight wherever it shows and lies at the clear one's
            // width, and read across the whole band up to that edge, the
            // clearest fiftieth of its lines (a gap between two blotches)
            // reads the base: within what two rebates of one base differ by,
            // or nearer the base than half of what the band reads on half
            // its lines (fog thins out between its blotches to a small
            // share of its density, however dense a tone curve reads it).
            // A picture's dark band along one side, never as thin as the
            // base and far less blotchy, stays the picture's however alike
            // its width.
            const auto fog_clears_to = [&](const EdgeSearch& fog, float base_level) {
                const Side side = &fog == &wa ? a : b;
                const float margin = num::fmax(0.002f * static_cast<float>(across_cells), 3.0f);
                const auto band =
                    num::saturate_cast<std::uint32_t>(*fog.inset * static_cast<float>(across_cells) - margin);
                std::vector<float> levels = thinnest_across(out.grid, side, band);
                if (levels.empty()) return false;
                const float clearest = value_at_fraction(levels, 0.02f) - base_level;
                if (std::fabs(clearest) <= same_base) return true;
                const float most = value_at_fraction(levels, 0.5f) - base_level;
                return clearest >= -same_base && clearest <= 0.5f * most;
            };
            // A thin fog may lift its band by less than two rebates of one
            // base differ, and is denser all the same where it lies above
            // the clear one by more than three times the spread of the clear
            // one's levels along its side (the grain and the lamp's fall
            // there), its own levels spread as far in blotches.
            const auto fogged_across = [&](const EdgeSearch& fog, const EdgeSearch& clear) {
                const float grain = 3.0f * num::fmax(clear.rebate_level - clear.rebate_low, 0.0f);
                const float lift = fog.rebate_level - clear.rebate_level;
                const bool denser = lift > same_base || (lift > grain && fog.rebate_level - fog.rebate_low > grain);
                if (!(std::fabs(clear.rebate_level) <= same_base) || !denser) return false;
                const bool base_between =
                    std::fabs(fog.rebate_low - clear.rebate_level) <= same_base && fog.support * 10 >= 9 * fog.lines;
                const bool at_its_width = clear.support * 10 >= 9 * clear.lines && straight_where_shown(fog) &&
                                          alike_in_width(fog, clear) && fog_clears_to(fog, clear.rebate_level);
                return base_between || at_its_width;
            };
            const bool signed_rebate = (across ? base_elsewhere(Side::Top, Side::Bottom, level)
                                               : base_elsewhere(Side::Left, Side::Right, level)) ||
                                       fogged_across(wa, wb) || fogged_across(wb, wa);
            if (wide > 0.08f && narrow >= alike * wide && signed_rebate) {
                out.sides[ia] = wa;
                out.sides[ib] = wb;
                film_pair[ia] = film_pair[ib] = true;
            }
        }
        // A picture cut to itself shows no rebate at all: an edge along one
        // side where none of the other three reads as film base, nor rises
        // on half its lines from something thinner (a rebate read thick under
        // a dim lamp), is the picture's own clear band (a shore along the
        // bottom) where it reads as film base; bare light it is not. A side
        // of a wide pair signed as the film's rebates is the film's.
        for (std::size_t i = 0; i < out.sides.size(); ++i) {
            if (film_pair[i]) continue;
            const bool base_on_others = std::any_of(narrow_sides.begin(), narrow_sides.end(), [&](const EdgeSearch& e) {
                return &e != &narrow_sides[i] && e.lines > 0 &&
                       (e.rebate_level <= base_reading || e.rise_points * 2 >= e.lines);
            });
            if (!out.sides[i].inset || base_on_others) continue;
            if (!(std::fabs(out.sides[i].rebate_level) <= same_base)) continue;
            drop_edge(out.sides[i]);
        }
    }
    return out;
}

}  // namespace

std::optional<SearchResult> searched(const image::Image& image, const FrameRect& frame, const Rgb& base) {
    std::optional<SearchResult> found = search_frame(image, frame, base);
    if (found && found->grid.fill) {
        found->grid.cells = found->grid.fill->all();
        found->grid.fill.reset();
    }
    return found;
}

std::array<EdgeSearch, 4> search(const image::Image& image, const FrameRect& frame, const Rgb& base) {
    if (std::optional<SearchResult> found = search_frame(image, frame, base)) return found->sides;
    return {};
}

std::optional<settings::CropRect> detect_picture(const image::Image& image, const FrameRect& frame_in,
                                                 const Rgb& base) {
    const std::optional<SearchResult> found = search_frame(image, frame_in, base);
    if (!found) return std::nullopt;
    const auto& sides = found->sides;
    if (std::none_of(sides.begin(), sides.end(), [](const EdgeSearch& s) { return s.inset.has_value(); })) {
        return std::nullopt;
    }
    const DensityGrid& grid = found->grid;

    // Insets in cells; a side without an edge loses 0.5 % of the frame.
    std::array<float, 4> inset{};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const auto across = static_cast<float>(cells_across(grid, static_cast<Side>(i)));
        inset[i] = sides[i].inset ? *sides[i].inset * across : 0.005f * across;
    }

    // Corners: where two found edges meet, the picture may begin further in
    // (a rounded or cut corner).
    std::array<std::uint32_t, 4> extra{};
    const std::uint32_t steps = cells_of(0.015f, std::min(grid.width, grid.height));
    constexpr std::array<std::array<Side, 2>, 4> corners = {
        {{Side::Left, Side::Top}, {Side::Right, Side::Top}, {Side::Left, Side::Bottom}, {Side::Right, Side::Bottom}}};
    for (const auto& [across, down] : corners) {
        const EdgeSearch& a = sides[static_cast<std::size_t>(across)];
        const EdgeSearch& b = sides[static_cast<std::size_t>(down)];
        if (steps == 0 || !a.inset || !b.inset || a.from_rebate || b.from_rebate) continue;
        // Only film base marks a cut or rounded corner: the picture's own
        // thin parts near a corner (a shadow, a dark sky), however much
        // thinner than its middle, are clearly denser than the rebate.
        const float threshold = num::fmin(a.rebate_level, b.rebate_level) + above_rebate;
        const std::uint32_t push = corner_push(grid, across, down, inset[static_cast<std::size_t>(across)],
                                               inset[static_cast<std::size_t>(down)], steps, threshold);
        for (const Side s : {across, down}) {
            auto& e = extra[static_cast<std::size_t>(s)];
            e = std::max(e, push);
        }
    }

    const FrameRect frame = analysis::clamp_to_image(frame_in, image.width, image.height);
    const settings::CropRect f = frame.normalized(image.width, image.height);
    const float fw = f.x1 - f.x0;
    const float fh = f.y1 - f.y0;
    const auto gw = static_cast<float>(grid.width);
    const auto gh = static_cast<float>(grid.height);
    const auto total = [&](Side s) {
        const auto i = static_cast<std::size_t>(s);
        return inset[i] + static_cast<float>(extra[i]);
    };
    return settings::CropRect{f.x0 + fw * total(Side::Left) / gw, f.y0 + fh * total(Side::Top) / gh,
                              f.x1 - fw * total(Side::Right) / gw, f.y1 - fh * total(Side::Bottom) / gh};
}

std::optional<settings::CropRect> detect_picture(const image::Image& image, const FrameRect& frame_in, const Rgb& base,
                                                 KeptPictures& kept) {
    if (kept.image_ != &image) return detect_picture(image, frame_in, base);
    const FrameRect frame = analysis::clamp_to_image(frame_in, image.width, image.height);
    const auto sum = std::bit_cast<std::uint32_t>(num::fmax((base.r + base.g) + base.b, 1e-6f));
    for (const KeptPictures::Found& f : kept.found_) {
        if (f.frame == frame && f.base_sum == sum) return f.picture;
    }
    kept.found_.push_back({frame, sum, detect_picture(image, frame_in, base)});
    return kept.found_.back().picture;
}

void KeptPictures::keep_all(const KeptPictures& other) {
    for (const Found& f : other.found_) {
        const bool known = std::any_of(found_.begin(), found_.end(),
                                       [&](const Found& g) { return g.frame == f.frame && g.base_sum == f.base_sum; });
        if (!known) found_.push_back(f);
    }
}

}  // namespace corvel_engine::picture
