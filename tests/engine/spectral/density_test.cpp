/*
 * Checks the matrices that turn a camera matrix and a light source into film density, and the
 * power curves of two of the lights. Most tests pass an identity camera, so what differs between
 * results comes from the light alone, and loop over one shared table of lights. The remaining
 * matrix test feeds in cameras that cannot be inverted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/spectral/density.hpp"

namespace sp = corvel_engine::spectral;
using corvel_engine::Mat3f;

namespace {

constexpr Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// The loops below cover just the lights listed here, so a new light needs an entry to be tested.
constexpr sp::Light lights[] = {sp::Light::WhiteLed, sp::Light::HighCriLed, sp::Light::RgbNarrowband,
                                sp::Light::Screen,   sp::Light::Daylight,   sp::Light::Tungsten};

// Sums the absolute differences of the nine elements, so 0 means no mixing between channels and
// larger values mean more crosstalk.
float distance_from_identity(const Mat3f& m) {
    float d = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) d += std::fabs(m[i][j] - identity[i][j]);
    }
    return d;
}

TEST(DensityMatrix, RowsSumToOneWithTheDiagonalLargest) {
    for (const auto light : lights) {
        const Mat3f m = sp::density_matrix(identity, light);
        for (std::size_t i = 0; i < 3; ++i) {
            // A row sum of one keeps equal inputs equal, so a neutral stays neutral whatever the
            // light.
            EXPECT_NEAR(m[i][0] + m[i][1] + m[i][2], 1.0f, 1e-5f) << static_cast<int>(light);
            for (std::size_t j = 0; j < 3; ++j) {
                if (j != i) {
                    EXPECT_GT(m[i][i], m[i][j]) << static_cast<int>(light);
                }
            }
        }
    }
}

TEST(DensityMatrix, NarrowbandLightIsClosestToTheFilters) {
    const float narrow = distance_from_identity(sp::density_matrix(identity, sp::Light::RgbNarrowband));
    for (const auto light : lights) {
        // The comparison below is strict, and this light would fail it against itself.
        if (light == sp::Light::RgbNarrowband) continue;
        EXPECT_LT(narrow, distance_from_identity(sp::density_matrix(identity, light))) << static_cast<int>(light);
    }
}

TEST(DensityMatrix, EveryLightGivesItsOwnMatrix) {
    // The set compares all nine floats exactly, so two lights sharing one matrix would leave it
    // smaller than the table.
    std::set<std::array<float, 9>> seen;
    for (const auto light : lights) {
        const Mat3f m = sp::density_matrix(identity, light);
        seen.insert({m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]});
    }
    EXPECT_EQ(seen.size(), std::size(lights));
}

TEST(DensityMatrix, ASingularCameraStillGivesRowsSummingToOne) {
    const Mat3f zero{};
    const Mat3f m = sp::density_matrix(zero, sp::Light::WhiteLed);
    for (const auto& row : m) {
        EXPECT_TRUE(std::isfinite(row[0]) && std::isfinite(row[1]) && std::isfinite(row[2]));
        EXPECT_NEAR(row[0] + row[1] + row[2], 1.0f, 1e-5f);
    }
    const Mat3f nan_camera{{{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const Mat3f n = sp::density_matrix(nan_camera, sp::Light::Daylight);
    // EXPECT_NEAR also fails on NaN, so this line catches a NaN leaking through from the camera.
    for (const auto& row : n) EXPECT_NEAR(row[0] + row[1] + row[2], 1.0f, 1e-5f);
}

TEST(LightPower, BlackBodiesAreOneAt560) {
    EXPECT_NEAR(sp::light_power(sp::Light::Daylight, 560.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(sp::light_power(sp::Light::Tungsten, 560.0f), 1.0f, 1e-5f);
    // Both curves meet at 560, so at 700 the comparison shows their shape: tungsten light is
    // stronger towards red.
    EXPECT_GT(sp::light_power(sp::Light::Tungsten, 700.0f), sp::light_power(sp::Light::Daylight, 700.0f));
}

}  // namespace
