#include "engine/dust/heal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/numeric.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::dust {

namespace {

// The usual healing parameters.
constexpr float feather_inner = 0.8f;   // inner edge, in radii, without feather
constexpr float feather_outer = 1.25f;  // outer edge, in radii, without feather
constexpr float ring_factor = 1.6f;     // outer radius of the colour-matching ring
constexpr float gain_min = 0.25f;
constexpr float gain_max = 4.0f;
constexpr float min_heal_radius = 1.0f;

using Rgb3 = std::array<float, 3>;

float* pixel(image::Image& img, std::int64_t x, std::int64_t y) {
    return img.data.data() +
           (static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 3;
}

bool inside(const image::Image& img, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < std::int64_t{img.width} && y < std::int64_t{img.height};
}

float int_distance(std::int64_t dx, std::int64_t dy) {
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

// Mean colour of the pixels between `inner` and `outer` pixels from the
// centre's whole pixel; nothing when no such pixel lies in the image.
std::optional<Rgb3> ring_mean(image::Image& img, float cx, float cy, float inner, float outer) {
    const auto r = num::saturate_cast<std::int64_t>(std::ceil(outer));
    if (r < 0) return std::nullopt;
    const auto px = num::saturate_cast<std::int64_t>(cx);
    const auto py = num::saturate_cast<std::int64_t>(cy);
    double sum[3] = {0.0, 0.0, 0.0};
    std::size_t n = 0;
    for (std::int64_t dy = -r; dy <= r; ++dy) {
        for (std::int64_t dx = -r; dx <= r; ++dx) {
            if (!inside(img, px + dx, py + dy)) continue;
            const float d = int_distance(dx, dy);
            if (d < inner || d > outer) continue;
            const float* p = pixel(img, px + dx, py + dy);
            for (std::size_t c = 0; c < 3; ++c) sum[c] += static_cast<double>(p[c]);
            ++n;
        }
    }
    if (n == 0) return std::nullopt;
    const auto count = static_cast<double>(n);
    return Rgb3{static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                static_cast<float>(sum[2] / count)};
}

struct Write {
    std::int64_t x, y;
    float weight;
    Rgb3 value;
};

void clone_circle(image::Image& img, const Spot& spot, Point source) {
    const auto w = static_cast<float>(img.width);
    const auto h = static_cast<float>(img.height);
    const float r = num::fmax(spot.radius * std::max(w, h), min_heal_radius);
    float inner = feather_inner;
    float outer = feather_outer;
    if (spot.feather) {
        const float f = std::isnan(*spot.feather) ? 0.5f : num::clamp(*spot.feather, 0.0f, 1.0f);
        inner = 1.0f - 0.4f * f;
        outer = 1.0f + 0.5f * f;
    }
    const float a = num::clamp(spot.opacity, 0.0f, 1.0f);
    const float cx = spot.x * w, cy = spot.y * h;
    const float sx = source.x * w, sy = source.y * h;

    Rgb3 gain{1.0f, 1.0f, 1.0f};
    if (!spot.exact) {
        const auto dst_ring = ring_mean(img, cx, cy, r, ring_factor * r);
        const auto src_ring = ring_mean(img, sx, sy, r, ring_factor * r);
        if (!dst_ring || !src_ring) return;
        for (std::size_t c = 0; c < 3; ++c) {
            gain[c] =
                num::clamp((*dst_ring)[c] / num::fmax((*src_ring)[c], 1e-6f), gain_min, gain_max);
        }
    }

    // Every read happens before the first write, so a source overlapping its
    // own destination copies the pixels as they were.
    const auto ci_x = num::saturate_cast<std::int64_t>(cx),
               ci_y = num::saturate_cast<std::int64_t>(cy);
    const auto si_x = num::saturate_cast<std::int64_t>(sx),
               si_y = num::saturate_cast<std::int64_t>(sy);
    const auto reach = num::saturate_cast<std::int64_t>(std::ceil(outer * r));
    std::vector<Write> writes;
    for (std::int64_t dy = -reach; dy <= reach; ++dy) {
        for (std::int64_t dx = -reach; dx <= reach; ++dx) {
            const float d = int_distance(dx, dy) / r;
            if (d > outer) continue;
            if (!inside(img, ci_x + dx, ci_y + dy) || !inside(img, si_x + dx, si_y + dy)) continue;
            float weight = a;
            if (d > inner) {
                const float t = (outer - d) / (outer - inner);
                weight = a * t * t * (3.0f - 2.0f * t);
            }
            const float* s = pixel(img, si_x + dx, si_y + dy);
            writes.push_back(
                {ci_x + dx, ci_y + dy, weight, {s[0] * gain[0], s[1] * gain[1], s[2] * gain[2]}});
        }
    }
    for (const Write& wr : writes) {
        float* p = pixel(img, wr.x, wr.y);
        for (std::size_t c = 0; c < 3; ++c)
            p[c] = wr.value[c] * wr.weight + p[c] * (1.0f - wr.weight);
    }
}

}  // namespace

void heal(image::Image& image, std::span<const Spot> spots) {
    if (image.data.size() != std::size_t{3} * image.width * image.height) return;
    for (const Spot& spot : spots) {
        if (spot.hidden || spot.fill || spot.is_stroke() || !spot.source) continue;
        clone_circle(image, spot, *spot.source);
    }
}

}  // namespace corvel_engine::dust
