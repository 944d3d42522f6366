#include "engine/analysis/roll.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/numeric.hpp"

namespace corvel_engine::analysis {

namespace {

// A pooled fit needs frames measured on this many straight-line samples.
constexpr double min_pool_samples = 1000.0;

bool clean_border(const Analysis& a) {
    return std::none_of(a.warnings.begin(), a.warnings.end(), [](AnalysisWarning w) {
        return w == AnalysisWarning::NoFilmBorder || w == AnalysisWarning::BaseNearClipping;
    });
}

// The frames with a clean border, or all frames when none has one.
std::vector<const Analysis*> chosen(std::span<const Analysis> analyses) {
    std::vector<const Analysis*> out;
    for (const Analysis& a : analyses) {
        if (clean_border(a)) out.push_back(&a);
    }
    if (out.empty()) {
        for (const Analysis& a : analyses) out.push_back(&a);
    }
    return out;
}

// The value of rank round((n - 1) / 2), halves away from zero; `values` is not empty.
float median(std::vector<float> values) {
    const auto rank = static_cast<std::size_t>(num::round_half_away(static_cast<double>(values.size() - 1) / 2.0));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end(),
                     [](float a, float b) { return num::total_less(a, b); });
    return values[rank];
}

Rgb channel_medians(const std::vector<const Analysis*>& frames, Rgb Analysis::*field) {
    std::vector<float> r, g, b;
    for (const Analysis* a : frames) {
        r.push_back((a->*field).r);
        g.push_back((a->*field).g);
        b.push_back((a->*field).b);
    }
    return {median(std::move(r)), median(std::move(g)), median(std::move(b))};
}

// Each finite slope held within 0.5..1.8 (a non-finite one counts as 1), then
// divided by the mean of the three.
Rgb normalise(Rgb s) {
    const auto hold = [](float v) { return std::isfinite(v) ? num::clamp(v, 0.5f, 1.8f) : 1.0f; };
    s = {hold(s.r), hold(s.g), hold(s.b)};
    const float mean = (s.r + s.g + s.b) / 3.0f;
    return {s.r / mean, s.g / mean, s.b / mean};
}

}  // namespace

std::optional<Rgb> roll_base(std::span<const Analysis> analyses) {
    if (analyses.empty()) return std::nullopt;
    return channel_medians(chosen(analyses), &Analysis::base);
}

std::optional<float> roll_range(std::span<const Analysis> analyses) {
    std::vector<float> ranges;
    for (const Analysis* a : chosen(analyses)) {
        const float range = ((a->white.r - a->black.r) + (a->white.g - a->black.g) + (a->white.b - a->black.b)) / 3.0f;
        if (std::isfinite(range) && range > 0.0f) ranges.push_back(range);
    }
    if (ranges.empty()) return std::nullopt;
    return median(std::move(ranges));
}

std::optional<Rgb> roll_slopes_median(std::span<const Analysis> analyses) {
    if (analyses.empty()) return std::nullopt;
    return normalise(channel_medians(chosen(analyses), &Analysis::slopes));
}

std::optional<Rgb> roll_slopes(std::span<const Analysis> analyses) {
    std::vector<const SlopeStats*> pool;
    for (const Analysis& a : analyses) {
        if (clean_border(a) && a.slope_stats && a.slope_stats->n >= min_pool_samples) pool.push_back(&*a.slope_stats);
    }
    if (!pool.empty() && 2 * pool.size() >= analyses.size()) {
        // One straight-line fit of every channel's density against the common
        // variable, over all pooled frames together.
        double sxx = 0.0;
        std::array<double, 3> sxy{};
        for (const SlopeStats* st : pool) {
            const double n = std::max(st->n, 1.0);
            sxx += st->sum_mm - st->sum_m * st->sum_m / n;
            for (std::size_t c = 0; c < 3; ++c) sxy[c] += st->sum_dm[c] - st->sum_m * st->sum_d[c] / n;
        }
        if (sxx > 1e-9) {
            return normalise({static_cast<float>(sxy[0] / sxx), static_cast<float>(sxy[1] / sxx),
                              static_cast<float>(sxy[2] / sxx)});
        }
    }
    return roll_slopes_median(analyses);
}

}  // namespace corvel_engine::analysis
