// The analysis over a table of scan layouts made from the shared photos: a
// negative that shows film base or a holder is framed, cut to its picture
// and guessed as what it is; a picture cut to itself keeps all of it,
// whatever it shows; a slide typed by hand is framed. Every row's verdict is
// pinned, so that a row newly wrong or newly right fails by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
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

// What pictures show that may look like holder, film gap or rebate: clear
// film along the top and the bottom, a thin clear band across or down the
// picture, a flat dense backdrop on both sides, a flat dense sky over the
// top, at several sizes and places.
std::vector<sl::Layout> content_bands() {
    std::vector<sl::Layout> out;
    const auto add = [&](sl::Band band, float share, float place = 0.5f) {
        out.push_back({.band = band, .band_share = share, .band_place = place});
    };
    add(sl::Band::TopBottom, 0.1f);
    add(sl::Band::TopBottom, 0.2f);
    add(sl::Band::Across, 0.03f, 0.35f);
    add(sl::Band::Across, 0.02f, 0.7f);
    add(sl::Band::Down, 0.03f, 0.3f);
    add(sl::Band::Down, 0.02f, 0.6f);
    add(sl::Band::Backdrop, 0.15f);
    add(sl::Band::Backdrop, 0.3f);
    add(sl::Band::Sky, 0.25f);
    add(sl::Band::Sky, 0.4f);
    return out;
}

// The content bands on pictures cut to themselves, and in a holder.
std::vector<sl::Layout> content_layouts(sl::Film film, bool held) {
    std::vector<sl::Layout> out;
    std::size_t i = 0;
    for (sl::Layout l : content_bands()) {
        l.film = film;
        if (held) {
            l.holder = i++ % 2 == 0 ? 0.004f : 0.015f;
        } else {
            l.holder = -1.0f;
            l.rebate_across = l.rebate_along = 0.0f;
        }
        out.push_back(l);
    }
    return out;
}

// A 35 mm strip showing its sprocket holes in its 5.5 mm rebates: in a
// holder, cut at the film's edges, and on a light table, with and without
// edge print.
std::vector<sl::Layout> hole_layouts(sl::Film film) {
    constexpr float rebate = 5.5f / 35.0f;
    constexpr std::array<bool, 4> lit{true, true, true, true};
    std::vector<sl::Layout> out;
    for (const sl::Holes holes : {sl::Holes::Plain, sl::Holes::EdgePrint}) {
        const auto add = [&](float holder, std::array<bool, 4> light) {
            out.push_back({.film = film, .holder = holder, .light = light, .rebate_across = rebate, .holes = holes});
        };
        add(0.004f, {});
        if (holes == sl::Holes::Plain) add(0.015f, {});
        add(-1.0f, {});
        add(-1.0f, lit);
    }
    return out;
}

// Slides typed Slide by hand, in a black mount, on a light table round it
// and with light on two sides; the picture with dark parts at its edges.
std::vector<sl::Layout> slide_layouts() {
    std::vector<sl::Layout> out;
    for (const std::array<bool, 4> lit :
         {std::array<bool, 4>{}, std::array{true, true, true, true}, std::array{false, false, true, true}}) {
        const auto add = [&](sl::Band band, float share) {
            out.push_back({.film = sl::Film::Slide,
                           .holder = 0.0005f,
                           .light = lit,
                           .rebate_across = 0.0f,
                           .rebate_along = 0.0f,
                           .band = band,
                           .band_share = share});
        };
        add(sl::Band::None, 0.0f);
        add(sl::Band::LowerThird, 0.0f);
        add(sl::Band::Left, 0.2f);
        add(sl::Band::Top, 0.15f);
        add(sl::Band::Ragged, 0.2f);
    }
    return out;
}

st::FilmType type_of(sl::Film film) {
    switch (film) {
        case sl::Film::Colour:
            return st::FilmType::ColorNegative;
        case sl::Film::Mono:
            return st::FilmType::BlackAndWhite;
        case sl::Film::Slide:
            return st::FilmType::Slide;
    }
    return st::FilmType::Positive;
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

// The groups of the table. "Held" scans show film base or a holder and must
// be framed within a few pixels, guessed right and inverted; "cut" ones are
// pictures cut to themselves and must stay whole, colour guessed right;
// slides are typed by hand and must be framed.
enum class Group : std::uint8_t { Held, Cut, ContentHeld, ContentCut, Holes, Slides };
constexpr std::array<const char*, 6> group_names{"held", "cut", "content held", "content cut", "holes", "slides"};

bool is_held(Group g) {
    return g == Group::Held || g == Group::ContentHeld || g == Group::Holes;
}

// What a row got wrong: F its frame (held and slides: not framed; cut: not
// whole), T its film type, U left uninverted; empty when right.
std::string faults(Group g, sl::Film film, const Outcome& o) {
    std::string out;
    if (g == Group::Slides) return o.framed ? out : "F";
    if (!(is_held(g) ? o.framed : o.whole)) out += 'F';
    if ((is_held(g) || film == sl::Film::Colour) && !o.typed) out += 'T';
    if (is_held(g) && !o.inverted) out += 'U';
    return out;
}

struct Pin {
    const char* model;
    const char* row;
    const char* faults;
};

// Every row that is wrong today, with what it gets wrong; every row not
// listed is right. A row that changes fails by name, so that a change of
// the frame model shows what it mends and what it breaks.
constexpr Pin pinned[] = {
#include "scan_layouts.pins.inc"
    {"", "", ""},  // the end
};

struct Tally {
    int tried = 0, right = 0, uninverted = 0;
};

void run_table(const char* model_name, const sl::FilmModel& model) {
    const auto photos = sl::photos(orvane_test::testdata("photos"), picture_edge);
    if (photos.empty()) ORVANE_SKIP_WITHOUT_TESTDATA("the shared photos are not present");

    struct Case {
        sl::Layout layout;
        std::size_t photo;
        Group group;
    };
    std::vector<Case> cases;
    for (std::size_t p = 0; p < photos.size(); ++p) {
        for (const sl::Film film : {sl::Film::Colour, sl::Film::Mono}) {
            for (const auto& l : held_layouts(film)) cases.push_back({l, p, Group::Held});
            for (const auto& l : picture_only_layouts(film)) cases.push_back({l, p, Group::Cut});
            for (const auto& l : content_layouts(film, true)) cases.push_back({l, p, Group::ContentHeld});
            for (const auto& l : content_layouts(film, false)) cases.push_back({l, p, Group::ContentCut});
            for (const auto& l : hole_layouts(film)) cases.push_back({l, p, Group::Holes});
        }
        for (const auto& l : slide_layouts()) cases.push_back({l, p, Group::Slides});
    }
    std::vector<Outcome> outcomes(cases.size());
    corvel_engine::parallel::for_rows(cases.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const Case& c = cases[i];
            outcomes[i] = judge(sl::make(photos[c.photo], c.layout, model), c.layout.film);
        }
    });

    std::map<std::string, std::string> expected;
    for (const Pin& pin : pinned) {
        if (*pin.model != '\0' && std::string(pin.model) == model_name) expected[pin.row] = pin.faults;
    }
    Tally tally[group_names.size()][3];
    std::vector<std::string> wrong, changed;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        Tally& t = tally[static_cast<std::size_t>(c.group)][static_cast<std::size_t>(c.layout.film)];
        const std::string found = faults(c.group, c.layout.film, o);
        const std::string row = "photo " + std::to_string(c.photo + 1) + ", " + sl::name_of(c.layout);
        ++t.tried;
        t.right += found.empty() ? 1 : 0;
        t.uninverted += found.find('U') != std::string::npos ? 1 : 0;
        if (!found.empty()) {
            wrong.push_back(row + ": " + o.crop + (found.find('T') != std::string::npos ? ", film type wrong" : "") +
                            (found.find('U') != std::string::npos ? ", uninverted" : ""));
        }
        const auto pin = expected.find(row);
        const std::string was = pin == expected.end() ? "" : pin->second;
        if (pin != expected.end()) expected.erase(pin);
        if (found != was) {
            changed.push_back(row + ": pinned \"" + was + "\", now \"" + found + "\" (" + o.crop + ")");
            ADD_FAILURE() << model_name << ", " << row << ": pinned \"" << was << "\", now \"" << found << "\", "
                          << o.crop;
        }
        if (std::getenv("ORVANE_PIN_LAYOUTS") != nullptr && !found.empty()) {
            std::printf("PIN    {\"%s\", \"%s\", \"%s\"},\n", model_name, row.c_str(), found.c_str());
        }
    }
    for (const auto& [row, was] : expected) ADD_FAILURE() << model_name << ": pinned row not in the table: " << row;

    // held/cut per group and film, as right/tried, with the uninverted.
    std::printf("%s:", model_name);
    const char* films[] = {"colour", "mono", "slide"};
    for (std::size_t g = 0; g < group_names.size(); ++g) {
        for (std::size_t f = 0; f < 3; ++f) {
            const Tally& t = tally[g][f];
            if (t.tried == 0) continue;
            std::printf(" %s %s %d/%d", group_names[g], films[f], t.right, t.tried);
            if (is_held(static_cast<Group>(g))) std::printf(" (uninverted %d)", t.uninverted);
            std::printf(",");
        }
    }
    std::printf("\n");
    for (const auto& line : wrong) std::printf("  wrong: %s\n", line.c_str());
    for (const auto& line : changed) std::printf("  changed: %s\n", line.c_str());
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
//   B  a strip's film base, typed by hand, not the film's own;
//   I  a positive inverted.
struct ToneRow {
    sl::Layout layout;
    const char* verdicts;  // a letter per photo, stock A, a space, stock B
};

std::vector<ToneRow> tone_rows() {
    const sl::Film c = sl::Film::Colour, m = sl::Film::Mono;
    const std::array<bool, 4> all{true, true, true, true};
    constexpr float hole_rebate = 5.5f / 35.0f;
    const sl::Holes plain = sl::Holes::Plain, printed = sl::Holes::EdgePrint;
    return {
        // Grey prints scanned flat with their white border, and black-and-white
        // slides in a holder: at 0.85, and clipped.
        {{.film = m, .holder = -1.0f, .rebate_across = 0.06f, .rebate_along = 0.05f, .positive = true}, "RIRRR RIRRR"},
        {{.film = m, .holder = -1.0f, .rebate_across = 0.1f, .rebate_along = 0.08f, .positive = true, .border = 1.0f},
         "RIRRR RIRRR"},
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
        // Sprocket-hole strips scanned so that the light through the holes
        // does not clip.
        {{.film = c, .holder = 0.004f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f}, "RRRRR RRRRR"},
        {{.film = c, .holder = -1.0f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f}, "TTTTT TTTTT"},
        {{.film = c, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f},
         "UUUUU UUUUU"},
        {{.film = c, .holder = 0.004f, .rebate_across = hole_rebate, .holes = printed, .exposure = 0.7f},
         "TTTTR TTTTR"},
        {{.film = m, .holder = 0.004f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f}, "RRRRR RRRRR"},
        {{.film = m, .holder = -1.0f, .rebate_across = hole_rebate, .holes = printed, .exposure = 0.9f}, "TTTTT TTTTT"},
    };
}

// Whether the film base measured with the film typed by hand is the film's
// own, within 0.03 decade in every channel.
bool base_right(const sl::Made& m, const sl::Layout& l, const sl::FilmModel& model) {
    st::ConversionSettings s;
    s.film_type = type_of(l.film);
    const an::Analysis a = an::analyze(m.image, s);
    const bool mono = l.film == sl::Film::Mono;
    const float mb = model.mono_base;
    const float truth[3] = {mono ? mb : model.colour_base[0], mono ? mb : model.colour_base[1],
                            mono ? mb : model.colour_base[2]};
    const float got[3] = {a.base.r, a.base.g, a.base.b};
    for (std::size_t c = 0; c < 3; ++c) {
        const float want = std::min(0.98f, truth[c] * l.exposure);
        if (!(std::fabs(std::log10(got[c] / want)) < 0.03f)) return false;
    }
    return true;
}

char tone_verdict(const sl::Made& m, const sl::Layout& l, const sl::FilmModel& model) {
    const an::FilmGuess guess = an::guess_film(m.image, false);
    const bool inverted =
        guess.film_type == st::FilmType::ColorNegative || guess.film_type == st::FilmType::BlackAndWhite;
    if (l.positive) return inverted ? 'I' : 'R';
    const Outcome o = judge(m, l.film);
    if (!o.inverted) return 'U';
    if (!o.typed) return 'W';
    if (l.holes != sl::Holes::None && !base_right(m, l, model)) return 'B';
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
            const sl::FilmModel& model = models[k / photos.size()];
            got[i] = tone_verdict(sl::make(photos[k % photos.size()], row.layout, model), row.layout, model);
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
