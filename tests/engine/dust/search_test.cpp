#include "engine/dust/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/dust/params.hpp"
#include "frames.hpp"

namespace dust = corvel_engine::dust;
using dust::DustCandidate;
using dust::DustLooks;
using dust::FilmKind;
using dust_frames::Image;

namespace {

constexpr dust::SearchRect inner{0.025f, 0.025f, 0.975f, 0.975f};

// Twelve dark specks of graded depth on coarse grain (noise about 0.04):
// the deepest stand out at any slider, the palest only near the top.
const Image& graded() {
    static const Image im = [] {
        Image f = dust_frames::grain_field(640, 480, 0.04f);
        for (int i = 0; i < 12; ++i) {
            const float depth = 0.16f + 0.04f * static_cast<float>(i);
            const float k = std::exp(-depth);
            dust_frames::disc(f, 80.0f + 160.0f * static_cast<float>(i % 4), 80.0f + 160.0f * static_cast<float>(i / 4),
                              3, {k, k, k});
        }
        return f;
    }();
    return im;
}

std::vector<DustCandidate> rising(float sensitivity, std::size_t limit = 100, DustLooks looks = DustLooks::Dark) {
    return dust::find_dust_rising(graded(), inner, looks, true, {}, sensitivity, limit);
}

bool contains(const std::vector<DustCandidate>& list, const DustCandidate& c) {
    return std::any_of(list.begin(), list.end(), [&](const DustCandidate& o) { return o.x == c.x && o.y == c.y; });
}

TEST(RisingSearch, NoFurtherPassBelow55) {
    const auto at50 = rising(50.0f);
    EXPECT_FALSE(at50.empty());
    EXPECT_EQ(rising(52.0f), at50);
    EXPECT_EQ(rising(std::numeric_limits<float>::quiet_NaN()), at50);
}

TEST(RisingSearch, LowerSliderKeepsASubsetInOrder) {
    const auto at50 = rising(50.0f);
    const auto at30 = rising(30.0f);
    EXPECT_LT(at30.size(), at50.size());
    EXPECT_FALSE(at30.empty());
    // The same candidates, strengths and order: a prefix here, since the
    // base list is sorted by strength.
    ASSERT_LE(at30.size(), at50.size());
    for (std::size_t i = 0; i < at30.size(); ++i) EXPECT_EQ(at30[i], at50[i]);
    EXPECT_TRUE(rising(0.0f).size() <= at30.size());
}

TEST(RisingSearch, HigherSliderNeverMarksFewer) {
    std::vector<DustCandidate> previous;
    for (int s = 0; s <= 100; s += 10) {
        const auto now = rising(static_cast<float>(s));
        for (const auto& c : previous) EXPECT_TRUE(contains(now, c)) << "lost at " << s;
        EXPECT_GE(now.size(), previous.size());
        for (std::size_t i = 1; i < now.size(); ++i) EXPECT_GE(now[i - 1].strength, now[i].strength);
        previous = now;
    }
    EXPECT_EQ(previous.size(), 12u) << "every speck at the top";
    // Nothing is found twice: no two candidates overlap.
    for (std::size_t i = 0; i < previous.size(); ++i)
        for (std::size_t j = i + 1; j < previous.size(); ++j) {
            const float dx = (previous[i].x - previous[j].x) * 640, dy = (previous[i].y - previous[j].y) * 480;
            EXPECT_GE(std::sqrt(dx * dx + dy * dy), (previous[i].radius + previous[j].radius) * 640);
        }
}

TEST(RisingSearch, StrengthsAreRelativeToTheLastThreshold) {
    // The strongest speck is found by the base pass; at 100 its strength is
    // measured against the lower threshold of the last pass (4 x noise
    // instead of 6.5 x noise).
    const auto at50 = rising(50.0f), at100 = rising(100.0f);
    ASSERT_FALSE(at50.empty());
    ASSERT_FALSE(at100.empty());
    EXPECT_EQ(at100[0].x, at50[0].x);
    EXPECT_NEAR(at100[0].strength / at50[0].strength, 6.5f / 4.0f, 1e-4f);
}

TEST(RisingSearch, Limit) {
    const auto all = rising(100.0f);
    EXPECT_TRUE(rising(100.0f, 0).empty());
    const auto three = rising(100.0f, 3);
    ASSERT_EQ(three.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(three[i], all[i]);
}

TEST(Search, WorkingCopyLowerThan32PixelsFindsNothing) {
    Image im = dust_frames::grain_field(8400, 62, 0.02f);  // halved to 4200 x 31
    dust_frames::disc(im, 4000, 31, 6, dust_frames::grey_dark);
    for (const float s : {0.0f, 50.0f, 100.0f}) {
        EXPECT_TRUE(dust::find_dust_rising(im, inner, DustLooks::Dark, true, {}, s, 10).empty());
        EXPECT_TRUE(dust::find_dust_film(im, inner, FilmKind::Slide, {}, s, 10).empty());
        EXPECT_TRUE(dust::find_dust(im, inner, DustLooks::Dark, true, s, {}, 10).empty());
    }
}

TEST(Search, ScanIsReducedBeforeSearching) {
    // A speck of radius 8 on a 1600 x 1200 scan is one of radius 4 on the
    // 800 x 600 working copy.
    dust::DustParams p;
    p.work_size = 800;
    Image im = dust_frames::grain_field(1600, 1200, 0.02f);
    dust_frames::disc(im, 800, 600, 8, dust_frames::grey_dark);
    const auto found = dust::find_dust_with(p, im, inner, DustLooks::Dark, true, 50.0f, {}, 10);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].x, 0.5f, 1.0f / 800.0f);
    EXPECT_NEAR(found[0].radius * 800.0f, 4.0f * 1.4f + 1.5f, 0.8f) << "blended rim pixels join";
}

TEST(FilmSearch, SlideSliderMovesTheStrengthASpeckMustReach) {
    // Slide specks are small (area limit 13 working pixels here) and must
    // drop by 0.47 in every channel; the threshold stays 9 x noise.
    Image im = dust_frames::grain_field(640, 480, 0.02f);
    dust_frames::disc(im, 200, 240, 1.5f, {0.55f, 0.55f, 0.55f});  // strength about 3
    dust_frames::disc(im, 440, 240, 1.5f, {0.3f, 0.3f, 0.3f});     // about 6
    const auto xs = [&](float s) {
        std::vector<float> out;
        for (const auto& c : dust::find_dust_film(im, inner, FilmKind::Slide, {}, s, 10))
            out.push_back(std::round(c.x * 640.0f));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(xs(0.0f), (std::vector<float>{440.0f}));
    EXPECT_EQ(xs(100.0f), (std::vector<float>{200.0f, 440.0f}));
}

TEST(FilmSearch, KindsChoosePolarityAndColour) {
    Image im = dust_frames::grain_field(640, 480, 0.02f);
    dust_frames::disc(im, 160, 240, 3, {0.3f, 0.3f, 0.5f});  // tinted: drops unevenly
    dust_frames::disc(im, 480, 240, 3, {2.5f, 2.5f, 2.5f});  // bright
    const auto xs = [&](FilmKind kind) {
        std::vector<float> out;
        for (const auto& c : dust::find_dust_film(im, inner, kind, {}, 50.0f, 10))
            out.push_back(std::round(c.x * 640.0f));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(xs(FilmKind::BlackAndWhite), (std::vector<float>{160.0f})) << "monochrome: no colour test";
    EXPECT_EQ(xs(FilmKind::ColorNegative), (std::vector<float>{}));
    EXPECT_EQ(xs(FilmKind::Positive), (std::vector<float>{480.0f})) << "bright specks too";

    // Monochrome raises the threshold by 1.3, so strengths fall by as much.
    const auto mono = dust::find_dust_film(im, inner, FilmKind::BlackAndWhite, {}, 50.0f, 10);
    const auto as_colour = dust::find_dust_with(dust::DustParams::for_film(FilmKind::BlackAndWhite), im, inner,
                                                DustLooks::Dark, true, 50.0f, {}, 10);
    ASSERT_EQ(mono.size(), 1u);
    ASSERT_TRUE(as_colour.empty()) << "the tinted speck fails the colour test";
    dust_frames::disc(im, 320, 120, 3, {0.3f, 0.3f, 0.3f});
    const auto mono2 = dust::find_dust_film(im, inner, FilmKind::BlackAndWhite, {}, 50.0f, 10);
    const auto colour2 = dust::find_dust_with(dust::DustParams::for_film(FilmKind::BlackAndWhite), im, inner,
                                              DustLooks::Dark, true, 50.0f, {}, 10);
    ASSERT_FALSE(colour2.empty());
    const auto grey =
        std::find_if(mono2.begin(), mono2.end(), [&](const DustCandidate& c) { return c.x == colour2[0].x; });
    ASSERT_NE(grey, mono2.end());
    EXPECT_NEAR(colour2[0].strength / grey->strength, 1.3f, 1e-5f);
}

}  // namespace
