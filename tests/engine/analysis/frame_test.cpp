#include "engine/analysis/frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/analysis/frame_levels.hpp"
#include "engine/analysis/frame_levels_common.hpp"
#include "engine/image/image.hpp"
#include "frame_scans.hpp"

namespace {

using namespace frame_scans;

// Lit bands across a 100-sample profile, drawn once as columns of a 100 x 40
// scan and once as rows of a 40 x 100 scan; `expected` is the film's extent
// on that axis for a negative, or the whole axis when none is accepted.
struct BandCase {
    using Span = std::pair<std::uint32_t, std::uint32_t>;
    const char* name;
    std::vector<Span> bands;
    Span expected;
    // Bands of bare light, brighter than the film.
    std::vector<Span> light = {};
    // The extent for any film, where it differs from a negative's.
    std::optional<Span> any = std::nullopt;
    // Bands of dense film, dark but brighter than the holder.
    std::vector<Span> dense = {};
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class FrameBands : public testing::TestWithParam<BandCase> {};

TEST_P(FrameBands, FindTheFilmAcrossColumnsAndDownRows) {
    const BandCase& c = GetParam();
    img::Image columns = filled(100, 40, holder);
    img::Image rows = filled(40, 100, holder);
    for (const auto& [start, end] : c.bands) {
        paint(columns, {start, 0, end, 40}, film);
        paint(rows, {0, start, 40, end}, film);
    }
    for (const auto& [start, end] : c.dense) {
        paint(columns, {start, 0, end, 40}, dense_film);
        paint(rows, {0, start, 40, end}, dense_film);
    }
    for (const auto& [start, end] : c.light) {
        paint(columns, {start, 0, end, 40}, bare_light);
        paint(rows, {0, start, 40, end}, bare_light);
    }
    const auto [a, b] = c.expected;
    EXPECT_EQ(corners(an::detect_frame(columns, an::FrameFilm::Negative)), (Corners{a, 0, b, 40}));
    EXPECT_EQ(corners(an::detect_frame(rows, an::FrameFilm::Negative)), (Corners{0, a, 40, b}));
    const auto [p, q] = c.any.value_or(c.expected);
    EXPECT_EQ(corners(an::detect_frame(columns)), (Corners{p, 0, q, 40}));
    EXPECT_EQ(corners(an::detect_frame(rows, an::FrameFilm::Any)), (Corners{0, p, 40, q}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameBands,
    testing::Values(BandCase{"uniformly lit: the whole image", {{0, 100}}, {0, 100}},
                    BandCase{"holder only: the whole image", {}, {0, 100}},
                    BandCase{"29 percent is too little", {{10, 39}}, {0, 100}},
                    BandCase{"30 percent is a frame", {{10, 40}}, {10, 40}},
                    BandCase{"a frame at the far edge", {{55, 100}}, {55, 100}},
                    BandCase{"two wide bands are joined across a dark one", {{10, 30}, {50, 70}}, {10, 70}},
                    BandCase{"three wide bands are joined", {{0, 15}, {20, 40}, {60, 80}}, {0, 80}},
                    // On a negative, a narrow strip of film past a band of dense
                    // film, with only holder beyond it, is the rebate: the frame
                    // takes both. For any film, the narrow band is not joined and
                    // the long one wins.
                    BandCase{"a narrow band before the long one", {{5, 15}, {30, 70}}, {5, 70}, {}, {{30, 70}},
                             {{15, 30}}},
                    BandCase{"a narrow band after the long one", {{20, 60}, {70, 84}}, {20, 84}, {}, {{20, 60}},
                             {{60, 70}}},
                    BandCase{"a rebate reaching the edge", {{0, 6}, {30, 70}, {94, 100}}, {0, 100}, {}, {{30, 70}},
                             {{6, 30}, {70, 94}}},
                    BandCase{"two dense bands and a rebate", {{0, 6}, {10, 14}, {30, 70}}, {0, 70}, {}, {{30, 70}},
                             {{6, 10}, {14, 30}}},
                    // A band as dark as the holder at the scan's edge is holder,
                    // a bar of it between this frame and the next: nothing past
                    // it is this frame's, past dense film or not.
                    BandCase{"a holder bar and the next frame", {{20, 60}, {70, 84}}, {20, 60}},
                    BandCase{"a holder bar before the frame", {{0, 10}, {14, 20}, {30, 70}}, {30, 70}},
                    BandCase{"a holder bar past dense film and its rebate", {{20, 60}, {64, 70}, {76, 90}}, {20, 70},
                             {}, {{20, 60}}, {{60, 64}}},
                    // Bare light past the holder is not film: the band before it
                    // is holder; a strip of film base before them still is rebate.
                    BandCase{"bare light is not joined, the long one wins", {{30, 70}}, {30, 70}, {{5, 15}}},
                    BandCase{"bare light past a rebate", {{20, 26}, {40, 80}}, {20, 80}, {{0, 10}}, {{40, 80}},
                             {{26, 40}}},
                    // Other film past the strip: the scan holds more than one
                    // frame, and the frame keeps its end.
                    BandCase{"equal bands kept apart by a narrow one: the later", {{2, 32}, {40, 45}, {60, 90}},
                             {60, 90}}));

TEST(DetectFrame, ASlidesDimEdgePastItsDarkForegroundIsItsOwn) {
    // A slide in a black mount whose dark foreground, brighter than the
    // mount, lights up again in a sliver along the mount: the sliver is the
    // slide's own picture. As bright as the slide's own film, it would be
    // the next frame past unexposed film, and stays out.
    const Rgb dim_edge{0.2f * film.r, 0.2f * film.g, 0.2f * film.b};
    const auto scan = [&](const Rgb& edge) {
        img::Image im = filled(100, 40, holder);
        paint(im, {12, 0, 15, 40}, edge);
        paint(im, {15, 0, 30, 40}, dense_film);
        paint(im, {30, 0, 70, 40}, film);
        return corners(an::detect_frame(im, an::FrameFilm::Any));
    };
    EXPECT_EQ(scan(dim_edge), (Corners{12, 0, 70, 40}));
    EXPECT_EQ(scan(film), (Corners{30, 0, 70, 40}));
}

// A negative in a holder: an orange frame with a darker picture in it and a
// wide dark subject across the picture.
img::Image holder_scan() {
    img::Image im = filled(900, 600, holder);
    paint(im, {70, 45, 833, 561}, film);
    paint(im, {100, 70, 800, 530}, {0.2f, 0.15f, 0.1f});
    paint(im, {300, 70, 400, 530}, {0.003f, 0.002f, 0.001f});
    return im;
}

TEST(DetectFrame, FindsTheFilmToTheSamplingStep) {
    // 540,000 pixels: every second column and row is sampled, x0 and y0 are
    // the first lit samples and x1, y1 one step past the last ones.
    const img::Image im = holder_scan();
    EXPECT_EQ(corners(an::detect_frame(im)), (Corners{70, 46, 834, 562}));
}

TEST(DetectFrame, ASurroundUnderTwoPercentOfTheFilmIsDark) {
    // The film's brightness is 1.45; the surround is dark below 0.029.
    const auto scan = [](float surround) {
        img::Image im = filled(100, 60, {surround, surround, surround});
        paint(im, {20, 10, 80, 50}, film);
        return an::detect_frame(im);
    };
    EXPECT_EQ(corners(scan(0.0095f)), (Corners{20, 10, 80, 50}));
    EXPECT_EQ(corners(scan(0.0100f)), (Corners{0, 0, 100, 60}));
}

TEST(DetectFrame, ASpeckPastTheHolderIsNotFilm) {
    // A speck of light past the holder is no film of this frame, however
    // far it lies; dense film twice as bright as the holder is film, with a
    // speck past it or not.
    img::Image im = filled(400, 40, holder);
    paint(im, {120, 0, 280, 40}, film);
    paint(im, {360, 0, 364, 40}, film);
    EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), (Corners{120, 0, 280, 40}));
    paint(im, {280, 0, 360, 40}, dense_film);
    EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), (Corners{120, 0, 364, 40}));
    paint(im, {360, 0, 364, 40}, holder);
    EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), (Corners{120, 0, 360, 40}));
}

struct HeldCase {
    const char* name;
    Rgb holder;     // what the holder lets through
    bool light;     // bare light round the holder
    bool touching;  // the next frame touches this one past a film gap on the right
    Corners expected;
    bool shore = false;  // a thin band of clear film across the picture (a shore line)
    // A grey-brown holder whose level varies by this share in blotches; the
    // picture's densest film lies under it.
    float mottle = 0.0f;
    // A sharpened scan: a ring of black, darker than the holder, just
    // inside the rebate where the picture's edge undershoots.
    bool undershoot = false;
    // The pictures' brightness as a share of the usual: a grey scan read
    // from a file as sRGB is dense throughout, under 3 % of the base.
    float picture_share = 1.0f;
    // The lamp falls off by this share from the scan's left edge to its
    // right, over everything on it.
    float lamp = 0.0f;
    // How many times smaller the mottle's blotches are than a third of the
    // scan across.
    float blotches = 1.0f;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldFilm : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldFilm, IsWhatTheHolderSurrounds) {
    // A 300 x 200 scan: 20 pixels of bare light or holder round a holder 12
    // pixels wide, the film inside with a 6-pixel rebate round its picture.
    const HeldCase& c = GetParam();
    img::Image im = filled(300, 200, c.light ? bare_light : c.holder);
    paint(im, {20, 20, 280, 180}, c.holder);
    paint(im, {32, 32, 268, 168}, film);
    paint_picture(im, {38, 38, 262, 162});
    if (c.touching) {
        // Past a gap of 6 pixels of film base, the next picture runs to the
        // scan's edge; the holder only above and below.
        paint(im, {262, 32, 300, 168}, film);
        paint_picture(im, {268, 38, 300, 162});
    }
    for (std::uint32_t y = 38; y < 162 && c.picture_share != 1.0f; ++y) {
        for (std::uint32_t x = 38; x < 300; ++x) {
            if (x >= 262 && (x < 268 || !c.touching)) continue;
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            for (std::size_t k = 0; k < 3; ++k) p[k] *= c.picture_share;
        }
    }
    if (c.touching) {
        paint(im, {280, 0, 300, 32}, c.light ? bare_light : c.holder);
        paint(im, {280, 168, 300, 200}, c.light ? bare_light : c.holder);
    }
    if (c.shore) paint(im, {38, 120, 262, 124}, film);
    if (c.undershoot) {
        const Rgb black{0.0f, 0.0f, 0.0f};
        paint(im, {38, 38, 262, 40}, black);
        paint(im, {38, 160, 262, 162}, black);
        paint(im, {38, 38, 40, 162}, black);
        paint(im, {260, 38, 262, 162}, black);
    }
    if (c.mottle > 0.0f) {
        for (std::uint32_t y = 0; y < 200; ++y) {
            for (std::uint32_t x = 0; x < 300; ++x) {
                if (x >= 32 && x < 268 && y >= 32 && y < 168) continue;
                // Only the holder is mottled, not the bare light past it.
                if (c.light && !(x >= 20 && x < 280 && y >= 20 && y < 180)) continue;
                const float blotch = std::sin(0.05f * c.blotches * static_cast<float>(x) + 1.3f) *
                                     std::sin(0.07f * c.blotches * static_cast<float>(y) + 0.4f);
                float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
                for (std::size_t k = 0; k < 3; ++k) p[k] *= 1.0f + c.mottle * blotch;
            }
        }
    }
    for (std::uint32_t y = 0; y < 200 && c.lamp > 0.0f; ++y) {
        for (std::uint32_t x = 0; x < 300; ++x) {
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            for (std::size_t k = 0; k < 3; ++k) p[k] *= 1.0f - c.lamp * static_cast<float>(x) / 299.0f;
        }
    }
    EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), c.expected);
}

// Holders from black to one that lets 2 % of the light through, as dark as
// the densest film.
INSTANTIATE_TEST_SUITE_P(
    Scans, HeldFilm,
    testing::Values(HeldCase{"a black holder", {0.0005f, 0.0005f, 0.0005f}, false, false, {32, 32, 268, 168}},
                    HeldCase{"a holder letting 2 percent through", {0.02f, 0.02f, 0.02f}, false, false,
                             {32, 32, 268, 168}},
                    HeldCase{"a holder on a light table", {0.004f, 0.004f, 0.004f}, true, false, {32, 32, 268, 168}},
                    HeldCase{"a holder letting 2 percent through on a light table", {0.02f, 0.02f, 0.02f}, true,
                             false, {32, 32, 268, 168}},
                    HeldCase{"the next frame touching past the film gap", {0.004f, 0.004f, 0.004f}, false, true,
                             {32, 32, 268, 168}},
                    HeldCase{"touching frames on a light table", {0.02f, 0.02f, 0.02f}, true, true,
                             {32, 32, 268, 168}},
                    HeldCase{"touching frames with dense pictures", {0.0005f, 0.0005f, 0.0005f}, false, true,
                             {32, 32, 268, 168}, false, 0.0f, false, 0.1f},
                    // A clear band across the picture meets the rebates on both
                    // sides, as a gap would, but the picture past it ends in its
                    // own rebate: it is a shore line, and the picture stays.
                    HeldCase{"a shore line across the picture", {0.004f, 0.004f, 0.004f}, false, false,
                             {32, 32, 268, 168}, true},
                    HeldCase{"a shore line across the picture on a light table", {0.02f, 0.02f, 0.02f}, true, false,
                             {32, 32, 268, 168}, true},
                    // Neither a narrow cluster nor a spike of the scan's
                    // levels, yet flat within its mottle all round the scan.
                    HeldCase{"a mottled holder letting 5 percent through", {0.05f, 0.05f, 0.05f}, false, false,
                             {32, 32, 268, 168}, false, 0.15f},
                    HeldCase{"a sharpened scan's dark ring round the picture", {0.004f, 0.004f, 0.004f}, false,
                             false, {32, 32, 268, 168}, false, 0.0f, true},
                    // Under a lamp that falls off across the scan, the bare
                    // light on the far side lies well under the scan's
                    // brightest, and the holder's far side under its near
                    // one by more than its mottle (in blotches about a
                    // tenth of the scan across).
                    HeldCase{"a mottled holder on a light table under a lamp falling off", {0.05f, 0.05f, 0.05f},
                             true, false, {32, 32, 268, 168}, false, 0.15f, false, 1.0f, 0.3f, 4.0f},
                    HeldCase{"a mottled holder letting 5 percent through under a lamp falling off",
                             {0.05f, 0.05f, 0.05f}, false, false, {32, 32, 268, 168}, false, 0.15f, false, 1.0f,
                             0.3f, 4.0f}),
    [](const testing::TestParamInfo<HeldCase>& c) {
        std::string name;
        for (const char* p = c.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// What a picture cut to itself shows is picture: a flat dense backdrop
// along both sides is no holder, a thin clear band across it no gap
// between two frames.
TEST(DetectFrame, APictureCutToItselfKeepsWhatItShows) {
    img::Image backdrop = filled(300, 200, holder);
    paint_picture(backdrop, {0, 0, 300, 200});
    const Rgb seamless{film.r * 0.03f, film.g * 0.03f, film.b * 0.03f};
    paint(backdrop, {0, 0, 45, 200}, seamless);
    paint(backdrop, {255, 0, 300, 200}, seamless);
    EXPECT_EQ(corners(an::detect_frame(backdrop, an::FrameFilm::Negative)), (Corners{0, 0, 300, 200}));

    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "across" : "down");
        img::Image band = filled(300, 200, holder);
        paint_picture(band, {0, 0, 300, 200});
        paint(band, across ? an::FrameRect{0, 60, 300, 64} : an::FrameRect{80, 0, 85, 200}, film);
        EXPECT_EQ(corners(an::detect_frame(band, an::FrameFilm::Negative)), (Corners{0, 0, 300, 200}));
    }
}

// A negative cut to itself whose dense sky along the top dips just under
// 2 % of the bright end, rising into the picture without a step (as a grey
// scan read from a file steepens it): the sky is film cut by the scan's
// edge, and stays. A holder along the top makes a step under the sky and
// stays out.
TEST(DetectFrame, DenseFilmRunningOnToTheScansEdgeIsKept) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "a holder along the top" : "the sky at the scan's edge");
        img::Image im = filled(300, 200, film);
        for (std::uint32_t y = 0; y < 42; ++y) {
            const float share = std::min(1.0f, 0.0195f * std::pow(1.1f, static_cast<float>(y)));
            paint(im, {0, y, 300, y + 1}, {film.r * share, film.g * share, film.b * share});
        }
        if (held) paint(im, {0, 0, 300, 12}, holder);
        const an::FrameRect expected{0, held ? 12u : 0u, 300, 200};
        EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), corners(expected));
    }
}

// A single lit line within a dark band of dense film between two wide lit
// runs (a line just over the lit threshold) does not keep them apart.
TEST(DetectFrame, ASpeckInADarkBandDoesNotPartTheFilm) {
    img::Image im = filled(60, 300, film);
    paint_picture(im, {0, 0, 60, 300});
    for (std::uint32_t y = 120; y < 150; ++y) {
        if (y == 135) continue;
        const float share = 0.0025f + 0.00008f * static_cast<float>(y - 120);
        paint(im, {0, y, 60, y + 1}, {film.r * share, film.g * share, film.b * share});
    }
    for (const an::FrameFilm kind : {an::FrameFilm::Any, an::FrameFilm::Negative}) {
        EXPECT_EQ(corners(an::detect_frame(im, kind)), (Corners{0, 0, 60, 300}));
    }
}

// A dark line two samples wide in the picture near the frame's end (a
// dense detail, under 1 % of the scan) does not cut off the film past it.
TEST(DetectFrame, ADarkSpeckDoesNotCutTheFilm) {
    img::Image im = filled(300, 60, {0.0005f, 0.0005f, 0.0005f});
    paint_picture(im, {20, 0, 280, 60});
    paint(im, {240, 0, 242, 60}, {0.0008f, 0.0008f, 0.0008f});
    EXPECT_EQ(corners(an::detect_frame(im)), (Corners{20, 0, 280, 60}));
}

// Two wide lit runs of a slide are joined across the dark band between
// them, also where the second is wide only with a narrow run before it,
// past a dark speck (a black pole, then a thin black line in the picture).
// A negative's picture is never as dark as its holder: there the band is a
// bar of the holder (see `FrameBands`).
TEST(DetectFrame, ARunWideOnlyPastASpeckJoinsTheWideRunBeforeIt) {
    img::Image im = filled(300, 60, holder);
    paint(im, {20, 0, 140, 60}, film);
    paint(im, {158, 0, 176, 60}, film);
    paint(im, {177, 0, 280, 60}, film);
    EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Any)), (Corners{20, 0, 280, 60}));
}

// A 35 mm strip cut at the film's edges: 38 rows of rebate along the top
// and the bottom, each with a row of sprocket holes (bare light, 13 rows
// high, 11 columns long every 19) from row 13 in; 6 columns of rebate at
// the frame's ends. Laid across the scan, or down it (`sideways`, each
// rectangle given as across then turned by `at`); the far row of holes
// only where `far_row`.
struct HoledStrip {
    bool sideways = false;
    an::FrameRect at(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        return sideways ? an::FrameRect{y0, x0, y1, x1} : an::FrameRect{x0, y0, x1, y1};
    }
    img::Image scan(bool far_row = true) const {
        img::Image im = sideways ? filled(240, 360, film) : filled(360, 240, film);
        paint_picture(im, at(6, 38, 354, 202));
        for (std::uint32_t x = 4; x + 11 <= 360; x += 19) {
            paint(im, at(x, 13, x + 11, 26), bare_light);
            if (far_row) paint(im, at(x, 214, x + 11, 227), bare_light);
        }
        return im;
    }
};

// The strip's holes lie outside the frame, which starts two rows past
// them; the film base between them and the picture stays in it.
TEST(DetectFrame, SprocketHolesLieOutsideTheFrame) {
    for (const bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "the strip running down the scan" : "the strip running across");
        const HoledStrip strip{sideways};
        const img::Image im = strip.scan();
        const an::FrameRect expected = strip.at(0, 27, 360, 213);
        EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), corners(expected));
    }
}

// The same strip where the film found already ends short of one row of
// holes (at a holder's edge, or a dense band read as one): that row lies
// past the frame, which stays there, and the frame's other side moves past
// its own row. With no row past the frame, a row on one side only may be a
// pattern of the picture, and the frame stays whole.
TEST(DetectFrame, SprocketHolesPastOneSideOfTheFrameFoundConfirmTheOtherRow) {
    for (const bool sideways : {false, true}) {
        for (const bool far_row : {true, false}) {
            SCOPED_TRACE(std::string(sideways ? "the strip running down the scan" : "the strip running across") +
                         (far_row ? ", the far row past the frame" : ", no far row"));
            const HoledStrip strip{sideways};
            const img::Image im = strip.scan(far_row);
            std::vector<float> values(std::size_t{im.width} * im.height);
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = (im.data[i * 3] + im.data[i * 3 + 1]) + im.data[i * 3 + 2];
            const an::levels::Sampled sampled{values, im.width, im.height};
            const an::FrameRect found = strip.at(0, 0, 360, 208);
            const an::levels::Extent e =
                an::levels::without_sprocket_holes(sampled, {found.x0, found.y0, found.x1, found.y1});
            const an::FrameRect expected = far_row ? strip.at(0, 27, 360, 208) : found;
            EXPECT_EQ((Corners{static_cast<std::uint32_t>(e.x0), static_cast<std::uint32_t>(e.y0),
                               static_cast<std::uint32_t>(e.x1), static_cast<std::uint32_t>(e.y1)}),
                      corners(expected));
        }
    }
}

// A strip of colour negative on a light table whose lamp is brightest
// through its sprocket holes (see `strip_on_a_light_table`): the lit film's
// edge shows no light, the holes holding the brightest of it, yet the
// light past the strip's ends is the light the scan's reading found, and
// the frame ends at the film there. A strip of grey film so laid keeps
// the light, which only a mask tells from it.
TEST(DetectFrame, LightPastAStripsEndsThatTheScansReadingFoundLiesOutsideTheFrame) {
    const an::FrameRect colour = an::detect_frame(strip_on_a_light_table(film), an::FrameFilm::Negative);
    EXPECT_EQ(colour.x0, 15u);
    EXPECT_EQ(colour.x1, 285u);
    const an::FrameRect grey = an::detect_frame(strip_on_a_light_table({0.6f, 0.6f, 0.6f}), an::FrameFilm::Negative);
    EXPECT_EQ(grey.x0, 0u);
    EXPECT_EQ(grey.x1, 300u);
}

// Bare light round a holder turned on the light table, under a lamp that
// falls off to the right by a tenth: the scan's bare light read once gives
// the lines inside it, and past the holder's slant, as read each time.
TEST(BareLight, ReadOnceItBoundsTheLinesAsReadEachTime) {
    const std::size_t nx = 200, ny = 150;
    std::vector<float> values(nx * ny);
    for (std::size_t j = 0; j < ny; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            const float lamp = 1.0f - 0.1f * static_cast<float>(i) / static_cast<float>(nx - 1);
            const std::size_t left = 12 + j / 25;  // the holder's edge slants by six columns
            const bool in_holder = i >= left && i < 188 && j >= 10 && j < 140;
            const bool on_film = i >= left + 10 && i < 178 && j >= 20 && j < 130;
            values[j * nx + i] = lamp * (on_film ? 1.0f : in_holder ? 0.03f : 3.0f);
        }
    }
    const an::levels::Sampled s{values, nx, ny};
    const an::levels::BareLight light = an::levels::bare_light_of(s);
    EXPECT_EQ(light.light, an::levels::bare_light_level(s));
    EXPECT_EQ(light.lamp, an::levels::lamp_light_level(s));
    const an::levels::Extent bare = an::levels::inside_bare_light(s);
    EXPECT_EQ(an::levels::inside_bare_light(s, light), bare);
    EXPECT_NE(bare, (an::levels::Extent{0, 0, nx, ny}));
    EXPECT_EQ(an::levels::past_slanted_light(s, bare, light), an::levels::past_slanted_light(s, bare));
    EXPECT_EQ(an::levels::inside_slanted_light(s), an::levels::past_slanted_light(s, bare));
}

// The holder samples of every line, counted once under a holder level, its
// floor and the ceilings at the lines' ends, give each line's share over
// any stretch across as reading the samples of that stretch gives it: on a
// holder round dense film with a dark band, specks that are not finite and
// a negative zero, lines of 64 samples and more and fewer, each stretch
// from empty to whole.
TEST(HolderShares, CountedOnceTheyAreTheSharesReadOverEachStretch) {
    for (const auto& [nx, ny] : {std::pair<std::size_t, std::size_t>{130, 70}, {64, 129}, {40, 63}}) {
        std::vector<float> values(nx * ny);
        std::uint32_t state = 7u;
        for (std::size_t j = 0; j < ny; ++j) {
            for (std::size_t i = 0; i < nx; ++i) {
                state = state * 1664525u + 1013904223u;
                const float grain = 0.9f + 0.2f * static_cast<float>(state >> 8) / 16777216.0f;
                const bool holder = i < nx / 8 || i >= nx - nx / 8 || j < ny / 8 || j >= ny - ny / 8;
                const bool band = i >= nx / 2 && i < nx / 2 + 5;
                float v = grain * (holder ? 0.01f : band ? 0.012f : 0.4f);
                if ((state >> 4) % 97 == 0) v = std::numeric_limits<float>::quiet_NaN();
                if ((state >> 4) % 101 == 0) v = -0.0f;
                if ((state >> 4) % 103 == 0) v = std::numeric_limits<float>::infinity();
                values[j * nx + i] = v;
            }
        }
        const an::levels::Sampled s{values, nx, ny};
        for (const float floor : {0.0f, 0.009f}) {
            const an::levels::EndCeilings ceilings = an::levels::end_ceilings(s, 0.0125f);
            const an::levels::HolderCounts counts = an::levels::holder_counts(s, 0.0125f, floor, ceilings);
            for (const bool columns : {true, false}) {
                const std::size_t length = columns ? ny : nx;
                for (std::size_t start = 0; start <= length; start += 7) {
                    for (std::size_t end = start; end <= length;
                         end = end == length ? end + 1 : std::min(length, end + 5)) {
                        const an::levels::Span across{start, end};
                        const std::vector<float> read =
                            an::levels::holder_shares_under_ends(s, 0.0125f, columns, across, floor, ceilings);
                        const std::vector<float> counted =
                            an::levels::holder_shares_under_ends(counts, s, columns, across);
                        ASSERT_EQ(counted, read) << nx << " x " << ny << ", over " << start << ".." << end;
                    }
                }
            }
        }
    }
}

// Film base told once for every line gives each line read along a shear as
// film base where reading its samples one by one does: over a grid of base
// and picture with specks that are not finite, each shear up to the most
// turn either way, each line of both axes, the lines at the grid's sides
// read past it from the outermost.
TEST(BaseAlong, ToldOnceItReadsEachShearedLineAsReadSampleBySample) {
    const std::size_t nx = 150, ny = 90;
    std::vector<float> values(nx * ny);
    std::uint32_t state = 11u;
    for (std::size_t j = 0; j < ny; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            state = state * 1664525u + 1013904223u;
            const float u = static_cast<float>(state >> 8) / 16777216.0f;
            const bool base = (i + j / 12) % 37 < 9 || j % 29 < 6 || i % 41 < 4;
            float v = base ? 0.8f * (0.9f + 0.2f * u) : 0.1f + 0.6f * u;
            if ((state >> 4) % 89 == 0) v = std::numeric_limits<float>::quiet_NaN();
            values[j * nx + i] = v;
        }
    }
    const an::levels::Sampled s{values, nx, ny};
    const float base = 0.8f;
    const auto within = [&](std::size_t, std::size_t, float v) { return an::levels::within_base(v, base); };
    for (const bool columns : {true, false}) {
        const an::levels::LineCounts on_base(s, columns, within);
        const std::size_t lines = columns ? nx : ny;
        for (const an::levels::Span across : {an::levels::Span{0, columns ? ny : nx}, an::levels::Span{7, 61}}) {
            const std::size_t most_missed = an::levels::most_missed_of(across.length());
            const auto most = static_cast<std::ptrdiff_t>(an::levels::most_slant(across.length()));
            for (std::ptrdiff_t shift = -most; shift <= most; ++shift) {
                const std::vector<std::ptrdiff_t> offsets = an::levels::shear_offsets(across, shift);
                const std::vector<an::levels::ShearStretch> stretches = an::levels::shear_stretches(across, offsets);
                std::size_t found = 0;
                for (std::size_t line = 0; line < lines; ++line) {
                    const bool read = an::levels::is_base_along(s, base, columns, line, across, offsets, most_missed);
                    ASSERT_EQ(an::levels::is_base_along(on_base, lines, line, stretches, most_missed), read)
                        << (columns ? "column " : "row ") << line << ", shift " << shift;
                    found += read ? 1 : 0;
                }
                if (shift == 0) {
                    EXPECT_GT(found, 0u);
                }
            }
        }
    }
}

// The holed strip each way round, under each lamp's `fall`, each sample's
// channels multiplied by `gain(x, y, sideways, fall, sample)`: the frame
// still runs from the holes on one side to those on the other.
template <class Gain>
void expect_holes_outside_the_frame(std::initializer_list<float> falls, const Gain& gain) {
    for (const float fall : falls) {
        for (const bool sideways : {false, true}) {
            SCOPED_TRACE(std::string(sideways ? "the strip running down the scan" : "the strip running across") +
                         ", falling off by " + std::to_string(fall));
            const HoledStrip strip{sideways};
            img::Image im = strip.scan();
            for (std::uint32_t y = 0; y < im.height; ++y) {
                for (std::uint32_t x = 0; x < im.width; ++x) {
                    float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
                    const float k = gain(x, y, sideways, fall, p);
                    for (int ch = 0; ch < 3; ++ch) p[ch] *= k;
                }
            }
            const an::FrameRect expected = strip.at(0, 27, 360, 213);
            EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), corners(expected));
        }
    }
}

// The same strip under a lamp that lights the scan's middle most and falls
// off toward the strip's ends by up to a fifth, with a grain of 2 % up and
// down: the holes at the ends lie well under the middle ones, and the
// holes still lie outside the frame.
TEST(DetectFrame, SprocketHolesUnderALampBowingAlongTheStripLieOutsideTheFrame) {
    expect_holes_outside_the_frame({0.1f, 0.2f},
                                   [](std::uint32_t x, std::uint32_t y, bool sideways, float fall, const float*) {
                                       const float along = (static_cast<float>(sideways ? y : x) - 179.5f) / 179.5f;
                                       return (1.0f - fall * along * along) * grain_at(x, y);
                                   });
}

// The same strip under that lamp, falling off by up to 15 %, where its
// holes pass only a quarter more light than its film base (a clear grey
// base passes most of it): the holes at the strip's ends fall under the
// light's level halfway between the middle holes and the base, yet they
// are holes, and still lie outside the frame.
TEST(DetectFrame, SprocketHolesInAClearBaseUnderALampBowingAlongTheStripLieOutsideTheFrame) {
    const float film_sum = film.r + film.g + film.b;
    const float light_sum = bare_light.r + bare_light.g + bare_light.b;
    expect_holes_outside_the_frame(
        {0.1f, 0.15f}, [&](std::uint32_t x, std::uint32_t y, bool sideways, float fall, const float* p) {
            const float along = (static_cast<float>(sideways ? y : x) - 179.5f) / 179.5f;
            const bool hole = p[0] == bare_light.r && p[1] == bare_light.g && p[2] == bare_light.b;
            const float pale = hole ? 1.25f * film_sum / light_sum : 1.0f;
            return pale * (1.0f - fall * along * along) * grain_at(x, y);
        });
}

// The same strip with a dense picture that dips under and over the lit
// threshold band after band round a wide lit middle (a grey strip read
// from a file): no holder
// lies round the film, the dips are film, and the frame still runs from
// the holes on one side to those on the other.
TEST(DetectFrame, ADenseStripBetweenItsSprocketHolesIsOneFrame) {
    img::Image im = filled(360, 240, film);
    for (std::uint32_t y = 38; y < 202; ++y) {
        const float k = y >= 80 && y < 160 ? 0.08f : 0.04f + 0.012f * std::sin(0.4f * static_cast<float>(y));
        paint(im, {6, y, 354, y + 1}, {film.r * k, film.g * k, film.b * k});
    }
    for (std::uint32_t x = 4; x + 11 <= 360; x += 19) {
        paint(im, {x, 13, x + 11, 26}, bare_light);
        paint(im, {x, 214, x + 11, 227}, bare_light);
    }
    EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), (Corners{0, 27, 360, 213}));
}

// The same strip with a flat, dense sky along the top of its picture and
// edge print in its lower rebate as dense as the sky: film base along all
// of the scan's edges leaves no room for a holder, and the dense film is
// no holder however flat.
TEST(DetectFrame, AStripsDenseSkyAndEdgePrintAreNoHolder) {
    img::Image im = filled(360, 240, film);
    paint_picture(im, {6, 38, 354, 202});
    const Rgb densest{film.r * 0.01f, film.g * 0.01f, film.b * 0.01f};
    paint(im, {6, 38, 354, 60}, densest);
    for (std::uint32_t x = 4; x + 11 <= 360; x += 19) {
        paint(im, {x, 13, x + 11, 26}, bare_light);
        paint(im, {x, 214, x + 11, 227}, bare_light);
    }
    for (std::uint32_t x = 10; x + 30 <= 350; x += 50) paint(im, {x, 229, x + 30, 236}, densest);
    EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), (Corners{0, 27, 360, 213}));
}

// Touching frames in a black holder where the next frame past the gap is
// denser still, within twice the densest film: its texture tells it from a
// flat dense band, and the frame ends at the gap.
TEST(DetectFrame, ATexturedNextFrameDenserThanThisOneIsAPicture) {
    img::Image im = filled(300, 200, {0.0005f, 0.0005f, 0.0005f});
    paint(im, {32, 32, 300, 168}, film);
    paint_picture(im, {38, 38, 262, 162});
    for (std::uint32_t y = 38; y < 162; ++y) {
        for (std::uint32_t x = 38; x < 262; ++x) {
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            for (std::size_t k = 0; k < 3; ++k) p[k] *= 0.1f;
        }
        for (std::uint32_t x = 268; x < 300; ++x) {
            const float k = 0.002f + 0.0003f * static_cast<float>((7 * x + 3 * y) % 10);
            paint(im, {x, y, x + 1, y + 1}, {film.r * k, film.g * k, film.b * k});
        }
    }
    paint(im, {280, 0, 300, 32}, {0.0005f, 0.0005f, 0.0005f});
    paint(im, {280, 168, 300, 200}, {0.0005f, 0.0005f, 0.0005f});
    EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), (Corners{32, 32, 268, 168}));
}

// A slide in a black mount whose lower third is dark, under 2 % of the
// bright end yet far brighter than the mount: the dark picture reaching
// the mount is the slide's own and stays in the frame.
TEST(DetectFrame, ASlidesDarkPictureReachingItsMountIsKept) {
    img::Image im = filled(300, 200, {0.0005f, 0.0005f, 0.0005f});
    paint(im, {20, 20, 280, 180}, {0.5f, 0.45f, 0.4f});
    paint(im, {20, 126, 280, 180}, {0.006f, 0.006f, 0.006f});
    EXPECT_EQ(corners(an::detect_frame(im)), (Corners{20, 20, 280, 180}));
}

// A slide on a lamp's grey card, its picture inside a rim of unexposed
// film as dark as a holder, crossed by a band of the picture just as dark
// (a bridge's deck across it, a pole down it): the picture resumes past
// the band and ends at the rim again, so the band is the picture's own and
// the frame runs on over it to the rim.
TEST(DetectFrame, ADarkBandAcrossASlidesPictureDoesNotCutIt) {
    const Rgb card{0.03f, 0.03f, 0.03f};
    const Rgb rim{0.0005f, 0.0005f, 0.0005f};
    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "a deck across the picture" : "a pole down the picture");
        img::Image im = filled(300, 200, card);
        paint(im, {20, 20, 280, 180}, rim);
        paint_picture(im, {32, 32, 268, 168});
        paint(im, across ? an::FrameRect{32, 84, 268, 96} : an::FrameRect{110, 32, 122, 168}, rim);
        EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), (Corners{32, 32, 268, 168}));
    }
}

TEST(DetectFrame, ScatteredNanPixelsDoNotMoveTheFrame) {
    img::Image im = holder_scan();
    const float no_level = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t i = 0; i < im.data.size(); i += 3 * 97) im.data[i] = no_level;
    EXPECT_EQ(corners(an::detect_frame(im)), (Corners{70, 46, 834, 562}));
}

TEST(DetectFrame, TheLastStepIsCutAtTheImage) {
    // 1001 x 501: step 2; the last samples (1000, 500) plus the step reach past.
    img::Image im = filled(1001, 501, holder);
    paint(im, {300, 0, 1001, 501}, film);
    EXPECT_EQ(corners(an::detect_frame(im)), (Corners{300, 0, 1001, 501}));
}

TEST(DetectFrame, OddAndTinyImagesGiveTheWholeImage) {
    EXPECT_EQ(corners(an::detect_frame(img::Image{})), (Corners{0, 0, 0, 0}));
    EXPECT_EQ(corners(an::detect_frame(filled(1, 1, film))), (Corners{0, 0, 1, 1}));
    EXPECT_EQ(corners(an::detect_frame(filled(1, 1, {0, 0, 0}))), (Corners{0, 0, 1, 1}));
    EXPECT_EQ(corners(an::detect_frame(filled(3, 2, film))), (Corners{0, 0, 3, 2}));
    EXPECT_EQ(corners(an::detect_frame(filled(50, 30, {0, 0, 0}))), (Corners{0, 0, 50, 30}));
    const float no_level = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(corners(an::detect_frame(filled(50, 30, {no_level, no_level, no_level}))), (Corners{0, 0, 50, 30}));
}

// --- Holder trimming --------------------------------------------------------

constexpr Rgb trim_base{0.5f, 0.3f, 0.2f};  // holder level 0.05
constexpr Rgb trim_lit{0.4f, 0.3f, 0.3f};

TEST(TrimHolderEdges, RemovesDarkLinesButNoMoreThanEightPercent) {
    img::Image im = filled(100, 50, trim_lit);
    paint(im, {0, 0, 20, 50}, {0, 0, 0});     // 20 % holder on the left
    paint(im, {95, 0, 100, 50}, {0, 0, 0});   // 5 columns on the right
    paint(im, {0, 0, 100, 10}, {0, 0, 0});    // 10 rows at the top
    paint(im, {0, 48, 100, 50}, {0, 0, 0});   // 2 rows at the bottom
    // 8 of 100 columns, 4 of 50 rows at most.
    EXPECT_EQ(corners(an::trim_holder_edges(im, {0, 0, 100, 50}, trim_base)), (Corners{8, 4, 95, 48}));
}

TEST(TrimHolderEdges, ASideWithBareLightPastItKeepsItsDarkLines) {
    // The frame ends at row 10 and column 10; its first 3 rows and columns
    // are as dark as holder (a night sky). Past the top and the left lies
    // bare light, brighter than the film base; past the bottom and the
    // right, holder.
    img::Image im = filled(100, 60, trim_lit);
    paint(im, {0, 0, 100, 10}, {1.0f, 1.0f, 1.0f});
    paint(im, {0, 0, 10, 60}, {1.0f, 1.0f, 1.0f});
    paint(im, {10, 10, 100, 13}, {0, 0, 0});
    paint(im, {10, 10, 13, 60}, {0, 0, 0});
    paint(im, {90, 0, 100, 60}, {0, 0, 0});
    paint(im, {0, 50, 100, 60}, {0, 0, 0});
    const an::FrameRect frame{10, 10, 92, 52};
    EXPECT_EQ(corners(an::trim_holder_edges(im, frame, trim_base)), (Corners{10, 10, 90, 50}));
}

struct ShortFrame {
    std::uint32_t width, height;
    an::FrameRect expected;
};

TEST(TrimHolderEdges, AxesShorterThanThirteenPixelsStay) {
    const ShortFrame cases[] = {
        {12, 20, {0, 1, 12, 19}},  // columns alone; rows lose their one allowed line
        {13, 20, {1, 1, 12, 19}},
        {13, 12, {1, 0, 12, 12}},
        {12, 12, {0, 0, 12, 12}},
    };
    for (const ShortFrame& c : cases) {
        const img::Image dark = filled(c.width, c.height, {0, 0, 0});
        EXPECT_EQ(corners(an::trim_holder_edges(dark, {0, 0, c.width, c.height}, trim_base)), corners(c.expected))
            << c.width << " x " << c.height;
    }
}

TEST(TrimHolderEdges, ALineAtTheLevelIsFilm) {
    // Base sum 4: the level is exactly 0.05f * 4.
    const Rgb b{1.0f, 1.0f, 2.0f};
    const float level = 0.05f * 4.0f;
    img::Image im = filled(50, 20, trim_lit);
    paint(im, {0, 0, 1, 20}, {level, 0, 0});
    paint(im, {49, 0, 50, 20}, {std::nextafter(level, 0.0f), 0, 0});
    EXPECT_EQ(corners(an::trim_holder_edges(im, {0, 0, 50, 20}, b)), (Corners{0, 0, 49, 20}));
}

TEST(TrimHolderEdges, LinesAreSampledFromTheirFirstPixel) {
    // 800 wide: every second pixel of a line is read. Column 0 is dark on
    // even rows only, so it is holder when read from row 0 and film from row 1.
    img::Image im = filled(800, 40, trim_lit);
    for (std::uint32_t y = 0; y < 40; y += 2) paint(im, {0, y, 1, y + 1}, {0, 0, 0});
    EXPECT_EQ(an::trim_holder_edges(im, {0, 0, 800, 40}, trim_base).x0, 1u);
    EXPECT_EQ(an::trim_holder_edges(im, {0, 1, 800, 40}, trim_base).x0, 0u);
}

TEST(TrimHolderEdges, BaseChannelsCountAsAtLeastOneMillionth) {
    // A NaN or zero base still leaves a positive level: black lines go.
    img::Image im = filled(50, 50, trim_lit);
    paint(im, {0, 0, 2, 50}, {0, 0, 0});
    const float no_level = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(an::trim_holder_edges(im, {0, 0, 50, 50}, {no_level, 0.0f, -1.0f}).x0, 2u);
}

TEST(TrimHolderEdges, AFramePastTheImageIsCutToIt) {
    const img::Image im = filled(30, 20, trim_lit);
    EXPECT_EQ(corners(an::trim_holder_edges(im, {5, 0, 90, 70}, trim_base)), (Corners{5, 0, 30, 20}));
    EXPECT_EQ(corners(an::trim_holder_edges(im, {40, 25, 90, 70}, trim_base)), (Corners{30, 20, 30, 20}));
}

// --- Sampling grid ----------------------------------------------------------

struct GridCase {
    an::FrameRect rect;
    std::uint32_t step;
    std::size_t columns, rows;
};

TEST(SampleGrid, StepKeepsAboutOneAndAHalfMillionPositions) {
    const GridCase cases[] = {
        {{0, 0, 3000, 2000}, 2, 1500, 1000},  // 6,000,000 / 1,500,000 = 4
        {{0, 0, 1000, 1000}, 1, 1000, 1000},
        {{7, 3, 3008, 2004}, 3, 1001, 667},   // just over 4: the root rounds up
        {{0, 0, 1, 1}, 1, 1, 1},
        {{5, 5, 5, 9}, 1, 0, 4},              // empty
        {{10, 0, 5, 5}, 1, 0, 5},             // inverted
    };
    for (const GridCase& c : cases) {
        const an::SampleGrid g = an::sample_grid(c.rect);
        EXPECT_EQ(g.step(), c.step);
        EXPECT_EQ(an::sample_step(c.rect), c.step);
        EXPECT_EQ(g.columns(), c.columns);
        EXPECT_EQ(g.rows(), c.rows);
        EXPECT_EQ(g.size(), c.columns * c.rows);
    }
    EXPECT_EQ(an::sample_grid({0, 0, 3000, 2000}).size(), 1500000u);
}

TEST(SampleGrid, WalksRowsOuterFromTheCorner) {
    std::vector<an::GridPosition> seen;
    for (const an::GridPosition p : an::sample_grid({5, 7, 8, 9})) seen.push_back(p);
    const std::vector<an::GridPosition> expected = {{5, 7}, {6, 7}, {7, 7}, {5, 8}, {6, 8}, {7, 8}};
    EXPECT_EQ(seen, expected);

    const an::SampleGrid empty = an::sample_grid({5, 5, 5, 9});
    EXPECT_TRUE(empty.begin() == empty.end());
}

TEST(SampleGrid, StepsStayInsideTheRectangle) {
    const an::FrameRect r{101, 50, 2551, 1275};  // 2450 x 1225: step 2
    const an::SampleGrid g = an::sample_grid(r);
    ASSERT_EQ(g.step(), 2u);
    std::size_t n = 0;
    an::GridPosition last;
    for (const an::GridPosition p : g) {
        ASSERT_TRUE(p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1);
        ASSERT_EQ((p.x - r.x0) % 2, 0u);
        last = p;
        ++n;
    }
    EXPECT_EQ(n, g.size());
    EXPECT_EQ(last, (an::GridPosition{2549, 1274}));
}

// A held film read off the sampled grid, as the frame's four numbers.
Corners held_corners(const std::vector<float>& values, std::size_t nx, std::size_t ny, float holder_level) {
    const an::levels::Sampled sampled{values, nx, ny};
    const std::optional<an::levels::Extent> held =
        an::levels::held_extent(sampled, an::levels::Holder{holder_level, false, 0.0f, std::nullopt});
    if (!held) return {0, 0, 0, 0};
    return {static_cast<std::uint32_t>(held->x0), static_cast<std::uint32_t>(held->y0),
            static_cast<std::uint32_t>(held->x1), static_cast<std::uint32_t>(held->y1)};
}

// A slide's strip, its rebates of unexposed film along the top and bottom
// the darkest of the scan, its picture (a clear sky along its top) dark
// along both ends and the bottom: walls flat as a holder and darker than
// the holder's level, but lighter than the rebates running across their
// ends. The walls are the picture's, and the film is not cut at them.
TEST(HeldExtent, ASlidesDarkWallsLighterThanItsRebatesAreItsPicture) {
    constexpr std::size_t nx = 300, ny = 200;
    constexpr float rebate = 0.01f, wall = 0.013f;
    std::vector<float> values(nx * ny, rebate);
    for (std::size_t j = 16; j < 184; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            const bool walls = i < 36 || i >= 264 || j >= 160;
            const float picture = j < 20 ? 0.3f
                                         : 0.2f + 0.1f * std::sin(0.37f * static_cast<float>(i)) *
                                                      std::cos(0.23f * static_cast<float>(j));
            values[j * nx + i] = walls ? wall : picture;
        }
    }
    EXPECT_EQ(held_corners(values, nx, ny, 0.016f), (Corners{0, 16, 300, 184}));
}

// The film a slide's black rim holds, read on the grid: a night picture
// whose lower half lies darker than the holder's level yet well over the
// rim, crossed by a deck as black as the rim, and past the picture's
// lower rim the next frame's sliver, as dark as that half. The dark half
// is picture, the deck a band of it (film resumes past it and meets the
// rim again, with film past that once more), and the film runs on to the
// rim past the picture.
TEST(HeldExtent, ANightPicturesDeckAndShadowsAreItsOwn) {
    constexpr std::size_t nx = 200, ny = 150;
    constexpr float rim = 0.01f, shadow = 0.0118f;
    std::vector<float> values(nx * ny, rim);
    const auto at = [&](std::size_t i, std::size_t j) -> float& { return values[j * nx + i]; };
    for (std::size_t j = 10; j < 110; ++j) {
        for (std::size_t i = 10; i < 190; ++i) {
            const float ripple = 1.0f + 0.01f * std::sin(0.7f * static_cast<float>(i + 3 * j));
            at(i, j) = j < 60 ? 0.2f + 0.1f * std::sin(0.37f * static_cast<float>(i)) : shadow * ripple;
        }
    }
    for (std::size_t j = 70; j < 76; ++j)
        for (std::size_t i = 10; i < 190; ++i) at(i, j) = rim;
    for (std::size_t j = 118; j < ny; ++j)
        for (std::size_t i = 10; i < 190; ++i) at(i, j) = shadow;
    EXPECT_EQ(held_corners(values, nx, ny, 0.0125f), (Corners{10, 10, 190, 110}));
}

// A strip in a holder told at the scan's edges, turned on the scanner by
// `slope` (the far end of a line that many lines from its near end), under
// a lamp that falls off toward the far corner by `fall`, read on the grid
// through a tone curve of `power`: the holder along the left, the right
// and the top, the frame (its rebate 10 lines wide round a textured
// picture, a dense pole down the picture darker than the holder's level
// but above its floor), then a bar of the holder 6 lines across the strip
// and the next frame past it, running off the scan's bottom edge.
std::vector<float> turned_strip_past_a_bar(std::size_t nx, std::size_t ny, float slope, float fall, float power) {
    std::vector<float> values(nx * ny);
    const float cx = static_cast<float>(nx) / 2.0f, cy = static_cast<float>(ny) / 2.0f;
    for (std::size_t j = 0; j < ny; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            const float x = static_cast<float>(i) - cx, y = static_cast<float>(j) - cy;
            const float u = x + slope * y + cx, v = y - slope * x + cy;  // along and down the strip
            const float texture = std::sin(0.37f * u) * std::cos(0.23f * v);
            float level = 1.0f;  // the film base
            if (u < 12.0f || u >= 288.0f || v < 12.0f || (v >= 182.0f && v < 188.0f)) {
                level = 0.01f;  // the holder and its bar
            } else if (u >= 22.0f && u < 278.0f && ((v >= 22.0f && v < 172.0f) || v >= 198.0f)) {
                level = v < 172.0f && u >= 190.0f && u < 214.0f ? 0.008f : 0.25f + 0.1f * texture;
            }
            const float lamp = 1.0f - 0.5f * fall *
                                          (static_cast<float>(i) / static_cast<float>(nx) +
                                           static_cast<float>(j) / static_cast<float>(ny));
            const float grain = grain_at(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
            values[j * nx + i] = std::pow(level * lamp * grain, power);
        }
    }
    return values;
}

// The bar between two frames of a strip turned on the scanner slants over
// more lines of the grid than it takes, and no straight line lies full
// along it; read along the turn it is as full as the holder at the scan's
// edges. The frame ends at the bar, past its bottom rebate, not at the
// scan's edge past the next frame; a dense pole down its picture does not
// cut it. Under a lamp falling off toward a corner, read through a file's
// tone curve, no line of the rebates lies flat as it stands; with the
// lamp's fall taken out they are film base along the holder's inner edge,
// and the frame ends at the bar all the same.
TEST(HeldExtent, ATurnedStripEndsAtTheBarBeforeTheNextFrame) {
    struct Case {
        float slope, fall, power;
    };
    constexpr std::size_t nx = 300, ny = 240;
    const Case cases[] = {{0.0f, 0.0f, 1.0f},   {0.025f, 0.0f, 1.0f}, {-0.025f, 0.0f, 1.0f}, {0.04f, 0.0f, 1.0f},
                          {-0.04f, 0.0f, 1.0f}, {0.0f, 0.3f, 2.2f},   {-0.025f, 0.3f, 2.2f}, {0.04f, 0.3f, 2.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slope " << c.slope << ", lamp falling by " << c.fall << ", power "
                                        << c.power);
        const std::vector<float> values = turned_strip_past_a_bar(nx, ny, c.slope, c.fall, c.power);
        const an::levels::Sampled s{values, nx, ny};
        const float holder = std::pow(0.012f, c.power), floor = std::pow(0.005f, c.power);
        const std::optional<an::levels::Extent> held =
            an::levels::held_extent(s, an::levels::Holder{holder, false, floor, an::levels::FrameSide::Bottom});
        ASSERT_TRUE(held);
        // Within half the lines the most turn here slants each side over
        // (some 10 down the strip's ends, 12 across it).
        EXPECT_NEAR(static_cast<double>(held->x0), 12.0, 5.0);
        EXPECT_NEAR(static_cast<double>(held->x1), 288.0, 5.0);
        EXPECT_NEAR(static_cast<double>(held->y0), 12.0, 6.0);
        EXPECT_GE(held->y1, 172u);  // the picture's bottom
        EXPECT_LE(held->y1, 188u);  // the bar's
    }
}

// What the strip's rebates let through at `along`, `across` on the strip,
// fogged in blotches about a fifth of the scan across, by 0.03 to 0.3 in
// log10 (the film between the holes blotchy and denser than the picture's
// clearest film), the holes' light untouched.
float fogged_rebate(std::uint32_t along, std::uint32_t across, bool hole) {
    const bool rebate = across < 38 || across >= 202;
    if (!rebate || hole) return 1.0f;
    const float u = 40.0f * static_cast<float>(along) / 360.0f;
    const float v = 40.0f * static_cast<float>(across) / 360.0f;
    const float blotch =
        0.5f * (std::sin(0.8f * u + 0.3f) * std::sin(0.6f * v + 1.1f) + std::sin(0.31f * u - 0.47f * v));
    return std::pow(10.0f, -0.3f * (0.55f + 0.45f * blotch));
}

// The strip's rebates fogged in blotches, under a lamp that falls off along
// the strip by a fifth, too: the holes still lie outside the frame.
TEST(DetectFrame, SprocketHolesInFoggedRebatesLieOutsideTheFrame) {
    expect_holes_outside_the_frame(
        {0.0f, 0.2f}, [](std::uint32_t x, std::uint32_t y, bool sideways, float fall, const float* p) {
            const std::uint32_t along = sideways ? y : x, across = sideways ? x : y;
            const float k = 1.0f - fall * static_cast<float>(along) / 359.0f;
            return k * fogged_rebate(along, across, p[0] == bare_light.r);
        });
}

// The same fogged strip under a lamp that falls off across it, from one row
// of holes to the other, by up to a half: the holes along the dim side read
// little over half the bright side's, and still lie outside the frame.
TEST(DetectFrame, SprocketHolesInFoggedRebatesUnderALampFallingAcrossLieOutsideTheFrame) {
    expect_holes_outside_the_frame(
        {0.3f, 0.45f}, [](std::uint32_t x, std::uint32_t y, bool sideways, float fall, const float* p) {
            const std::uint32_t along = sideways ? y : x, across = sideways ? x : y;
            const float k = 1.0f - fall * static_cast<float>(across) / 239.0f;
            return k * grain_at(x, y) * fogged_rebate(along, across, p[0] == bare_light.r);
        });
}

// Clear posts of a fence along both of a picture's sides, evenly spaced on
// dense film, as clear as the picture's clearest film in its middle: no
// holes, and the frame keeps them.
TEST(DetectFrame, ClearPostsNoClearerThanThePictureAreNoHoles) {
    img::Image im = filled(360, 240, {film.r * 0.05f, film.g * 0.05f, film.b * 0.05f});
    paint_picture(im, {0, 60, 360, 180});
    paint(im, {150, 100, 210, 140}, film);
    for (std::uint32_t x = 4; x + 11 <= 360; x += 19) {
        paint(im, {x, 13, x + 11, 26}, film);
        paint(im, {x, 214, x + 11, 227}, film);
    }
    EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), (Corners{0, 0, 360, 240}));
}

// A slide on `outside`, read as a negative: its unexposed rebate, dense
// film out to `ring`'s outer edge, round a night picture whose top
// `flat_sky` rows lie flat at their own level, all under the film's grain.
img::Image night_slide(const Rgb& outside, const an::FrameRect& ring, const an::FrameRect& picture,
                       std::uint32_t flat_sky) {
    constexpr Rgb dense{0.0008f, 0.0008f, 0.0008f};
    img::Image im = filled(300, 200, outside);
    paint(im, ring, dense);
    for (std::uint32_t y = picture.y0; y < picture.y1; ++y) {
        for (std::uint32_t x = picture.x0; x < picture.x1; ++x) {
            const float k = y < picture.y0 + flat_sky
                                ? 0.0011f
                                : 0.0016f + 0.0007f * std::sin(0.37f * static_cast<float>(x)) *
                                                std::cos(0.23f * static_cast<float>(y));
            paint(im, {x, y, x + 1, y + 1}, {k, k, k});
        }
    }
    for (std::uint32_t y = 0; y < 200; ++y)
        for (std::uint32_t x = 0; x < 300; ++x)
            for (int ch = 0; ch < 3; ++ch) im.data[(std::size_t{y} * 300 + x) * 3 + ch] *= grain_at(x, y);
    return im;
}

// A slide read as a negative: its unexposed rebate is the densest film in
// the scan, flat round a night picture whose own dark parts lie just above
// it (a sky flat at its own level along the top), so that the scan's levels
// hold no holder apart from the film, inside a grey card that lets some
// light through. The frame ends at the picture, inside the
// rebate. A negative's white backdrop, flat and dense along both sides of
// its picture, is the picture's own and stays.
TEST(DetectFrame, ASlidesRebateReadAsANegativeLiesOutsideTheFrame) {
    struct Case {
        const char* what;
        Rgb outside;         // the scan past the dense film
        an::FrameRect ring;  // the dense film, out to its outer edge
        an::FrameRect picture;
        bool flat_sky;  // the picture's top rows flat at their own level
        an::FrameRect want;
    };
    constexpr Rgb card{0.03f, 0.03f, 0.03f}, dense{0.0008f, 0.0008f, 0.0008f};
    constexpr Rgb black_holder{0.00005f, 0.00005f, 0.00005f};
    const Case cases[] = {
        {"a slide on a grey card", card, {20, 20, 280, 180}, {32, 32, 268, 168}, false, {32, 32, 268, 168}},
        {"a slide under a flat night sky", card, {20, 20, 280, 180}, {32, 32, 268, 168}, true, {32, 32, 268, 168}},
        {"a negative's backdrop", dense, {0, 0, 300, 200}, {60, 0, 240, 200}, false, {0, 0, 300, 200}},
        // A black holder standing apart from the film round it: the film it
        // holds is the rebate round the picture, no film to keep.
        {"a slide in a black holder", black_holder, {20, 20, 280, 180}, {32, 32, 268, 168}, false,
         {32, 32, 268, 168}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const img::Image im = night_slide(c.outside, c.ring, c.picture, c.flat_sky ? 16 : 0);
        EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), corners(c.want));
    }
}

// Film cut at its edges, read on the grid: its film base runs 20 lines
// along every side, and inside it a dark room's walls and floor (the clear
// film of the picture's black, a level of its own under the base) along the
// left, the right and the bottom. Along three sides they read as a rebate
// with light past it, but along the top the same level meets the picture
// directly, as wide as along the bottom: it is the film's base all round,
// and the film stays whole. Film on a light table running off the scan at
// its top, light past its rebates on the other three sides, still ends at
// them. Read as made and through a file's tone curve.
TEST(LightPastRebate, ABaseAlongTheFourthSideAsBrightAsTheLightIsTheFilms) {
    struct Case {
        const char* what;
        bool dark_room;  // else film on a light table, cut off by the scan at its top
        an::levels::Extent want;
    };
    const Case cases[] = {{"a dark room on film cut at its edges", true, {0, 0, 300, 200}},
                          {"film on a light table running off the scan at its top", false, {20, 0, 280, 180}}};
    for (const Case& c : cases) {
        for (const float power : {1.0f, 2.2f}) {
            SCOPED_TRACE(std::string(c.what) + (power == 1.0f ? ", as made" : ", read from a file"));
            std::vector<float> values(std::size_t{300} * 200);
            for (std::uint32_t y = 0; y < 200; ++y) {
                for (std::uint32_t x = 0; x < 300; ++x) {
                    const float picture =
                        0.8f + 0.4f * std::sin(0.37f * static_cast<float>(x)) * std::cos(0.23f * static_cast<float>(y));
                    const bool outer = x < 20 || x >= 280 || y >= 180 || (c.dark_room && y < 20);
                    const bool inner = x < 40 || x >= 260 || y >= 160;
                    float v = picture;
                    if (outer) v = 2.4f;  // the film base, or bare light past the film
                    else if (inner) v = c.dark_room ? 1.4f : 1.9f;  // the walls, or the rebate
                    values[std::size_t{y} * 300 + x] = std::pow(v * grain_at(x, y), power);
                }
            }
            const an::levels::Sampled s{values, 300, 200};
            EXPECT_EQ(an::levels::inside_light_past_rebate(s, {0, 0, 300, 200}), c.want);
        }
    }
}

// A slide's strip on a grey card, read on the grid: sprocket holes part its
// rebates along the top and bottom into an outer band, a little denser, and
// an inner one at the same level. The picture begins past the inner band.
TEST(DenseRing, EndsPastTheRebateInsideTheSprocketHoles) {
    std::vector<float> values(std::size_t{300} * 200);
    for (std::uint32_t y = 0; y < 200; ++y) {
        for (std::uint32_t x = 0; x < 300; ++x) {
            const std::uint32_t from_edge = std::min(y, 199 - y);
            float v = 0.0024f;  // the rebate
            if (x < 10 || x >= 290) v = 0.09f;  // the card
            else if (from_edge < 10) v = 0.00225f;
            else if (from_edge < 20 && (x - 10) % 20 < 16) v = 7.5f;  // a hole's bare light
            else if (x >= 30 && x < 270 && y >= 40 && y < 160)
                v = 0.0048f + 0.0021f * std::sin(0.37f * static_cast<float>(x)) * std::cos(0.23f * static_cast<float>(y));
            values[std::size_t{y} * 300 + x] = v * grain_at(x, y);
        }
    }
    const an::levels::Sampled s{values, 300, 200};
    EXPECT_EQ(an::levels::inside_dense_ring(s, {10, 0, 290, 200}), (an::levels::Extent{30, 40, 270, 160}));
}

// A slide on a grey card read as a negative, its picture's sky flat at its
// own level far under the picture's clearest film, however deep under the
// black rim: a flat band that dim is no rebate under a lamp (no lamp falls
// toward it across the frame), and the flat rows and columns of the picture
// below it are no other rebate and gap, so the slide stays whole.
TEST(DetectFrame, ASlideUnderADeepFlatNightSkyStaysWhole) {
    constexpr Rgb card{0.03f, 0.03f, 0.03f};
    for (const std::uint32_t sky : {16u, 20u, 24u, 27u, 30u}) {
        SCOPED_TRACE(sky);
        const img::Image im = night_slide(card, {20, 20, 280, 180}, {32, 32, 268, 168}, sky);
        EXPECT_EQ(corners(an::detect_frame(im, an::FrameFilm::Negative)), corners(an::FrameRect{32, 32, 268, 168}));
    }
}

// Read on the grid, as made and through a file's tone curve: film on a
// light table whose straight edge along its left and right sides falls
// half way across a line of the grid, which takes in some of the light and
// some of the rebate, ends at its rebates all the same (the top and bottom
// tell the share of the light its base passes). A dark print's white
// border, its picture flat and dark along the top and the right (the right
// with such a line), is no light past film: no other side tells a share,
// and the print stays whole.
TEST(LightPastRebate, AStraightEdgeInsideALineOfTheGridEndsTheFilmWhereOtherSidesTellItsBase) {
    struct Case {
        const char* what;
        bool print;
        an::levels::Extent want;
    };
    const Case cases[] = {{"film on a light table", false, {20, 20, 280, 180}},
                          {"a dark print's white border", true, {0, 0, 300, 200}}};
    for (const Case& c : cases) {
        for (const float power : {1.0f, 2.2f}) {
            SCOPED_TRACE(std::string(c.what) + (power == 1.0f ? ", as made" : ", read from a file"));
            const float light = c.print ? 2.0f : 2.4f, edge = c.print ? 0.23f : 1.9f;
            std::vector<float> values(std::size_t{300} * 200);
            for (std::uint32_t y = 0; y < 200; ++y) {
                for (std::uint32_t x = 0; x < 300; ++x) {
                    const float texture = std::sin(0.37f * static_cast<float>(x)) * std::cos(0.23f * static_cast<float>(y));
                    float v = c.print ? 0.3f + 0.2f * texture : 0.8f + 0.5f * texture;  // the picture
                    const bool inner = c.print ? y < 40 || x >= 260 : x < 40 || x >= 260 || y < 40 || y >= 160;
                    if (inner) v = edge;  // the rebate, or the print's flat dark edge
                    if (x < 20 || x >= 280 || y < 20 || y >= 180) v = light;
                    // The edge half way across a line.
                    if ((x == 279 || (!c.print && x == 20)) && y >= 20 && y < 180) v = 0.5f * (light + edge);
                    values[std::size_t{y} * 300 + x] = std::pow(v * grain_at(x, y), power);
                }
            }
            const an::levels::Sampled s{values, 300, 200};
            EXPECT_EQ(an::levels::inside_light_past_rebate(s, {0, 0, 300, 200}), c.want);
        }
    }
}

// Film on a light table under a lamp that falls off from the middle toward
// the corners, read on the grid as made and through a file's tone curve,
// with coarse grain: its picture's black sign across the middle is clear
// film at the base's level, lit brighter there than the rebates along the
// sides, and read at its clearest tenth the grain lifts it further. The
// rebates, read at their own clearest tenth, are still the film's clearest,
// and the film ends at them.
TEST(LightPastRebate, ARebateUnderAFallingLampIsAsClearAsThePicturesClearFilm) {
    for (const float power : {1.0f, 2.2f}) {
        SCOPED_TRACE(power == 1.0f ? "as made" : "read from a file");
        std::vector<float> values(std::size_t{300} * 200);
        for (std::uint32_t y = 0; y < 200; ++y) {
            for (std::uint32_t x = 0; x < 300; ++x) {
                const float dx = (static_cast<float>(x) - 150.0f) / 150.0f, dy = (static_cast<float>(y) - 100.0f) / 100.0f;
                const float lamp = 1.0f - 0.08f * (dx * dx + dy * dy);
                const float texture = std::sin(0.37f * static_cast<float>(x)) * std::cos(0.23f * static_cast<float>(y));
                float v = 0.6f + 0.3f * texture;  // the picture
                if (y >= 85 && y < 115) v = 1.9f;  // the sign
                if (x < 40 || x >= 260 || y < 40 || y >= 160) v = 1.9f;  // the rebate
                if (x < 20 || x >= 280 || y < 20 || y >= 180) v = 2.6f;  // bare light
                const float grain = 1.0f + 2.0f * (grain_at(x, y) - 1.0f);
                values[std::size_t{y} * 300 + x] = std::pow(v * lamp * grain, power);
            }
        }
        const an::levels::Sampled s{values, 300, 200};
        EXPECT_EQ(an::levels::inside_light_past_rebate(s, {0, 0, 300, 200}), (an::levels::Extent{20, 20, 280, 180}));
    }
}

// Film on a light table, read on the grid as made and through a file's tone
// curve: its rebates 20 lines wide, those along the top and bottom parted by
// sprocket holes (bare light, as the light past the film), fogged in smooth
// blotches by 0.04 to 0.4 in log10 along some sides, so that no flat share
// of the light passes there and their clearest tenth lies well under the
// base along the unfogged sides. A fogged rebate is film base made denser,
// never clearer, thin in places and smooth along the side within the base's
// grain: the film ends at the light on every side.
TEST(LightPastRebate, AFoggedRebateBesideSprocketHolesEndsTheFilmAtTheLight) {
    struct Case {
        const char* what;
        std::array<bool, 4> fogged;  // left, right, top, bottom
    };
    const Case cases[] = {{"fogged but along the right", {true, false, true, true}},
                          {"fogged along the left", {true, false, false, false}},
                          {"fogged along the top and bottom", {false, false, true, true}}};
    for (const Case& c : cases) {
        for (const float power : {1.0f, 2.2f}) {
            SCOPED_TRACE(std::string(c.what) + (power == 1.0f ? ", as made" : ", read from a file"));
            std::vector<float> values(std::size_t{300} * 200);
            for (std::uint32_t y = 0; y < 200; ++y) {
                for (std::uint32_t x = 0; x < 300; ++x) {
                    const float texture =
                        std::sin(0.37f * static_cast<float>(x)) * std::cos(0.23f * static_cast<float>(y));
                    float v = 0.8f + 0.5f * texture;  // the picture
                    const std::array<bool, 4> in{x < 40, x >= 260, y < 50, y >= 150};
                    for (std::size_t k = 0; k < 4; ++k) {
                        if (!in[k]) continue;
                        v = 1.9f;  // the rebate
                        const float blotch = std::sin(0.09f * static_cast<float>(x) + 0.13f * static_cast<float>(y));
                        if (c.fogged[k]) v *= std::pow(10.0f, -0.4f * (0.55f + 0.45f * blotch));
                        break;
                    }
                    // The sprocket holes, 12 lines long with 8 between.
                    const bool hole_row = (y >= 28 && y < 42) || (y >= 158 && y < 172);
                    if (hole_row && x >= 24 && x < 276 && (x - 24) % 20 < 12) v = 2.4f;
                    if (x < 20 || x >= 280 || y < 20 || y >= 180) v = 2.4f;  // bare light
                    values[std::size_t{y} * 300 + x] = std::pow(v * grain_at(x, y), power);
                }
            }
            const an::levels::Sampled s{values, 300, 200};
            EXPECT_EQ(an::levels::inside_light_past_rebate(s, {0, 0, 300, 200}),
                      (an::levels::Extent{20, 20, 280, 180}));
        }
    }
}

}  // namespace
