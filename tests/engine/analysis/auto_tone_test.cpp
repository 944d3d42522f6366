/*
 * Checks the automatic tone proposal from its parts up to whole frames. Levels turns encoded
 * 16-bit samples into sorted luma and a clipped share, solve searches a slider range for a target,
 * and auto_tone uses measurements of this kind to choose exposure, contrast, highlights and
 * shadows. The frames are synthetic grey ramps, described by the value at each fraction of the
 * pixels, so medians and shares are known beforehand. white_share then serves as an independent
 * measure of whether a proposal stays within the clipping allowed. The last tests cover
 * white_share itself and which settings it honours.
 */
#include "engine/analysis/auto_tone.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/measure.hpp"
#include "engine/image/image.hpp"
#include "engine/output/encode.hpp"
#include "engine/settings/settings.hpp"

namespace at = corvel_engine::auto_tone;
namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
namespace out = corvel_engine::output;
namespace st = corvel_engine::settings;
using corvel_engine::Rgb;
using st::FilmType;

namespace {

// A w x h grey frame; pixel i of n (row after row) gets f((i + 0.5) / n) in
// all three channels, so f of a fraction is the value at that fraction of
// the pixels.
img::Image grey(std::uint32_t w, std::uint32_t h, const std::function<float(float)>& f) {
    img::Image im(w, h);
    const std::size_t n = im.pixel_count();
    for (std::size_t i = 0; i < n; ++i) {
        // The half places each sample in the middle of its pixel, so the fraction never reaches
        // exactly 0 or 1.
        const float v = f((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
        im.data[3 * i] = im.data[3 * i + 1] = im.data[3 * i + 2] = v;
    }
    return im;
}

// 8000 pixels, so one pixel is 0.0125 % of the frame, far finer than the shares tested below.
img::Image grey(const std::function<float(float)>& f) { return grey(100, 80, f); }

// A negative's pixel value for normalised density v, with the identity
// analysis below (base 1, black 0, white 1).
float dense(float v) { return std::pow(10.0f, -v); }

// Everything but the film type stays at its default, which the tests treat as the neutral starting
// point.
st::ConversionSettings of(FilmType t) {
    st::ConversionSettings s;
    s.film_type = t;
    return s;
}

// What the application does: measure the frame, then propose its tone.
at::AutoTone tone_of(const img::Image& im, FilmType t) {
    const st::ConversionSettings s = of(t);
    const auto r = at::auto_tone(im, s, an::analyze(im, s), 1.0f);
    // A fatal ASSERT can't be used in a function that returns a value, so the failure is recorded
    // here and a default result lets the test run on.
    EXPECT_TRUE(r.has_value());
    return r.value_or(at::AutoTone{});
}

// Negatives with a hand-made analysis (base 1, black 0, white 1), so that a
// pixel of dense(v) inverts at normalised density v.
at::AutoTone negative_tone_of(const img::Image& im, FilmType t = FilmType::ColorNegative) {
    const auto r = at::auto_tone(im, of(t), an::Analysis{}, 1.0f);
    EXPECT_TRUE(r.has_value());
    return r.value_or(at::AutoTone{});
}

float white_share(const img::Image& im, const st::ConversionSettings& s) {
    const auto r = at::white_share(im, s, 1.0f);
    EXPECT_TRUE(r.has_value());
    // A share is never negative, so -1 can't be mistaken for a measurement.
    return r.value_or(-1.0f);
}

// --- Levels --------------------------------------------------------------

TEST(AutoToneLevels, LumaIsSortedAndClippingCountsAnyChannelAbove64550) {
    // Four pixels of three samples each. The second and third have a channel above 64550, so the
    // clipped share is 2 / 4.
    const std::vector<std::uint16_t> samples{
        64550, 64550, 64550,  // at the level in every channel: not clipped
        0,     0,     64551,  // one channel above it: clipped
        65535, 0,     0,      //
        1000,  2000,  3000,
    };
    const at::Levels l = at::Levels::of(samples);
    EXPECT_FLOAT_EQ(l.clipped, 0.5f);
    ASSERT_EQ(l.luma.size(), 4u);
    EXPECT_TRUE(std::is_sorted(l.luma.begin(), l.luma.end()));
    // Written with the same weights and the same order of operations as the code under test,
    // because the comparison is exact.
    const float top = (0.2126f * 64550.0f + 0.7152f * 64550.0f + 0.0722f * 64550.0f) / 65535.0f;
    EXPECT_EQ(l.luma.back(), top);
    // The fourth pixel is the darkest: its weighted sum is about 1860, against about 4661 for the
    // second and 13933 for the third.
    EXPECT_EQ(l.luma.front(), (0.2126f * 1000.0f + 0.7152f * 2000.0f + 0.0722f * 3000.0f) / 65535.0f);
    // The shortcut that skips the luma must agree with the full measurement.
    EXPECT_EQ(at::clipped_share(samples), 0.5f);
}

TEST(AutoToneLevels, LumaOfManyPixelsIsInAscendingOrder) {
    // Enough pixels for several work items, with repeated values.
    std::vector<std::uint16_t> samples(3 * 50'000);
    // A fixed start value makes the sequence the same on every run; the unsigned overflow in the
    // next step is well defined.
    std::uint32_t x = 12345;
    for (std::uint16_t& v : samples) {
        x = x * 1664525u + 1013904223u;
        // Keeps the top 12 bits, so samples are 0..4095.
        v = static_cast<std::uint16_t>(x >> 20);
    }
    const at::Levels l = at::Levels::of(samples);
    std::vector<float> expected;
    for (std::size_t i = 0; i < samples.size(); i += 3) {
        expected.push_back((0.2126f * static_cast<float>(samples[i]) + 0.7152f * static_cast<float>(samples[i + 1]) +
                            0.0722f * static_cast<float>(samples[i + 2])) /
                           65535.0f);
    }
    std::sort(expected.begin(), expected.end());
    // Comparing the whole vector checks the values and their number as well as the order.
    EXPECT_EQ(l.luma, expected);
    EXPECT_EQ(l.clipped, 0.0f);  // samples stay below 4096
}

TEST(AutoToneLevels, ValueAtRoundsTheIndexHalfAwayFromZero) {
    at::Levels l;
    l.luma = {0.1f, 0.2f, 0.3f};
    struct Case {
        float p;
        float value;
    };
    // p (n - 1) = 0.2, 0.5, 1, 1.5 with n = 3.
    for (const Case c : {Case{0.1f, 0.1f}, Case{0.25f, 0.2f}, Case{0.5f, 0.2f}, Case{0.75f, 0.3f}}) {
        // 0.25 gives the index 0.5, which must round to 1. Rounding half to even would give 0
        // there, though it would agree on 1.5, which becomes 2 either way.
        EXPECT_EQ(l.value_at(c.p), c.value) << c.p;
    }
}

TEST(AutoToneLevels, AboveCountsOnlyValuesGreaterThanTheThreshold) {
    at::Levels l;
    l.luma = {0.1f, 0.5f, 0.5f, 0.9f};
    // The two values equal to the threshold are left out, so only 0.9 counts: 1 / 4.
    EXPECT_EQ(l.above(0.5f), 0.25f);
    EXPECT_EQ(l.above(0.0f), 1.0f);
    EXPECT_EQ(l.above(0.9f), 0.0f);
}

TEST(AutoToneLevels, NoPixelsReadZeroEverywhere) {
    // With no pixels a share would be 0 / 0 and an index would have nothing to point at, so every
    // reading is defined as 0.
    const at::Levels l = at::Levels::of({});
    EXPECT_TRUE(l.luma.empty());
    EXPECT_EQ(l.clipped, 0.0f);
    EXPECT_EQ(l.value_at(0.5f), 0.0f);
    EXPECT_EQ(l.above(0.5f), 0.0f);
    EXPECT_EQ(at::clipped_share({}), 0.0f);
}

// --- The solver ----------------------------------------------------------

TEST(AutoToneSolve, EndsFirstThenTwelveHalvings) {
    // trials is the number of calls to f: 2 when an end already answers, otherwise 2 ends + 12
    // halvings = 14.
    struct Case {
        std::string name;
        float lo, hi, target;
        std::function<float(float)> f;
        float result;
        std::size_t trials;
    };
    const auto rising = [](float x) { return x; };
    const auto falling = [](float x) { return -x; };
    const auto flat = [](float) { return 0.0f; };
    // A target outside the values at the two ends returns the end that comes closest, which for a
    // falling function is the opposite one. With equal ends the function counts as rising, so 0.24
    // above a constant 0 returns the upper end, 30.
    const std::vector<Case> cases{
        {"rising, target below both ends", -1, 1, -2, rising, -1, 2},
        {"rising, target at the low end", -1, 1, -1, rising, -1, 2},
        {"rising, target at the high end", -1, 1, 1, rising, 1, 2},
        {"rising, target above both ends", -1, 1, 2, rising, 1, 2},
        {"falling, target below both ends", -1, 1, -2, falling, 1, 2},
        {"falling, target above both ends", -1, 1, 2, falling, -1, 2},
        {"equal ends count as rising", 0, 30, 0.24f, flat, 30, 2},
        {"rising, inside", -1, 1, 0.3f, rising, 0.3f, 14},
        {"falling, inside", -25, 0, 10, falling, -10, 14},
    };
    for (const Case& c : cases) {
        std::vector<float> tried;
        const float r = at::solve(c.lo, c.hi, c.target, [&](float x) {
            // Recording each argument lets the test check the order of the trials and not just
            // their number.
            tried.push_back(x);
            return c.f(x);
        });
        EXPECT_EQ(tried.size(), c.trials) << c.name;
        // Fatal, because the next lines index the first two entries.
        ASSERT_GE(tried.size(), 2u);
        EXPECT_EQ(tried[0], c.lo) << c.name;
        EXPECT_EQ(tried[1], c.hi) << c.name;
        if (c.trials == 2) {
            EXPECT_EQ(r, c.result) << c.name;
        } else {
            // The last interval is (hi - lo) / 4096 wide; its middle is within half of that.
            EXPECT_NEAR(r, c.result, (c.hi - c.lo) / 8192.0f) << c.name;
            // Halving starts in the middle of the full range, whatever the values at the ends
            // were.
            EXPECT_EQ(tried[2], (c.lo + c.hi) / 2.0f) << c.name;
        }
    }
}

TEST(AutoToneSolve, NoEarlyStopWhenAHalvingHitsTheTarget) {
    std::size_t trials = 0;
    // The first midpoint is 0 and hits the target exactly. hi moves to 0 and the search goes on in
    // -1..0; after 12 halvings the interval is 2 / 4096 wide and its middle is -1 / 4096.
    const float r = at::solve(-1.0f, 1.0f, 0.0f, [&](float x) {
        ++trials;
        return x;
    });
    EXPECT_EQ(trials, 14u);
    // v >= target moves hi down: the answer closes in on 0 from below.
    EXPECT_LT(r, 0.0f);
    EXPECT_GT(r, -2.0f / 4096.0f);
}

// --- auto_tone -----------------------------------------------------------

TEST(AutoTone, CopyWithoutPixelsGivesTheRisingEnds) {
    const img::Image empty;
    for (const FilmType t : {FilmType::ColorNegative, FilmType::BlackAndWhite, FilmType::Slide, FilmType::Positive}) {
        const auto r = at::auto_tone(empty, of(t), an::Analysis{}, 1.0f);
        ASSERT_TRUE(r.has_value());
        // The upper end of the exposure range depends on the film: half a stop for black and
        // white, one stop for the others.
        const float exposure = t == FilmType::BlackAndWhite ? 0.5f : 1.0f;
        // Every measurement is 0 without pixels, so both ends of a search look equal and below the
        // target, and solve returns the upper one: exposure, contrast 30 and shadows 40.
        // Highlights stay at 0 because nothing is near white.
        EXPECT_EQ(*r, (at::AutoTone{exposure, 30.0f, 0.0f, 40.0f, 0.0f, 0.0f})) << static_cast<int>(t);
        EXPECT_EQ(at::white_share(empty, of(t), 1.0f).value_or(-1.0f), 0.0f);
    }
}

TEST(AutoTone, ExposureMovesTheMedianHalfWayToMiddleGrey) {
    struct Case {
        std::string name;
        img::Image image;
        FilmType film;
        float exposure;
    };
    // The middle three can't reach the target and stop at a limit. Black stays 0 under any gain,
    // so it goes to +1; clear film has density 0 and prints black, so it goes to the +0.5 of black
    // and white; a value of 4 is still clipped at -1 stop, where it is 2.
    const std::vector<Case> cases{
        // sRGB 0.45 is about linear 0.1714: the median is already there.
        {"median at 0.45", grey([](float u) { return 0.1664f + 0.01f * u; }), FilmType::Positive, 0.0f},
        {"black, still dark at +1", grey([](float) { return 0.0f; }), FilmType::Positive, 1.0f},
        {"clear film, still dark at +0.5", grey([](float) { return 1.0f; }), FilmType::BlackAndWhite, 0.5f},
        {"white beyond clipping at -1", grey([](float) { return 4.0f; }), FilmType::Positive, -1.0f},
        {"bright ramp comes down", grey([](float u) { return u; }), FilmType::Positive, -0.7f},
    };
    for (const Case& c : cases) {
        // Positives are measured first, while negatives use the fixed analysis so that their
        // densities are known.
        const at::AutoTone r = c.film == FilmType::Positive ? tone_of(c.image, c.film) : negative_tone_of(c.image, c.film);
        EXPECT_EQ(r.exposure, c.exposure) << c.name;
        if (c.exposure == 0.0f) {
            // -0 compares equal to 0, so the sign bit has to be checked separately.
            EXPECT_FALSE(std::signbit(r.exposure)) << c.name;  // not -0
        }
    }
}

TEST(AutoTone, ContrastOnlyForSpreadsOutsideTheMiddleRange) {
    struct Case {
        std::string name;
        img::Image image;
        int sign;  // of the contrast found
    };
    // Normalised densities span 0.1 in the first frame, 0.8 in the second and 2 in the third,
    // running from -0.5 to 1.5. The last one exceeds black and white at both ends.
    const std::vector<Case> cases{
        {"flat frame gets contrast", grey([](float u) { return dense(0.45f + 0.1f * u); }), 1},
        {"ordinary spread stays", grey([](float u) { return dense(0.1f + 0.8f * u); }), 0},
        {"very wide spread is softened", grey([](float u) { return dense(-0.5f + 2.0f * u); }), -1},
    };
    for (const Case& c : cases) {
        const at::AutoTone r = negative_tone_of(c.image);
        // Evaluates to 1, 0 or -1, so the test asks for the direction of the change and not its
        // size.
        EXPECT_EQ((r.contrast > 0.0f) - (r.contrast < 0.0f), c.sign) << c.name << ": " << r.contrast;
    }
}

TEST(AutoTone, NegativeHighlightsOnlyAboveThreePercentNearWhite) {
    // Densities of 2 print at white whatever the highlights do.
    const auto with_white = [](float share) {
        // The last share of the pixels has density 2 and the rest form an ordinary ramp.
        return grey([share](float u) { return dense(u < 1.0f - share ? 0.1f + 0.8f * u : 2.0f); });
    };
    EXPECT_EQ(negative_tone_of(with_white(0.02f)).highlights, 0.0f);
    // A fifth of the frame stays white at every setting, so the target is out of reach and the
    // search ends at the bottom of its range.
    EXPECT_EQ(negative_tone_of(with_white(0.2f)).highlights, -60.0f);
}

TEST(AutoTone, SlideHighlightsThatBarelyReduceClippingAreDropped) {
    // 10 % of the pixels just above the clip level, where the highlights
    // slider reaches them, or far above it, where it cannot.
    const auto frame = [](float bright) {
        // Nine tenths lie around 0.17, already near the target for the median, so exposure barely
        // moves and the bright tenth stays where the test puts it.
        return grey([bright](float u) { return u < 0.9f ? 0.165f + 0.01f * u : bright; });
    };
    // Below -1, so the reduction is more than a single slider step.
    EXPECT_LT(tone_of(frame(0.968f), FilmType::Positive).highlights, -1.0f);
    EXPECT_EQ(tone_of(frame(1.0f), FilmType::Positive).highlights, 0.0f);
    EXPECT_EQ(tone_of(grey([](float u) { return u < 0.9f ? 0.03f + 0.4f * u : 4.0f; }), FilmType::Slide).highlights,
              0.0f);
}

TEST(AutoTone, CrushedShadowsAreLifted) {
    // A fifth of the frame black.
    const auto frame = [](float dark) { return grey([dark](float u) { return u < 0.2f ? dark : 0.02f + 0.4f * u; }); };
    // True black stays dark over the whole range, so shadows go to the upper limit of 40. The
    // second frame is only slightly lighter, at 0.0048, and already needs no lift.
    EXPECT_EQ(tone_of(frame(0.0f), FilmType::Positive).shadows, 40.0f);
    EXPECT_EQ(tone_of(frame(0.0048f), FilmType::Positive).shadows, 0.0f);
}

TEST(AutoTone, PositiveExposureIsHeldToTheStartingClipping) {
    // A dark frame that wants +1 stop, with a fifth of it at 0.6, which clips
    // a little above +0.7 stops.
    const img::Image im = grey([](float u) { return u < 0.8f ? 0.02f + 0.05f * u : 0.6f; });
    const at::AutoTone r = tone_of(im, FilmType::Positive);
    EXPECT_GT(r.exposure, 0.0f);
    EXPECT_LT(r.exposure, 1.0f);
    // The result must lie on the 0.05 grid of the exposure slider.
    EXPECT_EQ(r.exposure, std::round(r.exposure * 20.0f) / 20.0f);

    st::ConversionSettings s = of(FilmType::Positive);
    // The starting share at neutral settings plus half a percent. The bright fifth is 0.2 of the
    // frame, so letting it clip would far exceed this.
    const float allowance = white_share(im, s) + 0.005f;
    s.exposure = r.exposure;
    EXPECT_LE(white_share(im, s), allowance);
    // One step further must break the limit, which shows that the result is the largest allowed
    // step and not merely a cautious one.
    s.exposure = r.exposure + 0.05f;
    EXPECT_GT(white_share(im, s), allowance);
}

TEST(AutoTone, PositiveContrastIsHeldToTheStartingClippingInWholeSteps) {
    // A flat frame that wants contrast, with a tenth just below clipping.
    const img::Image im = grey([](float u) { return u < 0.9f ? 0.165f + 0.01f * u : 0.962f; });
    const at::AutoTone r = tone_of(im, FilmType::Positive);
    EXPECT_GT(r.contrast, 0.0f);
    EXPECT_LT(r.contrast, 30.0f);
    // Contrast moves in whole slider units, so a held value has no fraction.
    EXPECT_EQ(r.contrast, std::floor(r.contrast));

    st::ConversionSettings s = of(FilmType::Positive);
    // Contrast is judged on top of the exposure already found, so both must be set before
    // measuring.
    s.exposure = r.exposure;
    // The allowance still comes from the untouched settings, so exposure and contrast share one
    // limit and don't each add their own half percent.
    const float allowance = white_share(im, of(FilmType::Positive)) + 0.005f;
    s.contrast = r.contrast;
    EXPECT_LE(white_share(im, s), allowance);
    // Unheld, the contrast would have gone to the end of its range.
    s.contrast = 30.0f;
    EXPECT_GT(white_share(im, s), allowance);
}

TEST(AutoTone, ResultsAreOnTheSliderStepsAndInRange) {
    // Ramps, a nearly uniform dark frame, frames with a bright part and wide or flat densities, so
    // that searches end both inside their ranges and at the limits.
    const std::vector<std::function<float(float)>> frames{
        [](float u) { return u; },
        [](float u) { return u * u; },
        [](float u) { return 0.05f + 0.01f * u; },
        [](float u) { return u < 0.8f ? 0.02f + 0.05f * u : 0.6f; },
        [](float u) { return u < 0.9f ? 0.03f + 0.4f * u : 4.0f; },
        [](float u) { return dense(-0.5f + 2.0f * u); },
        [](float u) { return dense(0.45f + 0.1f * u); },
    };
    for (const FilmType t : {FilmType::ColorNegative, FilmType::BlackAndWhite, FilmType::Slide, FilmType::Positive}) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const img::Image im = grey(40, 30, frames[i]);
            // Relies on the order of the enumerators: both negative types come first, and whatever
            // follows them is treated as a positive.
            const at::AutoTone r = t > FilmType::BlackAndWhite ? tone_of(im, t) : negative_tone_of(im, t);
            // Film type and frame index, to identify the combination in a failure message.
            const std::string name = std::to_string(static_cast<int>(t)) + "/" + std::to_string(i);
            EXPECT_EQ(r.exposure, std::round(r.exposure * 20.0f) / 20.0f) << name;
            EXPECT_GE(r.exposure, -1.0f) << name;
            EXPECT_LE(r.exposure, t == FilmType::BlackAndWhite ? 0.5f : 1.0f) << name;
            for (const float v : {r.contrast, r.highlights, r.shadows}) EXPECT_EQ(v, std::round(v)) << name;
            EXPECT_GE(r.contrast, -25.0f) << name;
            EXPECT_LE(r.contrast, 30.0f) << name;
            EXPECT_GE(r.highlights, -60.0f) << name;
            EXPECT_LE(r.highlights, 0.0f) << name;
            EXPECT_GE(r.shadows, 0.0f) << name;
            EXPECT_LE(r.shadows, 40.0f) << name;
            // Whites and blacks are part of the result, but these frames must leave them at 0.
            EXPECT_EQ(r.whites, 0.0f) << name;
            EXPECT_EQ(r.blacks, 0.0f) << name;
        }
    }
}

TEST(AutoTone, TrialsStartFromNeutralToneWithoutDustOrFinishing) {
    const img::Image im = grey([](float u) { return u < 0.8f ? 0.02f + 0.05f * u : 0.6f; });
    // Every tone slider, the vignette, the grain and a dust spot are set far from neutral, so any
    // of them leaking into the trials would shift the result.
    st::ConversionSettings busy = of(FilmType::Positive);
    busy.exposure = 2.0f;
    busy.contrast = 50.0f;
    busy.highlights = 40.0f;
    busy.shadows = -30.0f;
    busy.whites = 20.0f;
    busy.blacks = -20.0f;
    busy.vignette.amount = -80.0f;
    busy.grain.amount = 100.0f;
    corvel_engine::dust::Spot spot;
    spot.x = 0.5f;
    spot.y = 0.9f;
    spot.radius = 0.2f;
    spot.source = corvel_engine::Point{0.5f, 0.1f};
    busy.spots.push_back(spot);
    // One analysis is used for both calls, leaving the settings as the only difference.
    const an::Analysis a = an::analyze(im, busy);
    const st::ConversionSettings copy = busy;
    EXPECT_EQ(at::auto_tone(im, busy, a, 1.0f).value(), at::auto_tone(im, of(FilmType::Positive), a, 1.0f).value());
    // The proposal is only returned; the settings passed in must stay as they were. Comparing the
    // JSON text covers what the settings serialise.
    EXPECT_EQ(st::settings_to_json(busy), st::settings_to_json(copy));
}

// --- white_share ---------------------------------------------------------

// One working-space pixel encoded as a positive's conversion hands it to the
// encoder (unchanged, with its gamut handling).
corvel_engine::core::Buffer<std::uint16_t> encoded(const Rgb& p) {
    // A single pixel is enough, since only its three encoded samples matter here.
    img::Image px(1, 1);
    px.data = {p.r, p.g, p.b};
    return out::encode_u16_for(px, st::OutputSpace::Srgb, out::Gamut::Keep);
}

// The smallest v in 0.5..1 whose pixel make(v) encodes with a red sample of
// at least `level`.
float lowest_reaching(std::uint16_t level, const std::function<Rgb(float)>& make) {
    float lo = 0.5f, hi = 1.0f;
    // Bisects until lo and hi are neighbouring floats. hi always stands for a value that reaches
    // the level, and lo for one that doesn't. This needs a red sample that never falls as v rises,
    // a start at 0.5 below the level and an end at 1 that reaches it.
    while (std::nextafter(lo, hi) < hi) {
        const float mid = (lo + hi) / 2.0f;
        (encoded(make(mid))[0] >= level ? hi : lo) = mid;
    }
    return hi;
}

TEST(WhiteShare, AnyOneChannelAbove64550Clips) {
    // Searching for the inputs avoids writing down floats that would depend on the details of the
    // encoding curve.
    const float g = lowest_reaching(64550, [](float v) { return Rgb{v, v, v}; });
    const float r = lowest_reaching(64551, [](float v) { return Rgb{v, 0.5f, 0.5f}; });
    const Rgb at_level{g, g, g};
    const Rgb red_over{r, 0.5f, 0.5f};
    // The level itself in all three channels; one channel one step above it.
    ASSERT_EQ(encoded(at_level), (corvel_engine::core::Buffer<std::uint16_t>{64550, 64550, 64550}));
    // These checks are fatal: if the pixels didn't encode to exactly 64550 and 64551, the share
    // below would say nothing about the threshold.
    ASSERT_EQ(encoded(red_over)[0], 64551);
    ASSERT_LT(encoded(red_over)[1], 64550);

    img::Image im(2, 2);
    im.data = {at_level.r, at_level.g, at_level.b, red_over.r, red_over.g, red_over.b,  //
               0.1f,       0.1f,       0.1f,       2.0f,       2.0f,       2.0f};
    // Of the four pixels the one at the level and the one at 0.1 don't count; the red one and the
    // one at 2.0 do: 2 / 4.
    EXPECT_EQ(white_share(im, of(FilmType::Positive)), 0.5f);
}

TEST(WhiteShare, KeepsToneAndVignetteButDropsGrainAndDust) {
    const img::Image im = grey([](float u) { return u; });
    const st::ConversionSettings plain = of(FilmType::Positive);
    const float plain_share = white_share(im, plain);
    EXPECT_NEAR(plain_share, 0.034f, 0.01f);  // linear values above about 0.966

    st::ConversionSettings brighter = plain;
    brighter.exposure = 1.0f;
    // One stop doubles the values, so everything above about 0.483 now clips: 1 - 0.483 = 0.517.
    EXPECT_NEAR(white_share(im, brighter), 0.517f, 0.01f);

    st::ConversionSettings finished = plain;
    finished.grain.amount = 100.0f;
    corvel_engine::dust::Spot spot;
    spot.x = 0.5f;
    // The ramp brightens row by row, so this spot covers clipped pixels near the bottom and would
    // copy darker ones from y = 0.2. If it were applied, the share would fall.
    spot.y = 0.95f;
    spot.radius = 0.1f;
    spot.source = corvel_engine::Point{0.5f, 0.2f};
    finished.spots.push_back(spot);
    // Exact equality, since neither grain nor dust may alter a single counted pixel.
    EXPECT_EQ(white_share(im, finished), plain_share);

    st::ConversionSettings vignetted = plain;
    // A negative amount darkens towards the edges. The brightest rows lie along the bottom edge,
    // so some of their pixels drop below the clip level.
    vignetted.vignette.amount = -100.0f;
    EXPECT_LT(white_share(im, vignetted), plain_share);
}

}  // namespace
