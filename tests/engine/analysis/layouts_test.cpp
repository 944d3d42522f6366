// The analysis over a table of scan layouts made from the shared photos: a
// negative that shows film base or a holder is framed, cut to its picture
// and guessed as what it is; a picture cut to itself keeps all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/guess.hpp"
#include "engine/analysis/measure.hpp"
#include "engine/analysis/negative.hpp"
#include "engine/convert/chain.hpp"
#include "engine/core/parallel.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/settings/settings.hpp"
#include "scan_layouts.hpp"
#include "support/testdata.hpp"

namespace an = corvel_engine::analysis;
namespace geo = corvel_engine::geometry;
namespace img = corvel_engine::image;
namespace st = corvel_engine::settings;
namespace sl = scan_layouts;

namespace {

constexpr std::uint32_t picture_edge = 240;

std::vector<sl::Layout> held_layouts(sl::Film film) {
    std::vector<sl::Layout> out;
    const auto add = [&](sl::Layout l) {
        l.film = film;
        out.push_back(l);
    };
    // Holders from black to one that lets 2 % through.
    for (const float t : {0.0005f, 0.004f, 0.01f, 0.02f}) add({.holder = t});
    // A light table round the holder: on every side, and on one to three.
    for (const std::array<bool, 4> lit : {std::array{true, true, true, true}, std::array{true, false, false, false},
                                          std::array{false, false, true, true}, std::array{true, true, false, true}}) {
        add({.holder = 0.004f, .light = lit});
        add({.holder = 0.02f, .light = lit});
    }
    // A holder bar and a sliver of the next frame, on each side.
    const sl::Side sides[] = {sl::Side::Right, sl::Side::Left, sl::Side::Bottom, sl::Side::Top};
    const float slivers[] = {0.03f, 0.06f, 0.1f, 0.15f, 0.2f, 0.3f};
    for (std::size_t i = 0; i < std::size(slivers); ++i) {
        add({.holder = 0.004f, .next_side = sides[i % 4], .next = sl::Next::Bar, .next_share = slivers[i]});
        add({.holder = 0.015f, .next_side = sides[(i + 1) % 4], .next = sl::Next::Bar, .next_share = slivers[i]});
    }
    // Frames touching on the strip: only the film gap, then the next picture.
    const float gaps[] = {0.02f, 0.03f, 0.04f, 0.02f, 0.03f, 0.04f};
    const float nexts[] = {0.06f, 0.09f, 0.15f, 0.2f, 0.3f, 0.1f};
    for (std::size_t i = 0; i < std::size(gaps); ++i) {
        add({.holder = i % 2 == 0 ? 0.004f : 0.02f,
             .next_side = sides[i % 4],
             .next = sl::Next::Touching,
             .next_share = nexts[i],
             .gap = gaps[i]});
    }
    // Rebates of every width, in a holder and on film reaching the scan's edges.
    for (const float r : {0.05f, 0.08f, 0.12f, 0.16f}) {
        add({.holder = 0.004f, .rebate_across = r});
        add({.holder = -1.0f, .rebate_across = r});
    }
    // A turned scan, and scans two stops dark and bright.
    add({.holder = 0.004f, .turn_degrees = 1.5f});
    add({.holder = 0.004f, .light = {true, true, true, true}, .turn_degrees = -1.5f});
    add({.holder = 0.004f, .exposure = 0.25f});
    add({.holder = 0.004f, .exposure = 4.0f});
    return out;
}

std::vector<sl::Layout> picture_only_layouts(sl::Film film) {
    std::vector<sl::Layout> out;
    const auto add = [&](sl::Band band, float share) {
        out.push_back({.film = film,
                       .holder = -1.0f,
                       .rebate_across = 0.0f,
                       .rebate_along = 0.0f,
                       .band = band,
                       .band_share = share});
    };
    for (const float share : {0.1f, 0.2f, 0.3f}) {
        add(sl::Band::Top, share);
        add(sl::Band::Left, share);
    }
    add(sl::Band::Ragged, 0.2f);
    add(sl::Band::LowerThird, 0.0f);
    add(sl::Band::None, 0.0f);
    return out;
}

st::FilmType type_of(sl::Film film) {
    return film == sl::Film::Colour ? st::FilmType::ColorNegative : st::FilmType::BlackAndWhite;
}

struct Outcome {
    bool framed = false;  // the crop is the picture, within a few pixels
    bool whole = false;   // the crop keeps the whole picture
    bool typed = false;   // the guess names the film
    bool inverted = false;
    std::string crop;
};

Outcome judge(const sl::Made& m, sl::Film film) {
    Outcome o;
    const an::FilmGuess guess = an::guess_film(m.image, false);
    o.typed = guess.film_type == type_of(film);
    o.inverted = guess.film_type == st::FilmType::ColorNegative || guess.film_type == st::FilmType::BlackAndWhite;

    st::ConversionSettings s;
    s.film_type = type_of(film);
    const an::Analysis a = an::analyze(m.image, s);
    const st::CropRect r = geo::effective_crop(s, a, m.image.width, m.image.height).value_or(st::CropRect{0, 0, 1, 1});
    const auto w = static_cast<float>(m.image.width), h = static_cast<float>(m.image.height);
    const float x0 = r.x0 * w, y0 = r.y0 * h, x1 = r.x1 * w, y1 = r.y1 * h;
    char text[96];
    std::snprintf(text, sizeof text, "crop (%.0f, %.0f)-(%.0f, %.0f) of %ux%u", x0, y0, x1, y1, m.image.width,
                  m.image.height);
    o.crop = text;
    const auto& in = m.picture_inner;
    const auto& out = m.picture_outer;
    // A few pixels in from the picture's edge, and nothing of what lies past it.
    const float sx = std::max(5.0f, 0.02f * static_cast<float>(out.x1 - out.x0));
    const float sy = std::max(5.0f, 0.02f * static_cast<float>(out.y1 - out.y0));
    const float past = 1.5f;
    o.framed = x0 >= static_cast<float>(out.x0) - past && y0 >= static_cast<float>(out.y0) - past &&
               x1 <= static_cast<float>(out.x1) + past && y1 <= static_cast<float>(out.y1) + past &&
               x0 <= static_cast<float>(in.x0) + sx && y0 <= static_cast<float>(in.y0) + sy &&
               x1 >= static_cast<float>(in.x1) - sx && y1 >= static_cast<float>(in.y1) - sy;
    // The whole picture, but the half per cent a detected frame gives up.
    const float kx = 0.006f * w + 1.0f, ky = 0.006f * h + 1.0f;
    o.whole = x0 <= static_cast<float>(in.x0) + kx && y0 <= static_cast<float>(in.y0) + ky &&
              x1 >= static_cast<float>(in.x1) - kx && y1 >= static_cast<float>(in.y1) - ky;
    return o;
}

struct Tally {
    int tried = 0, right = 0, uninverted = 0;
};

void run_table(const char* model_name, const sl::FilmModel& model) {
    const auto photos = sl::photos(orvane_test::testdata("photos"), picture_edge);
    if (photos.empty()) ORVANE_SKIP_WITHOUT_TESTDATA("the shared photos are not present");

    struct Case {
        sl::Layout layout;
        std::size_t photo;
        bool held;
    };
    std::vector<Case> cases;
    for (const sl::Film film : {sl::Film::Colour, sl::Film::Mono}) {
        for (std::size_t p = 0; p < photos.size(); ++p) {
            for (const auto& l : held_layouts(film)) cases.push_back({l, p, true});
            for (const auto& l : picture_only_layouts(film)) cases.push_back({l, p, false});
        }
    }
    std::vector<Outcome> outcomes(cases.size());
    corvel_engine::parallel::for_rows(cases.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const Case& c = cases[i];
            outcomes[i] = judge(sl::make(photos[c.photo], c.layout, model), c.layout.film);
        }
    });

    // Held: framed and typed. Cut to the picture: colour whole and typed,
    // black and white whole.
    Tally held[2], cut[2];
    std::vector<std::string> wrong;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        const auto f = static_cast<std::size_t>(c.layout.film);
        Tally& t = c.held ? held[f] : cut[f];
        const bool right = c.held                              ? o.framed && o.typed
                           : c.layout.film == sl::Film::Colour ? o.whole && o.typed
                                                               : o.whole;
        ++t.tried;
        t.right += right ? 1 : 0;
        t.uninverted += c.held && !o.inverted ? 1 : 0;
        if (!right) {
            wrong.push_back("photo " + std::to_string(c.photo + 1) + ", " + sl::name_of(c.layout) + ": " + o.crop +
                            (o.typed ? "" : ", film type wrong") + (o.inverted ? "" : ", uninverted"));
        }
    }
    std::printf(
        "%s: held colour %d/%d (uninverted %d), held mono %d/%d (uninverted %d), "
        "cut colour %d/%d, cut mono %d/%d whole\n",
        model_name, held[0].right, held[0].tried, held[0].uninverted, held[1].right, held[1].tried, held[1].uninverted,
        cut[0].right, cut[0].tried, cut[1].right, cut[1].tried);
    for (const auto& line : wrong) std::printf("  wrong: %s\n", line.c_str());

    const int held_tried = held[0].tried + held[1].tried;
    const int held_right = held[0].right + held[1].right;
    EXPECT_GE(held_right * 100, 95 * held_tried) << "held negatives framed, cut and typed";
    EXPECT_EQ(held[0].uninverted + held[1].uninverted, 0) << "held negatives left uninverted";
    EXPECT_GE(cut[0].right * 100, 95 * cut[0].tried) << "colour pictures cut to themselves";
    EXPECT_GE(cut[1].right * 100, 95 * cut[1].tried) << "black-and-white pictures cut to themselves kept whole";
}

TEST(ScanLayouts, OneFilmStock) {
    run_table("stock A", sl::stock_a());
}

TEST(ScanLayouts, AnotherFilmStock) {
    run_table("stock B", sl::stock_b());
}

// What the film-type guess, the film base and the black point read: rows
// of layouts whose tone the frame alone does not decide. Each row pins its
// verdict for every photo, stock A then stock B, so that a row newly wrong
// or newly right fails by name:
//   R  a negative framed and typed right, or a positive left positive;
//   T  a negative typed right but framed wrong;
//   W  a negative inverted as the wrong film;
//   U  a negative left uninverted;
//   I  a positive inverted.
struct ToneRow {
    sl::Layout layout;
    const char* verdicts;  // a letter per photo, stock A, a space, stock B
};

std::vector<ToneRow> tone_rows() {
    const sl::Film c = sl::Film::Colour, m = sl::Film::Mono;
    const std::array<bool, 4> all{true, true, true, true};
    return {
        // Grey prints scanned flat with their white border, and black-and-white
        // slides in a holder: at 0.85, and clipped.
        {{.film = m, .holder = -1.0f, .rebate_across = 0.06f, .rebate_along = 0.05f, .positive = true}, "RRRRR RRRRR"},
        {{.film = m, .holder = -1.0f, .rebate_across = 0.1f, .rebate_along = 0.08f, .positive = true, .border = 1.0f},
         "RRRRR RRRRR"},
        {{.film = m, .holder = 0.004f, .positive = true}, "RIRRR RIRRR"},
        {{.film = m, .holder = 0.004f, .positive = true, .border = 1.0f}, "RIRRR RIRRR"},
        // Grey-brown holders letting 5 to 10 % through, mottled.
        {{.film = m, .holder = 0.05f, .mottle = 0.15f}, "RRRRT RRRRT"},
        {{.film = m, .holder = 0.08f, .mottle = 0.15f}, "RRRRT RRRRT"},
        {{.film = m, .holder = 0.1f, .mottle = 0.15f}, "RRRRT RRRRT"},
        {{.film = c, .holder = 0.1f, .mottle = 0.15f}, "RRRRT RRRRT"},
        // Night scenes in a holder.
        {{.film = m, .holder = 0.004f, .scene_light = 0.03f}, "RRTRR RRTRR"},
        {{.film = m, .holder = 0.02f, .scene_light = 0.05f}, "RRTRR RRTRR"},
        {{.film = c, .holder = 0.004f, .scene_light = 0.03f}, "RRTRR RRTRR"},
        // A bright ring along the holder's inner edge from sharpening.
        {{.film = m, .holder = 0.004f, .halo = 0.6f}, "URRUT UURUT"},
        {{.film = m, .holder = 0.01f, .light = all, .halo = 1.0f}, "UURUT UURUT"},
        {{.film = c, .holder = 0.004f, .halo = 1.0f}, "RRRRT URRRT"},
        // A light table falling off 30 % toward one corner.
        {{.film = m, .holder = 0.004f, .light = all, .falloff = 0.3f}, "TTTTT RRRRR"},
        {{.film = m, .holder = 0.01f, .light = all, .falloff = 0.3f}, "TTTTT RRRRR"},
        {{.film = c, .holder = 0.01f, .light = all, .falloff = 0.3f}, "RRTRR RRTRR"},
    };
}

char tone_verdict(const sl::Made& m, const sl::Layout& l) {
    const an::FilmGuess guess = an::guess_film(m.image, false);
    const bool inverted =
        guess.film_type == st::FilmType::ColorNegative || guess.film_type == st::FilmType::BlackAndWhite;
    if (l.positive) return inverted ? 'I' : 'R';
    const Outcome o = judge(m, l.film);
    if (!o.inverted) return 'U';
    if (!o.typed) return 'W';
    return o.framed ? 'R' : 'T';
}

TEST(ScanLayouts, ToneEvidence) {
    const auto photos = sl::photos(orvane_test::testdata("photos"), picture_edge);
    if (photos.empty()) ORVANE_SKIP_WITHOUT_TESTDATA("the shared photos are not present");
    const std::vector<ToneRow> rows = tone_rows();
    const sl::FilmModel models[] = {sl::stock_a(), sl::stock_b()};
    const std::size_t per_row = 2 * photos.size();
    std::vector<char> got(rows.size() * per_row);
    corvel_engine::parallel::for_rows(got.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const ToneRow& row = rows[i / per_row];
            const std::size_t k = i % per_row;
            got[i] =
                tone_verdict(sl::make(photos[k % photos.size()], row.layout, models[k / photos.size()]), row.layout);
        }
    });
    int right = 0, tried = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string text;
        for (std::size_t k = 0; k < per_row; ++k) {
            if (k == photos.size()) text += ' ';
            const char v = got[r * per_row + k];
            text += v;
            right += v == 'R' ? 1 : 0;
            ++tried;
        }
        std::printf("  %s  %s\n", text.c_str(), sl::name_of(rows[r].layout).c_str());
        if (photos.size() == 5) EXPECT_EQ(text, rows[r].verdicts) << sl::name_of(rows[r].layout);
    }
    std::printf("tone rows: %d/%d right\n", right, tried);
}

}  // namespace
