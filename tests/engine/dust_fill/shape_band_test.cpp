/*
 * Checks the geometry under the fill. Shape maps a circle or stroke to a box of pixels with
 * distances and stations along the stroke; Band grows rings of cells outward from interior cells,
 * clipped to the image, and can blur values over them. The tests count cells against closed
 * formulas and check the ordering that lookups by ring depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/dust_fill/band.hpp"
#include "engine/dust_fill/shape.hpp"

namespace fill = corvel_engine::dust_fill;
using corvel_engine::Point;

namespace {

TEST(FillShape, CircleBoxDistancesAndPixelsWithinReach) {
    const std::vector<Point> pts{{10.5f, 10.5f}};
    const auto s = fill::Shape::make(pts, 100, 100, 1.0f, 3.0f);
    // The reach spans 7.5 to 13.5 and the box runs from 7 to 14, which makes 8 pixels a side.
    EXPECT_EQ(s.x0, 7);
    EXPECT_EQ(s.y0, 7);
    EXPECT_EQ(s.width, 8u);
    EXPECT_EQ(s.height(), 8u);
    EXPECT_EQ(s.stations, 1u);
    EXPECT_EQ(s.dist[3 * 8 + 3], 0.0f);  // pixel (10, 10)

    std::vector<fill::ShapePixel> expected;
    for (int y = 7; y <= 14; ++y)
        for (int x = 7; x <= 14; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 10.5f, dy = static_cast<float>(y) + 0.5f - 10.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // A pixel exactly at the reach counts. The list is built row by row, and iter() has to
            // return the same order.
            if (d <= 3.0f) expected.push_back({x, y, d, 0});
        }
    EXPECT_EQ(s.iter(), expected);
}

TEST(FillShape, StrokeStationsFollowItsLengthAndTiesKeepTheEarlierSegment) {
    const std::vector<Point> pts{{0.5f, 5.5f}, {20.5f, 5.5f}, {40.5f, 5.5f}};
    const auto s = fill::Shape::make(pts, 100, 100, 1.0f, 2.0f);
    EXPECT_EQ(s.stations, 6u);
    const auto at = [&](int x, int y) { return static_cast<std::size_t>(y - s.y0) * s.width + static_cast<std::size_t>(x - s.x0); };
    // The centre of pixel (20, 5) is the point both segments share, at distance 0 from each. The
    // earlier one wins and gives station 0, while (30, 5) on the second segment gets 5, the last
    // of the six.
    EXPECT_EQ(s.station[at(20, 5)], 0u);
    EXPECT_EQ(s.dist[at(20, 5)], 0.0f);
    EXPECT_EQ(s.station[at(30, 5)], 5u);
    EXPECT_EQ(s.station[at(10, 6)], 0u);
}

TEST(FillShape, OffTheImageOrNoPixelsIsEmpty) {
    const std::vector<Point> far{{-500.0f, 20.0f}};
    const std::vector<Point> none;
    // Three ways to get an empty shape: a point far off the image, no points, and an image of zero
    // width. Each still has one station and keeps its reach.
    for (const auto& s : {fill::Shape::make(far, 100, 100, 1.0f, 3.0f), fill::Shape::make(none, 100, 100, 1.0f, 3.0f),
                          fill::Shape::make(std::vector<Point>{{1.0f, 1.0f}}, 0, 10, 1.0f, 3.0f)}) {
        EXPECT_TRUE(s.dist.empty());
        EXPECT_EQ(s.width, 0u);
        EXPECT_EQ(s.stations, 1u);
        EXPECT_EQ(s.reach, 3.0f);
        EXPECT_TRUE(s.iter().empty());
    }
}

// Checks that index() finds each cell at its own place in the list and that ring numbers never
// fall along it, which upto() relies on. It returns void because the ASSERT macros need that; a
// failure leaves only this helper, and the calling test goes on.
void expect_consistent(const fill::Band& b) {
    for (std::size_t i = 0; i < b.cells.size(); ++i) {
        ASSERT_EQ(b.index(b.cells[i].x, b.cells[i].y), static_cast<std::uint32_t>(i));
        if (i > 0) {
            ASSERT_LE(b.ring[i - 1], b.ring[i]);
        }
    }
}

TEST(FillBand, OneCellGrowsADiamondOfFortyRings) {
    const std::vector<fill::InteriorCell> one{{100, 100, 3}};
    const auto b = fill::Band::build(one, 300, 300);
    EXPECT_EQ(b.grid_width, 81u);
    EXPECT_EQ(b.grid_height, 81u);
    expect_consistent(b);
    // Ring r > 0 of a diamond adds 4r cells, so the count runs 1, 5, 13 and up to 3281 at ring 40.
    for (std::int32_t r = 0; r <= 40; ++r) EXPECT_EQ(b.upto(r), static_cast<std::size_t>(2 * r * r + 2 * r + 1)) << r;
    for (const auto& [x, y] : {std::pair{140, 100}, {60, 100}, {100, 140}, {100, 60}}) {
        const auto i = b.index(x, y);
        ASSERT_TRUE(i);
        EXPECT_EQ(b.ring[*i], 40);
        EXPECT_EQ(b.station[*i], 3u);
    }
    EXPECT_FALSE(b.index(141, 100));
    // Inside the 81 x 81 grid but 60 steps from the cell, so the grid has places without a cell.
    EXPECT_FALSE(b.index(130, 130));
}

TEST(FillBand, AtTheCornerItIsOneQuadrant) {
    const std::vector<fill::InteriorCell> one{{0, 0, 0}};
    const auto b = fill::Band::build(one, 300, 300);
    EXPECT_EQ(b.grid_width, 41u);
    EXPECT_EQ(b.grid_height, 41u);
    // Ring r has r + 1 cells in one quadrant, and 1 + 2 + ... + 41 = 861.
    EXPECT_EQ(b.cells.size(), 41u * 42u / 2u);
    expect_consistent(b);
}

TEST(FillBand, RepeatedAndOffGridCellsAreSkipped) {
    const std::vector<fill::InteriorCell> cells{{5, 5, 0}, {5, 5, 1}, {6, 5, 2}};
    const auto b = fill::Band::build(cells, 50, 50);
    // Three cells are given but (5, 5) comes twice, so ring 0 holds two. The repeat must not shift
    // the station of the cell after it.
    EXPECT_EQ(b.upto(0), 2u);
    EXPECT_EQ(b.station[*b.index(6, 5)], 2u);
    EXPECT_TRUE(fill::Band::build({}, 50, 50).cells.empty());
}

TEST(FillBand, BlurKeepsATinySigmaAndComputesOnlyOutToItsRing) {
    const std::vector<fill::InteriorCell> cells{{30, 30, 0}, {31, 30, 0}, {30, 31, 0}};
    const auto b = fill::Band::build(cells, 80, 80);
    std::vector<float> values(b.cells.size());
    // Uneven values, so that a real blur would alter them and the equality below means something.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.25f + 0.01f * static_cast<float>(i % 7);
    EXPECT_EQ(b.blur(values, 40, 0.04f), values);

    const std::vector<float> ones(b.cells.size(), 1.0f);
    const auto out = b.blur(ones, 0, 2.0f);
    // The output keeps the full length, with zeros past ring 0. The three cells inside stay near
    // 1, so the weights are normalised.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i < b.upto(0)) {
            EXPECT_NEAR(out[i], 1.0f, 1e-5f);
        } else {
            EXPECT_EQ(out[i], 0.0f);
        }
    }
}

}  // namespace
