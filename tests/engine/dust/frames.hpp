// Synthetic frames for the dust tests: a flat grey field with film-like
// grain, and specks painted onto it.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/image/image.hpp"

namespace dust_frames {

using corvel_engine::image::Image;
using Factors = std::array<float, 3>;

inline constexpr Factors grey_dark{0.5f, 0.5f, 0.5f};

// A repeatable uniform number in [0, 1) for a pixel (splitmix64).
inline float uniform(std::uint64_t seed, std::uint64_t i) {
    std::uint64_t z = seed * 0x9e3779b97f4a7c15ull + i * 0xbf58476d1ce4e5b9ull + 0x94d049bb133111ebull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / 16777216.0f;
}

// A level grey field with grain: each pixel's brightness is multiplied by
// exp(grain x a roughly normal number), the same in every channel.
inline Image grain_field(std::uint32_t w, std::uint32_t h, float grain, float level = 0.4f, std::uint64_t seed = 7) {
    Image im(w, h);
    for (std::size_t i = 0; i < im.pixel_count(); ++i) {
        // Sum of four uniforms: mean 2, variance 1/3.
        float n = 0.0f;
        for (std::uint64_t k = 0; k < 4; ++k) n += uniform(seed, 4 * i + k);
        const float v = level * std::exp(grain * (n - 2.0f) * 1.7320508f);
        for (std::size_t c = 0; c < 3; ++c) im.data[3 * i + c] = v;
    }
    return im;
}

// Multiplies by `f` every pixel whose centre lies within `r` of (cx, cy).
inline void disc(Image& im, float cx, float cy, float r, Factors f) {
    for (std::uint32_t y = 0; y < im.height; ++y) {
        for (std::uint32_t x = 0; x < im.width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy > r * r) continue;
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            for (std::size_t c = 0; c < 3; ++c) p[c] *= f[c];
        }
    }
}

// A speck without a rim: darkened by `depth` (log units) at its centre,
// fading as a Gaussian of spread `sigma`.
inline void soft_disc(Image& im, float cx, float cy, float sigma, float depth) {
    for (std::uint32_t y = 0; y < im.height; ++y) {
        for (std::uint32_t x = 0; x < im.width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            const float k = std::exp(-depth * std::exp(-(dx * dx + dy * dy) / (2.0f * sigma * sigma)));
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            for (std::size_t c = 0; c < 3; ++c) p[c] *= k;
        }
    }
}

// Multiplies the pixels of the rectangle [x0, x1) x [y0, y1) by `f`.
inline void box(Image& im, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Factors f) {
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            for (std::size_t c = 0; c < 3; ++c) p[c] *= f[c];
        }
    }
}

// Vertical stripes of the given period and log amplitude over a rectangle:
// texture whose own contrast stays below a speck threshold.
inline void stripes(Image& im, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, float period,
                    float amplitude) {
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            const float k = std::exp(amplitude * std::sin(6.2831853f * static_cast<float>(x) / period));
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            for (std::size_t c = 0; c < 3; ++c) p[c] *= k;
        }
    }
}

}  // namespace dust_frames
