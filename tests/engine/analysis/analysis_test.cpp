/*
 * Checks the JSON form of an analysis record and the pixel rectangle helpers used with it. Records
 * are written, searched for exact pieces of text, read back and written again, so key order and
 * number format are fixed along with the values. Measurements that are missing or not finite
 * become null on writing, and the two kinds differ on reading: an absent frame is accepted, a null
 * number is not. The rectangle tests cover inset and normalized, which must also cope with empty
 * input.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/analysis/analysis.hpp"
#include "engine/json/value.hpp"

namespace an = corvel_engine::analysis;

namespace {

TEST(Analysis, DefaultTextHasNullsForWhatWasNotFound) {
    // The whole string is compared, so adding, renaming or reordering a field changes this test.
    // Whole numbers keep their .0.
    EXPECT_EQ(an::analysis_to_json(an::Analysis{}),
              R"({"base":[1.0,1.0,1.0],"black":[0.0,0.0,0.0],"white":[1.0,1.0,1.0],"auto_exposure":0.0,"frame":null,"neutral_shift":[0.0,0.0,0.0],"slopes":[1.0,1.0,1.0],"density_matrix":[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]],"warnings":[],"slope_stats":null,"auto_color":[0.0,0.0,0.0],"picture":null})");
}

TEST(Analysis, FullRecordRoundTrips) {
    an::Analysis a;
    a.base = {0.61f, 0.33f, 0.18f};
    a.auto_exposure = -0.25f;
    a.frame = corvel_engine::settings::CropRect{0.02f, 0.03f, 0.98f, 0.97f};
    a.picture = corvel_engine::settings::CropRect{0.05f, 0.06f, 0.95f, 0.94f};
    a.warnings = {an::AnalysisWarning::NoFilmBorder, an::AnalysisWarning::BareLightDominant,
                  an::AnalysisWarning::BaseNearClipping};
    // The sums are doubles; 1e-7 and 1e20 are chosen to bring out the exponent form of the text.
    a.slope_stats = an::SlopeStats{1234.0, 0.1, 1e-7, {1.5, 2.25, 1e20}, {-0.5, 0.0, 3.0}};
    const std::string text = an::analysis_to_json(a);
    EXPECT_NE(text.find(R"("warnings":["no_film_border","bare_light_dominant","base_near_clipping"])"),
              std::string::npos);
    EXPECT_NE(text.find(R"("slope_stats":{"n":1234.0,"sum_m":0.1,"sum_mm":1e-7,"sum_d":[1.5,2.25,1e20],"sum_dm":[-0.5,0.0,3.0]})"),
              std::string::npos)
        << text;
    const auto back = an::analysis_from_json(text);
    ASSERT_TRUE(back) << back.error().text();
    // Equality of all fields shows that the shortest text still restores each number exactly.
    EXPECT_EQ(*back, a);
    // Writing the record again must give identical text, so repeated saving never drifts.
    EXPECT_EQ(an::analysis_to_json(*back), text);
}

TEST(Analysis, NotFiniteMeasurementsAreNull) {
    an::Analysis a;
    // JSON has no NaN or infinity, so null is written for the single channel and its neighbours
    // stay readable.
    a.slopes.g = std::numeric_limits<float>::quiet_NaN();
    a.slope_stats = an::SlopeStats{};
    a.slope_stats->sum_m = std::numeric_limits<double>::infinity();
    const std::string text = an::analysis_to_json(a);
    EXPECT_NE(text.find(R"("slopes":[1.0,null,1.0])"), std::string::npos);
    EXPECT_NE(text.find(R"("sum_m":null)"), std::string::npos);
    EXPECT_FALSE(an::analysis_from_json(text)) << "such a record is measured again, not read";
    // Missing fields are refused too; they are not filled with defaults.
    EXPECT_FALSE(an::analysis_from_json("{}"));
}

TEST(F64Text, ShortestRoundTrip) {
    // The pairs bracket the switch to exponents: 1e-5 and 1e15 are still written out, 9e-6 and
    // 1e16 are not. Negative zero keeps its sign.
    const std::pair<double, const char*> cases[] = {{0.1, "0.1"},       {1.0, "1.0"},     {1e-5, "0.00001"},
                                                    {9e-6, "9e-6"},     {1e15, "1000000000000000.0"},
                                                    {1e16, "1e16"},     {-0.0, "-0.0"},   {1.0 / 3.0, "0.3333333333333333"}};
    for (const auto& [v, text] : cases) {
        // append_f64 adds to the string, so each case needs an empty one.
        std::string s;
        corvel_engine::json::append_f64(s, v);
        EXPECT_EQ(s, text);
    }
}

struct InsetCase {
    an::FrameRect rect;
    // A fraction of the width and of the height, taken off on each side.
    float margin;
    an::FrameRect expected;
};
void PrintTo(const InsetCase& c, std::ostream* os) { *os << "margin " << c.margin; }

class Inset : public ::testing::TestWithParam<InsetCase> {};

TEST_P(Inset, ClampsAndKeepsAPixel) { EXPECT_EQ(GetParam().rect.inset(GetParam().margin), GetParam().expected); }

// A margin of 0.1 takes 10 of 100 columns and 20 of 200 rows from each side. 0.6 is held at 0.45,
// giving 45 and 90; negative and NaN margins count as 0. For a side of 2 pixels, 0.45 is 0.9 of a
// pixel, which takes off none. The empty rectangle grows to one pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, Inset,
    ::testing::Values(InsetCase{{0, 0, 100, 200}, 0.1f, {10, 20, 90, 180}},
                      InsetCase{{0, 0, 100, 200}, 0.6f, {45, 90, 55, 110}},
                      InsetCase{{0, 0, 100, 200}, -0.1f, {0, 0, 100, 200}},
                      InsetCase{{0, 0, 100, 200}, std::numeric_limits<float>::quiet_NaN(), {0, 0, 100, 200}},
                      InsetCase{{10, 10, 11, 11}, 0.45f, {10, 10, 11, 11}},
                      InsetCase{{0, 0, 2, 2}, 0.45f, {0, 0, 2, 2}}, InsetCase{{5, 5, 5, 5}, 0.2f, {5, 5, 6, 6}}));

TEST(FrameRect, NormalizedTakesSizesAsAtLeastOne) {
    // 100 / 400, 50 / 200, 300 / 400 and 150 / 200. With a size of 0 the divisor is 1, so nothing
    // divides by zero.
    EXPECT_EQ((an::FrameRect{100, 50, 300, 150}.normalized(400, 200)),
              (corvel_engine::settings::CropRect{0.25f, 0.25f, 0.75f, 0.75f}));
    EXPECT_EQ((an::FrameRect{0, 0, 1, 1}.normalized(0, 0)), (corvel_engine::settings::CropRect{0, 0, 1, 1}));
}

}  // namespace
