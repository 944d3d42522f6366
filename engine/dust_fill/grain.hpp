// The grain of the film around a filled spot, measured and made anew.
//
// A membrane fill is smooth; film is not. Around the fill region, on band
// rings grow + 4 to grow + 10, the fine-scale residuals (log values less
// their sigma-2 blur) give the grain's strength per channel (robust sigma),
// the correlation between the channels, and its clump size (the blur that
// gives white noise the measured lag-one correlation). Noise with the same
// statistics is then made from a hash of the spot's own numbers and the
// pixel coordinates, so a fill repeats exactly, and added to the fill region
// only as far as the membrane lacks that variance.
//
// All values are natural logs of linear RGB, one list per channel with one
// value per band cell. This grain has nothing to do with the film-grain
// effect of the settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/dust_fill/band.hpp"

namespace corvel_engine::dust_fill {

// Red, green and blue lists, one value per band cell.
using Planes = std::array<std::vector<float>, 3>;

// Each channel less its Gaussian blur (sigma 2) over the band out to ring
// grow + 10; the values beyond that ring are not residuals and go unused.
Planes grain_residuals(const Band& band, const Planes& log, std::int32_t grow);

// The grain size (blur sigma in pixels, 0 to 2.5) whose white noise has the
// lag-one correlation `rho`: linear between the rows of a 26-row table.
float grain_size(float rho);

struct Grain {
    std::array<std::array<float, 3>, 3> cov{};  // channel covariance; the lower triangle is used
    float size = 0.0f;                          // blur sigma of the grain, pixels

    // The grain of the band cells lo <= i < hi; nothing when they are fewer
    // than 24, perfectly smooth, or leave fewer than 16 inliers.
    static std::optional<Grain> measure(const Band& band, const Planes& residuals, std::size_t lo, std::size_t hi);

    // Coloured noise with this grain's statistics for the first `fill_count`
    // cells, seeded by the spot's centre and radius as given.
    Planes noise(const Band& band, std::int32_t grow, std::size_t fill_count, float x, float y, float radius) const;
};

// Adds to the first `fill_count` cells of `log` as much of `noise` as each
// channel lacks: the fill's own residual variance plus the added noise
// matches the grain's variance.
void add_grain(Planes& log, const Planes& residuals, const Grain& grain, const Planes& noise, std::size_t fill_count);

}  // namespace corvel_engine::dust_fill
