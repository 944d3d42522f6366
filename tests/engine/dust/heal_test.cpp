/*
 * Exercises the healing of dust spots on small synthetic images. Most tests build a Spot, run heal
 * on an image in place and compare pixels with a level known in advance or with a second image
 * healed another way. The area tests check which pixels and rows heal may write, and the property
 * test ties the two together by healing random lists and looking for changes outside the reported
 * areas. Spots in a list are healed in order, each on the result of the one before, so the order
 * of a list matters.
 */
#include "engine/dust/heal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/dust/source.hpp"
#include "engine/image/image.hpp"
#include "frames.hpp"

namespace dust = corvel_engine::dust;
using corvel_engine::Point;
using corvel_engine::image::Image;

namespace {

// Left half at `left`, right half at `right`, 100 x 100.
Image halves(float left, float right) {
    Image im(100, 100);
    for (std::size_t i = 0; i < im.pixel_count(); ++i)
        for (std::size_t c = 0; c < 3; ++c) im.data[3 * i + c] = (i % 100) < 50 ? left : right;
    return im;
}

// Coordinates are signed so that callers can add negative offsets, but they must land inside the
// image: a negative value would turn into a huge index.
float red_at(const Image& im, std::int64_t x, std::int64_t y) {
    return im.data[(static_cast<std::size_t>(y) * im.width + static_cast<std::size_t>(x)) * 3];
}

// A circle of `r_px` pixels centred on (cx, cy) of a 100 x 100 image, copied from (sx, sy).
dust::Spot clone_spot(float cx, float cy, float r_px, float sx, float sy) {
    // Spot positions and radii are fractions of the image size. On a 100 x 100 image, dividing by
    // 100 serves both axes and the radius alike.
    dust::Spot s;
    s.x = cx / 100.0f;
    s.y = cy / 100.0f;
    s.radius = r_px / 100.0f;
    s.source = Point{sx / 100.0f, sy / 100.0f};
    return s;
}

TEST(DustHeal, AHardEdgeCopiesFullyOutToTheRadiusAndNoFurther) {
    Image im = halves(0.2f, 0.8f);
    auto spot = clone_spot(30.0f, 50.0f, 10.0f, 70.0f, 50.0f);
    spot.feather = 0.0f;
    spot.exact = true;
    dust::heal(im, std::vector{spot});
    // Offsets up to 14 go past the radius of 10 yet stay in one half: columns 16 to 44 here, with
    // the copied disc coming from columns 60 to 80. Each pixel therefore has just two possible
    // levels.
    for (int dy = -14; dy <= 14; ++dy)
        for (int dx = -14; dx <= 14; ++dx) {
            // The radius itself counts as inside: the offset (6, 8) lies at exactly 10 and must be
            // copied.
            const bool in = std::sqrt(static_cast<float>(dx * dx + dy * dy)) <= 10.0f;
            ASSERT_EQ(red_at(im, 30 + dx, 50 + dy), in ? 0.8f : 0.2f) << dx << ", " << dy;
        }
}

TEST(DustHeal, GainMatchesTheRingsWithinItsLimits) {
    struct Case {
        float source_level;
        bool exact;
        float healed;
    };
    // Both halves are flat, so the ring around the spot reads 0.2 and the ring around the source
    // reads source_level. The gain wanted is 0.2 / source_level, and `exact` switches it off.
    const Case cases[] = {
        {0.4f, false, 0.2f},    // gain 0.5
        {0.01f, false, 0.04f},  // gain 20, held at 4
        {0.4f, true, 0.4f},
    };
    for (const Case& c : cases) {
        Image im = halves(0.2f, c.source_level);
        auto spot = clone_spot(25.0f, 50.0f, 6.0f, 75.0f, 50.0f);
        spot.exact = c.exact;
        dust::heal(im, std::vector{spot});
        EXPECT_FLOAT_EQ(red_at(im, 25, 50), c.healed);
    }
}

TEST(DustHeal, HiddenSpotsAndZeroOpacityChangeNothing) {
    auto hidden = clone_spot(25.0f, 50.0f, 6.0f, 75.0f, 50.0f);
    hidden.hidden = true;
    auto clear = clone_spot(25.0f, 50.0f, 6.0f, 75.0f, 50.0f);
    // Zero opacity is tried on a clone and on a fill, since either way of healing could write.
    clear.opacity = 0.0f;
    auto clear_fill = clear;
    clear_fill.fill = true;
    for (const auto& spot : {hidden, clear, clear_fill}) {
        Image im = dust_frames::grain_field(100, 100, 0.05f);
        // Puts a real speck under the spot, so that a heal that did run would leave a visible
        // change.
        dust_frames::disc(im, 25.0f, 50.0f, 2.0f, {0.2f, 0.2f, 0.2f});
        const auto before = im.data;
        dust::heal(im, std::vector{spot});
        EXPECT_EQ(im.data, before);
    }
}

TEST(DustHeal, ACircleAtTheCornerWritesOnlyInsideTheImage) {
    Image im = halves(0.2f, 0.8f);
    // Three quarters of this circle lie outside the image. A missing clip on the left would write
    // into the end of the row above, or before the first row.
    auto spot = clone_spot(0.0f, 0.0f, 5.0f, 75.0f, 50.0f);
    spot.exact = true;
    dust::heal(im, std::vector{spot});
    EXPECT_EQ(red_at(im, 0, 0), 0.8f);
    EXPECT_EQ(red_at(im, 20, 20), 0.2f);
}

TEST(DustHeal, AStrokeWithoutSourceCopiesFromBesideItself) {
    // Each row its own level, so the copied row can be read off.
    Image im(100, 100);
    // Row 30 is at 0.25 and row 40 at 0.3, so the healed level names the row it came from.
    for (std::size_t i = 0; i < im.pixel_count(); ++i)
        for (std::size_t c = 0; c < 3; ++c) im.data[3 * i + c] = 0.1f + 0.005f * static_cast<float>(i / 100);
    const Image before = im;
    struct Case {
        Point a, b;
    };
    // A stroke whose ends coincide, and one heading right: both copy from 2.5 r below.
    const Case cases[] = {{{0.4f, 0.3f}, {0.4f, 0.3f}}, {{0.3f, 0.3f}, {0.6f, 0.3f}}};
    for (const Case& c : cases) {
        im = before;
        dust::Spot s;
        s.x = c.a.x;
        s.y = c.a.y;
        s.radius = 0.04f;
        s.path = {c.a, c.b};
        // Without this the gain would pull the copied row back to the level around the stroke and
        // hide where it came from.
        s.exact = true;
        dust::heal(im, std::vector{s});
        // The radius is 0.04 x 100 = 4 pixels and 2.5 x 4 = 10, so row 30 takes the value of row
        // 40. Pixel (40, 30) lies on both strokes.
        EXPECT_EQ(red_at(im, 40, 30), red_at(before, 40, 40));
    }
}

TEST(DustHeal, AFillThatFindsNoSpeckIsCloned) {
    Image im = halves(0.3f, 0.6f);
    auto spot = clone_spot(25.0f, 50.0f, 5.0f, 75.0f, 50.0f);
    // The left half is flat, so the fill has nothing to find and falls back to copying the source
    // at 0.6.
    spot.fill = true;
    spot.exact = true;
    dust::heal(im, std::vector{spot});
    EXPECT_EQ(red_at(im, 25, 50), 0.6f);

    // Without a source it is cloned from the suggested one.
    Image a = dust_frames::grain_field(100, 100, 0.05f);
    Image b = a;
    spot.source.reset();
    auto sourced = spot;
    // The suggestion has to be taken before `a` is healed, because it depends on the pixels it is
    // given.
    sourced.source = dust::suggest_source(a, spot.x, spot.y, spot.radius);
    dust::heal(a, std::vector{spot});
    dust::heal(b, std::vector{sourced});
    EXPECT_EQ(a.data, b.data);
}

TEST(DustHealArea, CoversTheCloneAndTheFill) {
    dust::Spot s;
    s.x = 0.5f;
    s.y = 0.5f;
    s.radius = 0.01f;
    // The centre is (500, 400) and the radius 0.01 x 1000 = 10 pixels. The area reaches 15 pixels
    // each way, past the radius, and its far edges are exclusive.
    EXPECT_EQ(dust::area_touched(s, 1000, 800), (dust::TouchedArea{485, 385, 515, 415}));
    auto filled = s;
    filled.fill = true;
    filled.radius = 0.001f;  // r = 1: the fill's 11 pixels reach beyond the clone's 4
    EXPECT_EQ(dust::area_touched(filled, 1000, 800), (dust::TouchedArea{489, 389, 511, 411}));
    auto hidden = s;
    hidden.hidden = true;
    EXPECT_FALSE(dust::area_touched(hidden, 1000, 800));
    auto off = s;
    // The centre falls at pixel 2000 of 1000, so no part of the circle meets the image and there
    // is no area at all.
    off.x = 2.0f;
    EXPECT_FALSE(dust::area_touched(off, 1000, 800));
    auto nan = s;
    nan.y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(dust::area_touched(nan, 1000, 800));
}

TEST(DustHealArea, RowsJoinTheAreasOfTheVisibleSpots) {
    dust::Spot a;
    a.x = 0.5f;
    a.y = 0.5f;
    a.radius = 0.01f;
    auto b = a;
    b.y = 0.1f;
    auto hidden = a;
    hidden.hidden = true;
    hidden.y = 0.9f;
    EXPECT_EQ(dust::rows_touched({}, 1000, 800), (dust::RowRange{0, 0}));
    // A list with only hidden spots gives the same empty range as an empty list.
    EXPECT_EQ(dust::rows_touched(std::vector{hidden}, 1000, 800), (dust::RowRange{0, 0}));
    // Spot b has its centre at row 80 and starts at 65; spot a ends at 415. The range is one span
    // that also covers the untouched rows between them, while the hidden spot at row 720 does not
    // extend it.
    EXPECT_EQ(dust::rows_touched(std::vector{a, hidden, b}, 1000, 800), (dust::RowRange{65, 415}));
}

// Random spot lists over a grainy frame with specks: circles and strokes,
// filled and cloned, with and without sources, some over the edge.
class Lists {
  public:
    explicit Lists(std::uint64_t seed) : seed_(seed) {}

    // Each call uses up one number of the sequence, so adding, removing or reordering a draw
    // changes all the spots that follow.
    float next() { return dust_frames::uniform(seed_, n_++); }
    float between(float lo, float hi) { return lo + (hi - lo) * next(); }

    dust::Spot spot() {
        dust::Spot s;
        s.x = between(-0.1f, 1.1f);
        s.y = between(-0.1f, 1.1f);
        s.radius = between(0.0f, 0.06f);
        s.fill = next() < 0.5f;
        // Braces evaluate their elements from left to right, so x is always drawn before y. As
        // function arguments the order would be up to the compiler.
        if (next() < 0.5f) s.source = Point{between(-0.1f, 1.1f), between(-0.1f, 1.1f)};
        if (next() < 0.3f) {
            s.path.push_back({s.x, s.y});
            // next() stays below 1, so this gives 1 to 3 further points and a path of 2 to 4.
            const int more = 1 + static_cast<int>(next() * 3.0f);
            for (int k = 0; k < more; ++k) s.path.push_back({s.path.back().x + between(-0.15f, 0.15f), s.path.back().y + between(-0.15f, 0.15f)});
        }
        if (next() < 0.2f) {
            // Clamping to 0.99 leaves room for the second cell: 0.99 x 160 gives column 158, and
            // cx + 1 = 159 is still in the same row.
            const auto cx = static_cast<std::size_t>(std::clamp(s.x, 0.0f, 0.99f) * 160.0f);
            const auto cy = static_cast<std::size_t>(std::clamp(s.y, 0.0f, 0.99f) * 120.0f);
            const std::vector<std::size_t> cells{cy * 160 + cx, cy * 160 + cx + 1};
            s.mask = dust::SpotMask::from_cells(cells, 160, 120);
        }
        s.exact = next() < 0.2f;
        // The range runs past 0 and 1 on purpose, so out-of-range feathers are covered too;
        // otherwise the default stays.
        if (next() < 0.5f) s.feather = between(-0.2f, 1.2f);
        s.opacity = next() < 0.7f ? 1.0f : between(0.0f, 1.0f);
        s.hidden = next() < 0.1f;
        return s;
    }

  private:
    std::uint64_t seed_;
    std::uint64_t n_ = 0;
};

Image speckled_frame() {
    Image im = dust_frames::grain_field(160, 120, 0.04f);
    // The specks run diagonally from (10, 15) to (153, 103), all inside the 160 x 120 frame.
    for (int k = 0; k < 12; ++k)
        dust_frames::disc(im, 10.0f + 13.0f * static_cast<float>(k), 15.0f + 8.0f * static_cast<float>(k), 2.5f,
                          {0.3f, 0.35f, 0.3f});
    return im;
}

TEST(DustHealProperty, ChangesStayInsideTheAreasAndListsHealInParts) {
    // The fixed seed makes a failing list repeatable.
    Lists gen(2024);
    const Image frame = speckled_frame();
    for (int list = 0; list < 10; ++list) {
        std::vector<dust::Spot> spots(6);
        for (auto& s : spots) s = gen.spot();
        const dust::RowRange rows = dust::rows_touched(spots, 160, 120);

        Image whole = frame;
        dust::heal(whole, spots);

        // One spot at a time: only pixels of its area and of the list's rows change.
        Image step = frame;
        for (const dust::Spot& s : spots) {
            const Image before = step;
            dust::heal(step, std::span(&s, 1));
            const auto area = dust::area_touched(s, 160, 120);
            for (std::uint32_t y = 0; y < 120; ++y)
                for (std::uint32_t x = 0; x < 160; ++x)
                    for (std::size_t c = 0; c < 3; ++c) {
                        const std::size_t i = (std::size_t{y} * 160 + x) * 3 + c;
                        // Compares bits rather than values, so a change from 0 to -0 counts as a
                        // write and an untouched NaN would not.
                        if (std::bit_cast<std::uint32_t>(step.data[i]) == std::bit_cast<std::uint32_t>(before.data[i])) continue;
                        // A spot without an area must leave the image alone, so any change at all
                        // fails here.
                        ASSERT_TRUE(area && x >= area->x0 && x < area->x1 && y >= area->y0 && y < area->y1)
                            << "list " << list << " pixel " << x << ", " << y;
                        ASSERT_TRUE(y >= rows.start && y < rows.end);
                    }
        }
        EXPECT_EQ(step.data, whole.data) << list;

        // A prefix, then the rest on the result.
        const auto cut = static_cast<std::size_t>(gen.next() * 7.0f);
        Image parts = frame;
        dust::heal(parts, std::span(spots).first(std::min(cut, spots.size())));
        dust::heal(parts, std::span(spots).subspan(std::min(cut, spots.size())));
        EXPECT_EQ(parts.data, whole.data) << list;
    }
}

}  // namespace

namespace {

// Values that are not numbers, and writes of no weight, through `heal`: a
// spot with a NaN centre or source changes nothing, a NaN opacity heals as
// full opacity, a NaN feather as the middle softness, and an opacity of zero
// writes nothing.
TEST(DustHealGuards, NotANumberAndZeroWeightAreHandledAsDocumented) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        dust::Spot spot;
        std::optional<dust::Spot> same_as;  // absent: the image is unchanged
    };
    // Gives each case a fresh spot, so that it differs from a plain clone in one field only.
    const auto base = [] { return clone_spot(25.0f, 50.0f, 6.0f, 75.0f, 50.0f); };
    std::vector<Case> cases;
    {
        auto s = base();
        s.x = nan;
        cases.push_back({"nan centre", s, std::nullopt});
    }
    {
        auto s = base();
        s.source = Point{nan, 0.5f};
        cases.push_back({"nan source", s, std::nullopt});
    }
    {
        auto s = base();
        s.opacity = nan;
        auto full = base();
        full.opacity = 1.0f;
        cases.push_back({"nan opacity", s, full});
    }
    {
        auto s = base();
        s.opacity = 0.0f;
        cases.push_back({"zero weight", s, std::nullopt});
    }
    {
        auto s = base();
        s.feather = nan;
        auto middle = base();
        middle.feather = 0.5f;
        cases.push_back({"nan feather", s, middle});
    }
    for (const Case& c : cases) {
        Image im = halves(0.2f, 0.8f);
        const auto before = im.data;
        dust::heal(im, std::vector{c.spot});
        // Runs before the comparisons so that a NaN reaching the pixels is reported as such, with
        // the name of the case.
        for (const float v : im.data) ASSERT_TRUE(std::isfinite(v)) << c.name;
        if (!c.same_as) {
            EXPECT_EQ(im.data, before) << c.name;
            continue;
        }
        Image expected = halves(0.2f, 0.8f);
        dust::heal(expected, std::vector{*c.same_as});
        EXPECT_NE(expected.data, before) << c.name;
        EXPECT_EQ(im.data, expected.data) << c.name;
    }
}

}  // namespace
