// The analysis over a table of scan layouts made from the shared photos: a
// negative that shows film base or a holder is framed, cut to its picture
// and guessed as what it is; a picture cut to itself keeps all of it,
// whatever it shows; a slide typed by hand is framed. Every row's verdict is
// pinned for each photo by its name, with how far the crop lies from the
// picture on each side, so that a row newly wrong or newly right, or a crop
// that moves, fails by name. Each table runs twice: on the scans as made,
// and as the program reads them from a scanner's 16-bit TIFF without a
// profile (where all but a colour negative are taken as sRGB). The pins are
// made anew with ORVANE_PIN_LAYOUTS=1 (the lines starting PIN and TONE).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/analysis/guess.hpp"
#include "engine/analysis/measure.hpp"
#include "engine/analysis/negative.hpp"
#include "engine/color/color.hpp"
#include "engine/convert/chain.hpp"
#include "engine/core/parallel.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/settings/settings.hpp"
#include "raw/decode.hpp"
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
    // A black band across a B&W or colour picture in a holder letting 1 %
    // through (a shore line, a bridge deck), as the test roll makes it, at
    // other widths and places.
    if (held) {
        for (const auto& [share, place] : {std::pair{0.03f, 0.6f}, std::pair{0.045f, 0.25f}, std::pair{0.06f, 0.8f}}) {
            out.push_back(
                {.film = film, .holder = 0.01f, .band = sl::Band::Across, .band_share = share, .band_place = place});
        }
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

// How a table reads its scans: as made (linear, as a camera raw file or a
// profiled scan gives them), or as the program reads a scanner's 16-bit TIFF
// without a profile, which it takes as linear only when it shows a colour
// negative's orange and as sRGB otherwise, so that a black-and-white
// negative's or a print's densities come out steeper.
enum class Reading : std::uint8_t { AsMade, FromFile };

struct Read {
    sl::Made made;
    bool srgb = false;  // the file was read as sRGB
};

Read read_back(sl::Made m, Reading reading) {
    if (reading == Reading::AsMade) return {std::move(m), false};
    auto read = sl::read_from_file(m.image);
    EXPECT_TRUE(read.has_value()) << "the scan is written to a file and read back";
    if (!read) return {std::move(m), false};
    m.image = std::move(read->image);
    return {std::move(m), read->srgb};
}

// A linear level as the program reads it from a file taken as sRGB.
float srgb_read(float v) {
    const float q = static_cast<float>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)) / 65535.0f;
    return q <= 0.04045f ? q / 12.92f : std::pow((q + 0.055f) / 1.055f, 2.4f);
}

const char* reading_name(Reading reading) {
    return reading == Reading::FromFile ? ", read from a file" : "";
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
    std::array<float, 4> error{};  // the crop's offset from the picture per side, per cent (see `crop_error`)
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
    o.error = sl::crop_error(m, r);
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

// A crop's error per side as the pins write it: "L+0.0 R+0.0 T-12.3 B+0.0",
// above 0 what lies past the picture kept, below 0 the picture cut.
std::string error_text(const std::array<float, 4>& e) {
    char text[64];
    std::snprintf(text, sizeof text, "L%+.1f R%+.1f T%+.1f B%+.1f", static_cast<double>(e[0]),
                  static_cast<double>(e[1]), static_cast<double>(e[2]), static_cast<double>(e[3]));
    return text;
}

// A pinned error moves when a side moves by more than a percentage point.
constexpr float error_moves = 1.0f;

bool error_holds(const std::array<float, 4>& now, const char* pinned) {
    std::array<float, 4> was{};
    if (std::sscanf(pinned, " L%f R%f T%f B%f", &was[0], &was[1], &was[2], &was[3]) != 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!(std::fabs(now[i] - was[i]) <= error_moves)) return false;
    return true;
}

// The shared photos by name, at `edge` pixels on their long side.
std::vector<sl::Photo> named(std::uint32_t edge) {
    return sl::named_photos(orvane_test::testdata("photos"), {{edge, 0.0f}});
}

// Fails for each photo that pins name but the shared photos lack.
void expect_photos(const std::set<std::string>& pinned, const std::vector<sl::Photo>& photos,
                   const std::string& table) {
    for (const std::string& name : pinned) {
        const bool there =
            std::any_of(photos.begin(), photos.end(), [&](const sl::Photo& p) { return p.name == name; });
        EXPECT_TRUE(there) << table << ": the photo " << name << " that the pins expect is missing";
    }
}

struct Pin {
    const char* model;
    const char* photo;
    const char* row;
    const char* faults;
    const char* error;  // the crop's error per side (see `error_text`)
};

// Every row that is wrong today, with what it gets wrong and how far its
// crop lies from the picture; every row not listed is right. A row that
// changes fails by name, so that a change of the frame model shows what it
// mends and what it breaks.
constexpr Pin pinned[] = {
#include "scan_layouts.pins.inc"
    {"", "", "", "", ""},  // the end
};

struct Tally {
    int tried = 0, right = 0, uninverted = 0;
};

struct Case {
    sl::Layout layout;
    std::size_t photo;
    Group group;
};

// Checks a table's outcomes against the pins of `model_name` and prints its
// counts and wrong rows.
void check_pins(const std::string& model_name, const std::vector<std::string>& photo_names,
                const std::vector<Case>& cases, const std::vector<Outcome>& outcomes) {
    std::map<std::pair<std::string, std::string>, const Pin*> expected;
    for (const Pin& pin : pinned) {
        if (*pin.model != '\0' && pin.model == model_name) expected[{pin.photo, pin.row}] = &pin;
    }
    Tally tally[group_names.size()][3];
    std::vector<std::string> wrong, changed;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        Tally& t = tally[static_cast<std::size_t>(c.group)][static_cast<std::size_t>(c.layout.film)];
        const std::string found = faults(c.group, c.layout.film, o);
        const std::string& photo = photo_names[c.photo];
        const std::string layout = sl::name_of(c.layout);
        const std::string row = photo + ", " + layout;
        ++t.tried;
        t.right += found.empty() ? 1 : 0;
        t.uninverted += found.find('U') != std::string::npos ? 1 : 0;
        if (!found.empty()) {
            wrong.push_back(row + ": " + o.crop + " " + error_text(o.error) +
                            (found.find('T') != std::string::npos ? ", film type wrong" : "") +
                            (found.find('U') != std::string::npos ? ", uninverted" : ""));
        }
        const auto pin = expected.find({photo, layout});
        const std::string was = pin == expected.end() ? "" : pin->second->faults;
        const bool moved = pin != expected.end() && !error_holds(o.error, pin->second->error);
        const std::string error = error_text(o.error);
        if (found != was || moved) {
            const std::string pinned_text =
                "pinned \"" + was + "\"" + (pin == expected.end() ? "" : std::string(" ") + pin->second->error);
            changed.push_back(row + ": " + pinned_text + ", now \"" + found + "\" " + error + " (" + o.crop + ")");
            ADD_FAILURE() << model_name << ", " << row << ": " << pinned_text << ", now \"" << found << "\" " << error
                          << ", " << o.crop;
        }
        if (pin != expected.end()) expected.erase(pin);
        if (std::getenv("ORVANE_PIN_LAYOUTS") != nullptr && !found.empty()) {
            std::printf("PIN    {\"%s\", \"%s\", \"%s\", \"%s\", \"%s\"},\n", model_name.c_str(), photo.c_str(),
                        layout.c_str(), found.c_str(), error.c_str());
        }
    }
    std::set<std::string> photos_pinned;
    for (const auto& [key, pin] : expected) photos_pinned.insert(key.first);
    for (const auto& [key, pin] : expected) {
        const bool there = std::find(photo_names.begin(), photo_names.end(), key.first) != photo_names.end();
        if (there) ADD_FAILURE() << model_name << ": pinned row not in the table: " << key.first << ", " << key.second;
    }
    for (const std::string& name : photos_pinned) {
        EXPECT_NE(std::find(photo_names.begin(), photo_names.end(), name), photo_names.end())
            << model_name << ": the photo " << name << " that the pins expect is missing";
    }

    // held/cut per group and film, as right/tried, with the uninverted.
    std::printf("%s:", model_name.c_str());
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

// The table of one film model, as made and read from a file. A scan the
// file reader keeps linear is the scan as made, to 16 bits: it takes the
// verdict it has as made.
void run_table(const char* stock_name, const sl::FilmModel& model) {
    const auto photos = named(picture_edge);
    if (photos.empty()) ORVANE_SKIP_WITHOUT_TESTDATA("the shared photos are not present");
    std::vector<std::string> photo_names;
    for (const sl::Photo& p : photos) photo_names.push_back(p.name);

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
    std::vector<Outcome> made(cases.size()), from_file(cases.size());
    corvel_engine::parallel::for_rows(cases.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const Case& c = cases[i];
            sl::Made scan = sl::make(photos[c.photo].shapes[0], c.layout, model);
            made[i] = judge(scan, c.layout.film);
            const Read read = read_back(std::move(scan), Reading::FromFile);
            from_file[i] = read.srgb ? judge(read.made, c.layout.film) : made[i];
        }
    });
    check_pins(stock_name, photo_names, cases, made);
    check_pins(std::string(stock_name) + reading_name(Reading::FromFile), photo_names, cases, from_file);
}

TEST(ScanLayouts, OneFilmStock) {
    run_table("stock A", sl::stock_a());
}

TEST(ScanLayouts, AnotherFilmStock) {
    run_table("stock B", sl::stock_b());
}

// What the film-type guess, the film base and the black point read: rows
// of layouts whose tone the frame alone does not decide. Each row pins its
// verdict for every photo and stock (layouts_tone.pins.inc), with the
// crop's error per side, so that a row newly wrong or newly right fails by
// name:
//   R  a negative framed and typed right, or a positive left positive;
//   T  a negative typed right, framed with more than its picture;
//   C  a negative typed right, its picture cut;
//   W  a negative inverted as the wrong film;
//   U  a negative left uninverted;
//   B  a strip's film base, typed by hand, not the film's own;
//   I  a positive inverted.
// A wrong film (W, U, I) is written small where the guess is not sure: on a
// roll, the roll's own film then rights it.
struct TonePin {
    const char* table;
    const char* model;
    const char* photo;
    const char* row;
    const char* made;  // the letter and the crop's error per side, as made
    const char* file;  // the same, read from a file
};

constexpr TonePin tone_pinned[] = {
#include "layouts_tone.pins.inc"
    {"", "", "", "", "", ""},  // the end
};

std::vector<sl::Layout> tone_rows() {
    const sl::Film c = sl::Film::Colour, m = sl::Film::Mono;
    const std::array<bool, 4> all{true, true, true, true};
    constexpr float hole_rebate = 5.5f / 35.0f;
    const sl::Holes plain = sl::Holes::Plain, printed = sl::Holes::EdgePrint;
    return {
        // Grey prints scanned flat with their white border, at 0.85 and
        // clipped; and grey positives with a clear rebate in a holder, which
        // are film by where they lie: no print sits in a film holder, and a
        // slide's rebate is dense. They are typed a black-and-white
        // negative, unsure (`i`), and a roll of them is its roll's to decide.
        {.film = m, .holder = -1.0f, .rebate_across = 0.06f, .rebate_along = 0.05f, .positive = true},
        {.film = m, .holder = -1.0f, .rebate_across = 0.1f, .rebate_along = 0.08f, .positive = true, .border = 1.0f},
        {.film = m, .holder = 0.004f, .positive = true},
        {.film = m, .holder = 0.004f, .positive = true, .border = 1.0f},
        // Wide borders, a narrow clipped one, and a turned print.
        {.film = m, .holder = -1.0f, .rebate_across = 0.12f, .rebate_along = 0.1f, .positive = true},
        {.film = m, .holder = -1.0f, .rebate_across = 0.03f, .rebate_along = 0.025f, .positive = true, .border = 1.0f},
        {.film = m, .holder = 0.004f, .turn_degrees = 1.5f, .positive = true},
        {.film = m, .holder = 0.004f, .turn_degrees = -1.5f, .positive = true, .border = 1.0f},
        // Grey prints whose picture shows a black band along its top, a white
        // backdrop at its sides, and one on a light table falling off.
        {.film = m, .holder = 0.004f, .band = sl::Band::Top, .band_share = 0.2f, .positive = true},
        {.film = m, .holder = 0.004f, .band = sl::Band::Backdrop, .band_share = 0.2f, .positive = true},
        // Grey prints whose paper white shows in the picture beside darker
        // scene, as a negative's clear film beside its picture does: a white
        // backdrop, a bright sky, and a backdrop on a greyer paper.
        {.film = m,
         .holder = -1.0f,
         .rebate_across = 0.06f,
         .rebate_along = 0.05f,
         .band = sl::Band::Backdrop,
         .band_share = 0.3f,
         .positive = true},
        {.film = m, .holder = 0.004f, .band = sl::Band::Sky, .band_share = 0.4f, .positive = true},
        {.film = m,
         .holder = 0.015f,
         .band = sl::Band::Backdrop,
         .band_share = 0.15f,
         .positive = true,
         .border = 0.7f},
        {.film = m, .holder = 0.004f, .band = sl::Band::Backdrop, .band_share = 0.3f, .positive = true},
        {.film = m, .holder = -1.0f, .positive = true, .border = 0.7f},
        {.film = m, .holder = 0.004f, .light = all, .positive = true, .falloff = 0.3f},
        // Grey-brown holders letting 5 to 10 % through, mottled.
        {.film = m, .holder = 0.05f, .mottle = 0.15f},
        {.film = m, .holder = 0.08f, .mottle = 0.15f},
        {.film = m, .holder = 0.1f, .mottle = 0.15f},
        {.film = c, .holder = 0.05f, .mottle = 0.15f},
        {.film = c, .holder = 0.1f, .mottle = 0.15f},
        // The same on a light table: bare light round the holder.
        {.film = c, .holder = 0.1f, .light = all, .mottle = 0.15f},
        {.film = m, .holder = 0.08f, .light = {true, true, false, true}, .mottle = 0.15f},
        {.film = c, .holder = 0.05f, .light = {false, true, true, false}, .mottle = 0.1f},
        {.film = c, .holder = 0.08f, .light = {true, true, true, false}, .next_side = sl::Side::Right,
         .next = sl::Next::Bar, .next_share = 0.05f, .mottle = 0.15f},
        {.film = m, .holder = 0.05f, .light = all, .next_side = sl::Side::Bottom, .next = sl::Next::Touching,
         .next_share = 0.15f, .mottle = 0.15f},
        // The same with the next frame on the strip past a bar, or touching:
        // the holder lines three of the scan's edges.
        {.film = m, .holder = 0.08f, .next_side = sl::Side::Left, .next = sl::Next::Bar, .next_share = 0.15f,
         .mottle = 0.15f},
        {.film = m, .holder = 0.1f, .next_side = sl::Side::Left, .next = sl::Next::Touching, .next_share = 0.15f,
         .mottle = 0.15f},
        {.film = c, .holder = 0.05f, .next_side = sl::Side::Bottom, .next = sl::Next::Bar, .next_share = 0.15f,
         .mottle = 0.2f},
        {.film = c, .holder = 0.1f, .next_side = sl::Side::Bottom, .next = sl::Next::Touching,
         .next_share = 0.15f, .mottle = 0.15f},
        // The bar with only the next frame's rebate past it, the scan cut
        // before that frame's picture, and a flat dense sky at the other end.
        {.film = m, .holder = 0.08f, .next_side = sl::Side::Bottom, .next = sl::Next::Bar, .next_share = 0.05f,
         .rebate_across = 0.05f, .band = sl::Band::Sky, .band_share = 0.25f, .mottle = 0.1f},
        // Touching the next frame, with a band of clear film down or across
        // the picture near the gap: two bands of film base with picture
        // past them.
        {.film = m, .holder = 0.015f, .next_side = sl::Side::Left, .next = sl::Next::Touching, .next_share = 0.2f,
         .band = sl::Band::Down, .band_share = 0.03f, .band_place = 0.25f},
        {.film = c, .holder = 0.004f, .next_side = sl::Side::Top, .next = sl::Next::Touching, .next_share = 0.15f,
         .band = sl::Band::Across, .band_share = 0.045f, .band_place = 0.25f},
        // Touching the next frame, with dense picture along the side toward
        // it and down one side: the film found first runs through the next
        // frame to the scan's edge, or stops at the picture's dense parts.
        {.film = c, .holder = 0.05f, .next_side = sl::Side::Bottom, .next = sl::Next::Touching, .next_share = 0.2f},
        {.film = m, .holder = 0.1f, .next_side = sl::Side::Bottom, .next = sl::Next::Touching, .next_share = 0.2f},
        // The next frame's picture past the bar, dense in places as the
        // holder is; and a flat dense sky over the top toward that frame.
        {.film = m, .holder = 0.05f, .next_side = sl::Side::Right, .next = sl::Next::Bar, .next_share = 0.1f,
         .mottle = 0.15f},
        {.film = m, .holder = 0.1f, .next_side = sl::Side::Right, .next = sl::Next::Bar, .next_share = 0.1f,
         .mottle = 0.15f},
        {.film = m, .holder = 0.05f, .next_side = sl::Side::Top, .next = sl::Next::Bar, .next_share = 0.15f,
         .band = sl::Band::Sky, .band_share = 0.3f, .mottle = 0.15f},
        {.film = c, .holder = 0.1f, .next_side = sl::Side::Top, .next = sl::Next::Bar, .next_share = 0.15f,
         .band = sl::Band::Sky, .band_share = 0.3f, .mottle = 0.15f},
        // The same sky touching the next frame, denser than the holder: its
        // flat level stands out as the holder's would.
        {.film = m, .holder = 0.1f, .next_side = sl::Side::Top, .next = sl::Next::Touching, .next_share = 0.15f,
         .band = sl::Band::Sky, .band_share = 0.3f, .mottle = 0.15f},
        // A flat dense backdrop on both sides, or a flat dense sky over the
        // top, in a holder that lets some light through: as dark as the
        // holder, but ending on the film's rebates.
        {.film = m, .holder = 0.03f, .band = sl::Band::Backdrop, .band_share = 0.2f},
        {.film = c, .holder = 0.03f, .band = sl::Band::Backdrop, .band_share = 0.2f},
        {.film = c, .holder = 0.03f, .band = sl::Band::Sky, .band_share = 0.3f},
        {.film = c, .holder = 0.05f, .band = sl::Band::Sky, .band_share = 0.3f, .mottle = 0.1f},
        // Dense picture along two sides in such a holder (a dark sky on one
        // side and dark water at the bottom, a sky over the top): each axis's
        // film first ends short at the other's dense parts.
        {.film = m, .holder = 0.1f},
        {.film = m, .holder = 0.1f, .band = sl::Band::Across, .band_share = 0.04f, .band_place = 0.3f, .mottle = 0.1f},
        {.film = m, .holder = 0.05f, .band = sl::Band::Sky, .band_share = 0.3f},
        {.film = c, .holder = 0.08f, .band = sl::Band::Sky, .band_share = 0.3f},
        // Turned a degree or two in a holder, mottled and plain, on a light
        // table, with the next frame past a bar or touching: each side's
        // rebate slants over more lines than it takes, and the film runs
        // on over a dense sky to it along the turn.
        {.film = m, .holder = 0.05f, .turn_degrees = 1.5f, .mottle = 0.15f},
        {.film = m, .holder = 0.08f, .turn_degrees = -1.5f, .mottle = 0.15f},
        {.film = m, .holder = 0.1f, .turn_degrees = 1.5f, .mottle = 0.15f},
        {.film = c, .holder = 0.05f, .turn_degrees = -1.5f, .mottle = 0.15f},
        {.film = c, .holder = 0.1f, .turn_degrees = 1.5f, .mottle = 0.15f},
        {.film = c, .holder = 0.02f, .turn_degrees = 1.5f},
        {.film = m, .holder = 0.01f, .turn_degrees = -1.5f},
        {.film = c, .holder = 0.08f, .light = all, .turn_degrees = 1.5f, .mottle = 0.15f},
        {.film = m, .holder = 0.05f, .next_side = sl::Side::Right, .next = sl::Next::Bar, .next_share = 0.15f,
         .turn_degrees = 1.5f, .mottle = 0.15f},
        {.film = c, .holder = 0.1f, .next_side = sl::Side::Bottom, .next = sl::Next::Touching, .next_share = 0.15f,
         .turn_degrees = -1.5f, .mottle = 0.15f},
        {.film = c, .holder = 0.004f, .turn_degrees = 2.5f},
        {.film = m, .holder = 0.004f, .turn_degrees = -2.5f},
        {.film = c, .holder = 0.05f, .turn_degrees = 2.5f, .mottle = 0.15f},
        {.film = m, .holder = 0.1f, .turn_degrees = -2.5f, .mottle = 0.1f},
        // Dense picture in a turned mottled holder, darker in places than
        // the holder, passes for a run of holder lines: the film runs on
        // past it to the holder, a strip's sprocket holes and a band across
        // it too, and to the bar before the next frame.
        {.film = m, .holder = 0.08f, .band = sl::Band::Across, .band_share = 0.045f, .band_place = 0.3f,
         .turn_degrees = 2.5f, .mottle = 0.15f},
        {.film = c, .holder = 0.05f, .rebate_across = hole_rebate, .holes = plain, .turn_degrees = 1.5f,
         .exposure = 0.9f, .mottle = 0.15f},
        {.film = m, .holder = 0.05f, .next_side = sl::Side::Right, .next = sl::Next::Bar, .next_share = 0.15f,
         .turn_degrees = -1.5f, .mottle = 0.15f},
        // Night scenes in a holder.
        {.film = m, .holder = 0.004f, .scene_light = 0.03f},
        {.film = m, .holder = 0.02f, .scene_light = 0.05f},
        {.film = c, .holder = 0.004f, .scene_light = 0.03f},
        // A night scene with a band of clear film across it (a dark shore).
        {.film = m, .holder = 0.015f, .band = sl::Band::Across, .band_share = 0.045f, .band_place = 0.6f,
         .scene_light = 0.05f},
        // Night scenes touching the next frame: past the gap, the next
        // frame's thin picture is flat and nearly as clear as the film base,
        // but no rebate; the gap is where the frame ends.
        {.film = c, .holder = 0.015f, .next_side = sl::Side::Top, .next = sl::Next::Touching, .next_share = 0.2f,
         .band = sl::Band::Top, .band_share = 0.1f, .scene_light = 0.05f},
        {.film = m, .holder = 0.015f, .next_side = sl::Side::Left, .next = sl::Next::Touching, .next_share = 0.3f,
         .band = sl::Band::Ragged, .band_share = 0.2f, .scene_light = 0.05f},
        // Touching the next frame, scanned turned: the gap, 3 % high,
        // slants over more lines than it takes and is read along the turn.
        // In a holder with a clear band across the picture, on a strip cut
        // at its rebates two stops over with a backdrop, and plain.
        {.film = c, .holder = 0.004f, .next_side = sl::Side::Top, .next = sl::Next::Touching, .next_share = 0.15f,
         .band = sl::Band::Across, .band_share = 0.045f, .band_place = 0.25f, .turn_degrees = 1.5f},
        {.film = c, .holder = -1.0f, .next_side = sl::Side::Top, .next = sl::Next::Touching, .next_share = 0.3f,
         .band = sl::Band::Backdrop, .band_share = 0.15f, .turn_degrees = -1.5f, .exposure = 2.0f},
        {.film = m, .holder = 0.015f, .next_side = sl::Side::Bottom, .next = sl::Next::Touching, .next_share = 0.2f,
         .turn_degrees = -1.5f},
        // A bright ring along the holder's inner edge from sharpening.
        {.film = m, .holder = 0.004f, .halo = 0.6f},
        {.film = m, .holder = 0.01f, .light = all, .halo = 1.0f},
        {.film = c, .holder = 0.004f, .halo = 1.0f},
        // Sharpened, with the light past some of the holder's sides: along
        // the light, the holder's outer lines undershoot, darker than the
        // holder, and the holder still reaches the light. The next frame
        // past a bar on another side, with a backdrop; a mottled holder
        // with a band of the picture along its side, whose picture's dense
        // parts read at the holder's level (stock B's
        // Picture_0B_by_freespace): the rebate past the holder, its first
        // pixels overshooting, is the film base.
        {.film = c, .holder = 0.03f, .light = {false, false, true, false}, .next_side = sl::Side::Left,
         .next = sl::Next::Bar, .next_share = 0.2f, .halo = 0.6f},
        {.film = c, .holder = 0.03f, .light = {false, false, true, false}, .next_side = sl::Side::Left,
         .next = sl::Next::Bar, .next_share = 0.2f, .band = sl::Band::Backdrop, .band_share = 0.3f, .halo = 0.6f},
        {.film = m, .holder = 0.05f, .light = {true, true, false, true}, .band = sl::Band::Left, .band_share = 0.2f,
         .mottle = 0.15f, .halo = 0.6f},
        // A mottled holder letting 10 % through, the light past three sides.
        {.film = c, .holder = 0.1f, .light = {true, true, false, true}, .mottle = 0.15f},
        // Sharpened, in a mottled holder: the rebate overshoots along the
        // holder and along the picture's dense parts, brighter than the
        // film base, and the undershoot past it is darker than the holder.
        // With the next frame touching below, past a bar below with a
        // backdrop, and a backdrop alone.
        {.film = c, .holder = 0.08f, .next_side = sl::Side::Bottom, .next = sl::Next::Touching, .next_share = 0.3f,
         .mottle = 0.15f, .halo = 0.6f},
        {.film = m, .holder = 0.05f, .next_side = sl::Side::Bottom, .next = sl::Next::Bar, .next_share = 0.3f,
         .band = sl::Band::Backdrop, .band_share = 0.2f, .mottle = 0.15f, .halo = 0.6f},
        {.film = m, .holder = 0.08f, .band = sl::Band::Backdrop, .band_share = 0.2f, .mottle = 0.15f, .halo = 0.6f},
        // A thin holder with the light all round it, a bar and the next
        // frame on the right: no holder reaches the scan's edges, and the
        // holder along the light tells that the bar is holder.
        {.film = c, .holder = 0.004f, .light = all, .next_side = sl::Side::Right, .next = sl::Next::Bar,
         .next_share = 0.3f, .rebate_across = 0.05f, .band = sl::Band::Down, .band_share = 0.045f,
         .band_place = 0.25f},
        // A light table falling off 30 % toward one corner.
        {.film = m, .holder = 0.004f, .light = all, .falloff = 0.3f},
        {.film = m, .holder = 0.01f, .light = all, .falloff = 0.3f},
        {.film = c, .holder = 0.01f, .light = all, .falloff = 0.3f},
        // A colour negative cut to its picture on a light table, the light
        // round it clipped, a dark band along the picture's top: the light
        // is no clipped film base, and the picture wears the orange mask.
        {.film = c, .holder = -1.0f, .light = all, .rebate_across = 0.0f, .rebate_along = 0.0f, .band = sl::Band::Top,
         .band_share = 0.2f},
        // A colour strip on a light table with no holder, the light past
        // some of its sides and clipped: the frame ends at the light, and a
        // dense sky along a side that met the light is picture, not holder.
        {.film = c, .holder = -1.0f, .light = {true, true, false, true}, .band = sl::Band::LowerThird},
        {.film = c, .holder = -1.0f, .light = all, .band = sl::Band::Sky, .band_share = 0.4f},
        {.film = c, .holder = -1.0f, .light = {false, false, true, true}, .rebate_across = 0.0f,
         .rebate_along = 0.0f, .band = sl::Band::Down, .band_share = 0.045f, .band_place = 0.6f},
        // A colour strip cut at its rebates, the next frame touching above,
        // a dense backdrop down both sides of the picture, two stops over:
        // the film base past the backdrop, on to the scan's edge, is the
        // film's rebate, not light round a holder.
        {.film = c, .holder = -1.0f, .next_side = sl::Side::Top, .next = sl::Next::Touching, .next_share = 0.3f,
         .band = sl::Band::Backdrop, .band_share = 0.15f, .exposure = 2.0f},
        // Grey film laid on a light table with no holder: the light is told
        // from the film by its level, past the rebate along two sides or
        // more, or along one where the rebate along another side shows the
        // same base, and left out. A thin lower third, a sky, a lamp falling
        // off, a sharpened scan, sprocket holes and a night scene.
        {.film = m, .holder = -1.0f, .light = {true, true, false, true}, .band = sl::Band::LowerThird},
        {.film = m, .holder = -1.0f, .light = all},
        {.film = m, .holder = -1.0f, .light = {false, false, true, true}},
        {.film = m, .holder = -1.0f, .light = all, .band = sl::Band::Sky, .band_share = 0.4f},
        {.film = m, .holder = -1.0f, .light = all, .falloff = 0.3f},
        {.film = c, .holder = -1.0f, .light = all, .falloff = 0.3f},
        {.film = m, .holder = -1.0f, .light = all, .halo = 0.6f},
        {.film = m, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f},
        {.film = m, .holder = -1.0f, .light = all, .scene_light = 0.05f},
        {.film = m, .holder = -1.0f, .light = {true, false, false, false}},
        {.film = m, .holder = -1.0f, .light = {false, false, true, false}},
        {.film = c, .holder = -1.0f, .light = {true, false, false, false}},
        {.film = m, .holder = -1.0f, .light = {true, false, false, false}, .band = sl::Band::Left,
         .band_share = 0.2f},
        {.film = m, .holder = -1.0f, .light = {false, false, false, true}, .band = sl::Band::LowerThird},
        // Lit along one side under a lamp falling off, read from a file: the
        // film's base along the other sides falls off too, and is read with
        // the fall taken out, as the rebate inside the light is.
        {.film = m, .holder = -1.0f, .light = {true, false, false, false}, .falloff = 0.3f},
        // Grey film turned on the table: the light is read along the turn,
        // and the film is framed whole, light in its corners, along one
        // side only too.
        {.film = m, .holder = -1.0f, .light = all, .turn_degrees = 1.5f},
        {.film = m, .holder = -1.0f, .light = all, .turn_degrees = -2.5f},
        {.film = m, .holder = -1.0f, .light = {true, true, false, true}, .turn_degrees = 1.5f},
        {.film = m, .holder = -1.0f, .light = all, .band = sl::Band::Sky, .band_share = 0.4f, .turn_degrees = 1.5f},
        {.film = m, .holder = -1.0f, .light = all, .band = sl::Band::LowerThird, .turn_degrees = -1.5f},
        {.film = m, .holder = -1.0f, .light = all, .turn_degrees = 1.5f, .falloff = 0.3f},
        {.film = m, .holder = -1.0f, .light = all, .turn_degrees = 1.5f, .scene_light = 0.05f},
        {.film = m, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .turn_degrees = 1.5f,
         .exposure = 0.9f},
        // Colour film turned on the table, read from a file: the light's
        // rim, blurred into the film's edge, is no part of the film whose
        // orange tells the file's reader it holds a scanner's linear levels.
        {.film = c, .holder = -1.0f, .light = all, .turn_degrees = 1.5f},
        {.film = m, .holder = -1.0f, .light = {true, false, false, false}, .turn_degrees = 1.5f},
        {.film = m, .holder = -1.0f, .light = {true, false, false, false}, .turn_degrees = -1.5f},
        {.film = m, .holder = -1.0f, .light = {false, false, true, false}, .turn_degrees = 2.5f},
        {.film = m, .holder = -1.0f, .light = {false, false, false, true}, .turn_degrees = -2.5f},
        // Turned, the film's base along the scan's edges runs off the turn:
        // read from a file, the light stays in (T), or (stock B's
        // seeding_by_Clements_Engelhardt) is left out while the rebate
        // along the dim side stays, the lit side cut at the frame's usual
        // margin, within a turned picture's corner (C).
        {.film = m, .holder = -1.0f, .light = {true, false, false, false}, .turn_degrees = 1.5f, .falloff = 0.3f},
        // Turned, what looks like light along one side: a dark band of the
        // picture along a side, a flat sky, a thin lower third. Light along
        // one side and a dark band of the picture along the other: the
        // film's rebate past the band reads as light past a rebate as wide
        // as the band, unlike the rebate inside the light (turned or not).
        // Light along two sides with a band inside one, and a strip lit
        // along one of its wide rebates, which has no like to be told from.
        {.film = m, .holder = -1.0f, .band = sl::Band::Left, .band_share = 0.2f, .turn_degrees = 1.5f},
        {.film = m, .holder = -1.0f, .band = sl::Band::Top, .band_share = 0.2f, .turn_degrees = -1.5f},
        {.film = m, .holder = -1.0f, .band = sl::Band::Sky, .band_share = 0.4f, .turn_degrees = 1.5f},
        {.film = m, .holder = -1.0f, .band = sl::Band::LowerThird, .turn_degrees = -1.5f},
        {.film = m, .holder = -1.0f, .light = {false, true, false, false}, .band = sl::Band::Left,
         .band_share = 0.2f, .turn_degrees = 1.5f},
        {.film = m, .holder = -1.0f, .light = {false, true, false, false}, .band = sl::Band::Left,
         .band_share = 0.2f},
        {.film = m, .holder = -1.0f, .light = {false, false, true, true}, .band = sl::Band::Top, .band_share = 0.2f},
        {.film = m, .holder = -1.0f, .light = {false, false, true, false}, .rebate_across = hole_rebate,
         .holes = plain, .exposure = 0.9f},
        // Light along one side of a picture cut to itself, no rebate past
        // it: the light stays, and reads as the white of a print. What
        // looks like light past a rebate along one side of a film running on
        // to the scan's edges: a dark band of the picture, a flat sky.
        {.film = m, .holder = -1.0f, .light = {true, false, false, false}, .rebate_across = 0.0f,
         .rebate_along = 0.0f},
        {.film = m, .holder = -1.0f, .band = sl::Band::Left, .band_share = 0.2f},
        {.film = m, .holder = -1.0f, .band = sl::Band::Sky, .band_share = 0.4f},
        // Clear film along the picture's top and bottom, inside the rebate:
        // past the light, it reads as the wide rebates of a strip, as in a
        // holder.
        {.film = m, .holder = -1.0f, .light = all, .band = sl::Band::TopBottom, .band_share = 0.1f},
        // Scanned so bright that the rebate clips as the light past the
        // holder does: the holder between the two is no film. Stock A's
        // aitzgorri_by_Aitzol_Berasategi loses a few pixels of its picture
        // to the clipped base; read from a file, its thin lower third at
        // fog and flare reaches as near its white as a print's highlights
        // do.
        {.film = m, .holder = 0.08f, .light = {true, false, true, true}, .band = sl::Band::LowerThird,
         .exposure = 2.0f},
        // Sprocket-hole strips scanned so that the light through the holes
        // does not clip.
        {.film = c, .holder = 0.004f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f},
        {.film = c, .holder = -1.0f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f},
        {.film = c, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f},
        {.film = c, .holder = 0.004f, .rebate_across = hole_rebate, .holes = printed, .exposure = 0.7f},
        {.film = m, .holder = 0.004f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f},
        {.film = m, .holder = -1.0f, .rebate_across = hole_rebate, .holes = printed, .exposure = 0.9f},
    };
}

// Whether the film base measured with the film typed by hand is the film's
// own, within 0.03 decade in every channel.
bool base_right(const Read& read, const sl::Layout& l, const sl::FilmModel& model) {
    const sl::Made& m = read.made;
    st::ConversionSettings s;
    s.film_type = type_of(l.film);
    const an::Analysis a = an::analyze(m.image, s);
    const bool mono = l.film == sl::Film::Mono;
    const float mb = model.mono_base;
    const float truth[3] = {mono ? mb : model.colour_base[0], mono ? mb : model.colour_base[1],
                            mono ? mb : model.colour_base[2]};
    const float got[3] = {a.base.r, a.base.g, a.base.b};
    for (std::size_t c = 0; c < 3; ++c) {
        const float made = std::min(0.98f, truth[c] * l.exposure);
        const float want = read.srgb ? srgb_read(made) : made;
        if (!(std::fabs(std::log10(got[c] / want)) < 0.03f)) return false;
    }
    return true;
}

// A row's verdict on one scan, and its crop's error per side: the crop of
// the film typed by hand, or for a positive the whole scan.
struct Verdict {
    char letter = 'R';
    std::array<float, 4> error{};
    std::string pinned() const { return std::string(1, letter) + " " + error_text(error); }
};

Verdict tone_verdict(const Read& read, const sl::Layout& l, const sl::FilmModel& model) {
    const sl::Made& m = read.made;
    const an::FilmGuess guess = an::guess_film(m.image, false);
    const bool inverted =
        guess.film_type == st::FilmType::ColorNegative || guess.film_type == st::FilmType::BlackAndWhite;
    const auto wrong = [&](char letter) {
        return guess.sure ? letter : static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    };
    if (l.positive) return {inverted ? wrong('I') : 'R', sl::crop_error(m, {0.0f, 0.0f, 1.0f, 1.0f})};
    const Outcome o = judge(m, l.film);
    if (!o.inverted) return {wrong('U'), o.error};
    if (!o.typed) return {wrong('W'), o.error};
    if (l.holes != sl::Holes::None && !base_right(read, l, model)) return {'B', o.error};
    if (o.framed) return {'R', o.error};
    return {o.whole ? 'T' : 'C', o.error};
}

// A slide's frame alone, the film typed by hand: R framed, T whole with
// more than its picture, C its picture cut.
Verdict frame_verdict(const Read& read, const sl::Layout& l, const sl::FilmModel&) {
    const Outcome o = judge(read.made, l.film);
    return {o.framed ? 'R' : o.whole ? 'T' : 'C', o.error};
}

// Makes each row of `rows` from every photo at `edge` pixels with both
// stocks, reads its verdicts as made and read from a file, prints them (a
// letter per photo, stock A, a space, stock B) and checks them against the
// pins of `table`.
using Judge = Verdict (*)(const Read&, const sl::Layout&, const sl::FilmModel&);

void run_tone_rows(const char* table, const std::vector<sl::Layout>& rows, std::uint32_t edge,
                   Judge verdict = tone_verdict) {
    const auto photos = named(edge);
    if (photos.empty()) ORVANE_SKIP_WITHOUT_TESTDATA("the shared photos are not present");
    const sl::FilmModel models[] = {sl::stock_a(), sl::stock_b()};
    const char* model_names[] = {"stock A", "stock B"};
    const std::size_t per_row = 2 * photos.size();
    std::vector<Verdict> made(rows.size() * per_row), from_file(rows.size() * per_row);
    corvel_engine::parallel::for_rows(made.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const sl::Layout& row = rows[i / per_row];
            const std::size_t k = i % per_row;
            const sl::FilmModel& model = models[k / photos.size()];
            Read read = read_back(sl::make(photos[k % photos.size()].shapes[0], row, model), Reading::AsMade);
            made[i] = verdict(read, row, model);
            read = read_back(std::move(read.made), Reading::FromFile);
            from_file[i] = read.srgb ? verdict(read, row, model) : made[i];
        }
    });

    using Key = std::tuple<std::string, std::string, std::string>;  // model, photo, row
    std::map<Key, const TonePin*> expected;
    std::set<std::string> photos_pinned;
    for (const TonePin& pin : tone_pinned) {
        if (*pin.table == '\0' || std::string(pin.table) != table) continue;
        expected[{pin.model, pin.photo, pin.row}] = &pin;
        photos_pinned.insert(pin.photo);
    }
    expect_photos(photos_pinned, photos, table);
    std::set<std::string> names;
    const bool pin = std::getenv("ORVANE_PIN_LAYOUTS") != nullptr;
    int right = 0, right_from_file = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string name = sl::name_of(rows[r]);
        EXPECT_TRUE(names.insert(name).second) << table << ": two rows are " << name;
        std::string text, text_from_file;
        for (std::size_t k = 0; k < per_row; ++k) {
            if (k == photos.size()) text += ' ', text_from_file += ' ';
            const Verdict& v = made[r * per_row + k];
            const Verdict& f = from_file[r * per_row + k];
            text += v.letter;
            text_from_file += f.letter;
            right += v.letter == 'R' ? 1 : 0;
            right_from_file += f.letter == 'R' ? 1 : 0;
            const char* model = model_names[k / photos.size()];
            const std::string& photo = photos[k % photos.size()].name;
            if (pin) {
                std::printf("TONE    {\"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\"},\n", table, model, photo.c_str(),
                            name.c_str(), v.pinned().c_str(), f.pinned().c_str());
            }
            const auto at = expected.find({model, photo, name});
            if (at == expected.end()) {
                ADD_FAILURE() << table << ", " << model << ", " << photo << ", " << name << ": not pinned; now "
                              << v.pinned() << ", from a file " << f.pinned();
                continue;
            }
            for (const auto& [now, was, reading] :
                 {std::tuple{&v, at->second->made, ""}, std::tuple{&f, at->second->file, ", read from a file"}}) {
                if (now->letter != *was || !error_holds(now->error, was + 1)) {
                    ADD_FAILURE() << table << ", " << model << ", " << photo << ", " << name << reading << ": pinned "
                                  << was << ", now " << now->pinned();
                }
            }
            expected.erase(at);
        }
        std::printf("  %s  %s  %s\n", text.c_str(), text_from_file.c_str(), name.c_str());
    }
    for (const auto& [key, p] : expected) {
        const bool there = std::any_of(photos.begin(), photos.end(), [&](const sl::Photo& ph) {
            return ph.name == std::get<1>(key);
        });
        if (there) {
            ADD_FAILURE() << table << ": pinned row not in the table: " << std::get<0>(key) << ", " << std::get<1>(key)
                          << ", " << std::get<2>(key);
        }
    }
    const std::size_t tried = rows.size() * per_row;
    std::printf("%s: %d/%zu right as made, %d/%zu read from a file (as made, then read from a file, per row)\n", table,
                right, tried, right_from_file, tried);
}

TEST(ScanLayouts, ToneEvidence) {
    run_tone_rows("tone", tone_rows(), picture_edge);
}

// A scan four times the table's size, sharpened: its edges overshoot over
// four pixels, in the picture as along the holder, and its levels must
// still read as the picture's tones.
TEST(ScanLayouts, SharpenedLargeScan) {
    const sl::Film m = sl::Film::Mono;
    const std::array<bool, 4> all{true, true, true, true};
    const std::vector<sl::Layout> rows = {
        {.film = m, .holder = 0.004f, .halo = 1.0f},
        {.film = m, .holder = 0.01f, .light = all, .halo = 1.0f},
        {.film = m, .holder = 0.004f, .positive = true, .halo = 0.6f},
    };
    run_tone_rows("sharpened", rows, 4 * picture_edge);
    // A mottled holder, a bar and the next frame below: past the bar, its
    // undershoot and the next rebate's overshoot, lines wide at this size.
    const std::vector<sl::Layout> held = {
        {.film = m, .holder = 0.05f, .next_side = sl::Side::Bottom, .next = sl::Next::Bar, .next_share = 0.3f,
         .band = sl::Band::Backdrop, .band_share = 0.2f, .mottle = 0.15f, .halo = 0.6f},
    };
    run_tone_rows("sharpened, held", held, 2 * picture_edge);
}

// Turned in a mottled holder, at larger sizes: dense picture that passes
// for holder lines ends the film only where a bar would, and a bar that the
// turn leaves less full still ends it before the next frame.
TEST(ScanLayouts, TurnedInAMottledHolderLarger) {
    const sl::Film c = sl::Film::Colour, m = sl::Film::Mono;
    const std::array<bool, 4> all{true, true, true, true};
    const std::vector<sl::Layout> rows = {
        {.film = m, .holder = 0.08f, .turn_degrees = -1.5f, .mottle = 0.15f},
        {.film = c, .holder = 0.1f, .turn_degrees = 1.5f, .mottle = 0.15f},
        {.film = c, .holder = 0.08f, .light = all, .turn_degrees = 1.5f, .mottle = 0.15f},
    };
    run_tone_rows("turned mottled", rows, 3 * picture_edge / 2);
    const std::vector<sl::Layout> bar = {
        {.film = c, .holder = 0.08f, .next_side = sl::Side::Bottom, .next = sl::Next::Bar, .next_share = 0.3f,
         .turn_degrees = 2.5f, .mottle = 0.1f},
    };
    run_tone_rows("turned mottled, bar", bar, 5 * picture_edge / 2);
}

// 35 mm strips turned on the scanner, and on a lamp that falls off toward a
// corner. Turned, a hole's or the table's light blurs into the film's edge:
// that rim is no film whose orange tells the file's reader a colour
// negative's linear levels. Under the falling lamp, a row of holes dims
// from one end to the other, and is read with the fall taken out.
TEST(ScanLayouts, TurnedStripsAndAFallingLamp) {
    const sl::Film c = sl::Film::Colour, m = sl::Film::Mono;
    const std::array<bool, 4> all{true, true, true, true};
    const float hole_rebate = 5.5f / 35.0f;
    const sl::Holes plain = sl::Holes::Plain, printed = sl::Holes::EdgePrint;
    const std::vector<sl::Layout> rows = {
        {.film = c, .holder = 0.004f, .rebate_across = hole_rebate, .holes = plain, .turn_degrees = 1.5f,
         .exposure = 0.9f},
        {.film = c, .holder = 0.004f, .rebate_across = hole_rebate, .holes = printed, .turn_degrees = 1.5f,
         .exposure = 0.7f},
        {.film = c, .holder = -1.0f, .rebate_across = hole_rebate, .holes = plain, .turn_degrees = 1.5f,
         .exposure = 0.9f},
        {.film = c, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .turn_degrees = -2.5f,
         .exposure = 0.9f},
        {.film = c, .holder = -1.0f, .light = all, .turn_degrees = -2.5f},
        {.film = c, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f,
         .falloff = 0.3f},
        {.film = c, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .turn_degrees = 1.5f,
         .exposure = 0.9f, .falloff = 0.3f},
        {.film = c, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f,
         .falloff = 0.15f},
        // The scanner's own lamp falling off, in a holder and on a strip
        // cut at its edges.
        {.film = c, .holder = 0.004f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f,
         .falloff = 0.3f},
        {.film = c, .holder = 0.004f, .rebate_across = hole_rebate, .holes = printed, .exposure = 0.7f,
         .falloff = 0.3f},
        {.film = c, .holder = -1.0f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f,
         .falloff = 0.3f},
        // Grey film with the base between the holes falling off by a third
        // from one end to the other has no one base level, read as sRGB
        // least of all.
        {.film = m, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f,
         .falloff = 0.3f},
        {.film = m, .holder = 0.004f, .rebate_across = hole_rebate, .holes = printed, .exposure = 0.9f,
         .falloff = 0.3f},
    };
    run_tone_rows("turned strips", rows, picture_edge);
}

// Slides typed by hand, on a strip of their own film: its unexposed rebate
// and the film between frames are black, and a dark sky or foreground of
// the picture that runs to them is picture, between sprocket holes, in a
// holder, cut at the film's edges, before the next frame, and in a mount
// that lets some light through. The rows pin the frame alone (see
// `frame_verdict`).
TEST(ScanLayouts, SlideStrips) {
    const sl::Film s = sl::Film::Slide;
    const std::array<bool, 4> all{true, true, true, true};
    const float hole_rebate = 5.5f / 35.0f;
    const sl::Holes plain = sl::Holes::Plain;
    const std::vector<sl::Layout> rows = {
        {.film = s, .holder = -1.0f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f},
        {.film = s, .holder = -1.0f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f,
         .falloff = 0.3f},
        {.film = s, .holder = 0.004f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f},
        // Cut at the film's edges, the next frame touching past the
        // unexposed film between them: it stays out, and this frame's dark
        // meadow, lit again here and there, stays in.
        {.film = s,
         .holder = -1.0f,
         .next_side = sl::Side::Left,
         .next = sl::Next::Touching,
         .next_share = 0.15f,
         .gap = 0.02f,
         .rebate_across = hole_rebate,
         .holes = plain,
         .exposure = 0.9f},
        {.film = s, .holder = 0.004f, .rebate_across = hole_rebate, .holes = sl::Holes::EdgePrint,
         .exposure = 0.7f},
        {.film = s, .holder = 0.05f, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f,
         .mottle = 0.15f},
        // On a light table the light past the strip's ends and through its
        // holes stays in the frame; its picture's columns are read over its
        // rows, not over the holes.
        {.film = s, .holder = -1.0f, .light = all, .rebate_across = hole_rebate, .holes = plain, .exposure = 0.9f},
        {.film = s, .holder = -1.0f},
        {.film = s, .holder = -1.0f, .light = all},
        {.film = s, .holder = 0.004f, .next_side = sl::Side::Right, .next = sl::Next::Bar, .next_share = 0.15f},
        {.film = s, .holder = 0.004f, .next_side = sl::Side::Right, .next = sl::Next::Touching, .next_share = 0.15f},
        {.film = s, .holder = 0.004f, .light = all, .rebate_across = 0.0f, .rebate_along = 0.0f},
        // The picture's dark end, as dense as the holder round it (in one
        // peak of the scan's levels with it), runs to the slide's black
        // rebate: it is picture. So on a strip cut at the film's edges
        // under a lamp falling off.
        {.film = s, .holder = 0.004f, .band = sl::Band::LowerThird},
        {.film = s, .holder = 0.004f, .band = sl::Band::Top, .band_share = 0.15f},
        {.film = s, .holder = 0.004f, .next_side = sl::Side::Bottom, .next = sl::Next::Bar, .next_share = 0.3f,
         .band = sl::Band::Top, .band_share = 0.2f},
        {.film = s, .holder = -1.0f, .rebate_across = hole_rebate, .band = sl::Band::Top, .band_share = 0.15f,
         .holes = plain, .exposure = 0.9f, .falloff = 0.3f},
        // The next frame touching below a dark lower third: the strip's
        // black ends beside the picture stay out.
        {.film = s,
         .holder = -1.0f,
         .next_side = sl::Side::Bottom,
         .next = sl::Next::Touching,
         .next_share = 0.15f,
         .gap = 0.02f,
         .rebate_across = hole_rebate,
         .band = sl::Band::LowerThird,
         .holes = plain,
         .exposure = 0.9f},
        // A band of the picture as dark as a mount that lets light through
        // is told from it by nothing.
        {.film = s, .holder = 0.004f, .light = all, .rebate_across = 0.0f, .rebate_along = 0.0f,
         .band = sl::Band::Top, .band_share = 0.15f},
    };
    run_tone_rows("slide strips", rows, picture_edge, frame_verdict);
}

// The same colour frame on a light table and in a plain holder: the film
// base, black point and the rest of the analysis are read from film only,
// so the two convert to the same colours. Both are converted from the plain
// scan with the same crop, each with its own analysis, and compared in
// CIEDE2000 over the picture.
using Lab = std::array<double, 3>;

Lab lab_of(const float* rgb, const corvel_engine::color::Mat3& to_xyz) {
    const corvel_engine::color::Vec3 white = corvel_engine::color::xy_to_xyz(corvel_engine::color::d65);
    double xyz[3];
    for (std::size_t i = 0; i < 3; ++i) {
        double v = 0.0;
        for (std::size_t k = 0; k < 3; ++k) v += to_xyz[i][k] * std::clamp(static_cast<double>(rgb[k]), 0.0, 1.0);
        xyz[i] = v / white[i];
    }
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116.0 * f(xyz[1]) - 16.0, 500.0 * (f(xyz[0]) - f(xyz[1])), 200.0 * (f(xyz[1]) - f(xyz[2]))};
}

// CIEDE2000 with unit weights.
double delta_e2000(const Lab& one, const Lab& two) {
    constexpr double pi = 3.14159265358979323846;
    const auto deg = [](double r) { return r * 180.0 / pi; };
    const auto rad = [](double d) { return d * pi / 180.0; };
    const double c1 = std::hypot(one[1], one[2]), c2 = std::hypot(two[1], two[2]);
    const double c7 = std::pow((c1 + c2) / 2.0, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * one[1], a2 = (1.0 + g) * two[1];
    const double cp1 = std::hypot(a1, one[2]), cp2 = std::hypot(a2, two[2]);
    const auto hue = [&](double b, double a) {
        if (a == 0.0 && b == 0.0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double hp1 = hue(one[2], a1), hp2 = hue(two[2], a2);
    double dh = 0.0;
    if (cp1 * cp2 != 0.0) {
        dh = hp2 - hp1;
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double d_l = two[0] - one[0], d_c = cp2 - cp1;
    const double d_h = 2.0 * std::sqrt(cp1 * cp2) * std::sin(rad(dh / 2.0));
    const double l_mean = (one[0] + two[0]) / 2.0, cp_mean = (cp1 + cp2) / 2.0;
    double h_mean = hp1 + hp2;
    if (cp1 * cp2 != 0.0) {
        if (std::fabs(hp1 - hp2) <= 180.0) {
            h_mean /= 2.0;
        } else {
            h_mean = h_mean < 360.0 ? (h_mean + 360.0) / 2.0 : (h_mean - 360.0) / 2.0;
        }
    }
    const double t = 1.0 - 0.17 * std::cos(rad(h_mean - 30.0)) + 0.24 * std::cos(rad(2.0 * h_mean)) +
                     0.32 * std::cos(rad(3.0 * h_mean + 6.0)) - 0.20 * std::cos(rad(4.0 * h_mean - 63.0));
    const double d_theta = 30.0 * std::exp(-std::pow((h_mean - 275.0) / 25.0, 2.0));
    const double cp7 = std::pow(cp_mean, 7.0);
    const double rc = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
    const double l50 = (l_mean - 50.0) * (l_mean - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * cp_mean, sh = 1.0 + 0.015 * cp_mean * t;
    const double rt = -std::sin(rad(2.0 * d_theta)) * rc;
    return std::sqrt(std::pow(d_l / sl, 2.0) + std::pow(d_c / sc, 2.0) + std::pow(d_h / sh, 2.0) +
                     rt * (d_c / sc) * (d_h / sh));
}

TEST(ScanLayouts, ALightTableMovesNoColour) {
    const auto photos = sl::photos(orvane_test::testdata("photos"), picture_edge);
    if (photos.empty()) ORVANE_SKIP_WITHOUT_TESTDATA("the shared photos are not present");
    const auto to_xyz =
        corvel_engine::color::rgb_to_xyz(corvel_engine::color::rec2020_primaries, corvel_engine::color::d65);
    const sl::FilmModel models[] = {sl::stock_a(), sl::stock_b()};
    double worst = 0.0;
    // The light clipped, and scanned a little darker so that it does not.
    for (std::size_t k = 0; k < 4 * photos.size(); ++k) {
        const img::Image& photo = photos[k % photos.size()];
        const sl::FilmModel& model = models[k / photos.size() % 2];
        const float exposure = k < 2 * photos.size() ? 1.0f : 0.9f;
        const sl::Layout plain{.holder = 0.01f, .exposure = exposure};
        const sl::Layout lit{.holder = 0.01f, .light = {true, true, true, true}, .exposure = exposure};
        const sl::Made held = sl::make(photo, plain, model);
        const sl::Made table = sl::make(photo, lit, model);
        st::ConversionSettings s;
        s.film_type = st::FilmType::ColorNegative;
        const an::Analysis a = an::analyze(held.image, s);
        an::Analysis b = an::analyze(table.image, s);
        // The same crop: the plain scan's.
        b.frame = a.frame;
        b.picture = a.picture;
        const auto one = corvel_engine::convert::convert(held.image, s, a);
        const auto two = corvel_engine::convert::convert(held.image, s, b);
        ASSERT_TRUE(one && two);
        ASSERT_EQ(one->data.size(), two->data.size());
        double sum = 0.0;
        const std::size_t n = one->data.size() / 3;
        for (std::size_t i = 0; i < n; ++i) {
            sum += delta_e2000(lab_of(one->data.data() + 3 * i, to_xyz), lab_of(two->data.data() + 3 * i, to_xyz));
        }
        const double mean = sum / static_cast<double>(n);
        worst = std::max(worst, mean);
        std::printf("  photo %zu, stock %c, exposure x%.1f: mean CIEDE2000 %.2f\n", k % photos.size() + 1,
                    k / photos.size() % 2 == 0 ? 'A' : 'B', static_cast<double>(exposure), mean);
    }
    std::printf("light table against plain holder: worst mean CIEDE2000 %.2f\n", worst);
    EXPECT_LT(worst, 1.0) << "a colour frame on a light table converts as in a plain holder";
}

}  // namespace
