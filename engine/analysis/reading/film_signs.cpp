#include "engine/analysis/reading/film_signs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace corvel_engine::analysis::reading {

namespace {

// Clearer than the base: no more than a thousandth of the picture, which
// dust, a scratch or a speck of bare light through a pinhole may take.
constexpr float clearer_share = 0.001f;
// Denser than the base: a tenth of the picture at least; a blank frame of
// fogged film is no picture to judge by.
constexpr float denser_share = 0.1f;
// At the base: a fiftieth of the picture at most (see `FilmSigns`).
constexpr float at_base_share = 0.02f;
// Clear film in a picture: a hundredth of it at the base at least, more
// than a speck of dust or the soft edge of a rebate brings in.
constexpr float clear_film_share = 0.01f;
// A negative's picture ends under its base by a fifth to two thirds of its
// own span (fog and flare, from its densest hundredth to its clearest);
// a print's or slide's highlights come within a seventh of its span of its
// white. A ratio of decades, so that a scan stored with a gamma, whose
// decades all grow alike, reads the same.
constexpr float apart_gap = 0.2f;
// A strip's plain rebate is narrow beside its picture: the picture across
// is six times its width at least. 120 film's rebates are some 3 mm beside
// 56 mm of picture, and 35 mm film's 5.5 mm beside 24 mm hold its sprocket
// holes, which are marks of their own; a print's backdrop down both sides
// of its picture is wider.
constexpr float narrowest_picture = 6.0f;
// Samples at the edge of bare light read some of it: a soft edge's one or
// two.
constexpr std::size_t soft_edge = 2;

}  // namespace

FilmSigns film_signs(const ScanReading& r) {
    FilmSigns out;
    const ScanLevels& lv = r.levels;
    const Evidence& e = r.evidence;
    if (!lv.base) return out;
    std::array<bool, 4> rebate{};
    for (const Side s : sides) rebate[index(s)] = e.rebates[index(s)].has_value();
    // A fogged rebate is the film's, but shows no base; a gap between two
    // frames shows it.
    for (const auto& q : e.rebates) out.base_shown = out.base_shown || (q && !q->signs.fogged);
    out.base_shown = out.base_shown || !e.gaps.empty();
    if (!out.base_shown) return out;

    // Where the film base lies.
    const bool in_light = e.light.any();
    const bool strip =
        (rebate[0] && rebate[1] && !rebate[2] && !rebate[3]) || (rebate[2] && rebate[3] && !rebate[0] && !rebate[1]);
    bool marked = false;
    for (const auto& side_rebate : e.rebates) {
        marked = marked || (side_rebate && (side_rebate->signs.holes || side_rebate->signs.print));
        out.holed = out.holed || (side_rebate && side_rebate->signs.holes);
    }
    // A fogged rebate along the holder's inner edge is film it holds, as
    // base there is.
    bool fogged_inside = false;
    for (const Side s : sides)
        fogged_inside =
            fogged_inside || (e.holder.sides[index(s)] && rebate[index(s)] && e.rebates[index(s)]->signs.fogged);
    out.in_holder_or_marked = (e.holder.holds && (e.holder.base_inside || fogged_inside)) || marked;
    out.held = out.in_holder_or_marked || in_light;
    out.film_only = out.held || strip;
    // A strip's rebates: straight, and narrow beside its picture (see
    // `narrowest_picture`).
    const auto strip_rebates = [&](Side a) {
        const Side b = opposite(a);
        if (!rebate[index(a)] || !rebate[index(b)]) return false;
        const Rebate& x = *e.rebates[index(a)];
        const Rebate& y = *e.rebates[index(b)];
        const std::size_t across = along_columns(a) ? e.piece.width() : e.piece.height();
        const std::size_t picture = across > x.width + y.width ? across - x.width - y.width : 0;
        const auto narrow = [&](const Rebate& q) {
            return static_cast<float>(q.width) * narrowest_picture <= static_cast<float>(picture);
        };
        return x.signs.straight && y.signs.straight && narrow(x) && narrow(y);
    };
    // Frames touching on a strip: a gap of base across it, between the
    // rebates along its length, the next frame's sliver past it. The film's
    // other end may show base of its own; a print's border leaves no sliver
    // of another picture past a band of it.
    bool touching = false;
    for (const Gap& g : e.gaps) touching = touching || strip_rebates(g.columns ? Side::Top : Side::Left);
    out.strip = touching || (strip && (strip_rebates(Side::Left) || strip_rebates(Side::Top)));
    out.film_only = out.film_only || out.strip;

    // The picture: the frame inside its rebates, a line or two past them,
    // and past the lines along its other sides that read some of what lies
    // beyond (bare light's or a holder's soft edge).
    Extent inside = r.frame;
    const auto in = [&](Side s) { return (e.rebates[index(s)] ? e.rebates[index(s)]->width : std::size_t{0}) + 2; };
    inside.x0 = std::max(inside.x0, e.piece.x0 + in(Side::Left));
    inside.x1 = std::min(inside.x1, e.piece.x1 > in(Side::Right) ? e.piece.x1 - in(Side::Right) : 0);
    inside.y0 = std::max(inside.y0, e.piece.y0 + in(Side::Top));
    inside.y1 = std::min(inside.y1, e.piece.y1 > in(Side::Bottom) ? e.piece.y1 - in(Side::Bottom) : 0);
    if (inside.empty()) return out;
    const float base = lv.base->level, band = lv.base_band();
    // Bare light inside (through sprocket holes the frame takes in, or past
    // the film's edge) is no picture: within half of what the clearest base
    // holds back of the light's level, as the clearest film is read.
    const float lit = lv.light && *lv.light >= base + light_over_base ? *lv.light - 0.5f * light_over_base
                                                                      : std::numeric_limits<float>::infinity();
    // Nor is the soft edge round it, which reads some of the light: the
    // samples within `soft_edge` of a lit one.
    const std::size_t w = inside.width(), h = inside.height();
    std::vector<std::uint8_t> near_light(w * h, 0);
    bool any_lit = false;
    for (std::size_t j = inside.y0; j < inside.y1; ++j) {
        for (std::size_t i = inside.x0; i < inside.x1; ++i) {
            if (!(r.even[j * r.grid.nx + i] >= lit)) continue;
            any_lit = true;
            const std::size_t x = i - inside.x0, y = j - inside.y0;
            for (std::size_t b = y > soft_edge ? y - soft_edge : 0; b < std::min(h, y + soft_edge + 1); ++b)
                for (std::size_t a = x > soft_edge ? x - soft_edge : 0; a < std::min(w, x + soft_edge + 1); ++a)
                    near_light[b * w + a] = 1;
        }
    }
    std::size_t n = 0, clearer = 0, denser = 0;
    std::vector<float> dense;  // the picture denser than the base
    // Samples of the picture's outermost line along each side, and of them
    // those at the base.
    std::array<std::size_t, 4> outer{}, outer_at_base{};
    for (std::size_t j = inside.y0; j < inside.y1; ++j) {
        for (std::size_t i = inside.x0; i < inside.x1; ++i) {
            const float v = r.even[j * r.grid.nx + i];
            if (!std::isfinite(v) || (any_lit && near_light[(j - inside.y0) * w + (i - inside.x0)] != 0)) continue;
            ++n;
            clearer += v > base + band ? 1 : 0;
            denser += v < base - band ? 1 : 0;
            if (v < base - band) dense.push_back(v);
            const bool at_base = std::fabs(v - base) <= band;
            const std::array<bool, 4> on{i == inside.x0, i + 1 == inside.x1, j == inside.y0, j + 1 == inside.y1};
            for (std::size_t k = 0; k < 4; ++k) {
                outer[k] += on[k] ? 1 : 0;
                outer_at_base[k] += on[k] && at_base ? 1 : 0;
            }
        }
    }
    const auto share = [&](std::size_t k) {
        return static_cast<float>(k) / static_cast<float>(std::max<std::size_t>(1, n));
    };
    out.under_base = n > 0 && share(clearer) <= clearer_share && share(denser) >= denser_share;
    const auto width = [&](Side s) { return e.rebates[index(s)] ? e.rebates[index(s)]->width : std::size_t{0}; };
    const auto alike = [&](Side a) {
        const std::size_t x = width(a), y = width(opposite(a));
        return x == 0 || y == 0 || (x <= 2 * y && y <= 2 * x);
    };
    out.alike = alike(Side::Left) && alike(Side::Top);
    out.little_at_base = n > 0 && share(n - clearer - denser) <= at_base_share;
    // Clear film apart from the rest: the rest's clearest hundredth under
    // the base by `apart_gap` of the rest's span, and no side of the
    // picture at the base along half its length.
    bool along_a_side = false;
    for (std::size_t k = 0; k < 4; ++k)
        along_a_side = along_a_side || (outer[k] > 0 && 2 * outer_at_base[k] >= outer[k]);
    if (out.under_base && share(n - clearer - denser) >= clear_film_share && dense.size() >= 100 && !along_a_side) {
        // The clearest hundredth is selected among the values the densest
        // one's selection left over it.
        const auto place = [&](float f) {
            return static_cast<std::ptrdiff_t>(f * static_cast<float>(dense.size() - 1));
        };
        const std::ptrdiff_t low = place(0.01f), high = place(0.99f);
        std::nth_element(dense.begin(), dense.begin() + low, dense.end());
        const float densest = dense[static_cast<std::size_t>(low)];
        if (high > low) std::nth_element(dense.begin() + low + 1, dense.begin() + high, dense.end());
        const float clearest = dense[static_cast<std::size_t>(high)];
        out.clear_film_apart = base - clearest >= apart_gap * (clearest - densest);
    }
    return out;
}

}  // namespace corvel_engine::analysis::reading
