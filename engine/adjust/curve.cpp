#include "engine/adjust/curve.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/numeric.hpp"

namespace corvel_engine::adjust {

namespace {

// Points closer than this in x are one point: the first of them is kept.
constexpr float min_knot_gap = 0.0001f;

}  // namespace

std::vector<Point> prepare_points(std::span<const Point> points) {
    std::vector<Point> held;
    held.reserve(points.size());
    for (const Point& p : points) {
        // A NaN coordinate has no place on the curve; keeping it would give a
        // NaN knot, and every value of the curve would become NaN.
        if (std::isnan(p.x) || std::isnan(p.y)) continue;
        held.push_back({num::clamp(p.x, 0.0f, 1.0f), num::clamp(p.y, 0.0f, 1.0f)});
    }
    std::ranges::stable_sort(held, [](const Point& a, const Point& b) { return num::total_less(a.x, b.x); });

    std::vector<Point> kept;
    kept.reserve(held.size());
    for (const Point& p : held) {
        if (!kept.empty() && std::fabs(p.x - kept.back().x) < min_knot_gap) continue;
        kept.push_back(p);
    }
    return kept;
}

Curve Curve::from_points(std::span<const Point> points) {
    const std::vector<Point> prepared = prepare_points(points);
    Curve c;
    c.xs_.reserve(prepared.size() + 2);
    c.ys_.reserve(prepared.size() + 2);
    const auto add = [&c](const Point& p) {
        c.xs_.push_back(p.x);
        c.ys_.push_back(p.y);
    };
    if (prepared.empty() || prepared.front().x > 0.0f) add({0.0f, 0.0f});
    for (const Point& p : prepared) add(p);
    if (c.xs_.back() < 1.0f) add({1.0f, 1.0f});
    const std::size_t n = c.xs_.size();

    // Secant slopes of the n - 1 segments.
    std::vector<float> d(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        d[k] = (c.ys_[k + 1] - c.ys_[k]) / (c.xs_[k + 1] - c.xs_[k]);
    }

    // Tangents: the end secants at the ends; inside, the mean of the two
    // secants, or flat where the curve turns.
    std::vector<float>& m = c.ms_;
    m.assign(n, 0.0f);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (std::size_t k = 1; k + 1 < n; ++k) {
        m[k] = d[k - 1] * d[k] <= 0.0f ? 0.0f : (d[k - 1] + d[k]) / 2.0f;
    }

    // Fritsch-Carlson: a flat segment gets flat tangents; tangents too steep
    // for their segment are scaled back onto the circle of radius 3, which
    // keeps the segment monotone.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (d[k] == 0.0f) {
            m[k] = 0.0f;
            m[k + 1] = 0.0f;
            continue;
        }
        const float a = m[k] / d[k];
        const float b = m[k + 1] / d[k];
        const float s = a * a + b * b;
        if (s > 9.0f) {
            const float tau = 3.0f / std::sqrt(s);
            m[k] = tau * a * d[k];
            m[k + 1] = tau * b * d[k];
        }
    }
    return c;
}

float Curve::eval(float x) const {
    const float v = num::clamp(x, 0.0f, 1.0f);
    const std::size_t n = xs_.size();
    // The segment ends at the first knot right of v; a value on a knot uses
    // the segment to its right, the last knot the last segment.
    const auto above = std::ranges::upper_bound(xs_, v);
    const std::size_t count = static_cast<std::size_t>(above - xs_.begin());
    const std::size_t k = std::clamp<std::size_t>(count, 1, n - 1);

    const float h = xs_[k] - xs_[k - 1];
    const float t = (v - xs_[k - 1]) / h;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    return h00 * ys_[k - 1] + h10 * h * ms_[k - 1] + h01 * ys_[k] + h11 * h * ms_[k];
}

std::vector<float> sample_curve(std::span<const Point> points, std::size_t count) {
    const Curve curve = Curve::from_points(points);
    const float last = static_cast<float>(std::max<std::size_t>(count, 2) - 1);
    std::vector<float> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) values.push_back(curve.eval(static_cast<float>(i) / last));
    return values;
}

}  // namespace corvel_engine::adjust
