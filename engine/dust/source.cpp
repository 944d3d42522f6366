#include "engine/dust/source.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/numeric.hpp"
#include "engine/dust/contrast.hpp"
#include "engine/dust/params.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::dust {

namespace {

constexpr float tau = 6.2831855f;  // 2 pi in single precision

// Whole-pixel positions far off any image are held here, so that adding a
// ring offset can never overflow; such positions are outside all the same.
constexpr std::int64_t far_off = std::int64_t{1} << 34;

std::int64_t floor_px(float v) {
    return std::clamp(num::saturate_cast<std::int64_t>(std::floor(v)), -far_off, far_off);
}

using Logs = std::array<float, 3>;

}  // namespace

Point suggest_source_with(const DustParams& params, const image::Image& image, float x, float y, float radius) {
    const auto fw = static_cast<float>(image.width), fh = static_cast<float>(image.height);
    const float long_edge = std::max(fw, fh);
    const float r = num::fmax(radius * long_edge, params.min_source_radius);
    const float q = params.ring_factor * r;
    const float cx = x * fw, cy = y * fh;
    const float step = params.source_distance * r;
    const Point fallback{(cx + step) / fw, cy / fh};

    const auto samples = image::sample_count(image.width, image.height);
    if (params.source_directions == 0 || !samples || *samples != image.data.size() || *samples == 0) return fallback;
    // A ring this much larger than the image has far more offsets than twice
    // the image's pixels, so every place would fail the half-ring rule.
    if (!(r <= long_edge + 16.0f)) return fallback;

    const auto w = static_cast<std::int64_t>(image.width), h = static_cast<std::int64_t>(image.height);
    const auto inside = [&](std::int64_t px, std::int64_t py) { return px >= 0 && py >= 0 && px < w && py < h; };
    const auto logs_at = [&](std::int64_t px, std::int64_t py) {
        const float* p = image.data.data() + (static_cast<std::size_t>(py) * image.width + static_cast<std::size_t>(px)) * 3;
        return Logs{log_value(p[0]), log_value(p[1]), log_value(p[2])};
    };

    // The ring offsets; only those whose spot-side pixel is in the image can
    // pair, so only they keep their logs, but all of them count.
    const std::int64_t fx = floor_px(cx), fy = floor_px(cy);
    const auto reach = num::saturate_cast<std::int64_t>(std::ceil(q));
    struct Offset {
        std::int64_t dx, dy;
        Logs spot;
    };
    std::vector<Offset> ring;
    std::size_t ring_size = 0;
    for (std::int64_t dy = -reach; dy <= reach; ++dy) {
        for (std::int64_t dx = -reach; dx <= reach; ++dx) {
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            if (!(r <= d && d <= q)) continue;
            ++ring_size;
            if (inside(fx + dx, fy + dy)) ring.push_back({dx, dy, logs_at(fx + dx, fy + dy)});
        }
    }

    std::optional<Point> best;
    double best_score = 0.0;
    std::vector<std::array<Logs, 2>> pairs;
    pairs.reserve(ring.size());
    for (std::size_t k = 0; k < params.source_directions; ++k) {
        const float angle = static_cast<float>(k) * tau / static_cast<float>(params.source_directions);
        const float px = cx + step * std::cos(angle), py = cy + step * std::sin(angle);
        const std::int64_t ix = floor_px(px), iy = floor_px(py);
        if (!inside(ix, iy)) continue;
        pairs.clear();
        for (const Offset& o : ring) {
            if (inside(ix + o.dx, iy + o.dy)) pairs.push_back({o.spot, logs_at(ix + o.dx, iy + o.dy)});
        }
        if (pairs.size() * 2 < ring_size) continue;

        // Each ring less its own mean, compared pixel by pixel.
        std::array<double, 3> spot_mean{}, cand_mean{};
        for (const auto& [t, s] : pairs) {
            for (std::size_t c = 0; c < 3; ++c) {
                spot_mean[c] += t[c];
                cand_mean[c] += s[c];
            }
        }
        const auto count = static_cast<double>(std::max<std::size_t>(pairs.size(), 1));
        for (std::size_t c = 0; c < 3; ++c) {
            spot_mean[c] /= count;
            cand_mean[c] /= count;
        }
        double score = 0.0;
        for (const auto& [t, s] : pairs) {
            for (std::size_t c = 0; c < 3; ++c) {
                const double diff = (t[c] - spot_mean[c]) - (s[c] - cand_mean[c]);
                score += diff * diff;
            }
        }
        score /= count;
        if (!best || score < best_score) {
            best = Point{px / fw, py / fh};
            best_score = score;
        }
    }
    return best.value_or(fallback);
}

Point suggest_source(const image::Image& image, float x, float y, float radius) {
    return suggest_source_with(DustParams{}, image, x, y, radius);
}

}  // namespace corvel_engine::dust
