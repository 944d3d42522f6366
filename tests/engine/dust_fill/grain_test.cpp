/*
 * Checks how film-like grain is measured around a filled spot and put back into the fill.
 * Synthetic log values on a band of cells go through grain_residuals, Grain::measure reads a size
 * and a channel covariance from an outer range of cells, and noise and add_grain produce and apply
 * new grain. The cells are sorted by ring, so Band::upto turns a ring number into the index bounds
 * these calls take.
 */
#include "engine/dust_fill/grain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/dust_fill/band.hpp"
#include "tests/engine/dust/frames.hpp"

namespace fill = corvel_engine::dust_fill;

namespace {

TEST(FillGrainSize, FollowsTheTableBetweenItsRows) {
    struct Case {
        float rho, size;
    };
    // Below the first row the size stays 0. At 0.5 a single straight line from the 0 row to the 1
    // row would give about 0.771, so the expected 0.74148 also checks the rows between.
    const Case cases[] = {{-1.0f, 0.0f}, {-0.05752f, 0.0f}, {0.66516f, 1.0f}, {0.5f, 0.74148f}, {0.95f, 2.5f}};
    for (const Case& c : cases) EXPECT_NEAR(fill::grain_size(c.rho), c.size, 1e-4f) << c.rho;
}

// A band around one cell in the middle of a 120 x 120 image.
fill::Band centre_band() {
    // 60 cells from each low edge leaves room for the band's 40 rings without clipping.
    const std::vector<fill::InteriorCell> one{{60, 60, 0}};
    return fill::Band::build(one, 120, 120);
}

// Independent noise per cell and channel, with channel 1 following channel 0.
fill::Planes noise_logs(const fill::Band& band, float grain) {
    fill::Planes log;
    for (std::size_t c = 0; c < 3; ++c) {
        log[c].resize(band.cells.size());
        for (std::size_t i = 0; i < band.cells.size(); ++i) {
            // Keyed by pixel position, not by cell index, so the value does not depend on the
            // order of the cells. The 120 matches the width used in centre_band.
            const auto pixel = static_cast<std::uint64_t>(band.cells[i].y) * 120 + static_cast<std::uint64_t>(band.cells[i].x);
            const std::uint64_t channel = c == 1 ? 0 : c;
            log[c][i] = -1.0f + grain * (dust_frames::uniform(11 + channel, pixel) - 0.5f);
        }
    }
    return log;
}

TEST(FillGrain, WhiteNoiseGivesAFineGrainAndItsChannelCorrelation) {
    const auto band = centre_band();
    const std::int32_t grow = 2;
    const auto residuals = fill::grain_residuals(band, noise_logs(band, 0.2f), grow);
    // With one interior cell, upto(5) is 61 and upto(12) is 313, so the 252 cells of rings 6 to 12
    // are measured, clear of the fill's own rings.
    const auto g = fill::Grain::measure(band, residuals, band.upto(grow + 3), band.upto(grow + 10));
    ASSERT_TRUE(g);
    EXPECT_LT(g->size, 0.35f);
    EXPECT_GT(g->cov[0][0], 0.0f);
    EXPECT_NEAR(g->cov[1][0], g->cov[0][0], 1e-3f * g->cov[0][0] + 1e-9f);  // green copies red
    EXPECT_LT(std::fabs(g->cov[2][0]), 0.2f * g->cov[0][0]);               // blue is independent
}

TEST(FillGrain, NothingOnAFlatSurroundOrTooFewCells) {
    const auto band = centre_band();
    const auto flat = fill::grain_residuals(band, noise_logs(band, 0.0f), 2);
    EXPECT_FALSE(fill::Grain::measure(band, flat, band.upto(5), band.upto(12)));
    const auto noisy = fill::grain_residuals(band, noise_logs(band, 0.2f), 2);
    // Pins the smallest sample: a range of 23 cells gives nothing, 24 cells give a result.
    EXPECT_FALSE(fill::Grain::measure(band, noisy, 100, 123));
    EXPECT_TRUE(fill::Grain::measure(band, noisy, 100, 124));
}

TEST(FillGrain, NoiseRepeatsForTheSameSpotAndMovesWithIt) {
    const auto band = centre_band();
    const auto residuals = fill::grain_residuals(band, noise_logs(band, 0.2f), 2);
    const auto g = fill::Grain::measure(band, residuals, band.upto(5), band.upto(12));
    ASSERT_TRUE(g);
    const std::size_t n = band.upto(2);
    const auto a = g->noise(band, 2, n, 0.5f, 0.5f, 0.01f);
    EXPECT_EQ(a[0].size(), n);
    EXPECT_EQ(a, g->noise(band, 2, n, 0.5f, 0.5f, 0.01f));
    // A change of 0.0001 in a single argument is enough to give different noise, while equal
    // arguments repeat it exactly.
    EXPECT_NE(a, g->noise(band, 2, n, 0.5f, 0.5f, 0.0101f));
    EXPECT_NE(a, g->noise(band, 2, n, 0.5001f, 0.5f, 0.01f));
}

TEST(FillGrain, AddsOnlyWhatTheFillLacks) {
    const auto band = centre_band();
    const std::size_t n = band.upto(2);
    fill::Grain g;
    g.cov = {{{0.01f, 0.0f, 0.0f}, {0.0f, 0.01f, 0.0f}, {0.0f, 0.0f, 0.0f}}};
    fill::Planes noise, residuals, log;
    for (std::size_t c = 0; c < 3; ++c) {
        noise[c].assign(n, 0.1f);
        log[c].assign(n, -1.0f);
        residuals[c].assign(n, 0.0f);
    }
    // Red already carries more than the grain's variance; green none.
    for (std::size_t i = 0; i < n; ++i) residuals[0][i] = (i % 2 == 0) ? 0.2f : -0.2f;
    fill::add_grain(log, residuals, g, noise, n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(log[0][i], -1.0f);
        EXPECT_FLOAT_EQ(log[1][i], -0.9f);
    }
}

}  // namespace
