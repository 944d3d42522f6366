/*
 * Turns a scan into a ranked list of dust candidates. The fixed-parameter entry points funnel into
 * find_dust_with, which reduces the scan to a SearchContext and runs detection once. The rising
 * search builds one context, measures the noise once and runs detection at slider 50; it then
 * filters that result for lower sliders or merges further passes into it for higher ones. Its
 * passes therefore share both context and noise, and differ only in threshold.
 */
#include "engine/dust/search.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/numeric.hpp"
#include "engine/dust/contrast.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::dust {

namespace {

constexpr float smallest_normal = 1.17549435e-38f;

// A candidate of the rising search with its peak contrast in log units, so
// that candidates found at different thresholds can be ranked together.
struct Found {
    // Moved from the pass that found it; its strength is relative to that pass's threshold until
    // the end of the search rescales it.
    DustCandidate candidate;
    float peak = 0.0f;
};

}  // namespace

std::vector<DustCandidate> find_dust_with(const DustParams& params, const image::Image& scan, SearchRect rect,
                                          DustLooks looks, bool colour, float sensitivity, std::span<const Spot> spots,
                                          std::size_t limit) {
    const auto ctx = SearchContext::make(params, scan);
    if (!ctx) return {};
    return detect(params, *ctx, rect, looks, colour, sensitivity, spots, limit, Diagnostics::Off).candidates;
}

std::vector<DustCandidate> find_dust(const image::Image& scan, SearchRect rect, DustLooks looks, bool colour,
                                     float sensitivity, std::span<const Spot> spots, std::size_t limit) {
    return find_dust_with(DustParams{}, scan, rect, looks, colour, sensitivity, spots, limit);
}

std::vector<DustCandidate> find_dust_film(const image::Image& scan, SearchRect rect, FilmKind kind,
                                          std::span<const Spot> spots, float sensitivity, std::size_t limit) {
    // The slider does its work here, through min_strength. It is also handed on to detection, but
    // with a threshold slope of zero it leaves the threshold where it is.
    const DustParams params = DustParams::for_film_at(kind, sensitivity);
    const DustLooks looks = kind == FilmKind::Positive ? DustLooks::Either : DustLooks::Dark;
    const bool colour = kind != FilmKind::BlackAndWhite;
    return find_dust_with(params, scan, rect, looks, colour, sensitivity, spots, limit);
}

std::vector<DustCandidate> find_dust_rising(const image::Image& scan, SearchRect rect, DustLooks looks, bool colour,
                                            std::span<const Spot> spots, float sensitivity, std::size_t limit) {
    const DustParams params;
    const auto ctx = SearchContext::make(params, scan);
    if (!ctx) return {};
    const float s = std::isnan(sensitivity) ? 50.0f : num::clamp(sensitivity, 0.0f, 100.0f);

    // The noise depends on the rectangle alone, so every pass shares it.
    const PixelRect px = pixel_rect(rect, ctx->width, ctx->height);
    // The size condition matches the one in Detector::run. A smaller rectangle makes detection
    // return before it reads the noise, so the 0 is a placeholder.
    const float noise_level =
        px.x1 > px.x0 + 8 && px.y1 > px.y0 + 8 ? noise(params, ctx->contrast, ctx->width, px) : 0.0f;
    // Passes run without a limit because the caller's limit must apply to the merged, finally
    // ranked list; cutting a single pass could lose specks that belong in it.
    const auto pass = [&](float at) {
        return detect_with_noise(params, *ctx, rect, looks, colour, at, spots, no_limit, Diagnostics::Off, noise_level);
    };

    Detection base = pass(50.0f);
    std::vector<DustCandidate> out;
    if (s <= 50.0f) {
        // Lower sliders keep the base candidates that would reach their
        // higher threshold; strengths stay relative to the base threshold.
        float c = (params.threshold_base - params.threshold_slope * s / 100.0f) * base.noise_level;
        // Floor first, then monochrome factor, as in Detector::run. The two calculations must stay
        // in step, or the filter would disagree with the strengths it tests.
        c = num::fmax(c, params.threshold_floor);
        if (!colour) c *= params.mono_factor;
        // With noise 0.02 the base threshold is 6.5 x 0.02 = 0.13. Slider 20 asks for 8 x 0.02 =
        // 0.16, so a candidate needs a strength of at least 0.16 / 0.13 = 1.23.
        const float least = c / num::fmax(base.threshold, smallest_normal);
        for (DustCandidate& cand : base.candidates)
            if (cand.strength >= least) out.push_back(std::move(cand));
    } else {
        // Higher sliders add, step by step of 5, what each lower threshold
        // finds beyond what is already there; candidates keep their peak in
        // log units and are ranked against the last threshold at the end.
        std::vector<Found> found;
        for (DustCandidate& cand : base.candidates) {
            const float peak = cand.strength * base.threshold;
            found.push_back({std::move(cand), peak});
        }
        const float w = static_cast<float>(ctx->width), h = static_cast<float>(ctx->height);
        const float l = std::max(w, h);
        float last_threshold = base.threshold;
        // Slider 72 gives floor(22 / 5) = 4 passes, at 55, 60, 65 and 70; slider 54 gives none and
        // returns the base result.
        const auto steps = num::saturate_cast<int>(std::floor((s - 50.0f) / 5.0f));
        for (int i = 1; i <= steps; ++i) {
            Detection d = pass(50.0f + 5.0f * static_cast<float>(i));
            last_threshold = d.threshold;
            for (DustCandidate& cand : d.candidates) {
                // Overlapping circles count as the same speck, and the one found at the higher
                // threshold stays, even if the newcomer is larger. This is what keeps earlier
                // marks in place as the slider rises.
                const bool seen = std::any_of(found.begin(), found.end(), [&](const Found& f) {
                    const float dx = (cand.x - f.candidate.x) * w, dy = (cand.y - f.candidate.y) * h;
                    return (f.candidate.radius + cand.radius) * l > std::sqrt(dx * dx + dy * dy);
                });
                if (seen) continue;
                const float peak = cand.strength * d.threshold;
                found.push_back({std::move(cand), peak});
            }
        }
        // One common divisor makes strengths from different passes comparable. A peak of 0.13 has
        // strength 1 at the base, and 1.625 once the last threshold is 0.08.
        const float scale = num::fmax(last_threshold, smallest_normal);
        for (Found& f : found) f.candidate.strength = f.peak / scale;
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return num::total_less(b.candidate.strength, a.candidate.strength);
        });
        out.reserve(found.size());
        for (Found& f : found) out.push_back(std::move(f.candidate));
    }
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace corvel_engine::dust
