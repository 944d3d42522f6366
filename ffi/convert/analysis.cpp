/*
 * Rebuilds analysis results field by field between the bridge's records and the engine's types, in
 * both directions. Colours and rectangles go through small helpers, matrices and masks through the
 * settings conversions. The bridge holds matrices and per-channel sums as lists of free length
 * while the engine's are fixed, so lengths are tested on the way in and need no test on the way
 * out.
 */
#include "ffi/convert/analysis.hpp"

#include <algorithm>

#include "ffi/convert/settings.hpp"

namespace corvel_engine::ffi::convert {

namespace {

corvel_engine::Rgb engine_rgb(const Rgb& c) {
    return {c.r, c.g, c.b};
}
Rgb bridge_rgb(const corvel_engine::Rgb& c) {
    return {c.r, c.g, c.b};
}

// An unset rectangle stays unset; corners are copied with no check of their order.
std::optional<settings::CropRect> engine_rect(const std::optional<CropRect>& r) {
    if (!r) return std::nullopt;
    return settings::CropRect{r->x0, r->y0, r->x1, r->y1};
}

std::optional<CropRect> bridge_rect(const std::optional<settings::CropRect>& r) {
    if (!r) return std::nullopt;
    return CropRect{r->x0, r->y0, r->x1, r->y1};
}

}  // namespace

analysis::Analysis to_engine(const Analysis& a) {
    analysis::Analysis out;
    out.base = engine_rgb(a.base);
    out.black = engine_rgb(a.black);
    out.white = engine_rgb(a.white);
    out.auto_exposure = a.auto_exposure;
    out.frame = engine_rect(a.frame);
    out.neutral_shift = engine_rgb(a.neutral_shift);
    out.slopes = engine_rgb(a.slopes);
    out.density_matrix = mat3(a.density_matrix).value_or(analysis::identity3);
    out.warnings.reserve(a.warnings.size());
    // Warnings cross by number, so both enums must give a warning the same value; a change to one
    // has to be made to the other.
    for (const AnalysisWarning w : a.warnings) out.warnings.push_back(static_cast<analysis::AnalysisWarning>(w));
    // The length tests come first because `copy_n` reads 3 values whatever the list holds. With 2
    // values in `sum_d` the statistics are left out whole, `n` included, rather than half filled.
    if (a.slope_stats && a.slope_stats->sum_d.size() == 3 && a.slope_stats->sum_dm.size() == 3) {
        analysis::SlopeStats s;
        s.n = a.slope_stats->n;
        s.sum_m = a.slope_stats->sum_m;
        s.sum_mm = a.slope_stats->sum_mm;
        std::copy_n(a.slope_stats->sum_d.begin(), 3, s.sum_d.begin());
        std::copy_n(a.slope_stats->sum_dm.begin(), 3, s.sum_dm.begin());
        out.slope_stats = s;
    }
    out.auto_color = engine_rgb(a.auto_color);
    out.picture = engine_rect(a.picture);
    return out;
}

Analysis to_bridge(const analysis::Analysis& a) {
    Analysis out;
    out.base = bridge_rgb(a.base);
    out.black = bridge_rgb(a.black);
    out.white = bridge_rgb(a.white);
    out.auto_exposure = a.auto_exposure;
    out.frame = bridge_rect(a.frame);
    out.neutral_shift = bridge_rgb(a.neutral_shift);
    out.slopes = bridge_rgb(a.slopes);
    // `flat3` writes 9 values, so this list passes the count test in `to_engine` on its way back.
    out.density_matrix = flat3(a.density_matrix);
    out.warnings.reserve(a.warnings.size());
    for (const analysis::AnalysisWarning w : a.warnings) out.warnings.push_back(static_cast<AnalysisWarning>(w));
    if (a.slope_stats) {
        const analysis::SlopeStats& s = *a.slope_stats;
        out.slope_stats =
            SlopeStats{s.n, s.sum_m, s.sum_mm, {s.sum_d.begin(), s.sum_d.end()}, {s.sum_dm.begin(), s.sum_dm.end()}};
    }
    out.auto_color = bridge_rgb(a.auto_color);
    out.picture = bridge_rect(a.picture);
    return out;
}

std::vector<analysis::Analysis> to_engine(const std::vector<Analysis>& list) {
    std::vector<analysis::Analysis> out;
    out.reserve(list.size());
    for (const Analysis& a : list) out.push_back(to_engine(a));
    return out;
}

DustCandidate to_bridge(const dust::DustCandidate& c) {
    DustCandidate out{c.x, c.y, c.radius, c.strength, std::nullopt};
    // A candidate without a mask keeps the `nullopt` set above.
    if (c.mask) out.mask = to_bridge(*c.mask);
    return out;
}

}  // namespace corvel_engine::ffi::convert
