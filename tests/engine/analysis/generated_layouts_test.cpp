// The generated layout set: scans drawn from a fixed list of seeds over
// every film (colour and black-and-white negatives, slides, grey and colour
// prints), layout (holders, light tables, film cut at its edges, strips with
// rebates along two sides, touching frames, bars, sprocket holes, half-frame
// strips, mounts, pictures cut to themselves, prints with their border) and
// picture content (dark corners and rooms, black signs, poles, horizons,
// night scenes, backdrops, skies, shore lines, fogged rebates, mottled
// holders, low-key scenes with small lamps), at exposures from two stops under to two and a half over, at
// sizes from 600 pixels to larger than the analysis proxy, turned, noisy,
// under uneven lamps. Each scan runs through the analysis as an export does
// (the film guessed on the proxy, then its frame and picture), as made and
// as read back from a 16-bit TIFF without a profile, and is checked against
// what must always hold, not against pinned letters:
//   tone  a negative that shows film base is never typed positive nor left
//         uninverted; a scan in a holder with no film base showing is never
//         "positive" and sure; a print or a slide is never a negative and
//         sure (an unsure guess is its roll's to decide);
//   cut   no side of the picture is cut by more than 5 %;
//   kept  nothing past the picture (rebate, holder, bare light, gap,
//         neighbour) is kept beyond 3 pixels of the analysis proxy.
// Cut and kept hold for scans typed a negative or a slide; a scan typed
// positive is not framed. A side whose picture has every sign of a rebate
// (its outer line at the film base's level) is ambiguous: keeping what lies
// past it counts apart, as "ambiguous", and cutting it still counts.
//
// Today's broken cases are listed in generated_layouts.known.inc (case,
// reading, invariant, how far off); a broken case not listed fails, and so
// does a listed case that now holds, so the list only shrinks.
//
// Run alone, and print the table per film x layout x content group and per
// exposure and size (always printed; ctest shows it on failure):
//   build/RelWithDebInfo/tests/engine/engine_tests --gtest_filter='GeneratedLayouts.*'
// One case, traced:      ORVANE_LAYOUT_CASE=mono/holder/pole/2
//   and its scan written: ORVANE_LAYOUT_DUMP=<folder> (a 16-bit TIFF as the reader gets it)
// Every case, one line:  ORVANE_LAYOUT_CASES=1
// The list's new lines:  ORVANE_PIN_LAYOUTS=1 (lines starting KNOWN)
// By default the case at the smallest size of every other group runs; the
// whole set, three cases a group at every exposure bin and every size (some
// 18 minutes of processor time today, and up to 6 GB on 15 cores):
//   ORVANE_LAYOUT_FULL=1
// The sanitizer build runs that of every eighth group (ORVANE_FEWER_LAYOUTS).
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/analysis/guess.hpp"
#include "engine/analysis/measure.hpp"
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

// ---- The set -------------------------------------------------------------

enum class FilmKind : std::uint8_t { Colour, Mono, Slide, GreyPrint, ColourPrint };
constexpr std::array<const char*, 5> film_names{"colour", "mono", "slide", "grey-print", "colour-print"};

enum class Place : std::uint8_t {
    Holder,    // in a holder, rebates all round
    Table,     // the same on a light table, bare light past some of the holder's sides
    Cut,       // no holder: film cut at its edges, rebates all round to the scan's edges
    Strip,     // rebates along the top and bottom only, the picture running off both ends
    Touching,  // a bare strip: the gap, then the next frame's picture (about 9 % of it)
    Bar,       // in a holder, a bar and the next frame past it
    Holes,     // a 35 mm strip showing its sprocket holes
    Half,      // a half-frame strip: upright pictures between sprocket holes
    Mounted,   // a slide in its mount
    Self,      // the picture cut to itself
    Bordered,  // a print with its white border
};
constexpr std::array<const char*, 11> place_names{"holder", "table", "cut",     "strip", "touching", "bar",
                                                  "holes",  "half",  "mounted", "self",  "bordered"};

enum class Content : std::uint8_t {
    Plain,
    Vignette,  // dark corners
    DarkRoom,  // dark along three sides
    Sign,      // a black sign across the picture
    Horizon,   // a bright sky over clear film along the bottom 8 %
    Pole,      // a 3 % black pole down the picture at 12, 30 or 70 % of its width
    Night,     // five stops under
    Bridge,    // a night scene with a dark band under a bridge deck
    Backdrop,  // a dense backdrop down both sides
    Sky,       // a dense sky over the top
    Shore,     // a thin clear shore line across
    Fog,       // rebates fogged
    Mottled,   // a grey-brown mottled holder passing 8 %
    Lamps,     // a low-key scene, two to four stops under, with small lamps at its white
};
constexpr std::array<const char*, 14> content_names{"plain", "vignette", "darkroom", "sign",     "horizon",
                                                    "pole",  "night",    "bridge",   "backdrop", "sky",
                                                    "shore", "fog",      "mottled",  "lamps"};

// The contents in groups of what they may pass for: film base reaching the
// picture's edges, bands across or down it, flat dense scene, night scenes,
// a rebate or holder unlike the usual, and a print's paper white in small
// lamps (what a negative's clear film may look like). A group added later
// is numbered after all the others, so that the cases drawn before it keep
// their seeds, sizes and contents.
struct ContentGroup {
    const char* name;
    std::vector<Content> members;
    bool later = false;
};
const std::array<ContentGroup, 7>& content_groups() {
    static const std::array<ContentGroup, 7> groups{{
        {"plain", {Content::Plain}},
        {"edges", {Content::Vignette, Content::DarkRoom, Content::Horizon}},
        {"bands", {Content::Sign, Content::Pole, Content::Shore}},
        {"dense", {Content::Backdrop, Content::Sky}},
        {"night", {Content::Night, Content::Bridge}},
        {"border", {Content::Fog, Content::Mottled}},
        {"lamps", {Content::Lamps}, true},
    }};
    return groups;
}

// Exposure bins (stops) and picture sizes (long edge, pixels, from and to);
// each group holds a case in every one. The largest are above the analysis
// proxy's 2048 pixels, so that they are read from it.
constexpr std::array<std::array<float, 2>, 3> exposure_bins{{{-2.0f, -0.5f}, {-0.5f, 1.0f}, {1.0f, 2.5f}}};
constexpr std::array<const char*, 3> exposure_names{"-2..-0.5", "-0.5..+1", "+1..+2.5"};
constexpr std::array<std::array<std::uint32_t, 2>, 3> size_bins{{{600, 800}, {1000, 1600}, {2200, 3000}}};
constexpr std::array<const char*, 3> size_names{"600-800 px", "1000-1600 px", "2200-3000 px"};

constexpr std::size_t cases_per_group = 3;

// Which of the set runs: all of it, or the case at the smallest size of
// every `tier()`-th group (today's analysis takes about a second a case, most
// of the set's time): of every other group by default, of every eighth in
// the sanitizer build.
std::size_t tier() {
    if (std::getenv("ORVANE_LAYOUT_FULL") != nullptr) return 1;
#ifdef ORVANE_FEWER_LAYOUTS
    return 8;
#else
    return 2;
#endif
}

// The shared photos, by name: a case names its photo, and a missing one fails.
constexpr std::array<const char*, 5> photo_names{"Picture_0B_by_freespace", "aitzgorri_by_Aitzol_Berasategi",
                                                 "cincinnati-bridge", "european-honey-bee",
                                                 "seeding_by_Clements_Engelhardt"};

bool is_negative(FilmKind f) {
    return f == FilmKind::Colour || f == FilmKind::Mono;
}
bool is_print(FilmKind f) {
    return f == FilmKind::GreyPrint || f == FilmKind::ColourPrint;
}
bool has_rebates(Place p) {
    return p != Place::Mounted && p != Place::Self && p != Place::Bordered;
}
bool has_holder(Place p) {
    return p == Place::Holder || p == Place::Table || p == Place::Bar;
}

bool valid(FilmKind f, Place p, Content c) {
    if (is_print(f)) {
        return (p == Place::Bordered || p == Place::Self) && c != Content::Bridge && c != Content::Fog &&
               c != Content::Mottled;  // lamps among them
    }
    if (p == Place::Bordered) return false;
    if (p == Place::Mounted && f != FilmKind::Slide) return false;
    if (c == Content::Fog) return is_negative(f) && has_rebates(p);
    if (c == Content::Mottled) return has_holder(p);
    // Lamps on a print are its paper white inside the picture; on film in
    // a holder or cut at its edges they stand beside the film base.
    if (c == Content::Lamps) return p == Place::Holder || p == Place::Cut;
    return true;
}

// A small generator whose output is the same on every standard library.
class Draw {
  public:
    explicit Draw(std::uint32_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull) {}
    std::uint32_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<std::uint32_t>((state_ * 0x2545f4914f6cdd1dull) >> 32);
    }
    float uniform(float a, float b) { return a + (b - a) * static_cast<float>(next() >> 8) / 16777216.0f; }
    bool chance(float p) { return uniform(0.0f, 1.0f) < p; }
    std::size_t pick(std::size_t n) { return next() % n; }

  private:
    std::uint64_t state_;
};

std::uint32_t seed_of(const std::string& id) {
    std::uint32_t h = 2166136261u;
    for (const char ch : id) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return h;
}

struct Case {
    std::string id;     // film/place/content/index
    std::size_t group;  // the group's number in the whole set
    FilmKind film;
    Place place;
    std::size_t content_group;
    Content content;
    std::size_t exposure_bin, size_bin;
    std::uint32_t edge;  // the picture's long edge
    float stops;
    std::size_t photo;  // in photo_names
    bool stock_b;
    bool upright;  // a half-frame's upright picture
    sl::Layout layout;
};

std::array<bool, 4> some_sides(Draw& d) {
    std::array<bool, 4> sides{};
    while (std::none_of(sides.begin(), sides.end(), [](bool b) { return b; })) {
        for (bool& side : sides) side = d.chance(0.5f);
    }
    return sides;
}

sl::Side any_side(Draw& d) {
    return static_cast<sl::Side>(d.pick(4));
}

Case draw_case(FilmKind film, Place place, std::size_t content_group, Content content, std::size_t index,
               std::size_t group) {
    Case c;
    c.id = std::string(film_names[static_cast<std::size_t>(film)]) + "/" +
           place_names[static_cast<std::size_t>(place)] + "/" + content_names[static_cast<std::size_t>(content)] + "/" +
           std::to_string(index);
    c.film = film;
    c.place = place;
    c.group = group;
    c.content_group = content_group;
    c.content = content;
    c.exposure_bin = index % exposure_bins.size();
    c.size_bin = (index + group) % size_bins.size();
    Draw d(seed_of(c.id));
    const auto& bin = exposure_bins[c.exposure_bin];
    c.stops = d.uniform(bin[0], bin[1]);
    const auto& sizes = size_bins[c.size_bin];
    c.edge = static_cast<std::uint32_t>(d.uniform(static_cast<float>(sizes[0]), static_cast<float>(sizes[1])));
    c.photo = d.pick(photo_names.size());
    c.stock_b = d.chance(0.5f);
    c.upright = place == Place::Half;

    sl::Layout& l = c.layout;
    l.film = film == FilmKind::Mono || film == FilmKind::GreyPrint ? sl::Film::Mono
             : film == FilmKind::Slide                             ? sl::Film::Slide
                                                                   : sl::Film::Colour;
    l.positive = is_print(film);
    l.scene_light = std::exp2(c.stops);
    l.exposure = d.uniform(0.8f, 1.1f);
    l.turn_degrees = d.chance(0.5f) ? 0.0f : d.uniform(-2.5f, 2.5f);
    l.grain = d.uniform(0.01f, 0.04f);
    l.grain_seed = d.next() % 1000 + 1;
    if (d.chance(0.5f)) {
        l.falloff = d.uniform(0.1f, 0.35f);
        const float angle = d.uniform(0.0f, 6.2831853f);
        const float x = std::cos(angle), y = std::sin(angle);
        const float sum = std::fabs(x) + std::fabs(y);
        l.falloff_toward = {x / sum, y / sum};
    }
    if (d.chance(0.5f)) l.radial = d.uniform(0.05f, 0.25f);

    const float holder = d.uniform(0.0005f, 0.03f);
    l.rebate_across = d.uniform(0.02f, 0.12f);
    l.rebate_along = d.uniform(0.02f, 0.06f);
    constexpr float hole_rebate = 5.5f / 35.0f;
    switch (place) {
        case Place::Holder:
            l.holder = holder;
            break;
        case Place::Table:
            l.holder = holder;
            l.light = some_sides(d);
            break;
        case Place::Cut:
            l.holder = -1.0f;
            break;
        case Place::Strip:
            l.holder = -1.0f;
            l.rebate_along = 0.0f;
            break;
        case Place::Touching:
            l.holder = -1.0f;
            l.next_side = any_side(d);
            l.next = sl::Next::Touching;
            l.next_share = d.uniform(0.06f, 0.12f);
            l.gap = d.uniform(0.03f, 0.06f);
            break;
        case Place::Bar:
            l.holder = holder;
            l.next_side = any_side(d);
            l.next = sl::Next::Bar;
            l.next_share = d.uniform(0.03f, 0.3f);
            break;
        case Place::Holes:
        case Place::Half: {
            l.rebate_across = hole_rebate;
            l.holes = d.chance(0.5f) ? sl::Holes::Plain : sl::Holes::EdgePrint;
            const std::size_t on = d.pick(3);
            l.holder = on == 0 ? holder : -1.0f;
            if (on == 2) l.light = {true, true, true, true};
            if (place == Place::Half) {
                l.frame_mm = 18.0f;
                l.rebate_along = d.uniform(0.02f, 0.05f);
                if (d.chance(0.5f)) {
                    l.next_side = d.chance(0.5f) ? sl::Side::Left : sl::Side::Right;
                    l.next = sl::Next::Touching;
                    l.next_share = d.uniform(0.06f, 0.2f);
                    l.gap = d.uniform(0.04f, 0.1f);
                }
            }
            break;
        }
        case Place::Mounted:
            l.holder = d.uniform(0.0005f, 0.003f);
            l.rebate_across = l.rebate_along = 0.0f;
            if (d.chance(0.5f)) l.light = {true, true, true, true};
            break;
        case Place::Self:
            l.holder = -1.0f;
            l.rebate_across = l.rebate_along = 0.0f;
            break;
        case Place::Bordered:
            l.holder = -1.0f;
            l.rebate_across = d.uniform(0.04f, 0.12f);
            l.rebate_along = d.uniform(0.03f, 0.1f);
            break;
    }
    if (l.positive) l.border = d.uniform(0.7f, 1.0f);

    switch (content) {
        case Content::Plain:
            break;
        case Content::Vignette:
            l.band = sl::Band::Vignette;
            l.band_share = d.uniform(0.75f, 0.95f);
            break;
        case Content::DarkRoom:
            l.band = sl::Band::DarkRoom;
            l.band_share = d.uniform(0.08f, 0.2f);
            break;
        case Content::Sign:
            l.band = sl::Band::Across;
            l.band_share = d.uniform(0.08f, 0.15f);
            l.band_place = d.uniform(0.3f, 0.7f);
            break;
        case Content::Horizon:
            l.band = sl::Band::Horizon;
            l.band_share = d.uniform(0.07f, 0.09f);
            break;
        case Content::Pole: {
            constexpr std::array<float, 3> places{0.12f, 0.3f, 0.7f};
            l.band = sl::Band::Down;
            l.band_share = 0.03f;
            l.band_place = places[d.pick(places.size())];
            break;
        }
        case Content::Night:
            l.scene_light *= 1.0f / 32.0f;
            break;
        case Content::Bridge:
            l.scene_light *= 1.0f / 32.0f;
            l.band = sl::Band::Across;
            l.band_share = d.uniform(0.05f, 0.08f);
            l.band_place = d.uniform(0.5f, 0.62f);
            break;
        case Content::Backdrop:
            l.band = sl::Band::Backdrop;
            l.band_share = d.uniform(0.15f, 0.3f);
            break;
        case Content::Sky:
            l.band = sl::Band::Sky;
            l.band_share = d.uniform(0.25f, 0.45f);
            break;
        case Content::Shore:
            l.band = sl::Band::Across;
            l.band_share = d.uniform(0.02f, 0.045f);
            l.band_place = d.uniform(0.25f, 0.8f);
            break;
        case Content::Fog: {
            l.fog = d.uniform(0.15f, 0.4f);
            // Fog only where there is a rebate.
            std::array<bool, 4> with{l.rebate_along > 0.0f, l.rebate_along > 0.0f, true, true};
            do {
                for (std::size_t i = 0; i < 4; ++i) l.fog_sides[i] = with[i] && d.chance(0.5f);
            } while (std::none_of(l.fog_sides.begin(), l.fog_sides.end(), [](bool b) { return b; }));
            break;
        }
        case Content::Mottled:
            l.holder = d.uniform(0.06f, 0.1f);
            l.mottle = d.uniform(0.1f, 0.2f);
            break;
        case Content::Lamps: {
            l.scene_light *= d.uniform(1.0f / 16.0f, 1.0f / 4.0f);
            const std::size_t n = 3 + d.pick(6);
            for (std::size_t i = 0; i < n; ++i) l.lamps.push_back({d.uniform(0.15f, 0.85f), d.uniform(0.15f, 0.85f)});
            // 4 to 12 pixels across at 600.
            l.lamp_size = d.uniform(0.007f, 0.02f);
            break;
        }
    }
    return c;
}

std::vector<Case> the_set(const std::vector<FilmKind>& films) {
    std::vector<Case> out;
    std::size_t group = 0;
    for (const bool later : {false, true}) {
    for (std::size_t f = 0; f < film_names.size(); ++f) {
        for (std::size_t p = 0; p < place_names.size(); ++p) {
            for (std::size_t g = 0; g < content_groups().size(); ++g) {
                if (content_groups()[g].later != later) continue;
                const auto film = static_cast<FilmKind>(f);
                const auto place = static_cast<Place>(p);
                std::vector<Content> members;
                for (const Content c : content_groups()[g].members)
                    if (valid(film, place, c)) members.push_back(c);
                if (members.empty()) continue;
                ++group;
                if (std::find(films.begin(), films.end(), film) == films.end()) continue;
                for (std::size_t i = 0; i < cases_per_group; ++i) {
                    // Every member in turn, and another in each group's
                    // smallest case (whose index follows the group's).
                    const Content content = members[(i + 2 * group) % members.size()];
                    out.push_back(draw_case(film, place, g, content, i, group));
                }
            }
        }
    }
    }
    return out;
}

// ---- Judging -------------------------------------------------------------

constexpr std::array<const char*, 4> side_names{"left", "right", "top", "bottom"};
constexpr std::array<const char*, 7> past_names{"edge", "rebate", "holder", "light", "bar", "gap", "neighbour"};

// How far a side is cut, of the picture's extent, and how much past it is
// kept, in pixels of the analysis proxy, with what that is.
struct SideError {
    float cut_share = 0.0f;
    float kept_px = 0.0f;
    std::string kept_what;
};

struct Broken {
    std::string invariant;  // "tone", "cut" or "kept"
    std::string detail;
};

struct Judged {
    an::FilmGuess guess;
    bool framed = false;  // typed a negative or a slide: the crop is judged
    std::array<SideError, 4> sides;
    std::vector<Broken> broken;
    int ambiguous = 0;  // sides whose kept border counts apart
    bool typed_right = false;
};

const char* type_name(st::FilmType t) {
    switch (t) {
        case st::FilmType::ColorNegative:
            return "colour negative";
        case st::FilmType::BlackAndWhite:
            return "B&W negative";
        case st::FilmType::Slide:
            return "slide";
        case st::FilmType::Positive:
            return "positive";
    }
    return "?";
}

st::FilmType truth_type(FilmKind f) {
    switch (f) {
        case FilmKind::Colour:
            return st::FilmType::ColorNegative;
        case FilmKind::Mono:
            return st::FilmType::BlackAndWhite;
        case FilmKind::Slide:
            return st::FilmType::Slide;
        default:
            return st::FilmType::Positive;
    }
}

constexpr std::uint32_t proxy_edge = 2048;
constexpr float most_cut = 0.05f;
constexpr float most_kept_px = 3.0f;
constexpr float rebate_like = 0.9f;

std::string what_is_kept(const sl::Made& m, std::size_t side, float kept_scan_px) {
    std::string out;
    float reach = 0.0f;
    for (const auto& [what, width] : m.outward[side]) {
        if (reach >= kept_scan_px) break;
        out += (out.empty() ? "" : "+") + std::string(past_names[static_cast<std::size_t>(what)]);
        reach += static_cast<float>(width);
    }
    return out.empty() ? "past the scan" : out;
}

Judged judge(const sl::Made& m, const img::Image& scan, const Case& c) {
    Judged j;
    const img::Image proxy = scan.downscale_to(proxy_edge);
    j.guess = an::guess_film(proxy, false);
    st::ConversionSettings s;
    s.film_type = j.guess.film_type;
    const an::Analysis a = an::analyze(corvel_engine::convert::prepare(proxy, s), s);
    const st::CropRect r = geo::effective_crop(s, a, scan.width, scan.height).value_or(st::CropRect{0, 0, 1, 1});
    const bool inverted = s.film_type == st::FilmType::ColorNegative || s.film_type == st::FilmType::BlackAndWhite;
    j.typed_right = s.film_type == truth_type(c.film);

    // The film type.
    const bool shows_base = std::any_of(m.base_shown.begin(), m.base_shown.end(), [](bool b) { return b; });
    const std::string typed = std::string(type_name(s.film_type)) + (j.guess.sure ? ", sure" : ", unsure");
    if (is_negative(c.film) && shows_base && !inverted) j.broken.push_back({"tone", "typed " + typed});
    if (c.layout.holder >= 0.0f && !shows_base && s.film_type == st::FilmType::Positive && j.guess.sure)
        j.broken.push_back({"tone", "in a holder, no base showing: typed " + typed});
    // Without the film base's evidence a guess may be unsure, and its roll
    // decides: only a sure one inverts a print or a slide by itself.
    if (!is_negative(c.film) && inverted && j.guess.sure) j.broken.push_back({"tone", "inverted: typed " + typed});

    // The frame, where it is made.
    j.framed = inverted || s.film_type == st::FilmType::Slide;
    if (!j.framed) return j;
    const std::array<float, 4> offsets = sl::crop_offsets(m, r);
    const auto& out = m.picture_outer;
    const float extent[4] = {static_cast<float>(out.x1 - out.x0), static_cast<float>(out.x1 - out.x0),
                             static_cast<float>(out.y1 - out.y0), static_cast<float>(out.y1 - out.y0)};
    const float scale =
        static_cast<float>(std::max(proxy.width, proxy.height)) / static_cast<float>(std::max(scan.width, scan.height));
    std::string cut_text, kept_text;
    char text[96];
    for (std::size_t side = 0; side < 4; ++side) {
        SideError& e = j.sides[side];
        e.cut_share = std::max(0.0f, -offsets[side]) / std::max(extent[side], 1.0f);
        e.kept_px = std::max(0.0f, offsets[side]) * scale;
        if (e.kept_px > 0.0f) e.kept_what = what_is_kept(m, side, offsets[side]);
        if (e.cut_share > most_cut) {
            std::snprintf(text, sizeof text, "%s%s %.1f %%", cut_text.empty() ? "" : ", ", side_names[side],
                          static_cast<double>(100.0f * e.cut_share));
            cut_text += text;
        }
        if (e.kept_px > most_kept_px) {
            if (m.base_like[side] >= rebate_like) {
                ++j.ambiguous;
            } else {
                std::snprintf(text, sizeof text, "%s%s %.0f px: %s", kept_text.empty() ? "" : ", ", side_names[side],
                              static_cast<double>(e.kept_px), e.kept_what.c_str());
                kept_text += text;
            }
        }
    }
    if (!cut_text.empty()) j.broken.push_back({"cut", cut_text});
    if (!kept_text.empty()) j.broken.push_back({"kept", kept_text});
    return j;
}

// ---- The list of today's broken cases ------------------------------------

struct Known {
    const char* id;
    const char* reading;  // "made" or "file"
    const char* invariant;
    const char* detail;
};

constexpr Known known_broken[] = {
#include "generated_layouts.known.inc"
    {"", "", "", ""},  // the end
};

// ---- Running and reporting -----------------------------------------------

struct Outcome {
    Judged made, file;
    bool srgb = false;
    std::array<double, 3> seconds{};  // processor time of this thread: making, judging, the file's round trip
};

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Count {
    int runs = 0, ok = 0, tone = 0, cut = 0, kept = 0, ambiguous = 0, untyped = 0;
    void add(const Judged& j) {
        ++runs;
        ok += j.broken.empty() ? 1 : 0;
        ambiguous += j.ambiguous > 0 ? 1 : 0;
        untyped += j.typed_right ? 0 : 1;
        for (const Broken& b : j.broken) {
            tone += b.invariant == "tone" ? 1 : 0;
            cut += b.invariant == "cut" ? 1 : 0;
            kept += b.invariant == "kept" ? 1 : 0;
        }
    }
};

void print_count(const std::string& name, const Count& n) {
    std::printf("  %-34s %4d runs  %4d ok  tone %3d  cut %3d  kept %3d  ambiguous %3d  typed wrong %3d\n", name.c_str(),
                n.runs, n.ok, n.tone, n.cut, n.kept, n.ambiguous, n.untyped);
}

std::string trace(const Case& c, const Judged& j, const char* reading) {
    char head[64];
    std::snprintf(head, sizeof head, " (%s, %u px, %+.1f stops): ", reading, c.edge, static_cast<double>(c.stops));
    std::string out = c.id + head + type_name(j.guess.film_type) + (j.guess.sure ? " sure" : " unsure");
    if (j.framed) {
        char text[160];
        std::snprintf(
            text, sizeof text, "; cut L%.1f R%.1f T%.1f B%.1f %%; kept L%.0f R%.0f T%.0f B%.0f px",
            static_cast<double>(100.0f * j.sides[0].cut_share), static_cast<double>(100.0f * j.sides[1].cut_share),
            static_cast<double>(100.0f * j.sides[2].cut_share), static_cast<double>(100.0f * j.sides[3].cut_share),
            static_cast<double>(j.sides[0].kept_px), static_cast<double>(j.sides[1].kept_px),
            static_cast<double>(j.sides[2].kept_px), static_cast<double>(j.sides[3].kept_px));
        out += text;
    }
    for (const Broken& b : j.broken) out += "; BROKEN " + b.invariant + ": " + b.detail;
    return out;
}

void run_set(const std::vector<FilmKind>& films) {
    const auto started = std::chrono::steady_clock::now();
    const std::clock_t cpu_started = std::clock();
    std::vector<Case> cases = the_set(films);
    const std::size_t one_in = tier();
    const bool whole_set = one_in == 1;
    if (!whole_set) std::erase_if(cases, [&](const Case& c) { return c.size_bin != 0 || c.group % one_in != 0; });
    // Each case's photo by name, made at the top of each size bin that
    // cases take (the others a pixel), as it is and cut upright for a half
    // frame.
    std::vector<sl::Shape> shapes;
    for (const float aspect : {0.0f, 0.75f}) {
        for (std::size_t b = 0; b < size_bins.size(); ++b) {
            const bool taken = std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.size_bin == b; });
            shapes.push_back({taken ? size_bins[b][1] : 1u, aspect});
        }
    }
    const auto photos = sl::named_photos(orvane_test::testdata("photos"), shapes);
    if (photos.empty()) ORVANE_SKIP_WITHOUT_TESTDATA("the shared photos are not present");
    std::vector<const sl::Photo*> by_name(photo_names.size(), nullptr);
    for (std::size_t i = 0; i < photo_names.size(); ++i) {
        for (const sl::Photo& p : photos)
            if (p.name == photo_names[i]) by_name[i] = &p;
        ASSERT_NE(by_name[i], nullptr) << "the photo " << photo_names[i] << " is missing from the shared photos";
    }

    const char* only = std::getenv("ORVANE_LAYOUT_CASE");
    std::vector<Outcome> outcomes(cases.size());
    std::vector<std::uint8_t> ran(cases.size(), 0);
    const auto run_case = [&](std::size_t i) {
        const Case& c = cases[i];
        if (only != nullptr && c.id != only) return;
        Outcome& o = outcomes[i];
        double t = thread_seconds();
        const auto lap = [&](std::size_t k) {
            const double now = thread_seconds();
            o.seconds[k] += now - t;
            t = now;
        };
        sl::Made made = [&] {
            const auto& made_in = by_name[c.photo]->shapes;
            const img::Image photo = made_in[c.size_bin + (c.upright ? size_bins.size() : 0)].resize_long_edge(c.edge);
            return sl::make(photo, c.layout, c.stock_b ? sl::stock_b() : sl::stock_a());
        }();
        lap(0);
        if (const char* folder = std::getenv("ORVANE_LAYOUT_DUMP"); folder != nullptr && only != nullptr) {
            std::string name = c.id;
            std::replace(name.begin(), name.end(), '/', '-');
            EXPECT_TRUE(sl::write_scan(std::filesystem::path(folder) / (name + ".tif"), made.image));
        }
        o.made = judge(made, made.image, c);
        lap(1);
        const auto read = sl::read_from_file(made.image);
        made.image.data = decltype(made.image.data)();  // its truth is all the rest needs
        lap(2);
        EXPECT_TRUE(read.has_value()) << c.id << ": the scan is written to a file and read back";
        o.srgb = read && read->srgb;
        // Read as linear, the file holds the scan as made to 16 bits.
        o.file = o.srgb ? judge(made, read->image, c) : o.made;
        lap(1);
        ran[i] = 1;
    };
    // The large scans a few at a time (each holds some hundred megabytes),
    // after the others.
    std::vector<std::size_t> small, large;
    for (std::size_t i = 0; i < cases.size(); ++i)
        (cases[i].size_bin + 1 == size_bins.size() ? large : small).push_back(i);
    corvel_engine::parallel::for_rows(small.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) run_case(small[k]);
    });
    constexpr std::size_t large_at_once = 4;
    for (std::size_t first = 0; first < large.size(); first += large_at_once) {
        const std::size_t count = std::min(large_at_once, large.size() - first);
        corvel_engine::parallel::for_rows(count, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) run_case(large[first + k]);
        });
    }

    // Against the list of today's broken cases.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> listed;
    for (const Known& k : known_broken)
        if (*k.id != '\0') listed[{k.id, k.reading, k.invariant}] = k.detail;
    std::set<std::string> ids;
    for (const Case& c : cases) ids.insert(c.id);
    const bool pin = std::getenv("ORVANE_PIN_LAYOUTS") != nullptr;
    const bool every = std::getenv("ORVANE_LAYOUT_CASES") != nullptr || only != nullptr;
    std::map<std::string, Count> groups;
    std::map<std::string, Count> by_exposure, by_size, by_film;
    int new_broken = 0, now_holding = 0;
    std::map<std::string, std::array<double, 3>> seconds;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (ran[i] == 0) continue;
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        const std::string group = std::string(film_names[static_cast<std::size_t>(c.film)]) + " " +
                                  place_names[static_cast<std::size_t>(c.place)] + " " +
                                  content_groups()[c.content_group].name;
        const char* size = size_names[c.size_bin];
        for (std::size_t k = 0; k < 3; ++k) seconds[size][k] += o.seconds[k];
        for (const auto& [reading, j] : {std::pair{"made", &o.made}, std::pair{"file", &o.file}}) {
            groups[group].add(*j);
            by_exposure[exposure_names[c.exposure_bin]].add(*j);
            by_size[size].add(*j);
            by_film[film_names[static_cast<std::size_t>(c.film)]].add(*j);
            if (every) std::printf("%s\n", trace(c, *j, reading).c_str());
            std::set<std::string> broken_now;
            bool unlisted = false;
            for (const Broken& b : j->broken) {
                broken_now.insert(b.invariant);
                if (pin) {
                    std::printf("KNOWN    {\"%s\", \"%s\", \"%s\", \"%s\"},\n", c.id.c_str(), reading,
                                b.invariant.c_str(), b.detail.c_str());
                }
                if (listed.count({c.id, reading, b.invariant}) == 0) {
                    ++new_broken;
                    unlisted = true;
                }
            }
            if (unlisted) ADD_FAILURE() << "newly broken: " << trace(c, *j, reading);
            for (const char* invariant : {"tone", "cut", "kept"}) {
                const auto at = listed.find({c.id, reading, invariant});
                if (at != listed.end() && broken_now.count(invariant) == 0) {
                    ++now_holding;
                    ADD_FAILURE() << "now holds (take it off generated_layouts.known.inc): " << c.id << " (" << reading
                                  << ") " << invariant << ", listed as " << at->second << "; now "
                                  << trace(c, *j, reading);
                }
            }
        }
    }
    // A listed case that is not in the set at all is a stale line.
    if (only == nullptr && whole_set) {
        for (const auto& [key, detail] : listed) {
            const std::string& id = std::get<0>(key);
            const bool ours = std::any_of(films.begin(), films.end(), [&](FilmKind f) {
                return id.rfind(std::string(film_names[static_cast<std::size_t>(f)]) + "/", 0) == 0;
            });
            if (ours && ids.count(id) == 0) ADD_FAILURE() << "listed case not in the set: " << id;
        }
    }

    std::printf("groups (film place content), both readings:\n");
    for (const auto& [name, n] : groups) print_count(name, n);
    std::printf("by film:\n");
    for (const auto& [name, n] : by_film) print_count(name, n);
    std::printf("by exposure (stops):\n");
    for (const auto& [name, n] : by_exposure) print_count(name, n);
    std::printf("by picture size:\n");
    for (const auto& [name, n] : by_size) print_count(name, n);
    std::printf("processor time of the cases' own threads by picture size (making, judging, the file):\n");
    for (const auto& [name, t] : seconds)
        std::printf("  %-10s %7.1f s %7.1f s %7.1f s\n", name.c_str(), t[0], t[1], t[2]);
    Count all;
    for (const auto& [name, n] : groups) {
        all.runs += n.runs;
        all.ok += n.ok;
        all.tone += n.tone;
        all.cut += n.cut;
        all.kept += n.kept;
        all.ambiguous += n.ambiguous;
        all.untyped += n.untyped;
    }
    print_count("all", all);
    std::printf(
        "%zu groups, %zu cases; newly broken %d, listed now holding %d; %.1f s in all, %.1f s of processor time\n",
        groups.size(), cases.size(), new_broken, now_holding,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
        static_cast<double>(std::clock() - cpu_started) / CLOCKS_PER_SEC);
}

TEST(GeneratedLayouts, ColourNegatives) {
    run_set({FilmKind::Colour});
}

TEST(GeneratedLayouts, BlackAndWhiteNegatives) {
    run_set({FilmKind::Mono});
}

TEST(GeneratedLayouts, Slides) {
    run_set({FilmKind::Slide});
}

TEST(GeneratedLayouts, Prints) {
    run_set({FilmKind::GreyPrint, FilmKind::ColourPrint});
}

}  // namespace
