/*
 * Checks the scan profile, crop rectangle and orientation records by reading JSON text and writing
 * it back, and checks that points can be mapped through an orientation and back. The round_trip
 * helper gives either the rewritten text or a text that starts with "error:", so accepted and
 * refused input are both checked by comparing strings. The point cases run both directions on the
 * same pair, which ties orient_point and unorient_point together as inverses.
 */
#include <gtest/gtest.h>

#include "support/json_cases.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"
#include "engine/settings/scan.hpp"

namespace json = corvel_engine::json;
namespace st = corvel_engine::settings;
using corvel_engine::Point;

using orvane_test::fails;
using orvane_test::round_trip;

namespace {

// Members left out, in either form, take their defaults. The light may be a plain text or an
// object whose single member is null, and it is written back as plain text.
TEST(ScanProfile, ObjectAndArrayForms) {
    EXPECT_EQ(round_trip<st::ScanProfile>("{}"), R"({"enabled":false,"light":"white_led","dyes":"generic_c41"})");
    EXPECT_EQ(round_trip<st::ScanProfile>("[true]"), R"({"enabled":true,"light":"white_led","dyes":"generic_c41"})");
    EXPECT_EQ(round_trip<st::ScanProfile>(R"({"light":{"tungsten":null}})"),
              R"({"enabled":false,"light":"tungsten","dyes":"generic_c41"})");
    for (const char* bad : {R"({"light":{"tungsten":1}})", R"({"light":"Daylight"})", R"({"light":"led"})",
                            R"({"enabled":null})", R"({"dyes":"c41"})", R"([true,"screen","generic_c41",1])",
                            R"({"enabled":true,"enabled":true})", "null"}) {
        // With a start position of 0, rfind can only match at the very beginning, so this tests
        // the prefix without searching the rest.
        EXPECT_EQ(round_trip<st::ScanProfile>(bad).rfind("error:", 0), 0u) << bad;
    }
}

// Unlike the other records here, a crop has no defaults, so an empty object fails on its first
// member. Members may come in any order, and the corners are not sorted: x0 stays 0.8 although x1
// is 0.1.
TEST(CropRect, AllFourRequired) {
    EXPECT_EQ(round_trip<st::CropRect>(R"({"y1":0.2,"x1":0.1,"y0":0.9,"x0":0.8})"),
              R"({"x0":0.8,"y0":0.9,"x1":0.1,"y1":0.2})");
    EXPECT_EQ(round_trip<st::CropRect>("[0,0,1,1]"), R"({"x0":0.0,"y0":0.0,"x1":1.0,"y1":1.0})");
    EXPECT_EQ(round_trip<st::CropRect>("{}"), "error: missing field `x0`");
    EXPECT_EQ(round_trip<st::CropRect>("[0,0,1]"), "error: invalid length 3, expected struct CropRect with 4 elements");
    EXPECT_EQ(round_trip<st::CropRect>(R"({"x0":0,"y0":0,"x1":1,"y1":null})").rfind("error:", 0), 0u);
}

// The turns must be a whole number from 0 to 255, written without a fraction, so 1.0 fails as well
// as 1.5. A value of 5 is kept as it is and not reduced to 1.
TEST(Orientation, DefaultsAndRanges) {
    EXPECT_EQ(round_trip<st::Orientation>("{}"), R"({"quarter_turns":0,"flip_horizontal":false,"flip_vertical":false})");
    EXPECT_EQ(round_trip<st::Orientation>(R"({"quarter_turns":5,"angle":90})"),
              R"({"quarter_turns":5,"flip_horizontal":false,"flip_vertical":false})");
    for (const char* bad : {R"({"quarter_turns":256})", R"({"quarter_turns":-1})", R"({"quarter_turns":1.5})",
                            R"({"quarter_turns":1.0})", R"({"flip_vertical":0})"}) {
        EXPECT_EQ(round_trip<st::Orientation>(bad).rfind("error:", 0), 0u) << bad;
    }
}

struct TurnCase {
    st::Orientation o;
    Point in, out;
};
// Builds a short label such as "1h (0,0)". The turns are cast to int because a byte-sized integer
// would be printed as a character.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << int(c.o.quarter_turns) << (c.o.flip_horizontal ? "h" : "") << (c.o.flip_vertical ? "v" : "") << " ("
        << c.in.x << "," << c.in.y << ")";
}

class OrientPoint : public ::testing::TestWithParam<TurnCase> {};

// Exact equality works because the coordinates are quarters and halves, which floats hold without
// rounding. A case with a value like 0.1 could fail by a tiny difference.
TEST_P(OrientPoint, MapsAndMapsBack) {
    const auto& c = GetParam();
    EXPECT_EQ(st::orient_point(c.o, c.in), c.out);
    EXPECT_EQ(st::unorient_point(c.o, c.out), c.in);
}

// One turn takes (x, y) to (1 - y, x), and flips are applied after the turns. With one turn and a
// horizontal flip, (0, 0) goes to (1, 0) and then to (0, 0); flipping first would end at (1, 1).
// Five turns act as one: (0.25, 0.5) goes to (0.5, 0.25), and the vertical flip makes it (0.5,
// 0.75).
INSTANTIATE_TEST_SUITE_P(
    Cases, OrientPoint,
    ::testing::Values(TurnCase{{0, false, false}, {0.25f, 0.5f}, {0.25f, 0.5f}},
                      TurnCase{{1, false, false}, {0.0f, 0.0f}, {1.0f, 0.0f}},
                      TurnCase{{1, true, false}, {0.0f, 0.0f}, {0.0f, 0.0f}},
                      TurnCase{{2, false, false}, {0.25f, 0.5f}, {0.75f, 0.5f}},
                      TurnCase{{3, false, false}, {0.25f, 0.5f}, {0.5f, 0.75f}},
                      TurnCase{{5, false, true}, {0.25f, 0.5f}, {0.5f, 0.75f}},
                      TurnCase{{3, true, true}, {0.25f, 0.5f}, {0.5f, 0.25f}}));

}  // namespace
