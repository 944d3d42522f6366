#include "engine/analysis/guess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/analysis/frame.hpp"
#include "engine/analysis/picture.hpp"
#include "engine/image/image.hpp"

namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
namespace pic = corvel_engine::picture;
using corvel_engine::Rgb;
using corvel_engine::settings::FilmType;

namespace {

// A 120 x 100 image coloured per pixel.
img::Image drawn(const std::function<Rgb(std::uint32_t, std::uint32_t)>& colour) {
    img::Image im(120, 100);
    for (std::uint32_t y = 0; y < 100; ++y) {
        for (std::uint32_t x = 0; x < 120; ++x) {
            const Rgb c = colour(x, y);
            float* p = im.data.data() + (std::size_t{y} * 120 + x) * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return im;
}

bool in_rebate(std::uint32_t x, std::uint32_t y) {
    return x < 12 || x >= 108 || y < 10 || y >= 90;
}

// Scene log exposure across the picture, 0.2..1.4.
float exposure(std::uint32_t x, std::uint32_t y) {
    return 0.2f + 1.2f * static_cast<float>(x) / 119.0f + 0.05f * static_cast<float>(y % 5);
}

// A colour negative: orange base (tint 0.63) round a picture of dye densities.
img::Image colour_negative(bool bare_light) {
    constexpr Rgb mask{0.85f, 0.5f, 0.2f};
    return drawn([=](std::uint32_t x, std::uint32_t y) {
        if (bare_light && x < 4) return Rgb{0.95f, 0.95f, 0.95f};
        if (in_rebate(x, y)) return mask;
        const float e = exposure(x, y);
        return Rgb{mask.r * std::pow(10.0f, -0.9f * e), mask.g * std::pow(10.0f, -1.0f * e),
                   mask.b * std::pow(10.0f, -1.1f * e)};
    });
}

// A grey film: a bright base round a picture `from`..`to` times as bright.
img::Image grey(float from, float to) {
    return drawn([=](std::uint32_t x, std::uint32_t y) {
        const float v = in_rebate(x, y) ? 0.7f : 0.7f * (from + (to - from) * static_cast<float>(x) / 119.0f);
        return Rgb{v, v, v};
    });
}

an::FrameRect whole() {
    return {0, 0, 120, 100};
}

// A scan laid in a black holder: a ring of `lines` pixels passing 0.4 % of
// the light round it.
img::Image in_holder(const img::Image& scan, std::uint32_t lines = 10) {
    img::Image im(scan.width + 2 * lines, scan.height + 2 * lines);
    for (std::uint32_t y = 0; y < im.height; ++y) {
        for (std::uint32_t x = 0; x < im.width; ++x) {
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            const bool holder = x < lines || y < lines || x >= scan.width + lines || y >= scan.height + lines;
            const float* q =
                holder ? nullptr : scan.data.data() + (std::size_t{y - lines} * scan.width + (x - lines)) * 3;
            for (int c = 0; c < 3; ++c)
                p[c] = holder ? 0.004f * (1.0f + 0.01f * static_cast<float>((x * 7 + y) % 5)) : q[c];
        }
    }
    return im;
}

TEST(GuessFilm, ColourNegatives) {
    EXPECT_EQ(an::guess_film(colour_negative(true), true), (an::FilmGuess{FilmType::ColorNegative, true}));
    // Without bare light the orange test gives nothing; the highlight tint decides.
    EXPECT_EQ(an::guess_film(colour_negative(false), true), (an::FilmGuess{FilmType::ColorNegative, true}));
    EXPECT_EQ(an::guess_film(colour_negative(false), false), (an::FilmGuess{FilmType::ColorNegative, true}));
}

TEST(GuessFilm, AColourNegativeWithWarmSubjectsOnALightTable) {
    // A pale mask (tint 0.54) round a picture whose left quarter shows a red
    // subject (its red layer dense, its blue one thin: tint near 0), between
    // a light table on both sides that does not clip.
    constexpr Rgb mask{0.72f, 0.40f, 0.21f};
    const img::Image im = drawn([=](std::uint32_t x, std::uint32_t y) {
        if (x < 8 || x >= 112) return Rgb{0.9f, 0.9f, 0.9f};
        if (in_rebate(x, y)) return mask;
        const float e = exposure(x, y);
        if (x < 40) return Rgb{mask.r * std::pow(10.0f, -1.2f), mask.g * std::pow(10.0f, -0.9f), mask.b * 0.5f};
        return Rgb{mask.r * std::pow(10.0f, -0.9f * e), mask.g * std::pow(10.0f, -1.0f * e),
                   mask.b * std::pow(10.0f, -1.1f * e)};
    });
    EXPECT_EQ(an::guess_film(im, false).film_type, FilmType::ColorNegative);
}

// A colour negative cut to its picture on a light table, with bare light
// through rows of holes along its top and bottom, read over the whole scan
// (a frame the search did not find). The lamp is brightest across the
// strip, so its brightest light lies in the holes, inside the scan, where
// a neutral subject would: it is not the frame's edge light, and with it
// the film's span passes for a positive's. Read without the light, the
// film wears the mask in its bulk and on its clearest parts, over a
// negative's span.
TEST(GuessFilm, AColourNegativeReadWithTheLightThroughItIsOneByItsMask) {
    constexpr Rgb mask{0.85f, 0.5f, 0.2f};
    const img::Image im = drawn([=](std::uint32_t x, std::uint32_t y) {
        if (x < 6 || x >= 114) return Rgb{0.87f, 0.87f, 0.87f};
        if ((y >= 8 && y < 14) || (y >= 86 && y < 92)) {
            if ((x - 6) % 12 >= 3 && (x - 6) % 12 < 9) return Rgb{0.9f, 0.9f, 0.9f};
        }
        const float e = 0.2f + 0.85f * (exposure(x, y) - 0.2f);
        return Rgb{mask.r * std::pow(10.0f, -0.9f * e), mask.g * std::pow(10.0f, -1.0f * e),
                   mask.b * std::pow(10.0f, -1.1f * e)};
    });
    EXPECT_EQ(an::guess_film(im, false, whole()), (an::FilmGuess{FilmType::ColorNegative, false}));
}

// A strip of colour negative, its orange rebates along its top and bottom
// and its picture running off both ends: the base shows as in a holder, and
// the guess is sure, warm subject and all.
TEST(GuessFilm, AColourNegativeStripIsSure) {
    constexpr Rgb mask{0.72f, 0.40f, 0.21f};
    const img::Image im = drawn([=](std::uint32_t x, std::uint32_t y) {
        if (y < 10 || y >= 90) return mask;
        const float e = exposure(x, y);
        if (x < 40) return Rgb{mask.r * std::pow(10.0f, -1.2f), mask.g * std::pow(10.0f, -0.9f), mask.b * 0.5f};
        return Rgb{mask.r * std::pow(10.0f, -0.9f * e), mask.g * std::pow(10.0f, -1.0f * e),
                   mask.b * std::pow(10.0f, -1.1f * e)};
    });
    EXPECT_EQ(an::guess_film(im, false), (an::FilmGuess{FilmType::ColorNegative, true}));
}

// A colour negative cut at the film's edges, its orange rebates along all
// four sides and no holder round it, whose tints pass for a positive's: a
// dense backdrop down its right third whose blue layer is the thinnest
// (its tint near 0) and levels spanning nearly two decades. Its base wears
// the mask and the picture lies under it, as no print's paper white and
// no slide's dense rebate does: a colour negative, unsure with nothing
// round the film to say it is film.
TEST(GuessFilm, AColourNegativeCutAtTheFilmsEdgesIsOneByItsMask) {
    constexpr Rgb mask{0.72f, 0.40f, 0.21f};
    const img::Image im = drawn([=](std::uint32_t x, std::uint32_t y) {
        if (in_rebate(x, y)) return mask;
        if (x >= 76) {
            const float d = 0.05f * static_cast<float>((x + y) % 3);
            return Rgb{mask.r * std::pow(10.0f, -1.9f - d), mask.g * std::pow(10.0f, -1.7f - d),
                       mask.b * std::pow(10.0f, -1.35f - d)};
        }
        const float e = exposure(x, y);
        return Rgb{mask.r * std::pow(10.0f, -0.9f * e), mask.g * std::pow(10.0f, -1.0f * e),
                   mask.b * std::pow(10.0f, -1.1f * e)};
    });
    EXPECT_EQ(an::guess_film(im, false), (an::FilmGuess{FilmType::ColorNegative, false}));
}

// A colour negative cut to its picture, no rebate showing, with bare light
// through a hole torn in it: its brightest samples are that neutral light, and its densities, the light and all, span
// more than a negative's. Whatever its type, it is never surely a positive while the bulk of its picture wears the
// mask.
TEST(GuessFilm, AMaskedPictureIsNeverSurelyAPositive) {
    constexpr Rgb mask{0.72f, 0.40f, 0.21f};
    const img::Image im = drawn([=](std::uint32_t x, std::uint32_t y) {
        if (x >= 50 && x < 66 && y >= 40 && y < 55) return Rgb{0.95f, 0.95f, 0.95f};
        const float e = 0.3f + exposure(x, y);
        return Rgb{mask.r * std::pow(10.0f, -0.6f * e), mask.g * std::pow(10.0f, -1.0f * e),
                   mask.b * std::pow(10.0f, -1.4f * e)};
    });
    EXPECT_NE(an::guess_film(im, false), (an::FilmGuess{FilmType::Positive, true}));
}

TEST(GuessFilm, AColourNegativeCutToAWarmPicture) {
    // No rebate: a pale mask (tint 0.54) under a picture whose thinnest
    // parts, the left fifth, are the shadows of a red subject (tint 0.29),
    // so the brightest samples are not the most orange; the rest is orange
    // as the mask is, and the whole spans under a decade.
    constexpr Rgb mask{0.72f, 0.40f, 0.21f};
    const img::Image im = drawn([=](std::uint32_t x, std::uint32_t y) {
        if (x < 24) {
            return Rgb{mask.r * std::pow(10.0f, -0.35f), mask.g * std::pow(10.0f, -0.15f),
                       mask.b * std::pow(10.0f, -0.1f)};
        }
        const float e = 0.4f + 0.5f * exposure(x, y);
        return Rgb{mask.r * std::pow(10.0f, -0.9f * e), mask.g * std::pow(10.0f, -1.0f * e),
                   mask.b * std::pow(10.0f, -1.05f * e)};
    });
    EXPECT_EQ(an::guess_film(im, false).film_type, FilmType::ColorNegative);
}

TEST(GuessFilm, BlackAndWhiteNegativeOrGreyPositive) {
    // A white border round a grey picture at the scan's edges is a print's
    // border or a negative's rebates: the tones say which, and the guess is
    // not sure. In a holder it is film, and its picture lies under its base.
    EXPECT_EQ(an::guess_film(grey(0.05f, 0.6f), false), (an::FilmGuess{FilmType::BlackAndWhite, false}));
    EXPECT_EQ(an::guess_film(in_holder(grey(0.05f, 0.6f)), false), (an::FilmGuess{FilmType::BlackAndWhite, true}));
    // A picture whose light end reaches its border is positive (one wholly
    // under it is a negative of a dim scene, below), and not sure.
    EXPECT_EQ(an::guess_film(grey(0.6f, 1.0f), false), (an::FilmGuess{FilmType::Positive, false}));
    // A grey camera RAW scan with good contrast: black and white, sure.
    EXPECT_EQ(an::guess_film(grey(0.05f, 0.6f), true), (an::FilmGuess{FilmType::BlackAndWhite, true}));
}

// A grey print or slide: a white border at `border` round a picture whose
// levels reach from its white down two decades everywhere, as a print's do.
img::Image grey_print(float border) {
    return drawn([=](std::uint32_t x, std::uint32_t y) {
        const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        const float v = in_rebate(x, y) ? border : std::min(border, 0.85f) * std::pow(10.0f, -2.0f * t);
        return Rgb{v, v, v};
    });
}

TEST(GuessFilm, AGreyPositiveWithAWhiteBorderStaysPositive) {
    // Its median is far under the border, as a negative's is; but its
    // levels span two decades, which no negative's densities do.
    for (const float border : {0.85f, 1.0f}) {
        EXPECT_EQ(an::guess_film(grey_print(border), false).film_type, FilmType::Positive) << border;
    }
}

// A grey print of a scene without blacks whose highlights lie along its
// top (a sky over a valley), scanned with a border of 5 %: its middle spans
// no more than a negative's densities would, but its sky comes near its
// white border.
img::Image grey_print_with_sky(float border) {
    img::Image im(360, 300);
    for (std::uint32_t y = 0; y < 300; ++y) {
        for (std::uint32_t x = 0; x < 360; ++x) {
            float v = border;
            if (x >= 18 && x < 342 && y >= 15 && y < 285) {
                if (y < 75) {
                    // The sky, brightest at the top, with some cloud.
                    v = border * (0.95f - 0.004f * static_cast<float>(y - 30) -
                                  0.05f * static_cast<float>((x * 5 + y * 3) % 7) / 6.0f);
                } else {
                    const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
                    v = border * std::pow(10.0f, -0.35f - 1.05f * t);
                }
            }
            float* p = im.data.data() + (std::size_t{y} * 360 + x) * 3;
            p[0] = p[1] = p[2] = v;
        }
    }
    return im;
}

TEST(GuessFilm, AThinPrintRoundAWhiteBackdropIsNoSureNegative) {
    // A print of a thin, flat subject on a white backdrop that runs out to
    // its border: its median lies under half its white, as a negative's
    // does, but its light end is at the white, so the picture is not
    // clearly denser than its border as a negative's is. It is typed by its
    // median, and the guess is not sure, so that a roll's own film rights
    // it. A negative as made stays sure (above).
    const img::Image im = drawn([](std::uint32_t x, std::uint32_t y) {
        const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        const bool backdrop = x < 36 || x >= 84;
        const float v = in_rebate(x, y) || backdrop ? 0.85f : 0.85f * std::pow(10.0f, -0.4f - 0.9f * t);
        return Rgb{v, v, v};
    });
    EXPECT_EQ(an::guess_film(im, false), (an::FilmGuess{FilmType::BlackAndWhite, false}));
}

TEST(GuessFilm, AGreyPrintWhoseSkyReachesItsWhiteStaysPositive) {
    for (const float border : {0.85f, 1.0f}) {
        EXPECT_EQ(an::guess_film(grey_print_with_sky(border), false).film_type, FilmType::Positive) << border;
    }
}

TEST(GuessFilm, ANegativeWhoseThinShadowsLieAlongItsTopIsBlackAndWhite) {
    // Deep shadows along its top come within a seventh of its span of its
    // base, where a print's highlights would come within a twentieth; the
    // rest of it lies well under its base.
    img::Image im(360, 300);
    for (std::uint32_t y = 0; y < 300; ++y) {
        for (std::uint32_t x = 0; x < 360; ++x) {
            const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
            float v = 0.62f;
            if (x >= 18 && x < 342 && y >= 15 && y < 285) {
                v = 0.62f * std::pow(10.0f, y < 55 ? -0.22f - 0.05f * t : -0.45f - 1.3f * t);
            }
            float* p = im.data.data() + (std::size_t{y} * 360 + x) * 3;
            p[0] = p[1] = p[2] = v;
        }
    }
    EXPECT_EQ(an::guess_film(im, false).film_type, FilmType::BlackAndWhite);
}

TEST(GuessFilm, ANegativeOfANightSceneIsBlackAndWhite) {
    // Most of the picture lies near the base, but all of it clearly under it.
    EXPECT_EQ(an::guess_film(grey(0.45f, 0.8f), false).film_type, FilmType::BlackAndWhite);
}

TEST(GuessFilm, ANegativeStoredWithAGammaIsBlackAndWhite) {
    // A linear scan read as if it carried a gamma of 2.2: its densities grow
    // to span as many decades as a print's, but its picture still lies as
    // far under its base, for its span, as a negative's does.
    const img::Image im = drawn([](std::uint32_t x, std::uint32_t y) {
        const float t = 0.2f + 0.8f * static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        const float v = in_rebate(x, y) ? 0.8f : 0.8f * std::pow(10.0f, -1.1f * t);
        const float stored = std::pow(v, 2.2f);
        return Rgb{stored, stored, stored};
    });
    EXPECT_EQ(an::guess_film(im, false).film_type, FilmType::BlackAndWhite);
}

// A linear level as it is read from a file taken as sRGB.
float read_as_srgb(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// Where a grey scan's band lies: down the left fifth of the picture, or
// along its top and its bottom fifth, running on into the border.
enum class BandAt { Left, TopAndBottom };

// A grey negative's base at 0.8 round its picture, and a grey print's white
// border at 0.85 round its own, each `level(t)` of its white over a picture
// whose tone t runs 0..1; the band holds `band` when that is set.
img::Image grey_scan(float white, const std::function<float(float)>& level, float band, bool srgb,
                     BandAt at = BandAt::Left) {
    return drawn([=](std::uint32_t x, std::uint32_t y) {
        const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        const bool in_band = at == BandAt::Left ? x < 31 : y < 26 || y >= 74;
        float v = white;
        if (!in_rebate(x, y)) v = white * (band > 0.0f && in_band ? band : level(t));
        if (srgb) v = read_as_srgb(v);
        return Rgb{v, v, v};
    });
}

TEST(GuessFilm, AGreyVerdictByTonesIsNeverSure) {
    // A scanner's linear 16-bit file without a profile is read as sRGB,
    // which stretches a negative's decades about 2.2 times, and its levels
    // may then pass for a print's, or a print's for such a negative's. A
    // white border round the picture at the scan's edges is either film's:
    // the tones type the scan, never surely, so that the roll's own film
    // rights it. Laid in a holder, a negative is film, and its picture at or
    // under its base makes it a negative wherever its tones pass for no
    // print's; sure where its picture lies clearly under its base and no
    // clear film runs on into its rebate. A print may lie in a holder too,
    // and tones that pass for a print's keep the guess a positive's, unsure.
    const auto negative = [](float t) { return std::pow(10.0f, -0.25f - 0.85f * t); };
    const auto print = [](float t) { return std::pow(10.0f, -0.03f - 1.95f * t); };
    const auto dim_print = [](float t) { return std::pow(10.0f, -0.37f - 1.6f * t); };
    const float flare = std::pow(10.0f, -0.1f);  // a negative's scene black: fog and flare over its base
    struct Case {
        const char* what;
        img::Image scan;
        an::FilmGuess want;
    };
    const Case cases[] = {
        {"a negative as made", grey_scan(0.8f, negative, 0.0f, false), {FilmType::BlackAndWhite, false}},
        {"the negative read as sRGB", grey_scan(0.8f, negative, 0.0f, true), {FilmType::BlackAndWhite, false}},
        {"a negative with a black band, as made",
         grey_scan(0.8f, negative, flare, false),
         {FilmType::BlackAndWhite, false}},
        {"a negative with a black band, read as sRGB",
         grey_scan(0.8f, negative, flare, true),
         {FilmType::Positive, false}},
        {"a print whose highlights come just under its white",
         grey_scan(0.85f, print, 0.0f, false),
         {FilmType::Positive, false}},
        {"a dim print with a black band", grey_scan(0.85f, dim_print, 0.01f, false), {FilmType::BlackAndWhite, false}},
        // Clear film along the top and the bottom of a negative's picture
        // (a letterbox) runs on into its rebate as a print's white runs on
        // into its border.
        {"a letterboxed negative, as made",
         grey_scan(0.8f, negative, 1.0f, false, BandAt::TopAndBottom),
         {FilmType::BlackAndWhite, false}},
        {"a letterboxed negative, read as sRGB",
         grey_scan(0.8f, negative, 1.0f, true, BandAt::TopAndBottom),
         {FilmType::Positive, false}},
        {"a print with white along its top and bottom",
         grey_scan(0.85f, print, 1.0f, false, BandAt::TopAndBottom),
         {FilmType::Positive, false}},
        {"a dim print with white along its top and bottom, read as sRGB",
         grey_scan(0.85f, dim_print, 1.0f, true, BandAt::TopAndBottom),
         {FilmType::Positive, false}},
        {"a grey picture without a border",
         drawn([](std::uint32_t x, std::uint32_t y) {
             const float v = 0.8f * std::pow(10.0f, -1.6f * static_cast<float>((x * 7 + y * 13) % 97) / 96.0f);
             return Rgb{v, v, v};
         }),
         {FilmType::Positive, false}},
    };
    for (const Case& c : cases) {
        const an::FilmGuess got = an::guess_film(c.scan, false);
        EXPECT_EQ(got.film_type, c.want.film_type) << c.what;
        EXPECT_EQ(got.sure, c.want.sure) << c.what;
    }
    // In a holder the film base is held where only film lies: whatever its
    // levels say, a grey picture at or under it is a negative's, sure only
    // where its levels are no print's. A grey positive with a clear rebate
    // in a holder is taken for one too, unsure: no print sits in a film
    // holder, and a slide's rebate is dense.
    const Case held[] = {
        {"a negative as made", grey_scan(0.8f, negative, 0.0f, false), {FilmType::BlackAndWhite, true}},
        {"the negative read as sRGB", grey_scan(0.8f, negative, 0.0f, true), {FilmType::BlackAndWhite, false}},
        {"a negative with a black band, read as sRGB",
         grey_scan(0.8f, negative, flare, true),
         {FilmType::BlackAndWhite, false}},
        {"a letterboxed negative, as made",
         grey_scan(0.8f, negative, 1.0f, false, BandAt::TopAndBottom),
         {FilmType::BlackAndWhite, false}},
        {"a letterboxed negative, read as sRGB",
         grey_scan(0.8f, negative, 1.0f, true, BandAt::TopAndBottom),
         {FilmType::BlackAndWhite, false}},
        {"a grey positive whose highlights come just under its clear rebate",
         grey_scan(0.85f, print, 0.0f, false),
         {FilmType::BlackAndWhite, false}},
    };
    for (const Case& c : held) {
        EXPECT_EQ(an::guess_film(in_holder(c.scan), false), c.want) << c.what << ", in a holder";
    }
}

// A print of a dark scene (a night street, a room by lamplight) lies all of
// it at its paper's blacks, two decades under its white border, its few
// highlights far under that white as well: no print's highlights reach its
// white then, and its levels read as a dim negative's under its base. A
// negative's picture lies so far from its base only where it is lit well
// enough to span the scene's range down from near its base; lit so dim that
// all of it lies near one level, it lies near its base. So the dark print is
// a positive, read as made or as sRGB, never surely; the negatives of a dim
// scene and of a lit one beside it stay negatives.
TEST(GuessFilm, APrintOfADarkSceneIsAPositive) {
    const auto dark_print = [](float t) { return std::pow(10.0f, -1.4f - 0.6f * t); };
    const auto dim_negative = [](float t) { return std::pow(10.0f, -0.35f - 0.15f * t); };
    const auto lit_negative = [](float t) { return std::pow(10.0f, -0.3f - 1.4f * t); };
    struct Case {
        const char* what;
        img::Image scan;
        FilmType want;
    };
    const Case cases[] = {
        {"a dark print, as made", grey_scan(0.85f, dark_print, 0.0f, false), FilmType::Positive},
        {"a dark print, read as sRGB", grey_scan(0.85f, dark_print, 0.0f, true), FilmType::Positive},
        {"a negative of a dim scene, as made", grey_scan(0.8f, dim_negative, 0.0f, false), FilmType::BlackAndWhite},
        {"a negative of a dim scene, read as sRGB", grey_scan(0.8f, dim_negative, 0.0f, true), FilmType::BlackAndWhite},
        {"a negative of a lit scene, as made", grey_scan(0.8f, lit_negative, 0.0f, false), FilmType::BlackAndWhite},
        {"a negative of a lit scene, read as sRGB", grey_scan(0.8f, lit_negative, 0.0f, true), FilmType::BlackAndWhite},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(an::guess_film(c.scan, false), (an::FilmGuess{c.want, false})) << c.what;
    }
}

// A strip cut at the film's edges: rebates along its top and bottom, its
// picture running off both sides, and the clear film along the picture's
// top running on into the rebate: a negative. Two plain bands along
// opposite sides may be a print's backdrop as well, so it is not sure.
TEST(GuessFilm, AStripCutAtTheFilmsEdgesIsFilm) {
    const img::Image im = drawn([](std::uint32_t x, std::uint32_t y) {
        const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        const bool rebate = y < 10 || y >= 90;
        const float v = rebate || y < 30 ? 0.8f : 0.8f * std::pow(10.0f, -0.25f - 0.85f * t);
        return Rgb{v, v, v};
    });
    EXPECT_EQ(an::guess_film(im, false), (an::FilmGuess{FilmType::BlackAndWhite, false}));
}

// Film cut at its edges, its rebates along all four sides, under a lamp
// that falls off toward the corners, and a band of clear film across the
// middle of its picture (a shore line) running on into the rebates at both
// ends: lit the brightest, the band takes all of the brightest samples, and
// no border stands out round the picture by brightness alone. The film base
// found flat along the scan's sides, the lamp's fall taken out, is read as
// its border all the same, and the picture under it is a negative's, never
// surely.
TEST(GuessFilm, FilmCutAtItsEdgesUnderAFallingLampIsANegative) {
    const img::Image im = drawn([](std::uint32_t x, std::uint32_t y) {
        const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        float v = 0.8f;
        if (!in_rebate(x, y) && !(y >= 46 && y < 54)) v = 0.8f * std::pow(10.0f, -0.3f - 0.9f * t);
        const float u = static_cast<float>(x) / 59.5f - 1.0f, w = static_cast<float>(y) / 49.5f - 1.0f;
        v *= 1.0f - 0.15f * 0.5f * (u * u + w * w);
        return Rgb{v, v, v};
    });
    EXPECT_EQ(an::guess_film(im, false), (an::FilmGuess{FilmType::BlackAndWhite, false}));
}

// Film cut at its edges, its rebates along all four sides at the clear end
// of the film's range, read every way its tones pass for a print's: a band
// of clear film across its picture or down it (a shore line, a pole) read
// as sRGB, whose film lies at the base and the rest of the picture clearly
// under it by fog and flare, with nothing between, where a print's
// highlights run on up to its white; and a dark room along three sides of
// the picture, thin film flat and wide enough to pass for a border (below).
// The film base is the lightest thing on the scan, and the picture lies
// under it as a negative's does: a negative, never surely. A print with a
// white band across its picture, its highlights running on up to its white,
// stays a positive.
TEST(GuessFilm, FilmCutAtItsEdgesWhoseTonesPassForAPrintsIsANegative) {
    const auto negative = [](float t) { return std::pow(10.0f, -0.3f - 0.9f * t); };
    const auto print = [](float t) { return std::pow(10.0f, -0.03f - 1.95f * t); };
    enum class Band { Across, Down };
    const auto scan = [&](const std::function<float(float)>& level, float white, Band band, bool srgb) {
        return drawn([=](std::uint32_t x, std::uint32_t y) {
            const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
            float v = white;
            if (!in_rebate(x, y)) {
                const bool across = band == Band::Across && y >= 46 && y < 54;
                const bool down = band == Band::Down && x >= 40 && x < 45;
                v = across || down ? white : white * level(t);
            }
            if (srgb) v = read_as_srgb(v);
            return Rgb{v, v, v};
        });
    };
    struct Case {
        const char* what;
        img::Image scan;
        FilmType want;
    };
    const Case cases[] = {
        {"clear film across, read as sRGB", scan(negative, 0.8f, Band::Across, true), FilmType::BlackAndWhite},
        {"clear film down, read as sRGB", scan(negative, 0.8f, Band::Down, true), FilmType::BlackAndWhite},
        {"a print with a white band across", scan(print, 0.85f, Band::Across, false), FilmType::Positive},
        {"a print with a white band across, read as sRGB", scan(print, 0.85f, Band::Across, true), FilmType::Positive},
    };
    for (const Case& c : cases) {
        const an::FilmGuess got = an::guess_film(c.scan, false);
        EXPECT_EQ(got.film_type, c.want) << c.what;
        EXPECT_FALSE(got.sure) << c.what;
    }
    // A dark room along three sides of the picture, thin film flat and wide,
    // under a lamp that falls off across the scan, the frame found past the
    // rebate along its left: the rebates inside the frame, brighter than the
    // dark room everywhere, and the one past its edge pass for bare light
    // beside it. The base is the lightest thing on the scan all the same,
    // and the dark room is picture under it.
    img::Image room(480, 400);
    for (std::uint32_t y = 0; y < 400; ++y) {
        for (std::uint32_t x = 0; x < 480; ++x) {
            const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
            const bool rebate = x < 6 || x >= 474 || y < 6 || y >= 394;
            const bool dark_room = x < 126 || x >= 354 || y >= 300;
            float v = rebate ? 0.8f : 0.8f * (dark_room ? std::pow(10.0f, -0.25f) : negative(t));
            v *= (1.0f - 0.3f * static_cast<float>(x + y) / 880.0f) *
                 (1.0f + 0.01f * static_cast<float>((x * 5 + y * 3) % 7) / 6.0f);
            float* p = room.data.data() + (std::size_t{y} * 480 + x) * 3;
            p[0] = p[1] = p[2] = v;
        }
    }
    const an::FilmGuess got = an::guess_film(room, false, an::FrameRect{6, 0, 480, 400});
    EXPECT_EQ(got.film_type, FilmType::BlackAndWhite);
    EXPECT_FALSE(got.sure);
}

// Film cut at its edges, its rebates along all four sides, under a strong
// lamp that falls off toward the scan's corners and along it toward one of
// them, the rebates and the picture dimmed alike by the lamp's fall at each
// place: a band of clear film across the picture (a black sign) or a dark
// room along three of its sides lies at the base, and read where the lamp
// is dimmer it lies under the base found at the lamp's brightest by the
// fall there, as a print's highlights lie near its white. Read under one
// light, as the base is, it lies at the base: a negative, never surely, as
// made and read as sRGB. A print with a white band across its picture under
// the same lamp stays a positive.
TEST(GuessFilm, FilmCutAtItsEdgesUnderAStrongLampIsANegative) {
    const auto negative = [](float t) { return std::pow(10.0f, -0.3f - 0.9f * t); };
    const auto print = [](float t) { return std::pow(10.0f, -0.03f - 1.95f * t); };
    enum class Clear { Across, Room };
    const auto scan = [&](const std::function<float(float)>& level, float white, Clear clear, bool srgb) {
        img::Image im(480, 400);
        for (std::uint32_t y = 0; y < 400; ++y) {
            for (std::uint32_t x = 0; x < 480; ++x) {
                const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
                const bool rebate = x < 24 || x >= 456 || y < 20 || y >= 380;
                const bool clear_film = clear == Clear::Across ? y >= 150 && y < 180 : x < 90 || x >= 390 || y >= 320;
                float v = rebate || clear_film ? white : white * level(t);
                const float a = static_cast<float>(x) / 479.0f, b = static_cast<float>(y) / 399.0f;
                const float u = 2.0f * a - 1.0f, w = 2.0f * b - 1.0f;
                v *= (1.0f - 0.2f * 0.5f * (a + (1.0f - b))) * (1.0f - 0.25f * 0.5f * (u * u + w * w));
                if (srgb) v = read_as_srgb(v);
                float* p = im.data.data() + (std::size_t{y} * 480 + x) * 3;
                p[0] = p[1] = p[2] = v;
            }
        }
        return im;
    };
    struct Case {
        const char* what;
        img::Image scan;
        FilmType want;
    };
    const Case cases[] = {
        {"clear film across", scan(negative, 0.8f, Clear::Across, false), FilmType::BlackAndWhite},
        {"clear film across, read as sRGB", scan(negative, 0.8f, Clear::Across, true), FilmType::BlackAndWhite},
        {"a dark room", scan(negative, 0.8f, Clear::Room, false), FilmType::BlackAndWhite},
        {"a dark room, read as sRGB", scan(negative, 0.8f, Clear::Room, true), FilmType::BlackAndWhite},
        {"a print with a white band across", scan(print, 0.85f, Clear::Across, false), FilmType::Positive},
        {"a print with a white band across, read as sRGB", scan(print, 0.85f, Clear::Across, true), FilmType::Positive},
    };
    for (const Case& c : cases) {
        const an::FilmGuess got = an::guess_film(c.scan, false);
        EXPECT_EQ(got.film_type, c.want) << c.what;
        EXPECT_FALSE(got.sure) << c.what;
    }
}

// A strip's rebates along its top and bottom, straight, at one level and
// alike, its picture running off both ends, show film base as a holder
// does: no print's border leaves two of its sides bare. Tones that pass for
// a print's (a negative with a black band, read as sRGB) keep the guess
// unsure, and do not make it a positive.
TEST(GuessFilm, AStripWhoseTonesPassForAPrintsIsFilm) {
    const float flare = std::pow(10.0f, -0.1f);
    for (const bool srgb : {false, true}) {
        const img::Image im = drawn([=](std::uint32_t x, std::uint32_t y) {
            const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
            float v = 0.8f;
            if (y >= 10 && y < 90) v = x < 31 ? 0.8f * flare : 0.8f * std::pow(10.0f, -0.25f - 0.85f * t);
            if (srgb) v = read_as_srgb(v);
            return Rgb{v, v, v};
        });
        EXPECT_EQ(an::guess_film(im, false), (an::FilmGuess{FilmType::BlackAndWhite, false})) << srgb;
    }
    // A night scene on the strip, its thinnest picture within a few per
    // cent of the base (and never over it): the rebates are base all the
    // same.
    const img::Image night = drawn([](std::uint32_t x, std::uint32_t y) {
        const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        const float v = y < 10 || y >= 90 ? 0.8f : 0.8f * std::pow(10.0f, -0.01f - 0.3f * t);
        return Rgb{v, v, v};
    });
    EXPECT_EQ(an::guess_film(night, false), (an::FilmGuess{FilmType::BlackAndWhite, false}));
    // A print cut to itself whose white backdrop runs down both sides of
    // its subject: the bands are far wider beside the picture than a
    // film's rebates are, and it stays a positive.
    const img::Image backdrop = drawn([](std::uint32_t x, std::uint32_t y) {
        const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        const float v = x < 30 || x >= 90 ? 0.85f : 0.85f * std::pow(10.0f, -0.03f - 1.95f * t);
        return Rgb{v, v, v};
    });
    EXPECT_EQ(an::guess_film(backdrop, false).film_type, FilmType::Positive);
}

// A strip with sprocket holes in a holder, read as sRGB, its tones passing
// for a print's: the holder's window takes in more of the rebate at one end
// of the frame than at the other, so that the rebates along the ends are
// not alike. The holes are film's own, and the guess is an unsure negative.
TEST(GuessFilm, AHoledStripWhoseEndsAreUnlikeIsFilm) {
    constexpr std::uint32_t w = 200, h = 150, held = 8;
    img::Image im(w, h);
    const float flare = std::pow(10.0f, -0.1f);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
            float v = 0.8f;  // the film base
            if (x < held || y < held || x >= w - held || y >= h - held) {
                v = 0.004f * (1.0f + 0.01f * static_cast<float>((x * 7 + y) % 5));
            } else if ((y >= 14 && y < 24) || (y >= h - 24 && y < h - 14)) {
                // Rows of holes along the top and bottom rebates.
                if (x >= 40 && x < w - 20 && (x + 3) % 14 < 7) v = 0.95f;
            } else if (y >= 30 && y < h - 30 && x >= 30 && x < w - 12) {
                v = x < 60 ? 0.8f * flare : 0.8f * std::pow(10.0f, -0.25f - 0.85f * t);
            }
            v = read_as_srgb(v);
            float* p = im.data.data() + (std::size_t{y} * w + x) * 3;
            p[0] = p[1] = p[2] = v;
        }
    }
    EXPECT_EQ(an::guess_film(im, false), (an::FilmGuess{FilmType::BlackAndWhite, false}));
}

// Frames touching on such a strip: a gap of base across it between its
// rebates, the next frame's sliver past it, and base at the film's other
// end. No print's border leaves a sliver of another picture past a band of
// it: film, whatever its tones.
TEST(GuessFilm, FramesTouchingOnAStripAreFilm) {
    const float flare = std::pow(10.0f, -0.1f);
    const img::Image im = drawn([=](std::uint32_t x, std::uint32_t y) {
        const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        float v = 0.8f;
        if (y >= 10 && y < 90 && x >= 6 && (x < 100 || x >= 106))
            v = x < 31 ? 0.8f * flare : 0.8f * std::pow(10.0f, -0.25f - 0.85f * t);
        v = read_as_srgb(v);
        return Rgb{v, v, v};
    });
    EXPECT_EQ(an::guess_film(im, false), (an::FilmGuess{FilmType::BlackAndWhite, false}));
}

TEST(GuessFilm, ANegativeScannedSoBrightThatItsBaseClippedIsBlackAndWhite) {
    // Its rebate and its thinnest picture clip; what is left runs on up to
    // the clip, as a print's highlights run on to its clipped border, but
    // spans only 1.25 decades under it, short of what a print's levels span.
    const img::Image im = drawn([](std::uint32_t x, std::uint32_t y) {
        const float t = static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        const float v = in_rebate(x, y) || t < 0.05f ? 1.0f : 0.97f * std::pow(10.0f, -1.32f * t);
        return Rgb{v, v, v};
    });
    EXPECT_EQ(an::guess_film(im, false).film_type, FilmType::BlackAndWhite);
}

TEST(GuessFilm, NothingUsableIsAnUnsureColourNegative) {
    for (const float v : {0.0f, 1.0f}) {
        const img::Image im = drawn([=](std::uint32_t, std::uint32_t) { return Rgb{v, v, v}; });
        EXPECT_FALSE(an::white_balanced(im, whole()).has_value());
        for (const bool raw : {false, true}) {
            EXPECT_EQ(an::guess_film(im, raw), (an::FilmGuess{FilmType::ColorNegative, false}));
            EXPECT_EQ(an::guess_film_type(im, raw), FilmType::ColorNegative);
        }
    }
}

TEST(GuessFilm, FilmDenseAllThroughIsAnUnsurePositive) {
    // A slide's night scene read as if it carried a gamma: every sample of
    // it under the floor the tints are read from, yet passing some light. A
    // negative's shadows would show its clear base.
    const img::Image im = drawn([](std::uint32_t x, std::uint32_t y) {
        const float v = 0.0002f + 0.0006f * static_cast<float>((x * 7 + y * 13) % 97) / 96.0f;
        return Rgb{1.2f * v, v, 0.8f * v};
    });
    EXPECT_FALSE(an::white_balanced(im, whole()).has_value());
    for (const bool raw : {false, true}) {
        EXPECT_EQ(an::guess_film(im, raw), (an::FilmGuess{FilmType::Positive, false})) << raw;
    }
}

// The guess over a frame found beforehand is the guess that finds it; and
// what one guess keeps of a scan it reads more than once is gone once it
// returns: the same image changed in place is read afresh.
TEST(GuessFilm, OverTheFrameFoundAndAfreshEachTime) {
    const std::array<img::Image, 5> scans{colour_negative(true), colour_negative(false), grey(0.05f, 0.6f),
                                          in_holder(grey(0.05f, 0.6f)), grey(0.6f, 1.0f)};
    for (std::size_t i = 0; i < scans.size(); ++i) {
        for (const bool raw : {false, true}) {
            const an::FrameRect frame = an::detect_frame(scans[i], an::FrameFilm::Negative);
            EXPECT_EQ(an::guess_film(scans[i], raw, frame), an::guess_film(scans[i], raw)) << i << " " << raw;
        }
    }
    img::Image changing = in_holder(grey(0.05f, 0.6f));
    const an::FilmGuess before = an::guess_film(changing, false);
    const img::Image other = in_holder(colour_negative(false));
    ASSERT_EQ(other.data.size(), changing.data.size());
    std::copy(other.data.begin(), other.data.end(), changing.data.begin());
    EXPECT_EQ(an::guess_film(changing, false), an::guess_film(other, false));
    EXPECT_NE(an::guess_film(changing, false), before);
}

// The guess reading the pictures kept for its scan (kept by it, or found
// beforehand) guesses as one that finds them; pictures kept for another
// scan are not read.
TEST(GuessFilm, OverThePicturesKeptForItsScan) {
    const std::array<img::Image, 4> scans{colour_negative(false), grey(0.05f, 0.6f), in_holder(grey(0.05f, 0.6f)),
                                          grey(0.6f, 1.0f)};
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const an::FrameRect frame = an::detect_frame(scans[i], an::FrameFilm::Negative);
        pic::KeptPictures kept(scans[i]);
        pic::KeptPictures elsewhere(scans[(i + 1) % scans.size()]);
        for (const bool raw : {false, true}) {
            const an::FilmGuess plain = an::guess_film(scans[i], raw, frame);
            EXPECT_EQ(an::guess_film(scans[i], raw, frame, kept), plain) << i << " " << raw;
            EXPECT_EQ(an::guess_film(scans[i], raw, frame, kept), plain) << i << " " << raw;
            EXPECT_EQ(an::guess_film(scans[i], raw, frame, elsewhere), plain) << i << " " << raw;
        }
        EXPECT_EQ(elsewhere.count(), 0u) << i;
    }
}

// The tints are read as log10 of the value at a fraction of their red-over-
// blue quotients, which they are where log10 never falls as its argument
// grows: every float next to each power of two (where its exponent steps)
// and a spread of those between, over the quotients' range 1e-6 to 1e6.
TEST(WhiteBalanced, TheTintsLog10NeverFalls) {
    std::size_t falls = 0;
    for (int e = -21; e <= 20; ++e) {
        // The floats from 4096 under the power of two up to the next power,
        // by their bits: one at a time to 8192 over it, then every 997th.
        const std::uint32_t power = std::bit_cast<std::uint32_t>(std::ldexp(1.0f, e));
        float last = std::log10(std::bit_cast<float>(power - 4096));
        for (std::uint32_t b = power - 4095; b < power + (1u << 23); b += b < power + 8192 ? 1 : 997) {
            const float l = std::log10(std::bit_cast<float>(b));
            falls += l < last ? 1 : 0;
            last = l;
        }
    }
    EXPECT_EQ(falls, 0u);
}

TEST(BwOrSlide, SpreadDecidesAndSureNeedsEvidence) {
    const an::BwOrSlide g = an::bw_or_slide(grey(0.05f, 0.6f), whole());
    EXPECT_EQ(g.guess, (an::FilmGuess{FilmType::BlackAndWhite, true}));  // 7,680 samples
    EXPECT_LT(g.spread, 1e-6f);
    // The same grey over a 30 x 30 corner: 576 samples are too few to be sure.
    EXPECT_EQ(an::bw_or_slide(grey(0.05f, 0.6f), {0, 0, 30, 30}).guess,
              (an::FilmGuess{FilmType::BlackAndWhite, false}));
    const img::Image colourful = drawn([](std::uint32_t x, std::uint32_t) {
        const float t = static_cast<float>(x) / 119.0f;
        return Rgb{0.1f + 0.7f * t, 0.3f, 0.8f - 0.7f * t};
    });
    const an::BwOrSlide s = an::bw_or_slide(colourful, whole());
    EXPECT_EQ(s.guess.film_type, FilmType::Slide);
    EXPECT_GE(s.spread, 0.22f);
}

TEST(WhiteBalanced, TintsAndSpan) {
    const auto w = an::white_balanced(colour_negative(false), whole());
    ASSERT_TRUE(w.has_value());
    EXPECT_NEAR(w->highlight_tint, std::log10(0.85f / 0.2f), 1e-5f);
    EXPECT_GT(w->cool_tint, 0.3f);
    EXPECT_GT(w->span, 0.5f);
    EXPECT_LT(w->span, 1.6f);
}

}  // namespace
