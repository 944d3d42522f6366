/*
 * Checks how a healing spot is stored and read back: its cell mask as hex text, its points in
 * pixels, its JSON form and the edge used when cloning. Mask tests encode listed grid cells and
 * decode them again. The JSON tests pass text through `round_trip`, which yields either the
 * rewritten spot or a text starting with "error:", so accepted and refused input are compared in
 * the same way.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "engine/dust/params.hpp"
#include "engine/dust/spot.hpp"
#include "support/json_cases.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace json = corvel_engine::json;
using corvel_engine::Point;
using corvel_engine::dust::Spot;
using corvel_engine::dust::SpotMask;

namespace {

// Builds the expected cells: `n` flags, true at the given positions. Each position must be below
// `n`, since the access is unchecked.
std::vector<bool> flags(std::size_t n, std::initializer_list<std::size_t> set) {
    std::vector<bool> v(n, false);
    for (const auto i : set) v[i] = true;
    return v;
}

struct MaskCase {
    const char* name;
    // Row-major indices into the whole grid, in any order; a repeated index sets the same bit
    // again.
    std::vector<std::size_t> cells;
    std::size_t grid_w, grid_h;
    // Left, top, right and bottom of the cells' bounding box as shares of the grid, with right and
    // bottom exclusive. Cell 5 of a 4 x 3 grid is column 1, row 1, which gives 0.25, 1/3, 0.5 and
    // 2/3.
    std::array<float, 4> rect;
    std::uint16_t width, height;
    // Lower-case hex, two digits per byte. Box cells are numbered row by row and the lowest bit of
    // a byte comes first, so cells 0, 4 and 5 give 1 + 16 + 32 = 0x31, and cell 8 opens the second
    // byte.
    const char* bits;
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class MaskFromCells : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskFromCells, EncodesAndDecodes) {
    const auto& c = GetParam();
    const auto m = SpotMask::from_cells(c.cells, c.grid_w, c.grid_h);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->rect, c.rect);
    EXPECT_EQ(m->width, c.width);
    EXPECT_EQ(m->height, c.height);
    EXPECT_EQ(m->bits, c.bits);
    // Decoding gives back exactly the listed cells, relative to the box.
    const auto cells = m->cells();
    ASSERT_TRUE(cells);
    // Adding 0.5 before truncating recovers the whole column even when the stored share is
    // slightly low, as 1/3 may be.
    const std::size_t col0 = static_cast<std::size_t>(c.rect[0] * static_cast<float>(c.grid_w) + 0.5f);
    const std::size_t row0 = static_cast<std::size_t>(c.rect[1] * static_cast<float>(c.grid_h) + 0.5f);
    std::vector<bool> expected(std::size_t{c.width} * c.height, false);
    // Grid index to box index: in the large image, 51 x 1000 + 101 lies one row and one column
    // into the box, so it becomes 1 x 3 + 1 = 4.
    for (const auto i : c.cells) expected[(i / c.grid_w - row0) * c.width + (i % c.grid_w - col0)] = true;
    EXPECT_EQ(*cells, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskFromCells,
    ::testing::Values(
        // 3 x 2: top-left and the two right-hand cells of the lower row -> 0x31.
        MaskCase{"three_by_two", {0, 4, 5}, 3, 2, {0.0f, 0.0f, 1.0f, 1.0f}, 3, 2, "31"},
        MaskCase{"three_by_two_alt", {0, 2, 4, 2}, 3, 2, {0.0f, 0.0f, 1.0f, 1.0f}, 3, 2, "15"},
        MaskCase{"diagonal", {0, 4, 8}, 3, 3, {0.0f, 0.0f, 1.0f, 1.0f}, 3, 3, "1101"},
        MaskCase{"single_cell", {5}, 4, 3, {0.25f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f}, 1, 1, "01"},
        MaskCase{"nine_wide", {30, 31, 32, 33, 34, 35, 36, 37, 38}, 20, 2, {0.5f, 0.5f, 0.95f, 1.0f}, 9, 1, "ff01"},
        MaskCase{"in_a_large_image",
                 {50 * 1000 + 100, 50 * 1000 + 102, 51 * 1000 + 101},
                 1000,
                 500,
                 {0.1f, 0.1f, 0.103f, 0.104f},
                 3,
                 2,
                 "15"}));

TEST(SpotMask, NoMaskFor) {
    EXPECT_FALSE(SpotMask::from_cells({}, 10, 10));
    const std::vector<std::size_t> one = {3};
    EXPECT_FALSE(SpotMask::from_cells(one, 10, 0));
    EXPECT_FALSE(SpotMask::from_cells(one, 0, 10));
    // Columns 0 to 65536 span 65537 cells, more than the 16-bit width can hold. The pair further
    // down spans 65535, the largest width that fits.
    const std::vector<std::size_t> wide = {0, 65536};
    EXPECT_FALSE(SpotMask::from_cells(wide, 100000, 1));
    const std::vector<std::size_t> widest = {0, 65534};
    EXPECT_TRUE(SpotMask::from_cells(widest, 100000, 1));
}

TEST(SpotMask, DecodingTable) {
    const auto cells = [](const char* bits, std::uint16_t w, std::uint16_t h) {
        // The rectangle is left at zero because decoding depends on the size and the bits alone.
        return SpotMask{{}, w, h, bits}.cells();
    };
    EXPECT_FALSE(cells("0G", 1, 1));
    EXPECT_FALSE(cells("ff", 3, 3)) << "two bytes needed";
    // Nine cells take one full byte and the lowest bit of a second.
    EXPECT_EQ(cells("ff01", 3, 3), std::vector<bool>(9, true));
    EXPECT_EQ(cells("FF01", 3, 3), std::vector<bool>(9, true));
    EXPECT_EQ(cells("ff01a", 3, 3), std::vector<bool>(9, true)) << "an unpaired last character is ignored";
    EXPECT_EQ(cells("31ffff", 3, 2), flags(6, {0, 4, 5})) << "extra bytes are ignored";
    EXPECT_FALSE(cells("\xc3\xa9", 1, 1)) << "a pair cutting a multi-byte character is not hex";
    // A mask without cells decodes to an empty list, which differs from the absent result for bad
    // text.
    EXPECT_EQ(cells("", 0, 0), std::vector<bool>{});
}

TEST(Spot, PointsInPixels) {
    Spot circle;
    circle.x = 0.5f;
    circle.y = 0.25f;
    // A path of one point is no stroke, so the spot's own centre is used and this point is
    // ignored.
    circle.path = {{0.9f, 0.9f}};
    EXPECT_EQ(circle.points_px(200, 100), (std::vector<Point>{{100.0f, 25.0f}}));
    Spot stroke = circle;
    // With two points the path replaces the centre. Values beyond the image are scaled without
    // clamping: 1.5 x 100 = 150.
    stroke.path = {{0.5f, 0.25f}, {0.75f, 1.5f}};
    EXPECT_EQ(stroke.points_px(200, 100), (std::vector<Point>{{100.0f, 25.0f}, {150.0f, 150.0f}}));
}

TEST(Spot, WritesOnlyWhatDiffersFromTheUsualValue) {
    // `source` is written even when null, unlike the other optional fields.
    EXPECT_EQ(orvane_test::round_trip<Spot>(R"({"x":0.5,"y":0.25,"radius":0.01})"),
              R"({"x":0.5,"y":0.25,"radius":0.01,"source":null})");
    EXPECT_EQ(orvane_test::round_trip<Spot>(R"({"x":0.5,"y":0.25,"radius":0.01,"mask":null,"feather":null,"path":[],"opacity":1,"extra":[1]})"),
              R"({"x":0.5,"y":0.25,"radius":0.01,"source":null})");
    // A feather of 0 is kept because it is not the same as having none. The output follows the
    // writer's field order, not the input's.
    EXPECT_EQ(orvane_test::round_trip<Spot>(R"({"hidden":true,"opacity":0.5,"feather":0,"x":1,"y":2,"radius":3})"),
              R"({"x":1.0,"y":2.0,"radius":3.0,"source":null,"feather":0.0,"opacity":0.5,"hidden":true})");
    const std::string all =
        R"({"x":0.5,"y":0.25,"radius":0.01,"source":[0.4,0.2],"fill":true,"mask":{"rect":[0.1,0.1,0.103,0.104],"width":3,"height":2,"bits":"31"},"path":[[0.5,0.25],[0.6,0.3]],"exact":true,"feather":0.75,"opacity":0.5,"hidden":true})";
    EXPECT_EQ(orvane_test::round_trip<Spot>(all), all);
    // The array form fills fields by position; those after the radius take their usual values.
    EXPECT_EQ(orvane_test::round_trip<Spot>("[0.5,0.25,0.01]"), R"({"x":0.5,"y":0.25,"radius":0.01,"source":null})");
    // The reader does not look inside the bit text.
    const std::string short_bits =
        R"({"x":0.0,"y":0.0,"radius":0.0,"source":null,"mask":{"rect":[0.0,0.0,1.0,1.0],"width":9,"height":9,"bits":"zz"}})";
    EXPECT_EQ(orvane_test::round_trip<Spot>(short_bits), short_bits);
}

TEST(Spot, RefusedSpots) {
    EXPECT_EQ(orvane_test::round_trip<Spot>(R"({"x":0,"y":0})"), "error: missing field `radius`");
    // The count covers all fields, though three elements are enough.
    EXPECT_EQ(orvane_test::round_trip<Spot>("[0,0]"), "error: invalid length 2, expected struct Spot with 11 elements");
    // Each text has one fault, such as a wrong element count, a wrong type, a null where none is
    // allowed, a repeated key, a width above 65535 or a missing mask field.
    for (const char* bad : {R"({"x":0,"y":0,"radius":0,"source":[1,2,3]})", R"({"x":0,"y":0,"radius":0,"path":null})",
                            R"({"x":0,"y":0,"radius":0,"path":[[1]]})", R"({"x":0,"y":0,"radius":0,"fill":1})",
                            R"({"x":0,"y":0,"radius":0,"x":1})", R"({"x":0,"y":0,"radius":0,"opacity":null})",
                            R"({"x":0,"y":0,"radius":0,"mask":{"rect":[0,0,1,1],"width":70000,"height":1,"bits":""}})",
                            R"({"x":0,"y":0,"radius":0,"mask":{"rect":[0,0,1],"width":1,"height":1,"bits":""}})",
                            R"({"x":0,"y":0,"radius":0,"mask":{"rect":[0,0,1,1],"width":1.5,"height":1,"bits":""}})",
                            R"({"x":0,"y":0,"radius":0,"mask":{"rect":[0,0,1,1],"width":1,"height":1}})"}) {
        // `rfind` with position 0 tests the start of the text, so the wording after "error:" is
        // left open.
        EXPECT_EQ(orvane_test::round_trip<Spot>(bad).rfind("error:", 0), 0u) << bad;
    }
}

}  // namespace

namespace {

TEST(Spot, CloneEdge) {
    using Edge = Spot::CloneEdge;
    const corvel_engine::dust::DustParams params;
    struct Case {
        std::optional<float> feather;
        Edge edge;
    };
    // Feather is held to 0..1 and spreads the edge around 1: inner is 1 - 0.4 x feather, outer 1 +
    // 0.5 x feather, so 0.5 gives 0.8 and 1.25. No feather and NaN both give the default pair.
    // `1.0f - 0.4f` is written out because it is a different float from `0.6f`.
    const Case cases[] = {
        {std::nullopt, {0.8f, 1.25f}},
        {0.0f, {1.0f, 1.0f}},
        {1.0f, {1.0f - 0.4f, 1.5f}},
        {0.5f, {0.8f, 1.25f}},
        {2.0f, {1.0f - 0.4f, 1.5f}},
        {-1.0f, {1.0f, 1.0f}},
        {std::numeric_limits<float>::quiet_NaN(), {0.8f, 1.25f}},
    };
    for (const Case& c : cases) {
        Spot s;
        s.feather = c.feather;
        // -99 merely labels the case without a feather in a failure message.
        EXPECT_EQ(s.clone_edge(params), c.edge) << (c.feather ? *c.feather : -99.0f);
    }
    corvel_engine::dust::DustParams wide;
    wide.feather_inner = 0.5f;
    wide.feather_outer = 2.0f;
    // Without a feather the pair comes straight from the parameters.
    EXPECT_EQ(Spot{}.clone_edge(wide), (Edge{0.5f, 2.0f}));
}

}  // namespace
