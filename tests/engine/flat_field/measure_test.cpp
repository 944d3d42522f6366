#include "engine/flat_field/measure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/flat_field/flat_field.hpp"
#include "engine/image/image.hpp"

namespace ff = corvel_engine::flat_field;
namespace img = corvel_engine::image;
using corvel_engine::Rgb;
using ff::FlatField;
using ff::FlatFieldError;

namespace {

// Blank shots of 384 x 256 pixels: a 96 x 64 grid of 4 x 4-pixel cells.
constexpr std::uint32_t shot_w = 384;
constexpr std::uint32_t shot_h = 256;
constexpr std::uint32_t grid_w = 96;
constexpr std::uint32_t grid_h = 64;
constexpr std::uint32_t cell_px = 4;

// A shot whose pixels take the colour `f` gives their cell (column, row).
img::Image by_cell(const std::function<Rgb(std::uint32_t, std::uint32_t)>& f) {
    img::Image im(shot_w, shot_h);
    for (std::uint32_t y = 0; y < shot_h; ++y) {
        for (std::uint32_t x = 0; x < shot_w; ++x) {
            const Rgb c = f(x / cell_px, y / cell_px);
            float* p = im.data.data() + (std::size_t{y} * shot_w + x) * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return im;
}

img::Image uniform(float v) {
    return by_cell([v](std::uint32_t, std::uint32_t) { return Rgb{v, v, v}; });
}

void set_pixel(img::Image& im, std::uint32_t x, std::uint32_t y, Rgb c) {
    float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// Every gain of every channel is exactly 1.
void expect_no_correction(const FlatField& f) {
    ASSERT_EQ(f.gains.size(), std::size_t{3} * f.grid_width * f.grid_height);
    const auto off = std::count_if(f.gains.begin(), f.gains.end(), [](float g) { return g != 1.0f; });
    EXPECT_EQ(off, 0);
}

// The model coordinates of a cell: frame centre at 0, corners at distance 1.
double model_r2(std::uint32_t i, std::uint32_t j) {
    const double d = std::sqrt(double{grid_w} * grid_w + double{grid_h} * grid_h);
    const double u = 2.0 * (i + 0.5 - grid_w / 2.0) / d;
    const double v = 2.0 * (j + 0.5 - grid_h / 2.0) / d;
    return u * u + v * v;
}

TEST(FlatFieldFromBlank, EvenLightGivesGainsOfOne) {
    const auto f = FlatField::from_blank(uniform(0.5f));
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->source_width, shot_w);
    EXPECT_EQ(f->source_height, shot_h);
    EXPECT_EQ(f->grid_width, grid_w);
    EXPECT_EQ(f->grid_height, grid_h);
    expect_no_correction(*f);
    const auto figures = FlatField::inspect(uniform(0.5f));
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->coverage, 1.0f);
    EXPECT_LT(figures->light_rms, 1e-6f);
    EXPECT_EQ(figures->color_rms, 0.0f);
}

// A shot and what measuring it gives: a refusal or a calibration.
struct ShotCase {
    std::string name;
    std::function<img::Image()> shot;
    std::optional<FlatFieldError> refusal;
};

void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

class FlatFieldShots : public ::testing::TestWithParam<ShotCase> {};

TEST_P(FlatFieldShots, AreMeasuredOrRefusedWithTheirReason) {
    const auto& c = GetParam();
    const auto f = FlatField::from_blank(c.shot());
    if (c.refusal) {
        ASSERT_FALSE(f.has_value());
        EXPECT_EQ(f.error(), *c.refusal);
    } else {
        ASSERT_TRUE(f.has_value()) << ff::text(f.error());
        for (const float g : f->gains) ASSERT_TRUE(g >= 1.0f && g <= 4.0f) << g;
    }
}

std::vector<ShotCase> shot_cases() {
    return {
        // Brightness 0.057 is below the darkest acceptable 95th percentile, 0.063 above.
        {"at_0_019_too_dark", [] { return uniform(0.019f); }, FlatFieldError::TooDark},
        {"at_0_021_measured", [] { return uniform(0.021f); }, std::nullopt},
        {"black", [] { return uniform(0.0f); }, FlatFieldError::TooDark},
        {"no_pixels", [] { return img::Image(); }, FlatFieldError::TooDark},
        {"at_1_overexposed", [] { return uniform(1.0f); }, FlatFieldError::Overexposed},
        {"at_0_98_overexposed", [] { return uniform(0.98f); }, FlatFieldError::Overexposed},
        {"at_0_9799_measured", [] { return uniform(0.9799f); }, std::nullopt},
        {"left_two_thirds_black_not_blank",
         [] { return by_cell([](std::uint32_t i, std::uint32_t) {
                  return i < 64 ? Rgb{} : Rgb{0.5f, 0.5f, 0.5f};
              }); },
         FlatFieldError::NotBlank},
        // Film in front of the light: a pattern no smooth fall-off explains.
        {"stripes_not_blank",
         [] {
             return by_cell([](std::uint32_t i, std::uint32_t) {
                 const float v = i % 8 < 4 ? 0.5f : 0.4f;
                 return Rgb{v, v, v};
             });
         },
         FlatFieldError::NotBlank},
        // A colour pattern with even brightness fails on the colour fit alone.
        {"colour_stripes_not_blank",
         [] {
             return by_cell([](std::uint32_t i, std::uint32_t) {
                 return i % 8 < 4 ? Rgb{0.55f, 0.5f, 0.45f} : Rgb{0.45f, 0.5f, 0.55f};
             });
         },
         FlatFieldError::NotBlank},
        // Broken pixels make their cell clipped, dark or unreadable: it is
        // filled in like any unusable cell.
        {"infinite_pixel_measured",
         [] {
             auto im = uniform(0.5f);
             set_pixel(im, 100, 100, {std::numeric_limits<float>::infinity(), 0.5f, 0.5f});
             return im;
         },
         std::nullopt},
        {"nan_pixel_measured",
         [] {
             auto im = uniform(0.5f);
             set_pixel(im, 100, 100, {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f});
             return im;
         },
         std::nullopt},
        {"minus_infinite_pixel_measured",
         [] {
             auto im = uniform(0.5f);
             set_pixel(im, 100, 100, {-std::numeric_limits<float>::infinity(), 0.5f, 0.5f});
             return im;
         },
         std::nullopt},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatFieldShots, ::testing::ValuesIn(shot_cases()),
                         [](const auto& p) { return p.param.name; });

TEST(FlatFieldFromBlank, InspectRefusesOnlyDarkAndOverexposedShots) {
    EXPECT_EQ(FlatField::inspect(uniform(0.019f)).error(), FlatFieldError::TooDark);
    EXPECT_EQ(FlatField::inspect(uniform(1.0f)).error(), FlatFieldError::Overexposed);
    const auto half_lit = by_cell([](std::uint32_t i, std::uint32_t) {
        return i < 64 ? Rgb{} : Rgb{0.5f, 0.5f, 0.5f};
    });
    const auto figures = FlatField::inspect(half_lit);
    ASSERT_TRUE(figures.has_value());
    EXPECT_FLOAT_EQ(figures->coverage, 1.0f / 3.0f);
}

TEST(FlatFieldFromBlank, LiftsARadialFallOffTowardsTheCorners) {
    // Level 2^(-0.8 r^2): its logarithm lies on the model surface exactly.
    const auto shot = by_cell([](std::uint32_t i, std::uint32_t j) {
        const auto v = static_cast<float>(0.5 * std::exp2(-0.8 * model_r2(i, j)));
        return Rgb{v, v, v};
    });
    const auto figures = FlatField::inspect(shot);
    ASSERT_TRUE(figures.has_value());
    EXPECT_LT(figures->light_rms, 1e-4f);

    const auto f = FlatField::from_blank(shot);
    ASSERT_TRUE(f.has_value()) << ff::text(f.error());
    const Rgb centre = f->gain(0.5f, 0.5f);
    const Rgb corner = f->gain(0.0f, 0.0f);
    EXPECT_LT(centre.g, 1.01f);
    EXPECT_GT(corner.g, 1.6f);
    EXPECT_LE(corner.g, std::exp2(0.8f));
    EXPECT_FLOAT_EQ(corner.r, corner.g);
    EXPECT_FLOAT_EQ(corner.b, corner.g);
    // Rising all the way out along the diagonal.
    float last = 0.0f;
    for (int k = 0; k <= 10; ++k) {
        const float t = 0.5f - 0.05f * static_cast<float>(k);
        const float g = f->gain(t, t).g;
        EXPECT_GE(g, last) << t;
        last = g;
    }
}

TEST(FlatFieldFromBlank, EvensPositionNotOverallColour) {
    const auto f = FlatField::from_blank(by_cell([](std::uint32_t, std::uint32_t) { return Rgb{0.6f, 0.3f, 0.3f}; }));
    ASSERT_TRUE(f.has_value());
    expect_no_correction(*f);
}

TEST(FlatFieldFromBlank, ClampsGainsToFourAndNormalisesEachChannel) {
    // Blue falls off by three stops to the corners while red and green stay
    // even: every cell is lit and the blue/green ratio lies on the model
    // surface, but the corners' blue sits more than two stops down.
    const auto shot = by_cell([](std::uint32_t i, std::uint32_t j) {
        return Rgb{0.6f, 0.3f, static_cast<float>(0.3 * std::exp2(-3.0 * model_r2(i, j)))};
    });
    const auto f = FlatField::from_blank(shot);
    ASSERT_TRUE(f.has_value()) << ff::text(f.error());
    EXPECT_EQ(f->gain(0.0f, 0.0f).b, 4.0f);
    EXPECT_LT(f->gain(0.5f, 0.5f).b, 1.01f);
    for (std::size_t k = 0; k < f->gains.size(); k += 3) {
        ASSERT_EQ(f->gains[k], 1.0f);
        ASSERT_EQ(f->gains[k + 1], 1.0f);
        ASSERT_TRUE(f->gains[k + 2] >= 1.0f && f->gains[k + 2] <= 4.0f);
    }
}

TEST(FlatFieldFromBlank, RefillsAShadowAtTheEdgeInsteadOfLiftingIt) {
    // The left eight columns of cells lie in shadow, below half the light's
    // level: measured, they would be lifted by their own darkness.
    const auto shot = by_cell([](std::uint32_t i, std::uint32_t) {
        return i < 8 ? Rgb{0.1f, 0.1f, 0.1f} : Rgb{0.5f, 0.5f, 0.5f};
    });
    const auto m = ff::measure(shot);
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->usable[0]);
    const auto f = FlatField::from_blank(shot);
    ASSERT_TRUE(f.has_value());
    expect_no_correction(*f);
}

TEST(FlatFieldFromBlank, IgnoresAClippedSpeck) {
    auto shot = uniform(0.5f);
    // Two of the 16 pixels of cell (40, 30) at full level: the cell is clipped.
    set_pixel(shot, 160, 120, {1.0f, 1.0f, 1.0f});
    set_pixel(shot, 161, 120, {1.0f, 1.0f, 1.0f});
    const auto m = ff::measure(shot);
    ASSERT_TRUE(m.has_value());
    for (std::uint32_t j = 28; j <= 32; ++j) {
        for (std::uint32_t i = 38; i <= 42; ++i) {
            const bool near = i >= 39 && i <= 41 && j >= 29 && j <= 31;
            EXPECT_EQ(m->usable[j * grid_w + i] != 0, !near) << i << "," << j;
        }
    }
    const auto f = FlatField::from_blank(shot);
    ASSERT_TRUE(f.has_value());
    expect_no_correction(*f);
}

TEST(FlatFieldFromBlank, KeepsTheUnerodedCellsWhenErosionLeavesNone) {
    // A checkerboard of lit and dark cells: every lit cell has a dark neighbour.
    const auto shot = by_cell([](std::uint32_t i, std::uint32_t j) {
        return (i + j) % 2 == 0 ? Rgb{0.5f, 0.5f, 0.5f} : Rgb{0.05f, 0.05f, 0.05f};
    });
    const auto m = ff::measure(shot);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->coverage, 0.5f);
    for (std::uint32_t k = 0; k < grid_w * grid_h; ++k) {
        ASSERT_EQ(m->usable[k] != 0, (k % grid_w + k / grid_w) % 2 == 0) << k;
    }
    const auto f = FlatField::from_blank(shot);
    ASSERT_TRUE(f.has_value());
    expect_no_correction(*f);
}

TEST(FlatFieldCellMeans, ClipAtMoreThanOnePercentOfPixels) {
    // One cell of 100 pixels.
    for (const int bright : {0, 1, 2}) {
        img::Image im(10, 10);
        std::fill(im.data.begin(), im.data.end(), 0.5f);
        for (int k = 0; k < bright; ++k) set_pixel(im, static_cast<std::uint32_t>(k), 0, {0.5f, 0.98f, 0.5f});
        set_pixel(im, 9, 9, {0.9799f, 0.9799f, 0.9799f});  // not clipped
        const auto stats = ff::cell_means(im, 1, 1);
        EXPECT_EQ(stats.clipped[0] != 0, bright == 2) << bright;
    }
}

TEST(FlatFieldCellMeans, SplitPixelsByWholeNumberBounds) {
    // 10 columns over 4 cells: 2, 3, 2, 3 pixels wide (0..2, 2..5, 5..7, 7..10).
    img::Image im(10, 1);
    for (std::uint32_t x = 0; x < 10; ++x) {
        const auto v = static_cast<float>(x);
        set_pixel(im, x, 0, {v, 2.0f * v, 0.0f});
    }
    const auto stats = ff::cell_means(im, 4, 1);
    const std::vector<float> want = {0.5f, 1.0f, 0.0f, 3.0f, 6.0f, 0.0f, 5.5f, 11.0f, 0.0f, 8.0f, 16.0f, 0.0f};
    EXPECT_EQ(stats.means, want);
    // More cells than rows: the empty cells have means of 0.
    const auto tall = ff::cell_means(im, 1, 4);
    EXPECT_EQ(tall.means, (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0, 4.5f, 9.0f, 0}));
}

struct GridCase {
    std::uint32_t width, height, grid_width, grid_height;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class FlatFieldGridSize : public ::testing::TestWithParam<GridCase> {};

TEST_P(FlatFieldGridSize, GivesTheLongSide96Cells) {
    const auto& c = GetParam();
    const auto g = ff::grid_size(c.width, c.height);
    EXPECT_EQ(g.width, c.grid_width);
    EXPECT_EQ(g.height, c.grid_height);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatFieldGridSize,
                         ::testing::Values(GridCase{3000, 2000, 96, 64}, GridCase{2000, 3000, 64, 96},
                                           GridCase{100, 10, 96, 10}, GridCase{300, 2, 96, 4}, GridCase{10, 10, 96, 96},
                                           GridCase{0, 0, 4, 4}, GridCase{4294967295u, 1, 96, 4}),
                         [](const auto& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

TEST(FlatFieldErode, KeepsCellsAtTheBorderAndRemovesAHolesNeighbours) {
    ff::CellFlags flags(6 * 5, 1);
    EXPECT_EQ(ff::erode(flags, 6, 5), flags);
    flags[2 * 6 + 4] = 0;  // column 4, row 2
    const auto eroded = ff::erode(flags, 6, 5);
    for (std::uint32_t j = 0; j < 5; ++j) {
        for (std::uint32_t i = 0; i < 6; ++i) {
            const bool gone = i >= 3 && j >= 1 && j <= 3;
            EXPECT_EQ(eroded[j * 6 + i] != 0, !gone) << i << "," << j;
        }
    }
}

TEST(FlatFieldFit, NeedsMoreThanTwentyUsableCells) {
    // Cells spread over the grid, all with the same value: a surface fits exactly.
    const std::vector<float> values(grid_w * grid_h, 1.0f);
    ff::CellFlags usable(values.size(), 0);
    for (std::uint32_t j = 0; j < 4; ++j) {
        for (std::uint32_t i = 0; i < 5; ++i) usable[(j * 20 + 3) * grid_w + i * 20 + 5] = 1;
    }
    EXPECT_EQ(ff::fit_rms(values, usable, grid_w, grid_h), std::numeric_limits<float>::infinity());
    usable[10 * grid_w + 50] = 1;
    EXPECT_LT(ff::fit_rms(values, usable, grid_w, grid_h), 1e-6f);
}

TEST(FlatFieldFit, GivesUpOnCellsThatCannotPinTheSurface) {
    // One row of cells: the vertical terms cannot be told apart.
    const std::vector<float> values(grid_w * grid_h, 1.0f);
    ff::CellFlags usable(values.size(), 0);
    std::fill(usable.begin(), usable.begin() + grid_w, 1);
    EXPECT_EQ(ff::fit_rms(values, usable, grid_w, grid_h), std::numeric_limits<float>::infinity());
}

TEST(FlatFieldFit, MeasuresWhatTheSurfaceDoesNotExplain) {
    // Values alternating +-0.1 around a constant by column leave 0.1 stops.
    std::vector<float> values(grid_w * grid_h);
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = k % 2 == 0 ? 1.1f : 0.9f;
    const ff::CellFlags usable(values.size(), 1);
    EXPECT_NEAR(ff::fit_rms(values, usable, grid_w, grid_h), 0.1f, 1e-3f);
}

TEST(FlatFieldBlur, SpreadsAnImpulseEvenlyAndExtendsTheEdges) {
    constexpr std::uint32_t n = 15;
    std::vector<float> rgb(3 * n * n, 0.0f);
    rgb[3 * (7 * n + 7) + 1] = 1.0f;  // green impulse at the centre
    const auto out = ff::blur(rgb, n, n);
    float total = 0.0f;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const float g = out[3 * (j * n + i) + 1];
            total += g;
            EXPECT_EQ(g, out[3 * ((n - 1 - j) * n + (n - 1 - i)) + 1]);  // point symmetric
            EXPECT_EQ(g, out[3 * (i * n + j) + 1]);                      // same along rows and columns
            EXPECT_EQ(out[3 * (j * n + i)], 0.0f);
        }
    }
    EXPECT_NEAR(total, 1.0f, 1e-5f);
    EXPECT_GT(out[3 * (7 * n + 7) + 1], out[3 * (7 * n + 8) + 1]);

    // Beyond the edge the edge cell repeats: a ramp along a row stays linear
    // inside, and its ends bend towards the repeated edge value.
    std::vector<float> ramp(3 * n);
    for (std::uint32_t i = 0; i < n; ++i) ramp[3 * i] = static_cast<float>(i);
    const auto bent = ff::blur(ramp, n, 1);
    EXPECT_NEAR(bent[3 * 7], 7.0f, 1e-5f);
    EXPECT_GT(bent[0], 0.0f);
    EXPECT_LT(bent[3 * (n - 1)], static_cast<float>(n - 1));
}

}  // namespace
