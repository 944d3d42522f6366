#include "engine/analysis/reading/evidence.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/analysis/select.hpp"

namespace corvel_engine::analysis::reading {

namespace {

// Lines at the boundary of two materials read some of each (a soft edge, a
// sharpened edge's ring, a turn read a step off): at most this share of
// the lines across a side, two at least, are passed over there.
constexpr float mixed_share = 0.01f;
// A gap between touching frames is at most a tenth of the frame, and the
// next frame's sliver past it at most about a fifth of the film read: a
// quarter.
constexpr float widest_gap = 0.1f;
constexpr float widest_sliver = 0.25f;
// The inner edge of a rebate is straight where its end along the side
// varies by at most two lines, P10 to P90 (a turn read a step off leaves
// one).
constexpr float straight_lines = 2.0f;
// Fog over a rebate (light that reached the film's edge, or age) reaches
// 0.4 of a decade at the most, twice that through a file's tone curve read
// as sRGB: a band denser than that along a side is picture.
constexpr float deepest_fog = 0.8f;
// A line is of one material when nine samples in ten are (as its class
// asks).
constexpr float fog_share = 0.9f;
// Of a smooth run of samples, each lies on the straight line through its
// two neighbours within the grain: the median of that second step is 1.65
// sigma of a grain alone (its sigma is sqrt(6) sigma). Fog varies in
// blotches far wider than a few samples, so it leaves that much; a
// picture's texture more. Twice it is smooth.
constexpr float second_step_per_sigma = 1.65f;
constexpr float smooth_second_steps = 2.0f;
// The median step between two neighbours of a normal grain is 0.954 sigma.
constexpr float neighbour_step_per_sigma = 0.954f;
// A scan stored linear and read as sRGB stretches the decades of its
// denser levels some 2.2 times as far as its film base's.
constexpr float tone_curve_stretch = 2.2f;

bool low_side(Side s) {
    return s == Side::Left || s == Side::Top;
}

std::size_t mixed_lines(std::size_t n) {
    return std::max<std::size_t>(2, static_cast<std::size_t>(mixed_share * static_cast<float>(n)));
}

// The class of the line `d` in from side `s` of an axis.
LineClass class_in(const ClassedAxis& axis, Side s, std::size_t d) {
    const std::size_t n = axis.classes.size();
    return axis.classes[low_side(s) ? d : n - 1 - d];
}

// Lines from side `s` (starting `start` in) that are of a class `keep`
// allows, passing over up to `mixed` lines of others where more of them
// follow; at most `limit` lines in.
template <class Keep>
std::size_t run_in(const ClassedAxis& axis, Side s, std::size_t start, std::size_t limit, std::size_t mixed,
                   const Keep& keep) {
    std::size_t d = start, end = start;
    while (d < limit) {
        if (keep(class_in(axis, s, d))) {
            end = ++d;
            continue;
        }
        std::size_t q = d;
        while (q < limit && q - d < mixed && !keep(class_in(axis, s, q))) ++q;
        if (q < limit && q - d < mixed && end > start && keep(class_in(axis, s, q))) {
            d = q;
            continue;
        }
        break;
    }
    return end - start;
}

const ClassedAxis& axis_of(const Evidence& e, Side s) {
    return along_columns(s) ? e.columns : e.rows;
}

// Lines from side `s` of the scan to the film's edge on that side.
std::size_t inset_of(const Extent& e, Side s, std::size_t nx, std::size_t ny) {
    switch (s) {
        case Side::Left:
            return e.x0;
        case Side::Right:
            return nx - e.x1;
        case Side::Top:
            return e.y0;
        case Side::Bottom:
            return ny - e.y1;
    }
    return 0;
}

void set_inset(Extent& e, Side s, std::size_t inset, std::size_t nx, std::size_t ny) {
    switch (s) {
        case Side::Left:
            e.x0 = inset;
            break;
        case Side::Right:
            e.x1 = nx - inset;
            break;
        case Side::Top:
            e.y0 = inset;
            break;
        case Side::Bottom:
            e.y1 = ny - inset;
            break;
    }
}

// Where the base ends along the lines across side `s` of `film`, from
// `start` lines in: how straight that end is (P10 to P90 of it, in lines).
float end_spread(const LevelField& f, const ScanLevels& levels, const Extent& film, Side s, std::size_t start,
                 std::size_t width) {
    if (!levels.base) return std::numeric_limits<float>::infinity();
    const bool columns = along_columns(s);
    const std::size_t from = columns ? film.y0 : film.x0, to = columns ? film.y1 : film.x1;
    const std::size_t len = to - from;
    const float band = levels.base_band();
    std::vector<float> ends;
    const std::size_t limit = start + 2 * width + 2;
    for (std::size_t k = from + len / 10; k < to - len / 10; ++k) {
        std::size_t d = start;
        for (; d < limit; ++d) {
            const std::size_t line =
                low_side(s) ? (columns ? film.x0 : film.y0) + d : (columns ? film.x1 : film.y1) - 1 - d;
            if (line >= f.lines(columns)) break;
            const float v = f.along(columns, line, k);
            if (!(std::fabs(v - levels.base->level) <= band)) break;
        }
        ends.push_back(static_cast<float>(d));
    }
    if (ends.size() < 4) return std::numeric_limits<float>::infinity();
    std::vector<float> e = ends;
    return value_at_fraction(e, 0.9f) - value_at_fraction(ends, 0.1f);
}

// A fogged rebate along side `s` of `piece`, where the film base shows
// along another side or in a gap between frames: from the film's edge
// inward (past a line or two of its soft edge), on each place along the
// side, the samples that lie between the base (and its band over it) and
// `deepest_fog` under it, each within twice the band of the fog's own grain
// of the one before, through the light of sprocket holes and past edge
// print denser than any fog; its inner edge is where that ends, straight
// along the side (as `straight_lines` asks), or `hidden` along part of it
// where the fog runs on into a thin picture. Its samples (less holes and
// print) are
// denser than the base in slow blotches: nine in ten within that range,
// none clearer than the band, spread over more than the band (a band of
// one level along a side is picture, a dense sky), thin in places (its
// clearest tenth within its own spread of the base), and smooth (see
// `smooth_second_steps`). Places within a sixth of the side's ends are
// passed over: the rebates across them lie there. Lines are counted from
// the scan's edge on that side, as every rebate's are.
std::optional<Rebate> fogged_rebate(const LevelField& f, const ScanLevels& levels, const Extent& piece, Side s,
                                    std::size_t at, std::size_t limit, std::size_t mixed, bool& hidden) {
    hidden = false;
    if (!levels.base) return std::nullopt;
    const bool columns = along_columns(s);
    const float base = levels.base->level, band = levels.base_band();
    // The light through sprocket holes in it (the light's level less half
    // of what the clearest base holds back of it, or the clearest of the
    // scan where no light was read, as long as that lies clearly over the
    // base) is part of the rebate, but no fog.
    const float lit_at = levels.light ? *levels.light - 0.5f * light_over_base : levels.clearest - band;
    const float lit = lit_at >= base + light_over_base ? lit_at : std::numeric_limits<float>::infinity();
    const auto is_lit = [&](float v) { return v >= lit; };
    const auto fog_range = [&](float v) { return v >= base - deepest_fog && v <= base + band; };
    const std::size_t n = f.lines(columns);
    const std::size_t length = f.length(columns);
    const auto sample = [&](std::size_t d, std::size_t k) { return f.along(columns, low_side(s) ? d : n - 1 - d, k); };
    // A hole's soft edge reads some of the light: samples within two of a
    // lit one, either way.
    const auto near_lit = [&](std::size_t d, std::size_t k) {
        if (!std::isfinite(lit)) return false;
        for (std::size_t a = d > 2 ? d - 2 : 0; a < std::min(n, d + 3); ++a)
            for (std::size_t b = k > 2 ? k - 2 : 0; b < std::min(length, k + 3); ++b)
                if (is_lit(sample(a, b))) return true;
        return false;
    };
    const auto in_range = [&](std::size_t d, std::size_t k) {
        const float v = sample(d, k);
        return fog_range(v) || is_lit(v) || (v >= base && near_lit(d, k));
    };
    const std::size_t from = columns ? piece.y0 : piece.x0, to = columns ? piece.y1 : piece.x1;
    const std::size_t margin = (to - from) / 6;
    if (to - from < 12 || limit <= at + 2) return std::nullopt;
    // The fog's own grain, which a file's tone curve spreads by its slope
    // at the fog's level, as the steps between neighbours along the side
    // show it just inside the film's edge; no less than the base's, and no
    // more than `tone_curve_stretch` times it (a picture's texture there is
    // no fog's grain).
    float fog_grain = levels.grain;
    {
        std::vector<float> steps;
        for (std::size_t d = at + mixed; d < std::min(limit, at + mixed + 4); ++d) {
            for (std::size_t k = from + margin + 1; k < to - margin; ++k) {
                const float x = sample(d, k), y = sample(d, k - 1);
                if (fog_range(x) && fog_range(y) && !near_lit(d, k) && !near_lit(d, k - 1))
                    steps.push_back(std::fabs(x - y));
            }
        }
        if (steps.size() >= 16)
            fog_grain = std::clamp(value_at_fraction(steps, 0.5f) / neighbour_step_per_sigma, levels.grain,
                                   tone_curve_stretch * levels.grain);
    }
    // Neighbours along a place that go on alike: within twice the band of
    // the fog's grain, or beside a hole's light.
    const auto goes_on = [&](std::size_t d, std::size_t k) {
        if (!in_range(d, k)) return false;
        if (near_lit(d, k) || near_lit(d - 1, k)) return true;
        return std::fabs(sample(d, k) - sample(d - 1, k)) <= 8.0f * fog_grain;
    };
    // Edge print: a stretch denser than any fog, a sixteenth of the lines
    // across at most (frame numbers and marks are a few per cent of the
    // film's width), with the fog going on past it.
    const std::size_t widest_print = std::max<std::size_t>(2, n / 16);
    std::vector<float> starts, ends;
    for (std::size_t k = from + margin; k < to - margin; ++k) {
        // Past a line or two of the film's soft edge: the first sample that
        // the next goes on from.
        std::size_t d = at;
        while (d < at + mixed && d + 1 < limit && !(in_range(d, k) && goes_on(d + 1, k))) ++d;
        const std::size_t first = d;
        if (d < limit && in_range(d, k)) {
            for (++d; d < limit; ++d) {
                if (goes_on(d, k)) continue;
                // A mark past a sample or two of its soft edge, and the fog
                // going on past it after as many.
                std::size_t q = d;
                while (q < d + mixed && q < limit && !(sample(q, k) < base - deepest_fog)) ++q;
                if (q < limit && sample(q, k) < base - deepest_fog) {
                    const std::size_t mark = q;
                    while (q < limit && q < mark + widest_print && sample(q, k) < base - deepest_fog) ++q;
                    const std::size_t past = q;
                    while (q < past + mixed && q + 1 < limit && !(fog_range(sample(q, k)) && goes_on(q + 1, k))) ++q;
                    if (q + 1 < limit && q < mark + widest_print + mixed && fog_range(sample(q, k)) &&
                        goes_on(q + 1, k)) {
                        d = q + 1;
                        continue;
                    }
                }
                break;
            }
        }
        starts.push_back(static_cast<float>(first));
        ends.push_back(static_cast<float>(d));
    }
    if (ends.size() < 8) return std::nullopt;
    std::vector<float> sorted = ends;
    const float lo = value_at_fraction(sorted, 0.1f), hi = value_at_fraction(sorted, 0.9f);
    const auto start = static_cast<std::size_t>(value_at_fraction(starts, 0.5f));
    const auto end = static_cast<std::size_t>(value_at_fraction(ends, 0.5f));
    // The fog may run on smoothly into a thin picture along part of the
    // side, hiding the edge there: such a rebate's edge is straight
    // wherever it shows (from the places that end soonest to the median),
    // and it must lie at the width of a straight edge across from it (see
    // `find_evidence`).
    const float mid = value_at_fraction(sorted, 0.5f);
    hidden = !(hi - lo <= straight_lines);
    if ((hidden && !(mid - lo <= straight_lines)) || end < start + 2) return std::nullopt;
    // Its samples, short of the inner edge's spread.
    const std::size_t inner = static_cast<std::size_t>(std::max(lo, static_cast<float>(start + 1)));
    std::vector<float> v, second;
    std::size_t within = 0, total = 0;
    for (std::size_t d = start; d < inner; ++d) {
        float before = std::numeric_limits<float>::quiet_NaN(), last = before;
        for (std::size_t k = from + margin; k < to - margin; ++k) {
            const float x = sample(d, k);
            if (!std::isfinite(x)) continue;
            if (near_lit(d, k) || sample(d, k) < base - deepest_fog) {
                // Past a hole, the fog's second steps start anew.
                before = last = std::numeric_limits<float>::quiet_NaN();
                continue;
            }
            ++total;
            within += fog_range(x) ? 1 : 0;
            v.push_back(x);
            if (std::isfinite(before)) second.push_back(std::fabs(x - 2.0f * last + before));
            before = last;
            last = x;
        }
    }
    if (v.size() < 16 || second.empty() || static_cast<float>(within) < fog_share * static_cast<float>(total))
        return std::nullopt;
    const float p10 = value_at_fraction(v, 0.1f), p90 = value_at_fraction(v, 0.9f);
    const float top = value_at_fraction(v, 0.999f);
    const float spread = p90 - p10;
    const bool blotchy = spread > band && base - p90 <= spread + band && top <= base + band;
    const bool smooth = value_at_fraction(second, 0.5f) <= smooth_second_steps * second_step_per_sigma * levels.grain;
    if (!blotchy || !smooth) return std::nullopt;
    Rebate r;
    r.start = start;
    r.width = end - at;
    r.signs.fogged = true;
    r.signs.straight = true;
    r.signs.base_level = std::count(levels.base->sides.begin(), levels.base->sides.end(), true) >= 2;
    return r;
}

}  // namespace

Evidence find_evidence(const LevelField& field, const ScanLevels& read) {
    Evidence out;
    ScanLevels levels = read;
    const std::size_t nx = field.nx, ny = field.ny;
    out.film = {0, 0, nx, ny};
    if (nx < 8 || ny < 8) return out;

    // From the levels: the light and holder along each side, read over the
    // middle of the side; then every line classed over the film's span, and
    // the runs of light and holder lines from each side read again, until
    // the film's extent holds.
    for (const Side s : sides) {
        const std::size_t light = levels.light_depth[index(s)];
        const std::size_t held =
            levels.holder && levels.holder->sides[index(s)] ? levels.edges[index(s)].depth : std::size_t{0};
        out.light.depth[index(s)] = light;
        out.holder.depth[index(s)] = held;
        set_inset(out.film, s, std::min(light + held, (along_columns(s) ? nx : ny) / 3), nx, ny);
    }
    const auto read_axes = [&](const Extent& over) {
        out.columns = classify_axis(field, levels, true, over.y0, over.y1);
        out.rows = classify_axis(field, levels, false, over.x0, over.x1);
    };
    for (int round = 0; round < 3; ++round) {
        read_axes(out.film);
        Extent film{0, 0, nx, ny};
        for (const Side s : sides) {
            const ClassedAxis& axis = axis_of(out, s);
            const std::size_t n = axis.classes.size();
            const std::size_t limit = n / 3, mixed = mixed_lines(n);
            const std::size_t light =
                run_in(axis, s, 0, limit, mixed, [](LineClass c) { return c == LineClass::Light; });
            // The holder past the light, a ring of mixed lines between them.
            // Holder lines at the scan's edge read as a bar where a line or two
            // of the light's soft edge lie past them.
            const auto holder_line = [](LineClass c) { return c == LineClass::Holder || c == LineClass::Bar; };
            std::size_t start = light;
            while (start < light + mixed && start < limit && !holder_line(class_in(axis, s, start))) ++start;
            if (start >= limit || !holder_line(class_in(axis, s, start))) start = light;
            const std::size_t held = start < limit && holder_line(class_in(axis, s, start))
                                         ? run_in(axis, s, start, limit, mixed, holder_line)
                                         : 0;
            out.light.depth[index(s)] = light;
            out.holder.depth[index(s)] = held == 0 ? 0 : start - light + held;
            set_inset(film, s, light + out.holder.depth[index(s)], nx, ny);
        }
        if (film == out.film) break;
        out.film = film;
    }

    // Film base along the inner edge of a holder side.
    for (const Side s : sides) {
        out.holder.sides[index(s)] = out.holder.depth[index(s)] > 0;
        if (!out.holder.sides[index(s)]) continue;
        const ClassedAxis& axis = axis_of(out, s);
        const std::size_t at = inset_of(out.film, s, nx, ny);
        for (std::size_t d = at; d < at + mixed_lines(axis.classes.size()) + 1 && d < axis.classes.size(); ++d) {
            if (class_in(axis, s, d) == LineClass::Base || class_in(axis, s, d) == LineClass::HoleRow)
                out.holder.base_inside = true;
        }
    }
    const auto& hs = out.holder.sides;
    out.holder.holds = (hs[0] && hs[1]) || (hs[2] && hs[3]) || out.holder.base_inside;
    if (!out.holder.holds && (hs[0] || hs[1] || hs[2] || hs[3])) {
        // A dark band along one side, with picture right inside it, holds
        // nothing: the film runs on to the light or the scan's edge.
        out.holder = Holder{};
        levels.holder.reset();
        for (const Side s : sides) set_inset(out.film, s, out.light.depth[index(s)], nx, ny);
        read_axes(out.film);
    }

    // Bars inside the film: runs of holder lines with film on both sides.
    for (const bool columns : {true, false}) {
        const ClassedAxis& axis = columns ? out.columns : out.rows;
        const std::size_t lo = columns ? out.film.x0 : out.film.y0, hi = columns ? out.film.x1 : out.film.y1;
        const std::size_t centre = (columns ? nx : ny) / 2;
        for (std::size_t k = lo; k < hi;) {
            if (axis.classes[k] != LineClass::Bar) {
                ++k;
                continue;
            }
            std::size_t e = k;
            while (e < hi && axis.classes[e] == LineClass::Bar) ++e;
            if (k > lo && e < hi) {
                const Side toward =
                    e <= centre ? (columns ? Side::Left : Side::Top) : (columns ? Side::Right : Side::Bottom);
                out.bars.push_back({columns, {k, e}, toward});
            }
            k = e;
        }
    }

    // The piece of film the frame lies in: between the bars nearest the
    // scan's centre on either side.
    Extent piece = out.film;
    for (const Bar& b : out.bars) {
        const std::size_t centre = (b.columns ? nx : ny) / 2;
        if (b.lines.end <= centre) {
            std::size_t& edge = b.columns ? piece.x0 : piece.y0;
            edge = std::max(edge, b.lines.end);
        } else if (b.lines.start > centre) {
            std::size_t& edge = b.columns ? piece.x1 : piece.y1;
            edge = std::min(edge, b.lines.start);
        }
    }

    out.piece = piece;
    // Rebates: from each side of the piece inward, lines of film base and
    // of sprocket holes (and edge print between them), past a line or two
    // of the film's soft edge.
    for (const Side s : sides) {
        const ClassedAxis& axis = axis_of(out, s);
        const std::size_t n = axis.classes.size();
        const std::size_t at = inset_of(piece, s, nx, ny);
        const std::size_t limit = std::min(n, at + n / 3), mixed = mixed_lines(n);
        const auto base_like = [](LineClass c) { return c == LineClass::Base || c == LineClass::HoleRow; };
        const auto rebate_like = [&](LineClass c) { return base_like(c) || c == LineClass::Print; };
        std::size_t start = at;
        while (start < at + mixed && start < limit && !base_like(class_in(axis, s, start))) ++start;
        if (start >= limit || !base_like(class_in(axis, s, start))) continue;
        // Print lines count only between lines of base or holes.
        std::size_t width = run_in(axis, s, start, limit, mixed, rebate_like);
        // A row of holes has rounded ends: the lines across its corners
        // read as neither base nor holes. Up to half as many lines as the
        // row holds are passed over on either side of it, where base or
        // holes go on past them.
        for (;;) {
            const std::size_t end = start + width;
            std::size_t q = end;
            while (q < limit && !rebate_like(class_in(axis, s, q))) ++q;
            if (q == end || q >= limit) break;
            // The row of holes the corners belong to: past them, or just
            // before them.
            std::size_t row = 0;
            if (class_in(axis, s, q) == LineClass::HoleRow) {
                for (std::size_t h = q; h < limit && class_in(axis, s, h) == LineClass::HoleRow; ++h) ++row;
            } else {
                for (std::size_t h = end; h > start && class_in(axis, s, h - 1) == LineClass::HoleRow; --h) ++row;
            }
            if (row == 0 || 2 * (q - end) > row) break;
            width = q - start + run_in(axis, s, q, limit, mixed, rebate_like);
        }
        while (width > 0 && !base_like(class_in(axis, s, start + width - 1))) --width;
        Rebate r;
        r.start = start;
        r.width = start - at + width;
        for (std::size_t d = start; d < start + width; ++d) {
            const LineClass c = class_in(axis, s, d);
            r.signs.holes = r.signs.holes || c == LineClass::HoleRow;
            r.signs.print = r.signs.print || c == LineClass::Print;
        }
        r.signs.base_level = levels.base && std::count(levels.base->sides.begin(), levels.base->sides.end(), true) >= 2;
        r.signs.straight = end_spread(field, levels, piece, s, start - at, width) <= straight_lines;
        out.rebates[index(s)] = r;
        // Rows of holes inside it.
        std::size_t first = 0, last = 0;
        bool any = false;
        for (std::size_t d = start; d < start + width; ++d) {
            if (class_in(axis, s, d) != LineClass::HoleRow) continue;
            if (!any) first = d;
            last = d;
            any = true;
        }
        if (any) {
            const std::size_t a = low_side(s) ? first : n - 1 - last, b = low_side(s) ? last + 1 : n - first;
            out.holes.push_back({s, {a, b}, 0.0f});
        }
    }

    // Fogged rebates, where another side's rebate shows the film base, or
    // a gap between two frames does.
    if (std::any_of(out.rebates.begin(), out.rebates.end(), [](const auto& r) { return r.has_value(); }) ||
        (levels.base && levels.base->gap)) {
        std::array<std::optional<Rebate>, 4> fogged{};
        std::array<bool, 4> hidden{};
        for (const Side s : sides) {
            if (out.rebates[index(s)]) continue;
            const std::size_t n = axis_of(out, s).classes.size();
            const std::size_t at = inset_of(piece, s, nx, ny);
            bool h = false;
            fogged[index(s)] = fogged_rebate(field, levels, piece, s, at, std::min(n, at + n / 3), mixed_lines(n), h);
            hidden[index(s)] = h;
        }
        for (const Side s : sides)
            if (fogged[index(s)] && !hidden[index(s)]) out.rebates[index(s)] = fogged[index(s)];
        // One whose edge the fog hides along part of the side: at the width
        // of the straight edge across from it.
        for (const Side s : sides) {
            const auto& across = out.rebates[index(opposite(s))];
            if (!fogged[index(s)] || !hidden[index(s)] || !across || hidden[index(opposite(s))]) continue;
            const float w = static_cast<float>(fogged[index(s)]->width), a = static_cast<float>(across->width);
            if (across->signs.straight && std::fabs(w - a) <= straight_lines) out.rebates[index(s)] = fogged[index(s)];
        }
    }

    // Gaps between frames touching on the strip: a band of base across the
    // piece, meeting its rebates at both ends, with the main part of the
    // film whole on one side (ending on a rebate, the holder or light at its
    // far end) and only a sliver of the next frame on the other, no rebate
    // of its own at its outer end.
    for (const bool columns : {true, false}) {
        const ClassedAxis& axis = columns ? out.columns : out.rows;
        const std::size_t lo = columns ? piece.x0 : piece.y0, hi = columns ? piece.x1 : piece.y1;
        if (hi - lo < 10) continue;
        const Side low = columns ? Side::Left : Side::Top, high = columns ? Side::Right : Side::Bottom;
        const Side across_lo = columns ? Side::Top : Side::Left, across_hi = columns ? Side::Bottom : Side::Right;
        if (!out.rebates[index(across_lo)] || !out.rebates[index(across_hi)]) continue;
        const std::size_t length = hi - lo;
        const std::size_t inner_lo = lo + (out.rebates[index(low)] ? out.rebates[index(low)]->width : 0);
        const std::size_t inner_hi = hi - (out.rebates[index(high)] ? out.rebates[index(high)]->width : 0);
        for (std::size_t k = inner_lo; k < inner_hi;) {
            if (axis.classes[k] != LineClass::Base) {
                ++k;
                continue;
            }
            std::size_t e = k;
            while (e < inner_hi && axis.classes[e] == LineClass::Base) ++e;
            if (static_cast<float>(e - k) > widest_gap * static_cast<float>(length)) {
                k = e;
                continue;
            }
            // Which side is the sliver: the shorter one.
            const bool sliver_low = k - lo < hi - e;
            const std::size_t sliver = sliver_low ? k - lo : hi - e;
            const Side toward = sliver_low ? low : high;
            const Side far = sliver_low ? high : low;
            const bool whole =
                out.rebates[index(far)].has_value() || inset_of(piece, far, nx, ny) > out.light.depth[index(far)];
            // The sliver holds picture only: no line of base in it.
            bool bare = true;
            const std::size_t s0 = sliver_low ? lo : e, s1 = sliver_low ? k : hi;
            for (std::size_t q = s0; q < s1; ++q) bare = bare && axis.classes[q] == LineClass::Picture;
            if (whole && bare && sliver > 0 &&
                static_cast<float>(sliver) <= widest_sliver * static_cast<float>(length)) {
                out.gaps.push_back({columns, {k, e}, toward, sliver});
            }
            k = e;
        }
    }
    return out;
}

}  // namespace corvel_engine::analysis::reading
