#include "engine/analysis/base.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/reading/reading.hpp"
#include "engine/analysis/sprocket_holes.hpp"
#include "engine/flat_field/flat_field.hpp"
#include "engine/image/image.hpp"
#include "frame_scans.hpp"

namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
using corvel_engine::Rgb;

namespace {

constexpr Rgb orange_base{0.8f, 0.5f, 0.3f};
constexpr Rgb bare{0.95f, 0.95f, 0.95f};
constexpr Rgb glow{0.84f, 0.525f, 0.315f};

using frame_scans::paint;

// A 300 x 200 colour negative: an orange rebate (outer 10 %) round a picture
// of steps of density above the base.
img::Image negative() {
    img::Image im(300, 200);
    paint(im, {0, 0, 300, 200}, orange_base);
    for (std::uint32_t x = 30; x < 270; ++x) {
        const float d = 0.2f + 1.2f * static_cast<float>(x - 30) / 240.0f;
        const float t = std::pow(10.0f, -d);
        paint(im, {x, 20, x + 1, 180}, {orange_base.r * t, orange_base.g * t, orange_base.b * t});
    }
    return im;
}

an::FrameRect whole(const img::Image& im) { return {0, 0, im.width, im.height}; }

std::shared_ptr<const corvel_engine::flat_field::FlatField> flat_gain(float g) {
    auto f = std::make_shared<corvel_engine::flat_field::FlatField>();
    f->gains = {g, g, g};
    f->source_width = 10;
    f->source_height = 10;
    f->grid_width = 1;
    f->grid_height = 1;
    return f;
}

TEST(ClipLevel, PlainLevelAndFlatFieldGain) {
    an::ClipLevel plain;
    EXPECT_TRUE(plain.clipped(0, 0, {0.1f, 0.98f, 0.1f}));
    EXPECT_FALSE(plain.clipped(0, 0, {0.9799f, 0.9799f, 0.9799f}));
    an::ClipLevel flat;
    flat.flat_field = flat_gain(2.0f);
    flat.width = 10.0f;
    flat.height = 10.0f;
    EXPECT_FALSE(flat.clipped(3, 3, {1.959f, 1.0f, 1.0f}));
    EXPECT_TRUE(flat.clipped(3, 3, {1.0f, 1.0f, 1.96f}));
}

TEST(ClipLevel, RisesWithTheVignettingCorrection) {
    an::ClipLevel clip;
    corvel_engine::lens::LensCorrection lens;
    lens.vignetting = 100.0f;
    clip.lens = corvel_engine::lens::LensOp::make(lens, 10, 10);
    EXPECT_FALSE(clip.clipped(0, 0, {1.5f, 0.5f, 0.5f}));  // corner gain close to 2
    EXPECT_TRUE(clip.clipped(0, 0, {1.99f, 0.5f, 0.5f}));
}

TEST(BrightestSet, FivePercentButAtLeastFifty) {
    const std::vector<std::pair<std::size_t, std::size_t>> cases{{40, 40}, {600, 50}, {2000, 100}, {10000, 500}};
    for (const auto& [count, top] : cases) EXPECT_EQ(an::brightest_set_size(count), top) << count;
}

TEST(SplitTwoGroups, MeansOfTwoClusters) {
    const std::vector<float> v{0.0f, 0.02f, 0.5f, 0.52f, NAN};
    const auto [lo, hi] = an::split_two_groups(v);
    EXPECT_FLOAT_EQ(lo, 0.01f);
    EXPECT_FLOAT_EQ(hi, 0.51f);
}

TEST(DetectBase, BlackFrameGivesTheDefault) {
    const img::Image im(20, 20);
    const an::BaseDetection b = an::detect_base_detailed(im, whole(im), false, an::ClipLevel::of_image(im), true);
    EXPECT_EQ(b, an::BaseDetection{});
    EXPECT_EQ(b.base, (Rgb{0.98f, 0.98f, 0.98f}));
}

TEST(DetectBase, FindsTheRebateOfANegative) {
    const img::Image im = negative();
    const an::BaseDetection b = an::detect_base_detailed(im, whole(im), false, an::ClipLevel::of_image(im), true);
    EXPECT_EQ(b.base, orange_base);
    EXPECT_FLOAT_EQ(b.border_share, 1.0f);
    EXPECT_FALSE(b.bare_light);
}

TEST(DetectBase, BrightSpecksDoNotSetTheBase) {
    img::Image im = negative();
    paint(im, {100, 100, 103, 102}, {0.9f, 0.6f, 0.35f});  // six pixels of a brighter scratch
    EXPECT_EQ(an::detect_base(im, whole(im), false), orange_base);
}

TEST(DetectBase, BaseOnlyInTheMiddleHasNoBorderShare) {
    img::Image im(300, 200);
    paint(im, {0, 0, 300, 200}, {0.08f, 0.05f, 0.03f});
    paint(im, {120, 80, 180, 120}, orange_base);
    const an::BaseDetection b = an::detect_base_detailed(im, whole(im), false, an::ClipLevel::of_image(im), true);
    EXPECT_EQ(b.base, orange_base);
    EXPECT_FLOAT_EQ(b.border_share, 0.0f);
}

TEST(DetectBase, NarrowBareLightIsSetAside) {
    img::Image im = negative();
    paint(im, {0, 0, 6, 200}, bare);  // 2 % of the samples: inside the brightest 5 %
    const an::BaseDetection b = an::detect_base_detailed(im, whole(im), false, an::ClipLevel::of_image(im), true);
    EXPECT_EQ(b.base, orange_base);
    EXPECT_FALSE(b.bare_light);
}

TEST(DetectBase, WideBareLightThatDoesNotClipIsSetAside) {
    // A light table past both sides, 10 % of the samples: the whole
    // brightest set is neutral light, with no orange in it to split from.
    img::Image im = negative();
    paint(im, {0, 0, 15, 200}, bare);
    paint(im, {285, 0, 300, 200}, bare);
    const an::BaseDetection b = an::detect_base_detailed(im, whole(im), false, an::ClipLevel::of_image(im), true);
    EXPECT_EQ(b.base, orange_base);
}

// A 100 x 100 film of the orange base (10,000 samples, brightest set 500,
// exclusion radius 2 cells) with a 3-column strip from column `x` (the left
// edge, or inside the film) and a 5 % brighter glow of the base in the 2
// columns beside it: the strip and the glow are exactly the brightest set.
img::Image strip_and_glow(const Rgb& strip, std::uint32_t x = 0) {
    img::Image im(100, 100);
    paint(im, {0, 0, 100, 100}, orange_base);
    paint(im, {x, 0, x + 3, 100}, strip);
    paint(im, {x + 3, 0, x + 5, 100}, glow);
    return im;
}

TEST(DetectBase, ClippedCellsAndTheirNeighboursAreExcluded) {
    const img::Image im = strip_and_glow({0.99f, 0.99f, 0.99f});
    const an::BaseDetection b = an::detect_base_detailed(im, whole(im), false, an::ClipLevel::of_image(im), true);
    EXPECT_EQ(b.base, orange_base);
    EXPECT_FALSE(b.bare_light);
}

TEST(DetectBase, ExcludedCandidatesAreUsedOnlyWhenWidening) {
    // Light inside the film, not at its edge.
    const img::Image im = strip_and_glow(bare, 40);
    const an::ClipLevel clip = an::ClipLevel::of_image(im);
    const an::BaseDetection widened = an::detect_base_detailed(im, whole(im), false, clip, true);
    EXPECT_EQ(widened.base, glow);
    EXPECT_TRUE(widened.bare_light);
    const an::BaseDetection narrow = an::detect_base_detailed(im, whole(im), false, clip, false);
    EXPECT_EQ(narrow, (an::BaseDetection{bare, 0.0f, false}));  // the middle of the brightest set
}

TEST(DetectBase, NeutralLightAtTheEdgeIsSetAsideAsClippedLightIs) {
    // The same light at the film's edge: it and the glow beside it are set
    // aside, widening or not, and the base is the film's own.
    const img::Image im = strip_and_glow(bare);
    const an::ClipLevel clip = an::ClipLevel::of_image(im);
    for (const bool widen : {true, false}) {
        const an::BaseDetection b = an::detect_base_detailed(im, whole(im), false, clip, widen);
        EXPECT_EQ(b.base, orange_base) << widen;
        EXPECT_FALSE(b.bare_light) << widen;
    }
}

TEST(DetectBase, MonochromeBareLightIsTheBrighterGroup) {
    struct Case {
        float light;
        bool set_aside;
    };
    for (const Case c : {Case{0.56f, false}, Case{0.9f, true}}) {
        img::Image im(300, 200);
        paint(im, {0, 0, 300, 200}, {0.04f, 0.04f, 0.04f});
        paint(im, {30, 0, 270, 200}, {0.4f, 0.4f, 0.4f});  // grey base, log 0.146 below 0.56
        paint(im, {0, 0, 6, 200}, {c.light, c.light, c.light});
        const Rgb b = an::detect_base(im, whole(im), true);
        EXPECT_FLOAT_EQ(b.r, c.set_aside ? 0.4f : c.light) << c.light;
    }
}

TEST(DetectBase, LightPastTheFrameReachingIntoItIsNoGreyBase) {
    // A grey film on a light table, turned, so that the frame round the
    // film takes in wedges of the light at its ends: 0.9, only 0.1 decade
    // over the film's base of 0.72, too little to be told by the split.
    // The same light is what lies past the frame's edge. Past a holder, or
    // with the frame at the scan's edge, the brightest film stays the base.
    struct Case {
        const char* what;
        Rgb past;   // what lies past the frame's left and right edges
        Rgb wedge;  // what the frame takes in along them
        float base;
    };
    constexpr Rgb light{0.9f, 0.9f, 0.9f}, holder{0.004f, 0.004f, 0.004f}, base{0.72f, 0.72f, 0.72f};
    const Case cases[] = {
        {"light past the frame and in its corners", light, light, 0.72f},
        {"light past the frame, none inside it", light, base, 0.72f},
        {"a holder past the frame", holder, base, 0.72f},
        {"a base brighter along the frame's edge past a holder", holder, {0.76f, 0.76f, 0.76f}, 0.76f},
    };
    for (const Case& c : cases) {
        img::Image im(320, 200);
        paint(im, {0, 0, 320, 200}, c.past);
        paint(im, {10, 0, 310, 200}, base);
        for (std::uint32_t x = 30; x < 290; ++x) {
            const float t = 0.72f * std::pow(10.0f, -0.3f - 0.9f * static_cast<float>(x - 30) / 260.0f);
            paint(im, {x, 20, x + 1, 180}, {t, t, t});
        }
        // The wedges: four columns deep at the frame's corners, none midway.
        for (std::uint32_t y = 0; y < 200; ++y) {
            const auto deep = static_cast<std::uint32_t>(4.0f * std::fabs(static_cast<float>(y) - 99.5f) / 100.0f);
            paint(im, {10, y, 10 + deep, y + 1}, c.wedge);
            paint(im, {310 - deep, y, 310, y + 1}, c.wedge);
        }
        const Rgb b = an::detect_base(im, {10, 0, 310, 200}, true);
        EXPECT_NEAR(b.r, c.base, 0.005f) << c.what;
    }
}

// The light round a strip and through its holes (see
// `strip_on_a_light_table`), which the frame's edge does not show, is the
// light the scan's reading found: set aside, the base is the rebates'
// orange, not the light. Light at the frame's edge stays that light, the
// reading not asked for, as it is not where no light shows at all.
TEST(DetectBase, ColourFilmsBareLightTheScansReadingFoundIsSetAside) {
    const img::Image im = frame_scans::strip_on_a_light_table(orange_base);
    const an::FrameRect frame = whole(im);
    ASSERT_FALSE(an::neutral_light_at_edge(im, frame, true).has_value());
    const an::reading::ScanReading read = an::reading::read_scan(im);
    ASSERT_TRUE(read.levels.light.has_value());
    const std::optional<an::EdgeLight> light = an::light_at_edge_or_read(im, frame, read.levels);
    ASSERT_TRUE(light.has_value());
    EXPECT_TRUE(light->holds({0.87f, 0.87f, 0.87f}));
    EXPECT_FALSE(light->holds(orange_base));
    const an::ClipLevel clip = an::ClipLevel::of_image(im);
    const an::SprocketHoles holes = an::sprocket_holes(im, frame);
    for (const bool widen : {true, false}) {
        const an::BaseDetection b = an::detect_base_detailed(im, frame, false, clip, widen, holes, light);
        EXPECT_EQ(b.base, orange_base) << widen;
    }
    // Light at the frame's edge is that light still, the reading unasked.
    img::Image edge = negative();
    paint(edge, {0, 0, 15, 200}, bare);
    paint(edge, {285, 0, 300, 200}, bare);
    bool asked = false;
    const auto at_edge = an::light_at_edge_or_read(edge, whole(edge), [&]() -> const an::reading::ScanLevels& {
        asked = true;
        return read.levels;
    });
    ASSERT_TRUE(at_edge.has_value());
    EXPECT_FALSE(asked);
    EXPECT_EQ(at_edge->brightness, an::neutral_light_at_edge(edge, whole(edge), true)->brightness);
    // Nor is it asked for where the brightest samples are all the film's.
    const img::Image plain = negative();
    EXPECT_FALSE(an::light_at_edge_or_read(plain, whole(plain), [&]() -> const an::reading::ScanLevels& {
                     asked = true;
                     return read.levels;
                 }).has_value());
    EXPECT_FALSE(asked);
}

TEST(OrangeAgainstLight, MeasuresBaseAgainstTheLightAtTheEdge) {
    img::Image im = negative();
    paint(im, {0, 0, 6, 200}, bare);
    const auto o = an::orange_against_light(im, whole(im));
    ASSERT_TRUE(o.has_value());
    EXPECT_NEAR(o->orange, std::log10(0.8f / 0.3f), 1e-5f);
    EXPECT_FLOAT_EQ(o->border_share, 1.0f);
}

TEST(OrangeAgainstLight, NoneForTooFewSamplesOrLightInTheMiddle) {
    img::Image small(7, 7);
    paint(small, {0, 0, 7, 7}, orange_base);
    paint(small, {0, 0, 1, 7}, bare);
    EXPECT_FALSE(an::orange_against_light(small, whole(small)).has_value());  // 49 samples
    img::Image im = negative();
    paint(im, {140, 90, 160, 110}, bare);  // a neutral subject, not light past the edge
    EXPECT_FALSE(an::orange_against_light(im, whole(im)).has_value());
    const img::Image plain = negative();  // no light at all: no split
    EXPECT_FALSE(an::orange_against_light(plain, whole(plain)).has_value());
}

TEST(MeanAround, CornerWindows) {
    img::Image im(400, 10);  // r = 2
    for (std::uint32_t y = 0; y < 10; ++y) {
        for (std::uint32_t x = 0; x < 400; ++x) paint(im, {x, y, x + 1, y + 1}, {static_cast<float>(x), 
            static_cast<float>(y), 1.0f});
    }
    EXPECT_EQ(an::mean_around(im, 0.0f, 0.0f), (Rgb{1.0f, 1.0f, 1.0f}));      // 3 x 3 corner
    EXPECT_EQ(an::mean_around(im, 1.0f, 1.0f), (Rgb{398.0f, 8.0f, 1.0f}));    // the opposite corner
    EXPECT_EQ(an::mean_around(im, NAN, 2.0f), (Rgb{1.0f, 8.0f, 1.0f}));
}

}  // namespace

namespace {

// A 300 x 240 strip of grey film scanned whole: 40-pixel rebates along the
// top and bottom, each with a row of holes 16 high and 24 long every 40
// pixels letting bare light through (0.9, unclipped; the base 0.72), round
// a picture of steps between 0.1 and 0.5.
img::Image strip_with_holes(bool holes) {
    img::Image im(300, 240);
    constexpr Rgb grey_base{0.72f, 0.72f, 0.72f};
    paint(im, {0, 0, 300, 240}, grey_base);
    for (std::uint32_t x = 0; x < 300; x += 30) {
        const float v = 0.1f + 0.4f * static_cast<float>(x) / 300.0f;
        paint(im, {x, 40, x + 30, 200}, Rgb{v, v, v});
    }
    if (holes) {
        for (std::uint32_t x = 8; x + 24 <= 300; x += 40) {
            paint(im, {x, 12, x + 24, 28}, Rgb{0.9f, 0.9f, 0.9f});
            paint(im, {x, 212, x + 24, 228}, Rgb{0.9f, 0.9f, 0.9f});
        }
    }
    return im;
}

TEST(SprocketHoles, ARowOfBareLightInTheRebateIsHoles) {
    const an::SprocketHoles found = an::sprocket_holes(strip_with_holes(true), {0, 0, 300, 240});
    ASSERT_EQ(found.bands.size(), 2u);
    EXPECT_TRUE(found.contains(20, 20));
    EXPECT_TRUE(found.contains(5, 220));  // the base between the holes too
    EXPECT_FALSE(found.contains(150, 120));
    EXPECT_FALSE(found.contains(150, 36));  // the rebate toward the picture stays
    EXPECT_TRUE(an::sprocket_holes(strip_with_holes(false), {0, 0, 300, 240}).bands.empty());
}

// The strip under a lamp that falls off along it by a fifth from one end to
// the other, with a grain of 2 % up and down: the holes at the dim end lie
// under the bright end's base between holes, and are holes all the same.
TEST(SprocketHoles, HolesUnderALampFallingOffAlongTheStripAreHoles) {
    for (const bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "the strip running down the scan" : "the strip running across");
        const img::Image strip = strip_with_holes(true);
        img::Image im = sideways ? img::Image(240, 300) : img::Image(300, 240);
        for (std::uint32_t y = 0; y < 240; ++y) {
            for (std::uint32_t x = 0; x < 300; ++x) {
                std::uint32_t h = x * 374761393u + y * 668265263u;
                h = (h ^ (h >> 13)) * 1274126177u;
                const float grain = 1.0f + 0.02f * (static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f - 0.5f);
                const float lamp = 1.0f - 0.2f * static_cast<float>(x) / 299.0f;
                const float* from = strip.data.data() + (std::size_t{y} * 300 + x) * 3;
                const std::uint32_t tx = sideways ? y : x, ty = sideways ? x : y;
                float* to = im.data.data() + (std::size_t{ty} * im.width + tx) * 3;
                for (int ch = 0; ch < 3; ++ch) to[ch] = from[ch] * lamp * grain;
            }
        }
        const auto at = [&](std::uint32_t x, std::uint32_t y) { return sideways ? std::pair{y, x} : std::pair{x, y}; };
        const an::SprocketHoles found = an::sprocket_holes(im, {0, 0, im.width, im.height});
        ASSERT_EQ(found.bands.size(), 2u);
        for (const auto& [x, y] : {at(20, 20), at(270, 20), at(270, 220), at(5, 220)})
            EXPECT_TRUE(found.contains(x, y)) << x << ", " << y;
        for (const auto& [x, y] : {at(150, 120), at(150, 36), at(280, 204)})
            EXPECT_FALSE(found.contains(x, y)) << x << ", " << y;
    }
}

// Holes in a slide's rebate, dense between them, and a row that a strip
// turned on the scanner slants across the right half of the lines only
// (the left half crossing rebate that darkens toward the film's end) are
// holes too.
TEST(SprocketHoles, HolesInADenseRebateOrAcrossPartOfTheLinesAreHoles) {
    img::Image slide(300, 240);
    paint(slide, {0, 0, 300, 240}, Rgb{0.01f, 0.01f, 0.01f});
    paint(slide, {0, 40, 300, 200}, Rgb{0.3f, 0.25f, 0.2f});
    for (std::uint32_t x = 8; x + 24 <= 300; x += 40) {
        paint(slide, {x, 12, x + 24, 28}, Rgb{0.9f, 0.9f, 0.9f});
        paint(slide, {x, 212, x + 24, 228}, Rgb{0.9f, 0.9f, 0.9f});
    }
    img::Image turned = strip_with_holes(false);
    for (std::uint32_t x = 0; x < 150; ++x) {
        const float v = 0.55f + 0.15f * static_cast<float>(x) / 150.0f;
        paint(turned, {x, 10, x + 1, 30}, Rgb{v, v, v});
        paint(turned, {x, 210, x + 1, 230}, Rgb{v, v, v});
    }
    for (std::uint32_t x = 150; x + 24 <= 300; x += 40) {
        paint(turned, {x, 12, x + 24, 28}, Rgb{0.9f, 0.9f, 0.9f});
        paint(turned, {x, 212, x + 24, 228}, Rgb{0.9f, 0.9f, 0.9f});
    }
    for (const img::Image* im : {&slide, &turned}) {
        SCOPED_TRACE(im == &slide ? "the slide" : "the turned strip");
        const an::SprocketHoles found = an::sprocket_holes(*im, {0, 0, 300, 240});
        ASSERT_EQ(found.bands.size(), 2u);
        EXPECT_TRUE(found.contains(20, 20));
        EXPECT_TRUE(found.contains(200, 220));
        EXPECT_FALSE(found.contains(150, 120));
    }
}

TEST(SprocketHoles, APictureOfBarsIsNoHoles) {
    // Bright posts in the picture's middle, and a bright band along its top.
    img::Image im = strip_with_holes(false);
    for (std::uint32_t x = 8; x + 24 <= 300; x += 40) paint(im, {x, 100, x + 24, 140}, Rgb{0.9f, 0.9f, 0.9f});
    paint(im, {0, 0, 300, 20}, Rgb{0.9f, 0.9f, 0.9f});
    EXPECT_TRUE(an::sprocket_holes(im, {0, 0, 300, 240}).bands.empty());
}

// Lines read one after another in the same scratch answer as each read
// alone: a line's reading keeps nothing of the line before.
TEST(SprocketHoles, ALineIsReadAloneWhateverWasReadBefore) {
    // 120 samples of film base at 0.5, holes of `width` samples every 16 at
    // 0.95 from `first` on, under a lamp falling off by `fall` along it.
    const auto line = [](std::size_t width, std::size_t first, float fall) {
        std::vector<float> v(120);
        for (std::size_t k = 0; k < v.size(); ++k) {
            const float lamp = 1.0f - fall * static_cast<float>(k) / 119.0f;
            v[k] = lamp * (k >= first && (k - first) % 16 < width ? 0.95f : 0.5f);
        }
        return v;
    };
    const an::holes::BetweenHoles film{0.0f, true, true};
    const std::vector<std::vector<float>> lines{line(7, 4, 0.0f), line(0, 0, 0.0f),  line(7, 60, 0.0f),
                                                line(7, 4, 0.3f), line(15, 4, 0.0f), line(7, 4, 0.0f)};
    std::vector<bool> alone;
    for (const auto& l : lines) {
        an::holes::LineScratch fresh;
        alone.push_back(an::holes::crosses(l, film, fresh));
    }
    EXPECT_EQ(alone, (std::vector<bool>{true, false, true, true, false, true}));
    an::holes::LineScratch kept;
    std::vector<float> values;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(an::holes::crosses(lines[i], film, kept), alone[i]) << i;
        EXPECT_EQ(an::holes::crosses(lines[i], film, values), alone[i]) << i;
    }
}

// A line whose holes stand over film that is not flat between them (a
// rebate fogged in blotches) crosses no row as read for flat film base,
// and is counted as one only fog could make; a row over flat base, and a
// line of no holes, are not.
TEST(SprocketHoles, ALineHeldBackOnlyByTheFilmBetweenItsHolesIsCounted) {
    // 120 samples, holes of 7 samples every 16 at 0.95, the film between
    // them at 0.5, or at 0.3 and 0.5 by turns where `blotchy`; no holes
    // where `plain`.
    const auto line = [](bool blotchy, bool plain) {
        std::vector<float> v(120);
        for (std::size_t k = 0; k < v.size(); ++k)
            v[k] = !plain && k >= 4 && (k - 4) % 16 < 7 ? 0.95f : blotchy && k % 2 == 0 ? 0.3f : 0.5f;
        return v;
    };
    const an::holes::BetweenHoles film{0.0f, true};
    struct Case {
        bool blotchy, plain, crosses;
        std::size_t fog_rows;
    };
    for (const Case c : {Case{false, false, true, 0}, Case{true, false, false, 1}, Case{true, true, false, 0}}) {
        an::holes::LineScratch scratch;
        EXPECT_EQ(an::holes::crosses(line(c.blotchy, c.plain), film, scratch), c.crosses) << c.blotchy << c.plain;
        EXPECT_EQ(scratch.fog_rows, c.fog_rows) << c.blotchy << c.plain;
    }
}

TEST(SprocketHoles, TheFilmBaseIsNeverReadFromTheHoles) {
    // The light through the holes is only 0.1 decade over the grey base, too
    // little to be told from it by level alone.
    const Rgb b = an::detect_base(strip_with_holes(true), {0, 0, 300, 240}, true);
    EXPECT_NEAR(b.r, 0.72f, 0.01f);
}

}  // namespace
