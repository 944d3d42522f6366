// The stages of reading a scan, each on a small grid of levels drawn by
// hand: the lamp's fall and the levels, one classed line, one piece of
// evidence, one rule of the decision.
#include "engine/analysis/reading/reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/analysis/reading/decide.hpp"
#include "engine/analysis/reading/evidence.hpp"
#include "engine/analysis/reading/film_signs.hpp"
#include "engine/analysis/reading/grid.hpp"
#include "engine/analysis/reading/levels.hpp"
#include "engine/analysis/reading/lines.hpp"
#include "engine/image/image.hpp"

namespace rd = corvel_engine::analysis::reading;

namespace {

// A fixed grain of about 0.0025 decade, so that nothing is perfectly flat.
float grain(std::size_t i, std::size_t j) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 374761393u + static_cast<std::uint32_t>(j) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return 0.0087f * (static_cast<float>(h & 0xffff) / 65535.0f - 0.5f);
}

// A textured picture: log levels from -0.9 to -0.3 (dense film).
float picture(std::size_t i, std::size_t j) {
    return -0.6f + 0.3f * std::sin(0.37f * static_cast<float>(i)) * std::cos(0.23f * static_cast<float>(j));
}

constexpr float light = 0.477f;   // bare light, log10 of 3
constexpr float base = 0.38f;     // a grey film's base
constexpr float holder = -1.92f;  // a black holder

// A scan drawn in log levels, `nx` x `ny`, each sample from `at(i, j)`.
template <class At>
rd::ScanGrid drawn(std::size_t nx, std::size_t ny, const At& at) {
    std::vector<float> v(nx * ny);
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) v[j * nx + i] = at(i, j) + grain(i, j);
    return rd::grid_of_levels(std::move(v), nx, ny);
}

// Film in a holder: `h` lines of holder round it, `r` lines of rebate, the
// picture inside; `lit` lines of bare light past the holder.
rd::ScanGrid held(std::size_t nx, std::size_t ny, std::size_t h, std::size_t r, std::size_t lit = 0) {
    return drawn(nx, ny, [=](std::size_t i, std::size_t j) {
        const std::size_t d = std::min({i, j, nx - 1 - i, ny - 1 - j});
        if (d < lit) return light;
        if (d < lit + h) return holder;
        if (d < lit + h + r) return base;
        return picture(i, j);
    });
}

// A lamp that dims the scan by a share `radial` more toward its corners, as
// r squared over coordinates from -1 to 1 each way, and by `slope` toward
// its right edge: how much of it sample (i, j) of a grid nx x ny gets.
float lamp(std::size_t i, std::size_t j, std::size_t nx, std::size_t ny, float radial, float slope) {
    const float x = 2.0f * static_cast<float>(i) / static_cast<float>(nx - 1) - 1.0f;
    const float y = 2.0f * static_cast<float>(j) / static_cast<float>(ny - 1) - 1.0f;
    return (1.0f - radial * 0.5f * (x * x + y * y)) * (1.0f - slope * 0.5f * (x + 1.0f));
}

// A drawn grid read through every stage, as `read_scan` reads a scan.
rd::ScanReading reading_of(rd::ScanGrid grid) {
    rd::ScanReading r;
    r.grid = std::move(grid);
    r.levels = rd::read_levels(r.grid);
    r.even = rd::under_one_light(r.grid, r.levels.fall);
    r.evidence = rd::find_evidence(r.field(), r.levels);
    r.frame = rd::decide(r.evidence, r.grid.nx, r.grid.ny);
    return r;
}

rd::LevelField field_of(const rd::ScanGrid& g, const std::vector<float>& even, float turn) {
    return {even, g.nx, g.ny, turn};
}

}  // namespace

// --- Levels -----------------------------------------------------------------

TEST(ReadLevels, FindTheHolderTheLightAndTheBase) {
    const rd::ScanGrid g = held(160, 120, 8, 5, 10);
    const rd::ScanLevels lv = rd::read_levels(g);
    ASSERT_TRUE(lv.light.has_value());
    EXPECT_NEAR(*lv.light, light, 0.01f);
    for (const rd::Side s : rd::sides) EXPECT_EQ(lv.light_depth[rd::index(s)], 10u);
    ASSERT_TRUE(lv.holder.has_value());
    EXPECT_NEAR(lv.holder->level, holder, 0.01f);
    for (const rd::Side s : rd::sides) EXPECT_TRUE(lv.holder->sides[rd::index(s)]);
    ASSERT_TRUE(lv.base.has_value());
    EXPECT_NEAR(lv.base->level, base, 0.01f);
    // The grain drawn: uniform over 0.0087 decade, sigma 0.0025.
    EXPECT_NEAR(lv.grain, 0.0025f, 0.0012f);
    EXPECT_TRUE(lv.fall.flat());
    EXPECT_EQ(lv.turn, 0.0f);
}

// A lamp falling off toward one corner by a third dims the light, the holder
// and the base alike: the fall is read from the flat materials along the
// scan's edges, and every level is read under one light.
TEST(ReadLevels, TakeTheLampsFallOut) {
    const std::size_t nx = 160, ny = 120;
    const rd::ScanGrid flat = held(nx, ny, 8, 5, 10);
    std::vector<float> v = flat.level;
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i)
            v[j * nx + i] += std::log10(
                1.0f - 0.3f * 0.5f * (static_cast<float>(i) / (nx - 1.0f) + static_cast<float>(j) / (ny - 1.0f)));
    const rd::ScanGrid g = rd::grid_of_levels(v, nx, ny);
    const rd::ScanLevels lv = rd::read_levels(g);
    EXPECT_NEAR(lv.fall.depth(), -std::log10(0.7f), 0.02f);
    ASSERT_TRUE(lv.base.has_value());
    EXPECT_NEAR(lv.base->level, base, 0.01f);
    ASSERT_TRUE(lv.light.has_value());
    EXPECT_NEAR(*lv.light, light, 0.01f);
}

// A lamp falling off toward the corners bows every line along the scan's
// sides, which a straight trend does not take out: the fall is still read
// from the holder, though one side shows nothing flat (the picture runs off
// it), and the film base inside the holder is found at one level.
TEST(ReadLevels, TakeABowedFallOutWhereASideShowsNothingFlat) {
    const std::size_t nx = 160, ny = 120;
    const rd::ScanGrid flat = drawn(nx, ny, [=](std::size_t i, std::size_t j) {
        if (i >= nx - 20) return picture(i, j);
        const std::size_t d = std::min({i, j, ny - 1 - j});
        if (d < 10) return holder;
        if (d < 16) return base;
        return picture(i, j);
    });
    std::vector<float> v = flat.level;
    float brightest = 0.0f;
    for (std::size_t j = 0; j < ny; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            v[j * nx + i] += std::log10(lamp(i, j, nx, ny, 0.3f, 0.1f));
            brightest = std::max(brightest, lamp(i, j, nx, ny, 0.3f, 0.1f));
        }
    }
    const rd::ScanLevels lv = rd::read_levels(rd::grid_of_levels(std::move(v), nx, ny));
    EXPECT_GT(lv.fall.depth(), 0.1f);
    ASSERT_TRUE(lv.holder.has_value());
    EXPECT_TRUE(lv.holder->sides[rd::index(rd::Side::Left)]);
    ASSERT_TRUE(lv.base.has_value());
    // Levels under one light are read at the lamp's brightest.
    EXPECT_NEAR(lv.base->level, base + std::log10(brightest), 0.01f);
    for (const rd::Side s : {rd::Side::Left, rd::Side::Top, rd::Side::Bottom})
        EXPECT_TRUE(lv.base->sides[rd::index(s)]) << static_cast<int>(s);
}

// A file's tone curve bends the lamp's fall apart per material: a dark
// holder in the curve's straight toe falls as the lamp does, the film base
// higher on the curve some 2.2 times as far. The fall read from the holder
// is scaled for the base by how its own lines fall, so that the rebates
// read flat and the base is found along every side, at one level.
TEST(ReadLevels, ARebateFallingFartherThanItsHolderUnderAToneCurveReadsFlat) {
    const std::size_t nx = 160, ny = 120;
    const rd::ScanGrid flat = held(nx, ny, 8, 6);
    std::vector<float> v = flat.level;
    for (std::size_t j = 0; j < ny; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            const float bend = v[j * nx + i] < -1.5f ? 1.0f : 2.2f;
            v[j * nx + i] += bend * std::log10(lamp(i, j, nx, ny, 0.3f, 0.1f));
        }
    }
    const rd::ScanLevels lv = rd::read_levels(rd::grid_of_levels(std::move(v), nx, ny));
    ASSERT_TRUE(lv.holder.has_value());
    ASSERT_TRUE(lv.base.has_value());
    for (const rd::Side s : rd::sides) {
        EXPECT_TRUE(lv.base->sides[rd::index(s)]) << static_cast<int>(s);
        EXPECT_EQ(lv.edges[rd::index(s)].material, rd::Material::Holder) << static_cast<int>(s);
    }
}

// A strip's two rebates along its top and bottom, the picture running off
// both ends, under a lamp falling off toward the corners and toward the
// bottom: nothing along the sides tells the fall across the strip but how
// the rebates' own lines fall, read over their whole depth, and both read
// as one film base.
TEST(ReadLevels, AStripsTwoRebatesReadAtOneLevelUnderAFallAcrossThem) {
    const std::size_t nx = 200, ny = 160;
    const rd::ScanGrid flat =
        drawn(nx, ny, [=](std::size_t i, std::size_t j) { return j < 12 || j >= ny - 8 ? base : picture(i, j); });
    std::vector<float> v = flat.level;
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) v[j * nx + i] += std::log10(lamp(j, i, ny, nx, 0.2f, 0.15f));
    const rd::ScanLevels lv = rd::read_levels(rd::grid_of_levels(std::move(v), nx, ny));
    ASSERT_TRUE(lv.base.has_value());
    EXPECT_TRUE(lv.base->sides[rd::index(rd::Side::Top)]);
    EXPECT_TRUE(lv.base->sides[rd::index(rd::Side::Bottom)]);
    EXPECT_FALSE(lv.base->sides[rd::index(rd::Side::Left)]);
    EXPECT_FALSE(lv.base->sides[rd::index(rd::Side::Right)]);
}

// A file's tone curve stretches the decades over the toe: the film base
// inside a holder reads over half a decade under the bare light past it,
// as far as a holder lies under film. Flat within the grain at the clearest
// film's level, it is the base all the same, in a holder or at the scan's
// edge; and the holder is not taken for the base.
TEST(ReadLevels, ABaseFarUnderTheLightIsStillTheBase) {
    const float deep_base = light - 0.62f;
    for (const std::size_t h : {std::size_t{8}, std::size_t{0}}) {
        const std::size_t nx = 160, ny = 120;
        const rd::ScanGrid g = drawn(nx, ny, [=](std::size_t i, std::size_t j) {
            const std::size_t d = std::min({i, j, nx - 1 - i, ny - 1 - j});
            if (d < 6) return light;
            if (d < 6 + h) return holder;
            if (d < 6 + h + 8) return deep_base;
            return picture(i, j) - 0.6f;
        });
        const rd::ScanLevels lv = rd::read_levels(g);
        ASSERT_TRUE(lv.base.has_value()) << h;
        EXPECT_NEAR(lv.base->level, deep_base, 0.01f) << h;
        for (const rd::Side s : rd::sides) EXPECT_TRUE(lv.base->sides[rd::index(s)]) << h << " " << static_cast<int>(s);
        EXPECT_EQ(lv.holder.has_value(), h > 0) << h;
        if (lv.holder) {
            EXPECT_NEAR(lv.holder->level, holder, 0.01f);
        }
    }
}

// The line right inside bare light reads some of the light and some of the
// film, and may lie flat along the side all the same: the rebate is the
// base past it, not that line, clearer than the base though it is.
TEST(ReadLevels, TheLineBetweenTheLightAndTheRebateIsNoBase) {
    const std::size_t nx = 160, ny = 120;
    const rd::ScanGrid g = drawn(nx, ny, [=](std::size_t i, std::size_t j) {
        const std::size_t d = std::min({i, j, nx - 1 - i, ny - 1 - j});
        if (d < 10) return light;
        // Along the right side, one line of both.
        if (d == 10 && i == nx - 11) return 0.5f * (light + base);
        if (d < 16) return base;
        return picture(i, j);
    });
    const rd::ScanLevels lv = rd::read_levels(g);
    ASSERT_TRUE(lv.base.has_value());
    EXPECT_NEAR(lv.base->level, base, 0.01f);
    for (const rd::Side s : rd::sides) EXPECT_TRUE(lv.base->sides[rd::index(s)]) << static_cast<int>(s);
}

// Bare light along two sides and the holder along the other two, under a
// lamp falling off that a file's tone curve bends apart by level: the
// light, high on the curve, falls 2.2 times as far as the holder in its
// straight toe. The fall is read from the light alone, the holder falling
// by its own share of it, and the light reads at one level on both sides.
// So it is under a lamp that falls off toward one side alone, as far over
// the light, where one fall fitted to all of them leaves the light tilted
// by under twice the grain, and the holder by more than its levels along
// the two sides agree within.
TEST(ReadLevels, TheLightFallsByItsOwnShareWhereTheHolderFallsLess) {
    const std::size_t nx = 200, ny = 150;
    struct Lamp {
        float radial, slope, light_bend, holder_bend;
    };
    for (const auto& [radial, slope, light_bend, holder_bend] :
         {Lamp{0.25f, 0.1f, 2.2f, 1.0f}, Lamp{0.02f, 0.15f, 1.0f, 0.45f}}) {
        std::vector<float> v(nx * ny);
        for (std::size_t j = 0; j < ny; ++j) {
            for (std::size_t i = 0; i < nx; ++i) {
                const std::size_t to_light = std::min(i, ny - 1 - j), to_holder = std::min(nx - 1 - i, j);
                float x = picture(i, j);
                if (to_light < 12) {
                    x = light;
                } else if (to_holder < 10 || to_light < 22) {
                    x = -2.6f;
                } else if (to_holder < 16 || to_light < 28) {
                    x = base;
                }
                const float bend = x < -1.5f ? holder_bend : light_bend;
                v[j * nx + i] = x + grain(i, j) + bend * std::log10(lamp(i, j, nx, ny, radial, slope));
            }
        }
        const rd::ScanLevels lv = rd::read_levels(rd::grid_of_levels(std::move(v), nx, ny));
        ASSERT_TRUE(lv.light.has_value()) << radial;
        EXPECT_EQ(lv.light_depth[rd::index(rd::Side::Left)], 12u) << radial;
        EXPECT_EQ(lv.light_depth[rd::index(rd::Side::Bottom)], 12u) << radial;
        ASSERT_TRUE(lv.holder.has_value()) << radial;
        EXPECT_TRUE(lv.holder->sides[rd::index(rd::Side::Right)]) << radial;
        EXPECT_TRUE(lv.holder->sides[rd::index(rd::Side::Top)]) << radial;
    }
}

// The rebates of a film cut at its edges along three sides, the picture
// running off the fourth: a lamp's fall left over from side to side (or a
// file's tone curve bending it by level) leaves one of them clearer than
// the others by more than the base band, under two bands. Each lies within
// the band of the base, so all three are its base.
TEST(ReadLevels, RebatesWithinTwoBandsOfEachOtherAreAllTheBase) {
    const std::size_t nx = 200, ny = 120;
    const rd::ScanGrid g = drawn(nx, ny, [=](std::size_t i, std::size_t j) {
        if (i >= nx - 5) return base + 0.011f;
        if (j < 12 || j >= ny - 12) return base;
        return picture(i, j);
    });
    const rd::ScanLevels lv = rd::read_levels(g);
    ASSERT_TRUE(lv.base.has_value());
    for (const rd::Side s : {rd::Side::Right, rd::Side::Top, rd::Side::Bottom})
        EXPECT_TRUE(lv.base->sides[rd::index(s)]) << static_cast<int>(s);
    EXPECT_FALSE(lv.base->sides[rd::index(rd::Side::Left)]);
}

// The grain is the film's: a holder whose own samples vary far less (a
// file's tone curve flattens its dark end) does not make the film base
// read rough.
TEST(ReadLevels, TheGrainIsTheFilms) {
    const std::size_t nx = 160, ny = 120;
    std::vector<float> v(nx * ny);
    for (std::size_t j = 0; j < ny; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            const std::size_t d = std::min({i, j, nx - 1 - i, ny - 1 - j});
            const bool in_holder = d < 14;
            const float level = in_holder ? holder : d < 20 ? base : picture(i, j) + 0.6f;
            v[j * nx + i] = level + (in_holder ? 0.1f : 2.0f) * grain(i, j);
        }
    }
    const rd::ScanGrid g = rd::grid_of_levels(std::move(v), nx, ny);
    const rd::ScanLevels lv = rd::read_levels(g);
    EXPECT_NEAR(lv.grain, 0.005f, 0.0025f);
    ASSERT_TRUE(lv.base.has_value());
    EXPECT_NEAR(lv.base->level, base, 0.01f);
    const std::vector<float> even = rd::under_one_light(g, lv.fall);
    const rd::Evidence e = rd::find_evidence(field_of(g, even, lv.turn), lv);
    EXPECT_TRUE(e.holder.holds);
    EXPECT_TRUE(e.holder.base_inside);
}

TEST(FitFall, RecoversALinearAndRadialSurface) {
    std::vector<rd::FallPoint> points;
    const std::size_t nx = 50, ny = 40;
    for (std::size_t j = 0; j < ny; j += 3) {
        for (std::size_t i = 0; i < nx; i += 3) {
            const float x = 2.0f * static_cast<float>(i) / (nx - 1.0f) - 1.0f;
            const float y = 2.0f * static_cast<float>(j) / (ny - 1.0f) - 1.0f;
            const std::size_t material = (i + j) % 2;
            const float level = (material == 0 ? 0.4f : -0.2f) - 0.05f * x + 0.02f * y - 0.03f * (x * x + y * y);
            points.push_back({i, j, level, material});
        }
    }
    const std::optional<rd::LampFall> fall = rd::fit_fall(points, 2, nx, ny, 0.01f);
    ASSERT_TRUE(fall.has_value());
    EXPECT_NEAR(fall->ax, -0.05f, 1e-4f);
    EXPECT_NEAR(fall->ay, 0.02f, 1e-4f);
    EXPECT_NEAR(fall->ar, -0.03f, 1e-4f);
    // 0 at the brightest point (x = -5/6, y = 1/3, where it reads 0.0242
    // over nothing), below it elsewhere: down to -0.13 at the corner (1, -1).
    EXPECT_LE(fall->at(0, 0), 0.0f);
    EXPECT_NEAR(fall->depth(), 0.0242f + 0.13f, 0.002f);
    // A material without points (a side with nothing flat along it) takes
    // no part.
    std::vector<rd::FallPoint> some;
    for (rd::FallPoint p : points) {
        p.material *= 2;
        some.push_back(p);
    }
    const std::optional<rd::LampFall> again = rd::fit_fall(some, 4, nx, ny, 0.01f);
    ASSERT_TRUE(again.has_value());
    EXPECT_NEAR(again->ar, -0.03f, 1e-4f);
}

// A flat dense band along two opposite sides of a picture cut to itself (a
// white backdrop on the negative) is no holder: nothing of the film lies
// clearly apart from it, and no base runs inside it.
TEST(ReadLevels, ABackdropAlongTwoSidesIsNoHolder) {
    const rd::ScanGrid g = drawn(160, 120, [](std::size_t i, std::size_t) {
        return i < 30 || i >= 130 ? -0.95f : picture(i, 0) - 0.2f * static_cast<float>(i % 7) / 7.0f;
    });
    const rd::ScanLevels lv = rd::read_levels(g);
    EXPECT_FALSE(lv.holder.has_value());
}

// --- Lines ------------------------------------------------------------------

// Each line is classed the same from its shares read already.
TEST(ClassifyLine, EachMaterialIsOneClass) {
    const rd::ScanLevels lv = rd::read_levels(held(160, 120, 8, 5, 10));
    std::vector<float> line(100);
    const auto make = [&](auto at) {
        for (std::size_t k = 0; k < line.size(); ++k) line[k] = at(k) + grain(k, 7);
        const rd::LineClass c = rd::classify(line, lv);
        EXPECT_EQ(rd::classify(line, lv, rd::shares_of(line, lv)), c);
        return c;
    };
    EXPECT_EQ(make([](std::size_t) { return base; }), rd::LineClass::Base);
    EXPECT_EQ(make([](std::size_t) { return light; }), rd::LineClass::Light);
    EXPECT_EQ(make([](std::size_t) { return holder; }), rd::LineClass::Holder);
    EXPECT_EQ(make([](std::size_t k) { return picture(k, 3); }), rd::LineClass::Picture);
    // A band as dark as the holder that ends on film base at both ends (the
    // rebates along it) is the picture's own dense band.
    EXPECT_EQ(make([](std::size_t k) { return k < 4 || k >= 96 ? base : holder; }), rd::LineClass::Picture);
    // Sprocket holes: light every 16 samples, 9 long, film base between.
    EXPECT_EQ(make([](std::size_t k) { return (k + 5) % 16 < 9 ? light : base; }), rd::LineClass::HoleRow);
    // Edge print: marks denser than the base over a third of the line.
    // (See `HoleLightThroughAToneCurve` for holes whose light is grainy.)
    EXPECT_EQ(make([](std::size_t k) { return k % 6 < 2 ? base - 0.6f : base; }), rd::LineClass::Print);
}

// The light through a row of sprocket holes read through a file's tone
// curve: its grain spread as the decades are, some 0.01 decade, and the
// film between the holes over half a decade under it. Halfway down to the
// film is clear of both, where a fixed step under the light's top splits
// each hole into runs.
TEST(ClassifyLine, HoleLightThroughAToneCurve) {
    std::vector<float> line(240);
    for (std::size_t k = 0; k < line.size(); ++k)
        line[k] = ((k + 7) % 24 < 13 ? light : light - 0.6f) + 4.0f * grain(k, 11);
    const std::optional<float> lit = rd::hole_light(line, 0.01f);
    ASSERT_TRUE(lit.has_value());
    EXPECT_NEAR(*lit, light, 0.01f);
    // A picture's texture between bright runs is no film base.
    for (std::size_t k = 0; k < line.size(); ++k)
        line[k] = ((k + 7) % 24 < 13 ? light : picture(k, 5)) + 4.0f * grain(k, 11);
    EXPECT_FALSE(rd::hole_light(line, 0.01f).has_value());
}

// A rebate's line crosses the rebates along the other two sides at its
// ends. Where those are fogged, denser than the base over a tenth of the
// line at each end, it is base all the same; where its ends are clearer
// than the base (bare light, a clear band of picture), it is not.
TEST(ClassifyLine, ABaseLineCrossingFoggedRebatesIsBase) {
    const rd::ScanLevels lv = rd::read_levels(held(160, 120, 8, 5, 10));
    std::vector<float> line(100);
    const auto make = [&](float ends) {
        for (std::size_t k = 0; k < line.size(); ++k) line[k] = (k < 10 || k >= 90 ? ends : base) + grain(k, 9);
        return rd::classify(line, lv);
    };
    EXPECT_EQ(make(base - 0.2f), rd::LineClass::Base);
    EXPECT_NE(make(base + 0.05f), rd::LineClass::Base);
}

// A row of holes in a fogged rebate: the fog varies the base between the
// holes by a fifth of a decade in blotches wider than the holes' pitch, so
// that the base along the whole line is not flat, but each stretch of it
// between two holes is, about its own slow trend. A picture's texture
// between bright runs is not.
TEST(ClassifyLine, HoleLightInAFoggedRebate) {
    std::vector<float> line(240);
    const auto fog = [](std::size_t k) { return 0.1f + 0.1f * std::sin(0.035f * static_cast<float>(k)); };
    for (std::size_t k = 0; k < line.size(); ++k) line[k] = ((k + 7) % 24 < 13 ? light : base - fog(k)) + grain(k, 3);
    const std::optional<float> lit = rd::hole_light(line, 0.0025f);
    ASSERT_TRUE(lit.has_value());
    EXPECT_NEAR(*lit, light, 0.01f);
    for (std::size_t k = 0; k < line.size(); ++k)
        line[k] = ((k + 7) % 24 < 13 ? light : picture(k, 5) - fog(k)) + grain(k, 3);
    EXPECT_FALSE(rd::hole_light(line, 0.0025f).has_value());
}

// --- Evidence ---------------------------------------------------------------

// A strip in a holder, its rebates along the top and bottom holding rows
// of holes with rounded ends: the lines across the holes' corners read as
// neither base nor holes, and the rebate runs on through them, holes and
// all, to the picture.
TEST(FindEvidence, ARebateRunsOnPastTheCornersOfItsHoles) {
    const std::size_t nx = 200, ny = 160;
    const rd::ScanGrid g = drawn(nx, ny, [=](std::size_t i, std::size_t j) {
        if (std::min({i, j, nx - 1 - i, ny - 1 - j}) < 8) return holder;
        const std::size_t d = std::min(j, ny - 1 - j);
        if (d >= 40 && i >= 16 && i < nx - 16) return picture(i, j);
        const std::size_t along = (i + 5) % 20;
        if (d >= 16 && d < 32 && along < 10 && i >= 16 && i < nx - 16) {
            // Corners: the hole's first and last three lines are lit over
            // the middle of its length alone.
            const bool corner = d < 19 || d >= 29;
            if (!corner || (along >= 3 && along < 6)) return light;
        }
        return base;
    });
    const rd::ScanLevels lv = rd::read_levels(g);
    const std::vector<float> even = rd::under_one_light(g, lv.fall);
    const rd::Evidence e = rd::find_evidence(field_of(g, even, lv.turn), lv);
    for (const rd::Side s : {rd::Side::Top, rd::Side::Bottom}) {
        ASSERT_TRUE(e.rebates[rd::index(s)].has_value()) << static_cast<int>(s);
        EXPECT_TRUE(e.rebates[rd::index(s)]->signs.holes) << static_cast<int>(s);
        EXPECT_EQ(e.rebates[rd::index(s)]->start + e.rebates[rd::index(s)]->width, 40u) << static_cast<int>(s);
    }
}

TEST(FindEvidence, AHolderHoldsTheFilmInsideIt) {
    const rd::ScanGrid g = held(160, 120, 8, 5, 10);
    const rd::ScanLevels lv = rd::read_levels(g);
    const std::vector<float> even = rd::under_one_light(g, lv.fall);
    const rd::Evidence e = rd::find_evidence(field_of(g, even, lv.turn), lv);
    EXPECT_TRUE(e.holder.holds);
    EXPECT_TRUE(e.holder.base_inside);
    EXPECT_EQ(e.film, (rd::Extent{18, 18, 142, 102}));
    for (const rd::Side s : rd::sides) {
        ASSERT_TRUE(e.rebates[rd::index(s)].has_value()) << static_cast<int>(s);
        EXPECT_EQ(e.rebates[rd::index(s)]->width, 5u);
        EXPECT_TRUE(e.rebates[rd::index(s)]->signs.straight);
    }
}

// A strip cut at the film's edges along the top and bottom, touching the
// next frame on the right: a band of base across it, its sliver past it
// without a rebate of its own, is a gap; a band of base down the picture
// with picture on both sides (a pole) is not, as the film past its far side
// has no rebate either.
TEST(FindEvidence, AGapHasOnlyASliverPastIt) {
    const std::size_t nx = 200, ny = 100;
    const auto strip = [&](std::size_t band0, std::size_t band1, bool left_rebate) {
        return drawn(nx, ny, [=](std::size_t i, std::size_t j) {
            if (j < 6 || j >= ny - 6) return base;
            if (left_rebate && i < 5) return base;
            if (i >= band0 && i < band1) return base;
            return picture(i, j);
        });
    };
    const auto evidence = [](const rd::ScanGrid& g) {
        const rd::ScanLevels lv = rd::read_levels(g);
        const std::vector<float> even = rd::under_one_light(g, lv.fall);
        return rd::find_evidence(field_of(g, even, lv.turn), lv);
    };
    const rd::Evidence touching = evidence(strip(170, 176, true));
    ASSERT_EQ(touching.gaps.size(), 1u);
    EXPECT_EQ(touching.gaps[0].toward, rd::Side::Right);
    EXPECT_EQ(touching.gaps[0].lines, (rd::LineRun{170, 176}));
    EXPECT_EQ(touching.gaps[0].sliver, 24u);
    const rd::Evidence pole = evidence(strip(24, 30, false));
    EXPECT_TRUE(pole.gaps.empty());
}

// --- Film signs -------------------------------------------------------------

// Film on a light table, the light along its top, its rebates along its
// top and bottom, and a notch punched through it that shows the bare
// light inside the picture: the light is no picture, nor is its soft edge,
// and the picture lies at or under the base all the same. A band of the picture clearer than the
// base, short of the light, still says it is not a negative's.
TEST(FilmSigns, BareLightInsideThePictureIsNoPicture) {
    const std::size_t nx = 160, ny = 120;
    const auto scan = [&](float patch) {
        return reading_of(drawn(nx, ny, [=](std::size_t i, std::size_t j) {
            if (j < 10) return light;
            if (j < 22 || j >= ny - 12) return base;
            if (i >= 80 && i < 88 && j >= 50 && j < 58) return patch;
            // The notch's soft edge along its sides, a sample wide, reads
            // some of what lies on either side of it.
            if (patch == light && (i == 79 || i == 88) && j >= 50 && j < 58) return 0.5f * (light + base);
            return picture(i, j);
        }));
    };
    const rd::ScanReading notched = scan(light);
    ASSERT_TRUE(notched.levels.light.has_value());
    const rd::FilmSigns signs = rd::film_signs(notched);
    EXPECT_TRUE(signs.base_shown);
    EXPECT_TRUE(signs.under_base);
    EXPECT_TRUE(signs.negative());
    EXPECT_FALSE(rd::film_signs(scan(base + 0.03f)).under_base);
}

// A strip cut at the film's edges along its top and bottom, the picture
// running off both ends: its top rebate reads film base, its bottom one is
// fogged, denser than the base in slow blotches (thin in places, a third of
// a decade at the most) and straight along its inner edge. The fogged one
// is the film's rebate all the same, though it shows no base, and the two
// make a strip's; a flat dense band there (a sky) is no rebate.
TEST(FilmSigns, AFoggedRebateAcrossFromTheBaseMakesAStrip) {
    const std::size_t nx = 200, ny = 120;
    const auto scan = [&](bool fogged) {
        return reading_of(drawn(nx, ny, [=](std::size_t i, std::size_t j) {
            if (j < 10) return base;
            if (j >= ny - 10) {
                const float blotch = std::sin(0.05f * static_cast<float>(i) + 0.03f * static_cast<float>(j));
                return fogged ? base - 0.3f * (0.55f + 0.45f * blotch) : base - 0.2f;
            }
            return picture(i, j);
        }));
    };
    const rd::ScanReading fog = scan(true);
    const auto& bottom = fog.evidence.rebates[rd::index(rd::Side::Bottom)];
    ASSERT_TRUE(bottom.has_value());
    EXPECT_TRUE(bottom->signs.fogged);
    EXPECT_TRUE(bottom->signs.straight);
    EXPECT_EQ(bottom->start + bottom->width, 10u);
    const rd::FilmSigns signs = rd::film_signs(fog);
    EXPECT_TRUE(signs.base_shown);
    EXPECT_TRUE(signs.strip);
    EXPECT_TRUE(signs.negative());

    const rd::ScanReading sky = scan(false);
    EXPECT_FALSE(sky.evidence.rebates[rd::index(rd::Side::Bottom)].has_value());
    EXPECT_FALSE(rd::film_signs(sky).strip);
}

// A frame in a holder along three sides, its rebates all fogged, denser
// than the base in slow blotches, the next frame's sliver past a gap of
// base along the fourth: a holder as dense as some of the picture, which
// nothing tells from a band of it but the film it holds. The gap is where
// the base shows, at the clear end of the film, and the fogged rebates are
// film the holder holds: a negative. So it is with a row of sprocket holes
// in the rebates along the top and bottom, and with edge print in the
// bottom one, denser than any fog.
TEST(FilmSigns, AGapShowsTheBaseOfAFrameWhoseRebatesAreAllFogged) {
    const std::size_t nx = 200, ny = 160;
    constexpr float dense_holder = -0.6f;  // within the picture's range
    enum class Marks { None, Holes, Print };
    const auto scan = [&](Marks marks) {
        return reading_of(drawn(nx, ny, [=](std::size_t i, std::size_t j) {
            if (j < 6 || j >= ny - 6 || i >= nx - 6) return dense_holder;
            const bool top = j < 20, bottom = j >= ny - 20, right = i >= nx - 14;
            if (top || bottom || right) {
                const bool hole_row = (j >= 10 && j < 16) || (j >= ny - 16 && j < ny - 10);
                if (marks == Marks::Holes && hole_row && !right && (i + 12) % 24 < 12) return light;
                if (marks == Marks::Print && bottom && !right && j >= ny - 12 && j < ny - 9 && i % 20 < 8) return -1.5f;
                const float blotch = std::sin(0.05f * static_cast<float>(i) + 0.03f * static_cast<float>(j));
                return base - 0.3f * (0.55f + 0.45f * blotch);
            }
            if (i >= 24 && i < 30) return base;
            return picture(i, j);
        }));
    };
    for (const Marks marks : {Marks::None, Marks::Holes, Marks::Print}) {
        SCOPED_TRACE(static_cast<int>(marks));
        const rd::ScanReading r = scan(marks);
        ASSERT_TRUE(r.levels.holder.has_value());
        ASSERT_TRUE(r.levels.base.has_value());
        EXPECT_NEAR(r.levels.base->level, base, 0.01f);
        for (const rd::Side s : {rd::Side::Top, rd::Side::Bottom}) {
            const auto& rebate = r.evidence.rebates[rd::index(s)];
            ASSERT_TRUE(rebate.has_value());
            EXPECT_TRUE(rebate->signs.fogged);
            EXPECT_EQ(rebate->start + rebate->width, 20u);
        }
        ASSERT_EQ(r.evidence.gaps.size(), 1u);
        EXPECT_EQ(r.evidence.gaps[0].toward, rd::Side::Left);
        const rd::FilmSigns signs = rd::film_signs(r);
        EXPECT_TRUE(signs.base_shown);
        EXPECT_TRUE(signs.in_holder_or_marked);
        EXPECT_TRUE(signs.negative());
    }
}

// Film cut at its edges, its rebates along all four sides, and a band of
// clear film across its picture at the base: the rest of the picture lies
// under the base by fog and flare, far more than the grain, with nothing
// between, and the clear film lies apart from it. A print's white band
// across its picture, its highlights running on up to its white, lies
// apart from nothing; nor does clear film along a side of the picture,
// which runs on into the rebate as a print's white runs on into its border.
TEST(FilmSigns, ClearFilmAcrossThePictureLiesApartFromTheRest) {
    const std::size_t nx = 160, ny = 120;
    enum class Rest { Dense, UpToTheWhite };
    const auto scan = [&](Rest rest, std::size_t band_from) {
        return reading_of(drawn(nx, ny, [=](std::size_t i, std::size_t j) {
            if (i < 12 || i >= nx - 12 || j < 10 || j >= ny - 10) return base;
            if (j >= band_from && j < band_from + 6) return base;
            if (rest == Rest::Dense) return picture(i, j);
            const float t = static_cast<float>((i * 7 + j * 13) % 97) / 96.0f;
            return base - 0.02f - 1.9f * t;
        }));
    };
    const rd::FilmSigns apart = rd::film_signs(scan(Rest::Dense, 56));
    EXPECT_TRUE(apart.base_at_clear_end());
    EXPECT_TRUE(apart.clear_film_apart);
    EXPECT_FALSE(rd::film_signs(scan(Rest::UpToTheWhite, 56)).clear_film_apart);
    EXPECT_FALSE(rd::film_signs(scan(Rest::Dense, 10)).clear_film_apart);
}

// --- Decision ---------------------------------------------------------------

TEST(Decide, TheFrameEndsOnAGapAndPastTheHoles) {
    rd::Evidence e;
    e.film = {0, 0, 200, 100};
    e.gaps.push_back({true, {170, 176}, rd::Side::Right, 24});
    e.holes.push_back({rd::Side::Top, {3, 9}, 12.0f});
    e.holes.push_back({rd::Side::Bottom, {91, 97}, 12.0f});
    EXPECT_EQ(rd::decide(e, 200, 100), (rd::Extent{0, 10, 176, 90}));
    // Nothing with support: the film is the frame.
    rd::Evidence none;
    none.film = {4, 4, 196, 96};
    EXPECT_EQ(rd::decide(none, 200, 100), none.film);
}

TEST(FastLog10, MatchesTheLibrary) {
    for (const float v : {1e-6f, 2e-5f, 0.003f, 0.5f, 1.0f, 2.99f, 1000.0f}) {
        EXPECT_NEAR(rd::fast_log10(v), std::log10(v), 1e-5f) << v;
    }
    EXPECT_EQ(rd::fast_log10(0.0f), -6.0f);
    EXPECT_TRUE(std::isnan(rd::fast_log10(std::nanf(""))));
}
