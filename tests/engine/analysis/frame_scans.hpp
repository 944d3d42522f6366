// Scans drawn for the frame search's and the film base's tests: a holder,
// film base, bare light and dense film, painted in rectangles, a negative's
// textured picture, and a bare strip with a band of film base across it.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "engine/analysis/frame.hpp"
#include "engine/analysis/frame_levels.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::analysis::levels {
// An extent of grid lines as a failed expectation shows it.
inline void PrintTo(const Extent& e, std::ostream* os) {
    *os << '{' << e.x0 << ", " << e.y0 << ", " << e.x1 << ", " << e.y1 << '}';
}
}  // namespace corvel_engine::analysis::levels

namespace frame_scans {

namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
using corvel_engine::Rgb;

inline constexpr Rgb holder{0.002f, 0.002f, 0.002f};
inline constexpr Rgb film{0.75f, 0.45f, 0.25f};
inline constexpr Rgb bare_light{1.0f, 1.0f, 1.0f};  // over twice as bright as the film
// Dense film: dark beside the film, yet twice as bright as the holder.
inline constexpr Rgb dense_film{0.005f, 0.004f, 0.003f};

inline void paint(img::Image& im, const an::FrameRect& r, const Rgb& c) {
    for (std::uint32_t y = r.y0; y < r.y1; ++y) {
        for (std::uint32_t x = r.x0; x < r.x1; ++x) {
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

// Rectangles compared as their four numbers, which failure messages show.
using Corners = std::array<std::uint32_t, 4>;
inline Corners corners(const an::FrameRect& r) {
    return {r.x0, r.y0, r.x1, r.y1};
}

inline img::Image filled(std::uint32_t w, std::uint32_t h, const Rgb& c) {
    img::Image im(w, h);
    paint(im, {0, 0, w, h}, c);
    return im;
}

// A negative's picture in `r`: dense film with some texture, from 8 % to
// 30 % of the film base's brightness.
inline void paint_picture(img::Image& im, const an::FrameRect& r) {
    for (std::uint32_t y = r.y0; y < r.y1; ++y) {
        for (std::uint32_t x = r.x0; x < r.x1; ++x) {
            const float k =
                0.19f + 0.11f * std::sin(0.37f * static_cast<float>(x)) * std::cos(0.23f * static_cast<float>(y));
            paint(im, {x, y, x + 1, y + 1}, {film.r * k, film.g * k, film.b * k});
        }
    }
}

// The picture's first column textured as the rest are, rows `y0` to `y1`
// (its pattern runs flat down x = 0), so that it reads as picture and no
// edge.
inline void texture_first_column(img::Image& im, std::uint32_t y0, std::uint32_t y1) {
    for (std::uint32_t y = y0; y < y1; ++y)
        for (int ch = 0; ch < 3; ++ch)
            im.data[(std::size_t{y} * im.width) * 3 + ch] = im.data[(std::size_t{y} * im.width + 7) * 3 + ch];
}

// A 300 x 200 bare strip: film base round a textured picture, `rebate` rows
// of rebate along the top and the bottom, `left` and `right` columns of it at
// the ends (none: the picture runs off that end), and a band of film base
// across it from column `band0` to `band1`.
inline img::Image strip_with_band(std::uint32_t left, std::uint32_t rebate, std::uint32_t band0, std::uint32_t band1,
                                  std::uint32_t right = 0) {
    img::Image im = filled(300, 200, film);
    paint_picture(im, {left, rebate, 300 - right, 200 - rebate});
    if (left == 0) texture_first_column(im, rebate, 200 - rebate);
    paint(im, {band0, 0, band1, 200}, film);
    return im;
}

// A grain of 2 % up and down at (x, y), the same on every run.
inline float grain_at(std::uint32_t x, std::uint32_t y) {
    std::uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return 1.0f + 0.02f * (static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f - 0.5f);
}

// A 300 x 200 strip of colour negative with base `base` across a light
// table, read over the whole scan (a frame the search did not find): bare
// light past its ends (15 columns each) and through rows of sprocket holes
// in its 30-row rebates, the lamp brightest across the strip, so that the
// brightest light lies in the holes, inside the scan, as a neutral subject
// would, and the frame's edge shows none. A picture of density steps
// above the base between the rebates.
inline img::Image strip_on_a_light_table(const Rgb& base) {
    constexpr Rgb past{0.87f, 0.87f, 0.87f}, through{0.92f, 0.92f, 0.92f};
    img::Image im = filled(300, 200, past);
    paint(im, {15, 0, 285, 200}, base);
    for (std::uint32_t x = 15; x < 285; ++x) {
        if ((x - 15) % 24 >= 6 && (x - 15) % 24 < 18) {
            paint(im, {x, 14, x + 1, 24}, through);
            paint(im, {x, 176, x + 1, 186}, through);
        }
        const float t = std::pow(10.0f, -(0.2f + 1.2f * static_cast<float>(x - 15) / 270.0f));
        paint(im, {x, 30, x + 1, 170}, {base.r * t, base.g * t, base.b * t});
    }
    return im;
}

}  // namespace frame_scans
