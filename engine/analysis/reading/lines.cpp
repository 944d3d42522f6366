#include "engine/analysis/reading/lines.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/analysis/select.hpp"
#include "engine/analysis/sprocket_holes.hpp"

namespace corvel_engine::analysis::reading {

namespace {

// A line is of one material when nine samples in ten are: a line of the
// film base may carry dust, a speck of edge print or the soft edge of what
// lies beside it in the rest.
constexpr float one_material = 0.9f;
// A line's ends, where the rebates along it lie: its first and last 3 %, at
// least two samples (a 35 mm frame's rebates are 3 % of its length or more).
constexpr float end_share = 0.03f;
// A rebate's line crosses the rebates along the other two sides at its
// ends: 35 mm film's 5.5 mm of its 35 mm at each end, under a sixth. Fog
// there leaves them denser than the base.
constexpr std::size_t across_ends = 6;

// Edge print covers under three fifths of its lines (marks of 0.8 mm every
// 1.3 mm in groups): the rest, two fifths or more, is film base. No light
// shines through it.
constexpr float least_print_base = 0.4f;
constexpr float least_light = 0.05f;

}  // namespace

std::pair<std::size_t, std::size_t> LevelField::position(bool columns, std::size_t line, std::size_t k) const {
    // A row's far end lies `turn` rows lower per sample; a column's far end
    // lies as many columns to the left.
    const std::size_t len = length(columns);
    const auto count = static_cast<std::ptrdiff_t>(lines(columns));
    const float centre = 0.5f * static_cast<float>(len - 1);
    const float offset = (columns ? -turn : turn) * (static_cast<float>(k) - centre);
    const auto at = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(line) + std::lround(offset), 0, count - 1));
    return columns ? std::pair{at, k} : std::pair{k, at};
}

float LevelField::along(bool columns, std::size_t line, std::size_t k) const {
    const auto [i, j] = position(columns, line, k);
    return at(i, j);
}

void LevelField::read(bool columns, std::size_t line, std::size_t from, std::size_t to, std::vector<float>& out) const {
    out.clear();
    if (to <= from) return;
    out.reserve(to - from);
    if (turn == 0.0f) {
        for (std::size_t k = from; k < to; ++k) out.push_back(columns ? at(line, k) : at(k, line));
        return;
    }
    for (std::size_t k = from; k < to; ++k) out.push_back(along(columns, line, k));
}

Spread spread_of(std::vector<float>& values) {
    std::erase_if(values, [](float v) { return !std::isfinite(v); });
    if (values.empty()) return {};
    Spread s;
    // The median's selection leaves the list parted about it: the tenths
    // are selected on their own side of it.
    const std::size_t n = values.size();
    const std::size_t mid = rank_at_fraction(n, 0.5f);
    const std::size_t low = rank_at_fraction(n, 0.1f), high = rank_at_fraction(n, 0.9f);
    const std::span<float> all(values);
    SelectScratch scratch;
    s.median = value_at_rank(all, mid, scratch);
    const float lo = low < mid ? value_at_rank(all.first(mid), low, scratch) : s.median;
    const float hi = high > mid ? value_at_rank(all.subspan(mid + 1), high - mid - 1, scratch) : s.median;
    s.spread = hi - lo;
    return s;
}

LineShares shares_of(std::span<const float> line, const ScanLevels& levels) {
    LineShares out;
    const float band = levels.base_band();
    const bool has_base = levels.base.has_value();
    const float base = has_base ? levels.base->level : 0.0f;
    const float light = levels.light ? *levels.light - band : std::numeric_limits<float>::infinity();
    const float holder_top = levels.holder ? levels.holder->top : -std::numeric_limits<float>::infinity();
    const float holder_floor = levels.holder ? levels.holder->floor : 0.0f;
    std::size_t at_light = 0, at_holder = 0, at_base = 0;
    std::vector<float> finite;
    finite.reserve(line.size());
    const auto on_base = [&](float v) { return has_base && std::fabs(v - base) <= band; };
    for (const float v : line) {
        if (!std::isfinite(v)) continue;
        finite.push_back(v);
        at_light += v >= light ? 1 : 0;
        at_holder += v <= holder_top && v >= holder_floor ? 1 : 0;
        at_base += on_base(v) ? 1 : 0;
    }
    out.count = finite.size();
    if (out.count == 0) return out;
    const auto n = static_cast<float>(out.count);
    out.light = static_cast<float>(at_light) / n;
    out.holder = static_cast<float>(at_holder) / n;
    out.base = static_cast<float>(at_base) / n;
    // The ends: any film base within the first and last 3 %.
    const std::size_t reach = std::min(
        line.size(), std::max<std::size_t>(2, static_cast<std::size_t>(end_share * static_cast<float>(line.size()))));
    for (std::size_t k = 0; k < reach; ++k) {
        out.base_ends[0] = out.base_ends[0] || on_base(line[k]);
        out.base_ends[1] = out.base_ends[1] || on_base(line[line.size() - 1 - k]);
    }
    // The middle, less the ends where the rebates across the line lie.
    const std::size_t end = line.size() / across_ends;
    std::size_t middle = 0, middle_at_base = 0;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const float v = line[k];
        if (!std::isfinite(v)) continue;
        if (k >= end && k + end < line.size()) {
            ++middle;
            middle_at_base += on_base(v) ? 1 : 0;
        } else {
            out.ends_clearer = out.ends_clearer || !has_base || v > base + band;
        }
    }
    out.middle_base = middle > 0 ? static_cast<float>(middle_at_base) / static_cast<float>(middle) : 0.0f;
    const Spread s = spread_of(finite);
    out.median = s.median;
    out.spread = s.spread;
    return out;
}

namespace {

// 35 mm holes are 2.8 mm long every 4.75 mm: a row of at least three of
// them as the sprocket-hole finder reads one (`holes::row_along`), covering
// up to four fifths of the line. The film between them lies at least 0.046
// decade under the light (no film base passes more than 90 % of it), and
// is flat: within twice the base band, or a holder's mottle.
constexpr std::size_t least_holes = 3;
constexpr float most_cover = 0.8f;
constexpr float under_light = 0.046f;
// A stretch of film between two holes is read for flatness where it holds
// this many samples or more past the holes' soft edges.
constexpr std::size_t least_stretch = 4;
// Each stretch may lie within twice the flat band about its own trend (the
// fog's bow over it), and its neighbouring samples within a quarter of the
// band of each other at the median: two sigma of a grain the band holds
// eight of.
constexpr float smooth_steps = 4.0f;

// P10 to P90 of values about the straight line through them (least
// squares).
float spread_about_trend(std::vector<float>& v) {
    const auto n = static_cast<double>(v.size());
    double mx = 0.0, my = 0.0;
    for (std::size_t k = 0; k < v.size(); ++k) {
        mx += static_cast<double>(k);
        my += v[k];
    }
    mx /= n;
    my /= n;
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t k = 0; k < v.size(); ++k) {
        sxy += (static_cast<double>(k) - mx) * (v[k] - my);
        sxx += (static_cast<double>(k) - mx) * (static_cast<double>(k) - mx);
    }
    const double slope = sxx > 0.0 ? sxy / sxx : 0.0;
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = static_cast<float>(v[k] - my - slope * (static_cast<double>(k) - mx));
    return spread_of(v).spread;
}

// The holes along a line whose samples at or over `light` are the light
// through them: the median level of the film between them, or none where
// the line crosses no row of holes.
std::optional<float> film_between_holes(std::span<const float> line, float light, float flat) {
    holes::HoleRow row;
    if (!holes::row_along(line, light, most_cover, row)) return std::nullopt;
    std::vector<float>& between = row.between;
    // The film between them, clearly under the light, and flat: its middle
    // 80 % along the whole line, or else each stretch between two holes
    // about its own straight trend (fog in a rebate, which varies in
    // blotches wider than a hole's pitch, leaves the base flat over each
    // stretch, where a picture's texture does not).
    const Spread s = spread_of(between);
    if (!(s.median <= light - under_light + flat)) return std::nullopt;
    if (s.spread <= flat) return s.median;
    std::size_t stretches = 0;
    std::vector<float> stretch, steps;
    for (std::size_t k = 1; k < row.runs.size(); ++k) {
        // Less a sample at each end, the holes' soft edges.
        const std::size_t from = row.runs[k - 1].end + 1, to = row.runs[k].start;
        if (to < from + least_stretch) continue;
        stretch.assign(line.begin() + static_cast<std::ptrdiff_t>(from),
                       line.begin() + static_cast<std::ptrdiff_t>(to - 1));
        if (std::any_of(stretch.begin(), stretch.end(), [](float v) { return !std::isfinite(v); })) return std::nullopt;
        for (std::size_t q = 1; q < stretch.size(); ++q) steps.push_back(std::fabs(stretch[q] - stretch[q - 1]));
        if (!(spread_about_trend(stretch) <= 2.0f * flat)) return std::nullopt;
        ++stretches;
    }
    if (stretches + 1 < least_holes) return std::nullopt;
    // Smooth as well: neighbours differ by the grain (a median step of
    // 0.95 sigma; `flat` is eight), where a picture's texture differs more.
    if (!(value_at_fraction(steps, 0.5f) <= flat / smooth_steps)) return std::nullopt;
    return s.median;
}

}  // namespace

bool crosses_holes(std::span<const float> line, const ScanLevels& levels) {
    if (!levels.light) return false;
    const float band = levels.base_band();
    const float mottle = levels.holder ? 2.0f * levels.holder->mottle : 0.0f;
    // The holes' light at the light's level less the band, or halfway down
    // to the film base where that lies further under it: a lamp's fall
    // left over along the line, or the light's grain spread by a file's
    // tone curve, stays clear of both.
    float lit = *levels.light - band;
    if (levels.base) lit = std::min(lit, 0.5f * (*levels.light + levels.base->level));
    return film_between_holes(line, lit, std::max(2.0f * band, mottle)).has_value();
}

std::optional<float> hole_light(std::span<const float> line, float grain) {
    std::vector<float> v(line.begin(), line.end());
    std::erase_if(v, [](float x) { return !std::isfinite(x); });
    if (v.size() < 4 * least_holes) return std::nullopt;
    const float top = value_at_fraction(v, 0.98f);
    // Halfway down to the film between the holes, which lies at least
    // `under_light` under them: the clearest of what lies that far under
    // the top but for a tenth (fog in the rebate varies it). A scan stored
    // with a gamma spreads the light's grain and the step down to the film
    // alike, so that halfway stays clear of both.
    std::vector<float> under;
    for (const float x : v)
        if (x <= top - under_light) under.push_back(x);
    if (under.size() < 4) return std::nullopt;
    const float light = 0.5f * (top + value_at_fraction(under, 0.9f));
    if (!film_between_holes(line, light, 8.0f * grain)) return std::nullopt;
    std::vector<float> lit;
    for (const float x : line)
        if (x >= light) lit.push_back(x);
    return value_at_fraction(lit, 0.5f);
}

LineClass classify(std::span<const float> line, const ScanLevels& levels) {
    return classify(line, levels, shares_of(line, levels));
}

LineClass classify(std::span<const float> line, const ScanLevels& levels, const LineShares& s) {
    if (s.count == 0) return LineClass::Picture;
    if (s.light >= one_material) return LineClass::Light;
    // A line of base whose ends cross fogged rebates, denser than the base.
    if (s.base >= one_material || (s.middle_base >= one_material && !s.ends_clearer)) return LineClass::Base;
    if (s.holder >= one_material && !s.base_ends[0] && !s.base_ends[1]) return LineClass::Holder;
    if (crosses_holes(line, levels)) return LineClass::HoleRow;
    if (s.base >= least_print_base && s.light < least_light) return LineClass::Print;
    return LineClass::Picture;
}

ClassedAxis classify_axis(const LevelField& field, const ScanLevels& levels, bool columns, std::size_t from,
                          std::size_t to) {
    ClassedAxis out;
    out.columns = columns;
    out.from = from;
    out.to = to;
    const std::size_t n = field.lines(columns);
    out.classes.resize(n, LineClass::Picture);
    out.shares.resize(n);
    std::vector<float> values;
    for (std::size_t line = 0; line < n; ++line) {
        field.read(columns, line, from, to, values);
        out.shares[line] = shares_of(values, levels);
        out.classes[line] = classify(values, levels, out.shares[line]);
    }
    // Holder lines with film on both sides, away from the scan's edges: a
    // bar between two frames.
    const auto film = [](LineClass c) {
        return c == LineClass::Picture || c == LineClass::Base || c == LineClass::HoleRow || c == LineClass::Print;
    };
    for (std::size_t k = 0; k < n;) {
        if (out.classes[k] != LineClass::Holder) {
            ++k;
            continue;
        }
        std::size_t e = k;
        while (e < n && out.classes[e] == LineClass::Holder) ++e;
        if (k > 0 && e < n && film(out.classes[k - 1]) && film(out.classes[e]))
            std::fill(out.classes.begin() + static_cast<std::ptrdiff_t>(k),
                      out.classes.begin() + static_cast<std::ptrdiff_t>(e), LineClass::Bar);
        k = e;
    }
    return out;
}

}  // namespace corvel_engine::analysis::reading
