/*
 * Turns a colour negative's density samples into its analysis. The samples are reduced to sums,
 * from which a slope per channel against the mean density is fitted and blended with a prior. The
 * same samples are then divided by the chosen slopes, and black, white, medians and colour
 * correction are read from the results, so the slopes must be settled first. Black and white give
 * the range that scales the later corrections.
 */
#include "engine/analysis/slope_stats.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/analysis/base.hpp"
#include "engine/analysis/negative.hpp"
#include "engine/analysis/select.hpp"
#include "engine/core/numeric.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"
#include "engine/stock/stock.hpp"

namespace corvel_engine::analysis {

namespace {

constexpr float stop_density = 0.18061802f;  // see the direct method
// White is kept at least this far over black, since the range between them is a divisor later:
// black 0.40 with a measured white of 0.42 gives 0.45.
constexpr float min_range = 0.05f;
constexpr float fit_floor = 0.25f;            // mean densities at or below this stay out of the fit
constexpr double min_fitted = 1000.0;

float hold_slope(float v) { return std::isfinite(v) ? num::clamp(v, 0.5f, 1.8f) : 1.0f; }

Rgb mean_one(const Rgb& t) {
    const float mean = ((t.r + t.g) + t.b) / 3.0f;
    return {t.r / mean, t.g / mean, t.b / mean};
}

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

SlopeStats SlopeStats::from_densities(std::span<const std::array<float, 3>> triples) {
    SlopeStats st;
    for (const auto& d : triples) {
        const float m = ((d[0] + d[1]) + d[2]) / 3.0f;
        // Written as a negation so that a NaN mean is dropped too and cannot spoil the sums.
        if (!(m > fit_floor)) continue;
        const double md = m;
        st.n += 1.0;
        st.sum_m += md;
        st.sum_mm += md * md;
        for (std::size_t c = 0; c < 3; ++c) {
            st.sum_d[c] += static_cast<double>(d[c]);
            st.sum_dm[c] += static_cast<double>(d[c]) * md;
        }
    }
    return st;
}

SlopeStats::Centered SlopeStats::centered() const {
    // With no samples the sums are zero, and dividing by 1 keeps the results zero instead of NaN.
    const double count = std::fmax(n, 1.0);
    Centered c;
    c.sxx = sum_mm - sum_m * sum_m / count;
    for (std::size_t i = 0; i < 3; ++i) c.sxy[i] = sum_dm[i] - sum_m * sum_d[i] / count;
    return c;
}

Rgb SlopeStats::slopes_toward(const Rgb& prior) const {
    const Centered c = centered();
    if (n < min_fitted || !(c.sxx > 1e-9)) return mean_one({hold_slope(prior.r), hold_slope(prior.g), hold_slope(prior.b)});
    // The raw slopes already average one, because m is the mean of the channels; clamping can
    // break that, hence the rescaling.
    const Rgb s = mean_one({hold_slope(static_cast<float>(c.sxy[0] / c.sxx)),
                            hold_slope(static_cast<float>(c.sxy[1] / c.sxx)),
                            hold_slope(static_cast<float>(c.sxy[2] / c.sxx))});
    // The prior weighs 0.5 when the standard deviation of m is 0.3.
    const double var = (sum_mm - sum_m * sum_m / n) / n;
    // A wider spread trusts the fit more: a deviation of 0.6 gives variance 0.36 and w = 0.2, so
    // prior 1.2 and fitted 1.0 blend to 1.04.
    const auto w = static_cast<float>(0.09 / (var + 0.09));
    const auto blend = [&](float p, float m) { return hold_slope(p * w + m * (1.0f - w)); };
    return mean_one({blend(prior.r, s.r), blend(prior.g, s.g), blend(prior.b, s.b)});
}

Analysis film_border_process2(const image::Image& image, const settings::ConversionSettings& settings,
                              const Rgb& b, const FrameRect& frame, const Mat3f& m,
                              std::vector<AnalysisWarning> warnings, std::optional<settings::CropRect> picture) {
    const std::vector<std::array<float, 3>> p = density_samples(image, frame, settings.analysis_margin, b, false);
    const SlopeStats stats = SlopeStats::from_densities(p);
    std::optional<std::string_view> stock;
    if (settings.film_stock) stock = *settings.film_stock;
    const Rgb prior = stock::slope_prior(stock, settings.profile.light);
    // Slopes given in the settings replace the fitted ones, yet the sums are still gathered and
    // returned.
    const Rgb s = settings.slopes ? normalize_slopes(*settings.slopes) : stats.slopes_toward(prior);

    // With a density matrix the slopes divide its columns; otherwise each channel.
    const bool identity = is_identity(m);
    Mat3f mp = identity3;
    if (!identity) {
        const float sl[3] = {s.r, s.g, s.b};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) mp[i][j] = m[i][j] / sl[j];
        }
    }
    const auto corrected = [&](const Rgb& d) {
        return identity ? Rgb{d.r / s.r, d.g / s.g, d.b / s.b} : mat_vec(mp, d);
    };
    std::vector<float> vr, vg, vb, mean;
    vr.reserve(p.size());
    vg.reserve(p.size());
    vb.reserve(p.size());
    mean.reserve(p.size());
    for (const auto& d : p) {
        const Rgb v = corrected({d[0], d[1], d[2]});
        vr.push_back(v.r);
        vg.push_back(v.g);
        vb.push_back(v.b);
        mean.push_back(((v.r + v.g) + v.b) / 3.0f);
    }

    // The percentiles as `percentile` takes them, read without reordering.
    const auto fraction = [](float percent) { return num::clamp(percent, 0.0f, 100.0f) / 100.0f; };
    const std::array<float, 2> points{fraction(settings.black_percentile), fraction(settings.white_percentile)};
    // With a roll range only the black point is read, so at_points[1] exists only in the other
    // branch below. An empty list still yields a zero per fraction.
    const std::vector<float> at_points =
        values_at_fractions(mean, std::span<const float>(points.data(), settings.roll_range ? 1 : 2));
    const float bm = at_points[0];
    float wm = 0.0f;
    if (settings.roll_range) {
        wm = bm + num::fmax(*settings.roll_range, min_range);
    } else {
        wm = num::fmax(at_points[1], bm + min_range);
    }

    Analysis a;
    if (identity) {
        // Multiplying by the slopes undoes the correction, giving densities of each channel; with
        // a matrix the points stay on the corrected scale.
        a.black = {bm * s.r, bm * s.g, bm * s.b};
        a.white = {wm * s.r, wm * s.g, wm * s.b};
    } else {
        a.black = {bm, bm, bm};
        a.white = {wm, wm, wm};
    }
    // The channel lists must keep their order here, as the colour loop below pairs them with
    // `mean` by index.
    const float med_r = value_at_fraction_of(vr, 0.5f);
    const float med_g = value_at_fraction_of(vg, 0.5f);
    const float med_b = value_at_fraction_of(vb, 0.5f);
    const float range = wm - bm;
    const float strength = settings.auto_exposure ? *settings.auto_exposure / 100.0f : 0.6f;

    if (settings.neutral_point) {
        const Rgb mn = mean_around(image, settings.neutral_point->x, settings.neutral_point->y);
        const Rgb dn{std::log10(b.r / num::fmax(mn.r, 1e-6f)), std::log10(b.g / num::fmax(mn.g, 1e-6f)),
                     std::log10(b.b / num::fmax(mn.b, 1e-6f))};
        const Rgb v = corrected(dn);
        const Rgb nn{(v.r - bm) / range, (v.g - bm) / range, (v.b - bm) / range};
        const float avg = ((nn.g + nn.r) + nn.b) / 3.0f;
        // Shifts that bring the picked spot's channels to their average: 0.5, 0.4, 0.6 give 0,
        // 0.1, -0.1.
        a.neutral_shift = {avg - nn.r, avg - nn.g, avg - nn.b};
    } else {
        // A weak pull of each channel's mean excess density over the mean of the three.
        const float sc = num::clamp(settings.auto_color.value_or(25.0f), 0.0f, 100.0f) / 100.0f;
        double acc[3] = {0.0, 0.0, 0.0};
        std::size_t count = 0;
        for (std::size_t i = 0; i < mean.size(); ++i) {
            if (!(mean[i] > fit_floor)) continue;
            acc[0] += static_cast<double>(vr[i] - mean[i]);
            acc[1] += static_cast<double>(vg[i] - mean[i]);
            acc[2] += static_cast<double>(vb[i] - mean[i]);
            ++count;
        }
        if (!mean.empty() && count >= 1000 && sc != 0.0f) {
            const auto pull = [&](double sum) {
                // Negated to pull against the cast: a channel 0.06 over the mean, with range 1.2
                // and sc 0.25, gets -0.0125.
                const auto excess = static_cast<float>(-sum / static_cast<double>(count));
                return finite_or_zero(num::clamp((excess / range) * sc, -0.1f, 0.1f));
            };
            a.auto_color = {pull(acc[0]), pull(acc[1]), pull(acc[2])};
        }
    }

    const Rgb n{(med_r - bm) / range, (med_g - bm) / range, (med_b - bm) / range};
    // Moves the average median part of the way to the middle of the range: at 0.4 with strength
    // 0.6 and range 1.2, 0.072 of density, or about 0.4 after the division.
    a.auto_exposure = finite_or_zero(num::clamp(
        range * (num::clamp(strength, 0.0f, 1.0f) * (0.5f - ((n.g + n.r) + n.b) / 3.0f)) / stop_density, -1.5f,
        1.5f));
    a.base = b;
    a.frame = frame.normalized(image.width, image.height);
    a.slopes = s;
    // The slopes are already inside this matrix, so dividing by `slopes` as well would apply them
    // twice.
    a.density_matrix = identity ? identity3 : mp;
    a.warnings = std::move(warnings);
    a.slope_stats = stats;
    a.picture = picture;
    return a;
}

}  // namespace corvel_engine::analysis
