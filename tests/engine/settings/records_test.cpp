// The adjustment and finishing blocks inside the settings.
#include <gtest/gtest.h>

#include "engine/adjust/adjustments.hpp"
#include "engine/effects/finishing.hpp"
#include "support/json_cases.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/tree.hpp"
#include "engine/json/value.hpp"
#include "engine/lens/lens_correction.hpp"
#include "engine/sharpen/sharpening.hpp"

namespace json = corvel_engine::json;
namespace adj = corvel_engine::adjust;
namespace fx = corvel_engine::effects;

using orvane_test::fails;
using orvane_test::round_trip;

namespace {

// The comparison is on exact text, so it also fixes the order of the members and the way numbers
// are written. A neutral curve is an empty list of points, not a straight line from 0 to 1.
TEST(Adjustments, EmptyObjectIsTheNeutralRecord) {
    const std::string levels = R"({"in_black":0.0,"in_white":1.0,"gamma":1.0,"out_black":0.0,"out_white":1.0})";
    const std::string zeros8 = "[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]";
    const std::string wheel = R"({"hue":0.0,"saturation":0.0,"luminance":0.0})";
    EXPECT_EQ(round_trip<adj::Adjustments>("{}"),
              R"({"levels":{"rgb":)" + levels + R"(,"red":)" + levels + R"(,"green":)" + levels + R"(,"blue":)" +
                  levels + R"(},"curves":{"rgb":[],"red":[],"green":[],"blue":[]},"hsl":{"hue":)" + zeros8 +
                  R"(,"saturation":)" + zeros8 + R"(,"luminance":)" + zeros8 + R"(},"grading":{"shadows":)" +
                  wheel + R"(,"midtones":)" + wheel + R"(,"highlights":)" + wheel + R"(,"global":)" + wheel +
                  R"(,"blending":50.0,"balance":0.0}})");
}

// Defaults are filled in at every depth: giving only the hue of the shadows leaves their
// saturation, the other wheels and all the levels as in a fresh record.
TEST(Adjustments, PartialMembersKeepTheirDefaults) {
    const auto a = json::read_document<adj::Adjustments>(R"({"grading":{"shadows":{"hue":30}}})");
    ASSERT_TRUE(a);
    adj::Adjustments expected;
    expected.grading.shadows.hue = 30.0f;
    EXPECT_EQ(*a, expected);

    // The array form fills members in their declared order and may stop early. Here 0.1 and 0.9
    // become the black and white input, and gamma, out_black and out_white keep 1, 0 and 1.
    const auto l = json::read_document<adj::Levels>("[0.1, 0.9]");
    ASSERT_TRUE(l);
    EXPECT_EQ(*l, (adj::Levels{0.1f, 0.9f, 1.0f, 0.0f, 1.0f}));

    // Names are matched by case, so Gamma is an unknown member that is skipped and gamma stays at
    // 1 instead of becoming 2.
    const auto g = json::read_document<adj::Levels>(R"({"Gamma":2})");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->gamma, 1.0f);

    EXPECT_EQ(round_trip<adj::Curves>(R"({"rgb":[[0,0],[0.25,0.3],[1,1]]})"),
              R"({"rgb":[[0.0,0.0],[0.25,0.3],[1.0,1.0]],"red":[],"green":[],"blue":[]})");
    // Points stay in the order given, duplicates and all.
    EXPECT_EQ(round_trip<adj::Curves>(R"({"red":[[1,1],[0,0],[0,0]]})"),
              R"({"rgb":[],"red":[[1.0,1.0],[0.0,0.0],[0.0,0.0]],"green":[],"blue":[]})");
}

// Missing members are fine, but those present must have the right shape. Levels take at most five
// values, so six fail; each hsl list needs exactly eight, so three and nine fail; a curve point
// needs exactly two numbers. Null does not stand for the default, and a repeated known member is
// refused.
TEST(Adjustments, RefusesMalformedMembers) {
    for (const char* bad : {R"({"levels":{"rgb":[0,1,1,0,1,0]}})", R"({"hsl":{"hue":[0,0,0]}})",
                            R"({"hsl":{"hue":[0,0,0,0,0,0,0,0,0]}})", R"({"hsl":{"hue":null}})",
                            R"({"curves":{"rgb":null}})", R"({"curves":{"rgb":[[0.5]]}})",
                            R"({"curves":{"rgb":[[0.5,0.5,0.5]]}})", R"({"levels":{"rgb":{"gamma":1,"gamma":2}}})",
                            R"({"levels":{"rgb":{"gamma":"2"}}})", R"({"grading":null})", R"({"levels":7})"}) {
        EXPECT_TRUE(fails(round_trip<adj::Adjustments>(bad))) << bad;
    }
}

// The tree keeps object keys sorted, unlike the written text, where shadows comes first and
// balance last. Code that walks the tree must not count on the order of the text.
TEST(Adjustments, TreeListsColorGradingKeysInByteOrder) {
    const nlohmann::json t = json::to_tree(to_json(adj::ColorGrading{}));
    std::vector<std::string> keys;
    for (const auto& [k, _] : t.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"balance", "blending", "global", "highlights", "midtones", "shadows"}));
}

// Neutral does not mean zero throughout: the sharpening radius starts at 1, midpoints and feather
// at 50 and the grain size at 25, while the amounts are 0.
TEST(FinishingBlocks, DefaultsFillMissingMembers) {
    EXPECT_EQ(round_trip<corvel_engine::sharpen::Sharpening>("{}"), R"({"amount":0.0,"radius":1.0,"masking":0.0})");
    EXPECT_EQ(round_trip<corvel_engine::lens::LensCorrection>("{}"),
              R"({"flat_field":null,"vignetting":0.0,"vignetting_midpoint":50.0,"distortion":0.0,"red_cyan":0.0,"blue_yellow":0.0})");
    // An empty flat_field is a value that is present, so it must come back as an empty string and
    // not turn into null.
    EXPECT_EQ(round_trip<corvel_engine::lens::LensCorrection>(R"({"flat_field":""})"),
              R"({"flat_field":"","vignetting":0.0,"vignetting_midpoint":50.0,"distortion":0.0,"red_cyan":0.0,"blue_yellow":0.0})");
    EXPECT_EQ(round_trip<fx::Vignette>("{}"),
              R"({"amount":0.0,"midpoint":50.0,"roundness":0.0,"feather":50.0,"highlights":0.0})");
    // One value sets the amount and the other two keep their defaults. Grain has three members, so
    // the four values below are one too many.
    EXPECT_EQ(round_trip<fx::Grain>("[10]"), R"({"amount":10.0,"size":25.0,"roughness":50.0})");
    EXPECT_TRUE(fails(round_trip<fx::Grain>("[1,2,3,4]")));
    EXPECT_TRUE(fails(round_trip<fx::Grain>(R"({"amount":null})")));
    EXPECT_TRUE(fails(round_trip<corvel_engine::lens::LensCorrection>(R"({"flat_field":5})")));
}

}  // namespace
