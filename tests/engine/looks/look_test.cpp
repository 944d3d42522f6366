/*
 * Reads Looks from JSON text, writes them back and compares the two, so reader and writer are held
 * to one format. look_from_json accepts a text without a name, look_file_from_json refuses it, and
 * both give an empty optional on failure. The second half runs the built-in Looks through the same
 * path, so each of them has to satisfy the stricter file reader.
 */
#include <gtest/gtest.h>

#include "engine/looks/look.hpp"

namespace lk = corvel_engine::looks;

namespace {

TEST(Look, FileTextRoundTrips) {
    const std::string text =
        R"({"id":"warm-fade","name":"Warm Fade","description":"","creator":"Corvel","format_version":1,"monochrome":false,"curve_rgb":[[0.0,0.0],[0.5,0.55],[1.0,1.0]],"curve_r":[],"curve_g":[],"curve_b":[],"matrix":null,"saturation":0.1})";
    const auto look = lk::look_file_from_json(text);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->name, "Warm Fade");
    EXPECT_EQ(look->curve_rgb.size(), 3u);
    // Byte equality works because the input is already in the writer's form: fixed member order,
    // no spaces, whole floats with a ".0" and a missing matrix as null.
    EXPECT_EQ(lk::look_to_json(*look), text);
}

TEST(Look, MissingMembersTakeTheDefaultLook) {
    const auto empty = lk::look_from_json("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, lk::Look{});
    EXPECT_EQ(empty->creator, "Corvel");
    EXPECT_FALSE(lk::look_file_from_json("{}")) << "a Look file needs a name";

    // Keys are case-sensitive, so "Name" is skipped as an unknown member instead of clashing with
    // "name". Version 7 is kept as read.
    const auto warm = lk::look_from_json(R"({"name":"Warm","Name":"x","author":{"a":1},"format_version":7})");
    ASSERT_TRUE(warm);
    EXPECT_EQ(lk::look_to_json(*warm),
              R"({"id":"","name":"Warm","description":"","creator":"Corvel","format_version":7,"monochrome":false,"curve_rgb":[],"curve_r":[],"curve_g":[],"curve_b":[],"matrix":null,"saturation":0.0})");
}

TEST(Look, MatrixAndCurvesKeepTheirValues) {
    // Curve points are stored as given: values outside 0 to 1, falling x and repeated points all
    // survive.
    const auto look =
        lk::look_from_json(R"({"name":"M","matrix":[[1,0.5,0],[0,1,0],[0,0,2]],"curve_g":[[2,-1],[0,0],[0,0]]})");
    ASSERT_TRUE(look);
    ASSERT_TRUE(look->matrix);
    EXPECT_EQ((*look->matrix)[0][1], 0.5f);
    EXPECT_EQ((*look->matrix)[2][2], 2.0f);
    EXPECT_EQ(look->curve_g, (std::vector<corvel_engine::Point>{{2.0f, -1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}));
    EXPECT_EQ(lk::look_from_json(lk::look_to_json(*look)), look);
}

TEST(Look, RefusedTexts) {
    // The last text is the array form with thirteen values, one more than a Look has members.
    for (const char* bad :
         {R"({"name":"a","name":"b"})", R"({"matrix":[[1,0,0],[0,1,0]]})", R"({"matrix":[[1,0,0],[0,1,0],[0,0,1,0]]})",
          R"({"matrix":[1,0,0,0,1,0,0,0,1]})", R"({"curve_rgb":[[0.5]]})", R"({"curve_rgb":[[0.5,0.5,0.5]]})",
          R"({"curve_rgb":null})", R"({"format_version":1.5})", R"({"format_version":-1})",
          R"({"name":1})", R"({"monochrome":"true"})", R"({"name":"a"} {})", R"({"name":"a"}x)", "null",
          R"([ "", "", "", "", 1, false, [], [], [], [], null, 0, 1 ])"}) {
        EXPECT_FALSE(lk::look_from_json(bad)) << bad;
    }
    // A shorter array is accepted; the members it doesn't reach keep their defaults.
    EXPECT_TRUE(lk::look_from_json(R"(["id","Name"])"));
}

TEST(Look, PrettyTextReadsBackEqual) {
    lk::Look look;
    look.name = "Mono";
    look.monochrome = true;
    look.curve_b = {{0.1f, 0.2f}};
    look.matrix = corvel_engine::Mat3f{{{0.3f, 0.3f, 0.4f}, {0, 1, 0}, {0, 0, 1}}};
    const std::string pretty = corvel_engine::json::to_pretty(lk::to_json(look));
    EXPECT_NE(pretty.find("\n  \"curve_b\": [\n    [\n      0.1,\n      0.2\n    ]\n  ],"), std::string::npos)
        << pretty;
    EXPECT_EQ(lk::look_from_json(pretty), look);
}

}  // namespace

#include "engine/looks/builtin.hpp"

namespace {

TEST(BuiltinLooks, SevenLooksThatReadBackAsLookFiles) {
    const auto looks = lk::builtin_looks();
    ASSERT_EQ(looks.size(), 7u);
    const char* ids[] = {"corvel.portra-400", "corvel.gold-200", "corvel.ektar-100", "corvel.cinestill-800t",
                         "corvel.fuji-400h",  "corvel.hp5",      "corvel.tri-x"};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].id, ids[i]);
        EXPECT_EQ(looks[i].creator, "Corvel");
        EXPECT_EQ(looks[i].format_version, 1u);
        // Indices 5 and 6, hp5 and tri-x, are the black-and-white films.
        EXPECT_EQ(looks[i].monochrome, i >= 5);
        EXPECT_EQ(lk::look_file_from_json(lk::look_to_json(looks[i])), looks[i]);
        // Matrix rows sum to 1 so neutral greys stay neutral.
        if (looks[i].matrix) {
            for (const auto& row : *looks[i].matrix) EXPECT_NEAR(row[0] + row[1] + row[2], 1.0f, 1e-6f);
        }
    }
    EXPECT_EQ(looks[0].description,
              "Soft contrast, open shadows, warm highlights and gentle color \xe2\x80\x94 flattering on skin.");
}

}  // namespace
