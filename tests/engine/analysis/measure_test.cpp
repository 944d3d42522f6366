#include "engine/analysis/measure.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/analysis/guess.hpp"
#include "engine/analysis/negative.hpp"
#include "engine/analysis/sprocket_holes.hpp"
#include "engine/image/image.hpp"
#include "engine/lens/lens_op.hpp"
#include "engine/settings/settings.hpp"
#include "frame_scans.hpp"

namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
namespace st = corvel_engine::settings;
using corvel_engine::Point;
using corvel_engine::Rgb;

namespace {

void set(img::Image& im, std::uint32_t x, std::uint32_t y, const Rgb& c) {
    float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// A 100 x 80 slide with no dark surround: a warm gradient that brightens to
// the right and down.
img::Image slide() {
    img::Image im(100, 80);
    for (std::uint32_t y = 0; y < 80; ++y) {
        for (std::uint32_t x = 0; x < 100; ++x) {
            const float v = 0.05f + 0.8f * (static_cast<float>(x) / 99.0f) * (0.5f + static_cast<float>(y) / 158.0f);
            set(im, x, y, {v, 0.8f * v, 0.6f * v});
        }
    }
    return im;
}

st::ConversionSettings of(st::FilmType t, std::uint32_t version = 3) {
    st::ConversionSettings s;
    s.film_type = t;
    s.process_version = version;
    return s;
}

TEST(AnalyzeSlide, WholeImageFrameAndEqualWhitesAtProcess3) {
    const img::Image im = slide();
    const an::Analysis a = an::measure(im, of(st::FilmType::Slide));
    EXPECT_EQ(a.frame, (st::CropRect{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(a.base, (Rgb{1, 1, 1}));
    EXPECT_EQ(a.black.r, a.black.b);
    EXPECT_EQ(a.white.r, a.white.g);
    EXPECT_EQ(a.white.r, a.white.b);
    EXPECT_TRUE(a.warnings.empty());
    EXPECT_FALSE(a.picture.has_value());
    st::ConversionSettings levels = of(st::FilmType::Slide);
    levels.balance = st::BalanceMode::AutoLevels;
    const an::Analysis l = an::measure(im, levels);
    EXPECT_GT(l.white.r, l.white.b);
    const an::Analysis p2 = an::measure(im, of(st::FilmType::Slide, 2));
    EXPECT_GT(p2.white.r, p2.white.b);
}

TEST(AnalyzeSlide, OutOfRangeSettingsAreHeld) {
    const img::Image im = slide();
    const auto with = [&](float margin, float black, float white) {
        st::ConversionSettings s = of(st::FilmType::Slide);
        s.analysis_margin = margin;
        s.black_percentile = black;
        s.white_percentile = white;
        return an::measure(im, s);
    };
    EXPECT_EQ(with(0.6f, 0.1f, 99.9f), with(0.45f, 0.1f, 99.9f));
    EXPECT_EQ(with(-0.1f, 0.1f, 99.9f), with(0.0f, 0.1f, 99.9f));
    EXPECT_EQ(with(0.0f, -5.0f, 120.0f), with(0.0f, 0.0f, 100.0f));
    EXPECT_FLOAT_EQ(with(0.0f, 0.0f, 100.0f).black.g, 0.2627f * 0.05f + 0.678f * 0.04f + 0.0593f * 0.03f);
}

TEST(AnalyzeSlide, WhitesStayAboveTheBlackLevel) {
    img::Image im(20, 20);
    for (std::uint32_t y = 0; y < 20; ++y) {
        for (std::uint32_t x = 0; x < 20; ++x) set(im, x, y, {0.0f, 1.0f, 0.0f});
    }
    st::ConversionSettings s = of(st::FilmType::Slide);
    s.balance = st::BalanceMode::AutoLevels;
    const an::Analysis a = an::measure(im, s);
    EXPECT_EQ(a.white.r, a.black.r + 0.001f);
    EXPECT_EQ(a.white.b, a.black.b + 0.001f);
    EXPECT_EQ(a.white.g, 1.0f);
}

TEST(MeasurePositive, IdentityLevelsAndPickedNeutral) {
    img::Image im(20, 20);
    for (std::uint32_t y = 0; y < 20; ++y) {
        for (std::uint32_t x = 0; x < 20; ++x) set(im, x, y, {0.6f, 0.4f, 0.002f});
    }
    const an::Analysis plain = an::measure(im, of(st::FilmType::Positive));
    EXPECT_EQ(plain, (an::Analysis{}));
    EXPECT_FALSE(plain.frame.has_value());
    st::ConversionSettings picked = of(st::FilmType::Positive);
    picked.neutral_point = Point{0.5f, 0.5f};
    const an::Analysis a = an::measure(im, picked);
    // Ratios 0.6, 0.4, 0.002 against their mean 0.334: blue is held at a quarter.
    EXPECT_NEAR(a.white.r, 0.6f / 0.334f, 1e-5f);
    EXPECT_FLOAT_EQ(a.white.b, 0.25f);
    picked.process_version = 2;
    EXPECT_EQ(an::measure(im, picked), plain);
    picked.film_type = st::FilmType::Slide;
    EXPECT_EQ(an::measure(im, picked), an::measure(im, of(st::FilmType::Slide, 2)));
}

TEST(Measure, NegativesGoToTheNegativeAnalysis) {
    const img::Image im = slide();
    const st::ConversionSettings c = of(st::FilmType::ColorNegative);
    EXPECT_EQ(an::measure(im, c), an::analyze_negative(im, c, false));
    const st::ConversionSettings bw = of(st::FilmType::BlackAndWhite);
    EXPECT_EQ(an::measure(im, bw), an::analyze_negative(im, bw, true));
}

TEST(Analyze, VignettingIsCorrectedOnACopy) {
    const img::Image im = slide();
    const img::Image before = im;
    st::ConversionSettings s = of(st::FilmType::Slide);
    EXPECT_EQ(an::analyze(im, s), an::measure(im, s));
    for (const float v : {-20.0f, 50.0f}) {
        s.lens.vignetting = v;
        img::Image corrected = im;
        corvel_engine::lens::apply_vignetting(corrected, corvel_engine::lens::LensOp::make(s.lens, 100, 80));
        EXPECT_EQ(an::analyze(im, s), an::measure(corrected, s)) << v;
        EXPECT_NE(an::analyze(im, s), an::measure(im, s)) << v;
    }
    EXPECT_EQ(im.data, before.data);
}

// A frame's sprocket holes are found once in the findings kept for its
// image, over the frame cut to the image, and read as `sprocket_holes`
// finds them; findings kept for another image are not read.
TEST(Findings, KeepAFramesSprocketHolesFoundOnce) {
    // Film base at 0.5 with a row of holes (bare light, 13 rows high and 11
    // columns long every 19) along the top and the bottom.
    img::Image im(360, 240);
    for (std::uint32_t y = 0; y < 240; ++y) {
        for (std::uint32_t x = 0; x < 360; ++x) {
            const bool hole = (y >= 13 && y < 26) || (y >= 214 && y < 227);
            set(im, x, y, hole && x >= 4 && (x - 4) % 19 < 11 ? Rgb{1.0f, 1.0f, 1.0f} : Rgb{0.5f, 0.5f, 0.5f});
        }
    }
    const an::SprocketHoles alone = an::sprocket_holes(im, {0, 0, 360, 240});
    ASSERT_EQ(alone.bands.size(), 2u);
    an::Findings findings(im);
    for (const an::FrameRect frame : {an::FrameRect{0, 0, 360, 240}, an::FrameRect{0, 0, 400, 300}}) {
        EXPECT_EQ(an::frame_holes(im, frame, &findings).bands, alone.bands);
        EXPECT_EQ(findings.holes.size(), 1u);
    }
    EXPECT_EQ(an::frame_holes(im, {0, 0, 360, 240}, nullptr).bands, alone.bands);
    const img::Image other = im;
    EXPECT_EQ(an::frame_holes(other, {0, 0, 360, 240}, &findings).bands, alone.bands);
    EXPECT_EQ(findings.holes.size(), 1u);
    // The grey base reads holes a caller found already, once, where it
    // reads the base, and finds what it finds alone.
    std::size_t asked = 0;
    const auto holes = [&] {
        ++asked;
        return alone;
    };
    const an::BaseDetection alone_base = an::grey_base(im, {0, 0, 360, 240}, nullptr);
    EXPECT_EQ(an::grey_base(im, {0, 0, 360, 240}, nullptr, holes), alone_base);
    EXPECT_EQ(an::grey_base(im, {0, 0, 360, 240}, &findings, holes), alone_base);
    EXPECT_EQ(an::grey_base(im, {0, 0, 360, 240}, &findings, holes), alone_base);
    EXPECT_EQ(asked, 2u);
}

// The scan's reading is made once for the image the findings are kept for,
// by whichever of the analysis of a colour negative and the film-type
// guess needs it first, and the other reads it: both find what they find
// without it kept. A caller without findings, or findings kept for another
// image, keeps its own. The strip is read over the whole scan, where the
// frame's edge shows no light and the analysis asks for the reading.
TEST(Findings, KeepTheScansReadingForTheAnalysisAndTheGuess) {
    const img::Image im = frame_scans::strip_on_a_light_table({0.8f, 0.5f, 0.3f});
    const an::FrameRect whole{0, 0, im.width, im.height};
    const st::ConversionSettings s;
    const an::reading::ScanReading alone = an::reading::read_scan(im);
    an::Findings analysed_first(im);
    analysed_first.negative_frame = whole;
    const an::Analysis analysed = an::analyze(im, s, analysed_first);
    ASSERT_TRUE(analysed_first.reading.has_value());
    EXPECT_EQ(analysed_first.reading->levels.light, alone.levels.light);
    EXPECT_EQ(analysed_first.reading->even, alone.even);
    const an::FilmGuess guessed = an::guess_film(im, false, whole);
    EXPECT_EQ(an::guess_film(im, false, analysed_first), guessed);
    an::Findings guessed_first(im);
    guessed_first.negative_frame = whole;
    EXPECT_EQ(an::guess_film(im, false, guessed_first), guessed);
    ASSERT_TRUE(guessed_first.reading.has_value());
    EXPECT_EQ(an::analyze(im, s, guessed_first), analysed);

    std::optional<an::reading::ScanReading> own;
    EXPECT_EQ(&an::scan_reading(im, &analysed_first, own), &*analysed_first.reading);
    EXPECT_FALSE(own.has_value());
    const img::Image other = im;
    EXPECT_NE(&an::scan_reading(other, &analysed_first, own), &*analysed_first.reading);
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->even, alone.even);
}

// The light among a frame's brightest samples, neutral only allowed, is
// found once in the findings kept for its image, over the frame cut to the
// image, and read as `light_among_brightest` finds it; findings kept for
// another image are not read. The analysis of a colour negative (its base)
// and the film-type guess that follows read the same kept light, and each
// finds what it finds without it. Bare light (5 pixels wide, unclipped)
// round colour film whose base lies round a negative's picture.
TEST(Findings, KeepTheLightAmongAFramesBrightestSamplesOnce) {
    img::Image im = frame_scans::filled(200, 150, {0.9f, 0.9f, 0.9f});
    frame_scans::paint(im, {5, 5, 195, 145}, frame_scans::film);
    frame_scans::paint_picture(im, {25, 20, 175, 130});
    const an::FrameRect whole{0, 0, 200, 150};
    const an::LightAmongBrightest alone = an::light_among_brightest(im, whole, true);
    ASSERT_TRUE(alone.at_edge.has_value());
    const auto same = [&](const an::LightAmongBrightest& found) {
        ASSERT_TRUE(found.at_edge.has_value());
        EXPECT_EQ(found.neutral, alone.neutral);
        EXPECT_EQ(found.at_edge->tint, alone.at_edge->tint);
        EXPECT_EQ(found.at_edge->tint_mid, alone.at_edge->tint_mid);
        EXPECT_EQ(found.at_edge->brightness, alone.at_edge->brightness);
    };
    an::Findings findings(im);
    for (const an::FrameRect frame : {whole, an::FrameRect{0, 0, 260, 190}}) {
        same(an::brightest_light(im, frame, &findings));
        EXPECT_EQ(findings.brightest_lights.size(), 1u);
    }
    same(an::brightest_light(im, whole, nullptr));
    const img::Image other = im;
    same(an::brightest_light(other, whole, &findings));
    EXPECT_EQ(findings.brightest_lights.size(), 1u);

    const st::ConversionSettings s;
    an::Findings kept(im);
    EXPECT_EQ(an::analyze(im, s, kept), an::analyze(im, s));
    EXPECT_EQ(kept.brightest_lights.size(), 1u);
    EXPECT_EQ(an::guess_film(im, false, kept), an::guess_film(im, false));
    EXPECT_EQ(kept.brightest_lights.size(), 1u);
}

}  // namespace
