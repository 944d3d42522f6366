/*
 * Pins the tuned numbers of the dust parameters for each kind of film. A table checks how slider
 * positions map to a threshold base and a minimum strength, and that for_film_at carries the same
 * pair into a full record. Two further tests check that the strength never rises with the slider
 * and that a kind or slider position changes only the fields it should. The values are compared
 * exactly, so retuning a table means updating the literals here.
 */
#include "engine/dust/params.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace dust = corvel_engine::dust;
using dust::DustParams;
using dust::FilmKind;

namespace {

struct SliderCase {
    const char* name;
    FilmKind kind;
    float slider;
    float base;
    float min_strength;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// SliderCase. Failures then show the name instead of raw bytes.
void PrintTo(const SliderCase& c, std::ostream* os) {
    *os << c.name;
}

class SliderTable : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderTable, GivesTheKindsStrength) {
    const SliderCase& c = GetParam();
    EXPECT_EQ(dust::slider_to_threshold(c.kind, c.slider), (dust::SliderThreshold{c.base, c.min_strength}));
    const DustParams p = DustParams::for_film_at(c.kind, c.slider);
    EXPECT_EQ(p.threshold_base, c.base);
    // The strength alone follows the slider; a slope left over from the default record would shift
    // the threshold.
    EXPECT_EQ(p.threshold_slope, 0.0f);
    EXPECT_EQ(p.min_strength, c.min_strength);
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Covers the kinds at the middle position, then the ends, points in between and bad input. Slide
// at 45 gives 2.775 where a straight line from 3.7 at 0 to 2.7 at 50 would give 2.8, so the table
// bends on the way. Values outside 0 to 100 are held at the nearer end. NaN needs its own rule,
// because comparisons with it are false and an ordinary clamp would let it through.
INSTANTIATE_TEST_SUITE_P(Cases, SliderTable,
                         ::testing::Values(SliderCase{"negative_at_50", FilmKind::ColorNegative, 50.0f, 4.0f, 3.9f},
                                           SliderCase{"slide_at_50", FilmKind::Slide, 50.0f, 9.0f, 2.7f},
                                           SliderCase{"mono_at_50", FilmKind::BlackAndWhite, 50.0f, 3.5f, 6.9f},
                                           SliderCase{"positive_at_50", FilmKind::Positive, 50.0f, 3.5f, 2.3f},
                                           SliderCase{"slide_at_0", FilmKind::Slide, 0.0f, 9.0f, 3.7f},
                                           SliderCase{"slide_at_100", FilmKind::Slide, 100.0f, 9.0f, 1.85f},
                                           SliderCase{"slide_at_45", FilmKind::Slide, 45.0f, 9.0f, 2.775f},
                                           SliderCase{"mono_level_at_15", FilmKind::BlackAndWhite, 15.0f, 3.5f, 8.0f},
                                           SliderCase{"below_0_is_0", FilmKind::Positive, -20.0f, 3.5f, 3.1f},
                                           SliderCase{"above_100_is_100", FilmKind::Positive, 250.0f, 3.5f, 1.7f},
                                           SliderCase{"not_a_number_is_50", FilmKind::Slide, nan, 9.0f, 2.7f},
                                           SliderCase{"infinity_is_100", FilmKind::ColorNegative,
                                                      std::numeric_limits<float>::infinity(), 4.0f, 2.15f}));

TEST(DustParams, TablesNeverAskMoreOfASpeckAsTheSliderRises) {
    for (const FilmKind kind :
         {FilmKind::ColorNegative, FilmKind::Slide, FilmKind::BlackAndWhite, FilmKind::Positive}) {
        float previous = dust::slider_to_threshold(kind, 0.0f).min_strength;
        // 400 steps of 0.25 reach exactly 100, and each position is exact in a float. Equal
        // neighbours are allowed, so a table may have level stretches.
        for (int step = 1; step <= 400; ++step) {
            const float s = static_cast<float>(step) * 0.25f;
            const float v = dust::slider_to_threshold(kind, s).min_strength;
            EXPECT_LE(v, previous) << static_cast<int>(kind) << " at " << s;
            previous = v;
        }
    }
}

TEST(DustParams, KindsChangeOnlyTheirOwnFields) {
    const DustParams defaults;
    EXPECT_EQ(defaults.threshold_base, 9.0f);
    EXPECT_EQ(defaults.max_neighbours, 3u);
    EXPECT_EQ(defaults.work_size, 4200u);

    const DustParams negative = DustParams::for_film(FilmKind::ColorNegative);
    // Negative film lifts the limit altogether, where the default record allows 3 neighbours.
    EXPECT_EQ(negative.max_neighbours, dust::no_neighbour_limit);
    EXPECT_EQ(negative.min_area, 2u);
    EXPECT_EQ(negative.crowd_radius, 15.360002f);
    EXPECT_EQ(negative.max_edge_width, 5.7320476f);
    const DustParams slide = DustParams::for_film(FilmKind::Slide);
    EXPECT_EQ(slide.max_radius, 0.0031882036f);
    EXPECT_EQ(slide.min_drop, 0.4706391f);
    EXPECT_EQ(slide.max_neighbours, 17u);
    const DustParams mono = DustParams::for_film(FilmKind::BlackAndWhite);
    EXPECT_EQ(mono.max_neighbours, 29u);
    EXPECT_EQ(mono.crowd_radius, 11.214947f);
    // Slide has its own max_radius, but black and white must keep the default.
    EXPECT_EQ(mono.max_radius, defaults.max_radius);

    for (const FilmKind kind :
         {FilmKind::ColorNegative, FilmKind::Slide, FilmKind::BlackAndWhite, FilmKind::Positive}) {
        // for_film is the middle slider position, so the two ways of making a record cannot drift
        // apart.
        EXPECT_EQ(DustParams::for_film(kind), DustParams::for_film_at(kind, 50.0f));
        // Only the threshold fields move on a default record.
        DustParams moved = defaults.at_slider(kind, 30.0f);
        EXPECT_EQ(moved.threshold_slope, 0.0f);
        EXPECT_EQ(moved.threshold_base, dust::slider_to_threshold(kind, 30.0f).base);
        EXPECT_EQ(moved.min_strength, dust::slider_to_threshold(kind, 30.0f).min_strength);
        // Putting the three threshold fields back must restore the default record; if at_slider
        // had touched another compared field, the equality below would fail.
        moved.threshold_base = defaults.threshold_base;
        moved.threshold_slope = defaults.threshold_slope;
        moved.min_strength = defaults.min_strength;
        EXPECT_EQ(moved, defaults);
        // Healing and the view read the same edge whatever the kind.
        EXPECT_EQ(DustParams::for_film(kind).feather_outer, 1.25f);
    }
}

}  // namespace
