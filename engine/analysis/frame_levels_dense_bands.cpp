// The film's ends run on over dense bands of the picture past them, where
// no holder lies there.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/frame_levels.hpp"
#include "engine/analysis/frame_levels_common.hpp"
#include "engine/analysis/select.hpp"

namespace corvel_engine::analysis::levels {

namespace {

// A band's median brightness, and whether it is flat as a holder is.
struct Band {
    float level = 0.0f;
    bool flat = false;
};

// Where a walk leaves the film's end, and whether it ran on over picture
// to the film's rebate.
struct Reach {
    std::size_t end = 0;
    bool over_picture = false;
};

// The lines of one axis of the film (columns where `columns`) over `across`
// of the other, walked outward from each of the film's ends over the dense
// bands past them (see `widened`).
class DenseBandWalk {
  public:
    // `dark` and `dark_across`: each line's share of holder samples (see
    // `holder_shares_under_ends`, at no floor), of the walk's axis over
    // `across` and of the other axis over `film`.
    DenseBandWalk(const Sampled& s, float holder, float base, bool columns, Span film, Span across,
                  std::optional<FrameSide> next_frame, const Extent& lit, std::size_t off_turn, std::vector<float> dark,
                  std::vector<float> dark_across)
        : s_(s),
          holder_(holder),
          base_(base),
          columns_(columns),
          film_(film),
          across_(across),
          next_frame_(next_frame),
          lit_(lit),
          off_turn_(off_turn),
          dark_(std::move(dark)),
          limit_(holder_limit(dark_)),
          n_(dark_.size()),
          dark_across_(std::move(dark_across)),
          limit_across_(holder_limit(dark_across_)),
          lines_across_(columns ? s.ny : s.nx),
          lit_low_(columns ? lit.y0 : lit.x0),
          lit_high_(columns ? lit.y1 : lit.x1),
          lit_walk_low_(columns ? lit.x0 : lit.y0),
          lit_walk_high_(columns ? lit.x1 : lit.y1),
          gap_low_(gap_toward(false)),
          gap_high_(gap_toward(true)),
          edges_(edges_past_light()) {}

    // The film's lines run on at both ends; the film as found where it ran
    // on over picture at one end without its other end at its edge.
    Span widened() const {
        const Reach low = walk(false), high = walk(true);
        // The film runs on over its picture to its rebate at one end only
        // where its other end lies at its edge: at the scan's edge, the
        // holder or its own rebate. Past a dense band at one end of a film
        // found far too small, every line reaches the rebates along it, and
        // the walk would leave the picture's other side cut away; the film
        // stays as found.
        if ((low.over_picture && !at_its_edge(high.end, true)) || (high.over_picture && !at_its_edge(low.end, false)))
            return film_;
        return {low.end, high.end};
    }

  private:
    bool is_dark(std::size_t line) const { return dark_[line] >= limit_; }
    float line_value(std::size_t line, std::size_t k) const { return columns_ ? s_.at(line, k) : s_.at(k, line); }
    bool on_base(float v) const { return within_base(v, base_); }
    // Whether the line at walk position `p` is film base.
    bool base_line_at(const Outward& out, std::size_t p) const {
        return base_share(s_, base_, columns_, out.line_at(p), across_) >= gap_base_share;
    }

    // Where the film found on the other axis runs on to the scan's edge, the
    // next frame may touch this one there, the film running on through it:
    // this film's lines end on the gap between the two, the film base across
    // the film nearest that edge in the far half, not on a rebate.
    Span gap_toward(bool high) const {
        const FrameSide side =
            columns_ ? (high ? FrameSide::Bottom : FrameSide::Top) : (high ? FrameSide::Right : FrameSide::Left);
        if ((next_frame_ && next_frame_ != side) || (high ? across_.end < lines_across_ : across_.start > 0))
            return {0, 0};
        const auto gap_line = [&](std::size_t k) {
            return base_share(s_, base_, !columns_, k, film_) >= gap_base_share;
        };
        // The k-th line from the edge inward, over the far half of the film.
        const std::size_t half = across_.length() / 2;
        const auto line = [&](std::size_t k) { return high ? across_.end - 1 - k : across_.start + k; };
        std::size_t k = 0;
        while (k < half && !gap_line(line(k))) ++k;
        if (k == half) return {0, 0};
        std::size_t e = k;
        while (e < half && gap_line(line(e))) ++e;
        return high ? Span{line(e - 1), line(k) + 1} : Span{line(k), line(e - 1) + 1};
    }

    // The scan's edges the holder is read along (see `holder_elsewhere`):
    // bare light past the holder stands for the scan's edge where it is
    // clearly brighter than the film base (a rebate running on to the
    // scan's edge reads as bare light does).
    Extent edges_past_light() const {
        const auto clearly_lit = [&](const Extent& band) {
            return band.x0 < band.x1 && band.y0 < band.y1 && level_in(s_, band, 0.5f) > base_ * base_band;
        };
        return {clearly_lit({0, 0, lit_.x0, s_.ny}) ? lit_.x0 : 0, clearly_lit({0, 0, s_.nx, lit_.y0}) ? lit_.y0 : 0,
                clearly_lit({lit_.x1, 0, s_.nx, s_.ny}) ? lit_.x1 : s_.nx,
                clearly_lit({0, lit_.y1, s_.nx, s_.ny}) ? lit_.y1 : s_.ny};
    }

    // The holder's level away from the lines [b0, b1): the median
    // brightness of the holder lines at the scan's edges, columns and rows,
    // other than those.
    std::optional<float> holder_elsewhere(std::size_t b0, std::size_t b1) const {
        std::vector<float> values;
        for (const bool edge_columns : {true, false}) {
            const Span inside = edge_columns ? Span{edges_.x0, edges_.x1} : Span{edges_.y0, edges_.y1};
            const Span along = edge_columns ? Span{edges_.y0, edges_.y1} : Span{edges_.x0, edges_.x1};
            const std::vector<float> share = holder_shares(s_, holder_, edge_columns, along);
            const float edge_limit = holder_limit(share);
            const auto take = [&](std::size_t line) {
                if (edge_columns == columns_ && line >= b0 && line < b1) return;
                for (std::size_t k = along.start; k < along.end; k += 4)
                    values.push_back(edge_columns ? s_.at(line, k) : s_.at(k, line));
            };
            std::size_t first = inside.start;
            while (first < inside.end && share[first] >= edge_limit) take(first++);
            for (std::size_t last = inside.end; last > first && share[last - 1] >= edge_limit; --last) take(last - 1);
        }
        if (values.size() < 13) return std::nullopt;
        return value_at_fraction(values, 0.5f);
    }

    // The band of lines [b0, b1) over the film.
    Band band_of(std::size_t b0, std::size_t b1) const {
        std::vector<float> values;
        for (std::size_t line = b0; line < b1; ++line) {
            for (std::size_t k = across_.start; k < across_.end; ++k) values.push_back(line_value(line, k));
        }
        Band band;
        band.level = value_at_fraction(values, 0.5f);
        band.flat = is_flat(values, band.level);
        return band;
    }

    // The film's level at one end of `lines`: the median of its outer
    // lines' medians (where its rebate lies).
    float own_edge(const Span& lines, bool at_end) const {
        const std::size_t reach = std::min(
            lines.length(), std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(n_))));
        std::vector<float> medians;
        for (std::size_t k = 0; k < reach; ++k)
            medians.push_back(line_median(s_, columns_, at_end ? lines.end - 1 - k : lines.start + k, across_));
        return value_at_fraction(medians, 0.5f);
    }

    // Whether `line` shows film base within the outer `reach` samples of
    // both its ends, or right past them.
    bool ends_on_base(std::size_t line, std::size_t reach) const {
        bool low = false, high = false;
        for (std::size_t k = 0; k < reach; ++k) {
            low = low || on_base(line_value(line, across_.start + k));
            high = high || on_base(line_value(line, across_.end - 1 - k));
        }
        // The film found on the other axis may end short of its rebate, at
        // a dense band of the picture: past its end, over film as dark as
        // the holder or over that band's lines (a mottled holder's level
        // lies within the picture's densest), the first lighter sample is
        // the rebate. Light at the base's level from there on out to the
        // scan's edge is the light round the holder, as bright as a rebate
        // the scan clipped.
        const auto dense = [&](std::size_t k) {
            return line_value(line, k) <= holder_ || dark_across_[k] >= limit_across_;
        };
        const auto light_from = [&](std::size_t k, bool up) {
            for (std::size_t q = k;; q = up ? q + 1 : q - 1) {
                if (!on_base(line_value(line, q))) return false;
                if (up ? q + 1 == lines_across_ : q == 0) return true;
            }
        };
        std::size_t k = across_.start;
        while (k > 0 && dense(k - 1)) --k;
        low = low || (k > 0 && k < across_.start && on_base(line_value(line, k - 1)) && !light_from(k - 1, false));
        k = across_.end;
        while (k < lines_across_ && dense(k)) ++k;
        high = high || (k < lines_across_ && k > across_.end && on_base(line_value(line, k)) && !light_from(k, true));
        // Or it ended short at picture lighter than the holder, past a
        // dense band: from the scan's edge (or the bare light along it)
        // inward, past the holder (within its mottle), the first lighter
        // sample is the rebate, outside the film found.
        const float mottled = holder_ * mottle_band;
        const auto at = [&](std::size_t q) { return line_value(line, q); };
        // The rebate's first sample, or past its overshoot (where the base
        // was read with it or without it).
        const auto rebate_on_base = [&](std::size_t from, bool up) {
            if (on_base(at(from))) return true;
            const auto inside = [&](std::size_t q) { return up ? q < across_.start : q >= across_.end; };
            const std::optional<float> level = rebate_level(at, from, up, inside);
            return level && on_base(*level);
        };
        k = lit_low_;
        while (k < across_.start && line_value(line, k) <= mottled) ++k;
        low = low || (k > lit_low_ && k < across_.start && rebate_on_base(k, true));
        k = lit_high_;
        while (k > across_.end && line_value(line, k - 1) <= mottled) --k;
        high = high || (k < lit_high_ && k > across_.end && rebate_on_base(k - 1, false));
        // Or it ends on the gap before the next frame.
        for (k = gap_low_.start; k < gap_low_.end; ++k) low = low || on_base(line_value(line, k));
        for (k = gap_high_.start; k < gap_high_.end; ++k) high = high || on_base(line_value(line, k));
        return low && high;
    }

    // Whether most lines of [b0, b1) show film base within the outer 3 %
    // (at least 2 samples) of both their ends, or right past them.
    bool base_at_both_ends(std::size_t b0, std::size_t b1) const {
        const std::size_t reach = std::min(
            across_.length(),
            std::max<std::size_t>(2, static_cast<std::size_t>(rebate_reach * static_cast<float>(across_.length()))));
        std::size_t both = 0;
        for (std::size_t line = b0; line < b1; ++line) both += ends_on_base(line, reach) ? 1 : 0;
        return both * 2 > b1 - b0;
    }

    // A sharpened edge overshoots: a line or two brighter than the film
    // base may lie between a dense band and the rebate past it, and between
    // the rebate and the holder. From `p` outward past such lines.
    std::size_t past_overshoot(const Outward& out, std::size_t p) const {
        return out.past(p, undershoot_lines(n_),
                        [&](std::size_t line) { return line_median(s_, columns_, line, across_) > base_ * base_band; });
    }
    // Past the overshoot at `p` where film base lies past it; else `p`.
    std::size_t base_past_overshoot(const Outward& out, std::size_t p) const {
        const std::size_t q = past_overshoot(out, p);
        return q != p && !out.at_edge(q) && base_line_at(out, q) ? q : p;
    }

    // A dense band of the picture itself, with more picture past it: its
    // lines, and the picture's past it, end on the rebates running along
    // them, where a holder's bar runs across the rebates. From `e`, past
    // the band, over that picture to the film's own rebate: where the
    // rebate begins, none where the picture reaches no rebate.
    std::optional<std::size_t> over_picture_to_rebate(const Outward& out, std::size_t e) const {
        std::size_t p = e;
        while (!out.at_edge(p) && !base_line_at(out, p) && base_at_both_ends(out.line_at(p), out.line_at(p) + 1))
            p = out.step(p);
        if (off_turn_ > 0 && !out.at_edge(p) && !base_line_at(out, p)) {
            std::size_t q = p;
            for (std::size_t k = 0; k < off_turn_lines; ++k) {
                q = out.step(q);
                if (out.at_edge(q)) break;
                if (base_line_at(out, q)) {
                    p = q;
                    break;
                }
            }
        }
        if (!out.at_edge(p)) p = base_past_overshoot(out, p);
        if (!out.at_edge(p) && base_line_at(out, p)) return p;
        return std::nullopt;
    }

    // Whether the walk goes on past a strip of film base ending at `e`,
    // reached past a band as dark as the holder (`holder_dark`) or over
    // picture run on to its rebate: the next frame lies past it, or bare
    // light or the scan's edge does.
    bool goes_on_past_strip(const Outward& out, std::size_t e, bool holder_dark, bool over_picture,
                            FrameSide toward) const {
        std::size_t past = e;
        while (!out.at_edge(past) && is_dark(out.line_at(past))) past = out.step(past);
        // A band as dark as the holder, with film past its strip whose lines
        // end on the rebates along them, is a bar with the next frame past
        // it: the strip is that frame's rebate.
        if (holder_dark && past != e && base_at_both_ends(std::min(e, past), std::max(e, past))) return false;
        // Toward the next frame, the bar and the next frame's film base.
        const bool next_past_bar =
            past != e && next_frame_ == toward && !out.at_edge(past) && base_line_at(out, past);
        // Or, run on over picture, the strip is the gap before the next
        // frame touching this one: past it, that frame's picture runs on to
        // the holder or the scan's edge without film base of its own.
        bool next_touching = false;
        if (over_picture && past == e && (!next_frame_ || next_frame_ == toward)) {
            std::size_t q = e;
            while (!out.at_edge(q) && !base_line_at(out, q)) q = out.step(q);
            next_touching = q != e && out.at_edge(q);
        }
        // Past the holder, bare light out to the scan's edge; a sharpened
        // scan's undershoot along the light, darker than the holder, may lie
        // between them.
        const std::size_t light = out.up ? lit_walk_high_ : lit_walk_low_;
        if (out.up ? light < n_ && past < light && light - past <= undershoot_lines(n_)
                   : light > 0 && past > light && past - light <= undershoot_lines(n_))
            past = light;
        while (!out.at_edge(past) && line_median(s_, columns_, out.line_at(past), across_) > base_ * base_band)
            past = out.step(past);
        return out.at_edge(past) || next_past_bar || next_touching;
    }

    // From `b`, past a dark band, over film resuming on the same lines (no
    // holder, no bare light) to where holder lines begin again short of
    // the scan's edge: where they begin; none where the band runs on to the
    // scan's edge or the bare light, or the film past it does.
    std::optional<std::size_t> film_resuming_past(const Outward& out, std::size_t b) const {
        std::size_t p = b;
        while (!out.at_edge(p) && !is_dark(out.line_at(p)) &&
               line_median(s_, columns_, out.line_at(p), across_) <= base_ * base_band)
            p = out.step(p);
        if (p == b || out.at_edge(p) || !is_dark(out.line_at(p))) return std::nullopt;
        return p;
    }

    // From `b`, past a dark band, over film resuming on the same lines (see
    // `film_resuming_past`) to a dark band again, the gap before the next
    // frame touching this one: past it, a sliver of that frame (see
    // `widest_sliver`) running on to the scan's edge or the bare light with
    // no dark line. Where the gap begins; none otherwise.
    std::optional<std::size_t> film_past_a_dark_band(const Outward& out, std::size_t b) const {
        const std::optional<std::size_t> resumed = film_resuming_past(out, b);
        if (!resumed) return std::nullopt;
        std::size_t p = *resumed;
        while (!out.at_edge(p) && is_dark(out.line_at(p))) p = out.step(p);
        if (out.at_edge(p)) return std::nullopt;
        const std::size_t light = out.up ? lit_walk_high_ : lit_walk_low_;
        if (out.up ? p >= light : p <= light) return std::nullopt;
        const std::size_t sliver = p;
        while (!out.at_edge(p) && (out.up ? p < light : p > light) && !is_dark(out.line_at(p))) p = out.step(p);
        if (!out.at_edge(p) && (out.up ? p < light : p > light)) return std::nullopt;
        const std::size_t past = out.up ? p - sliver : sliver - p;
        if (static_cast<float>(past) > widest_sliver * static_cast<float>(n_)) return std::nullopt;
        return resumed;
    }

    // The walk outward from one of the film's ends.
    Reach walk(bool outward_up) const {
        const std::size_t end = outward_up ? film_.end : film_.start;
        Reach reach{end, false};
        std::size_t pos = end;
        const Outward out{outward_up ? n_ : 0, outward_up};
        if (off_turn_ > 0 && !out.at_edge(pos) && !is_dark(out.line_at(pos))) {
            const std::size_t q = out.past(pos, off_turn_, [&](std::size_t line) { return !is_dark(line); });
            if (!out.at_edge(q) && is_dark(out.line_at(q))) pos = q;
        }
        const FrameSide toward = columns_ ? (outward_up ? FrameSide::Right : FrameSide::Left)
                                          : (outward_up ? FrameSide::Bottom : FrameSide::Top);
        while (!out.at_edge(pos)) {
            std::size_t b = pos;
            while (!out.at_edge(b) && is_dark(out.line_at(b))) b = out.step(b);
            if (b == pos || out.at_edge(b)) break;
            // The band is lines [pos, b) upward, [b, pos) downward.
            const std::size_t b0 = std::min(pos, b), b1 = std::max(pos, b);
            const std::optional<float> elsewhere = holder_elsewhere(b0, b1);
            const Band band = band_of(b0, b1);
            // As dark as the holder: a flat band is holder (a bar between two
            // frames); a textured one is dense film only where nothing but
            // holder lies past its strip, where no next frame can be.
            // Film base at both ends of the band's lines (the frame's
            // rebates running along it) makes it film, however dark: a bar
            // of the holder runs across the rebates too.
            const bool holder_dark = elsewhere &&
                                     std::max(band.level, 1e-4f) <= std::max(*elsewhere, 1e-4f) * 1.2589254f &&
                                     !base_at_both_ends(b0, b1);
            // A flat band as dark as the holder is a dense band of the
            // picture (a bridge's deck, clipped as black as the film's own
            // rebate) where film resumes past it on the same lines and meets
            // a dark band again that has film past it once more: a holder's
            // bar has the next frame past it, and the holder past that runs
            // on to the scan's edge.
            if (holder_dark && band.flat && next_frame_ != toward) {
                if (const std::optional<std::size_t> resumed = film_past_a_dark_band(out, b)) {
                    reach = {*resumed, true};
                    pos = *resumed;
                    continue;
                }
            }
            if (holder_dark && (band.flat || next_frame_ == toward)) break;
            std::size_t e = base_past_overshoot(out, b);
            // The film runs on over a dense band of its own picture to its
            // own rebate, with nothing but holder past the rebate.
            bool over_picture = false;
            if (!base_line_at(out, e) && !holder_dark && base_at_both_ends(b0, b1)) {
                if (const std::optional<std::size_t> rebate = over_picture_to_rebate(out, e)) {
                    e = *rebate;
                    over_picture = true;
                }
            }
            const std::size_t strip_start = e;
            while (!out.at_edge(e) && base_line_at(out, e)) e = out.step(e);
            // No film base past the band: where film resumes past it on the
            // same lines and ends at holder again, short of the scan's edge,
            // the band is a dense band of the picture (a bridge's deck, a
            // pole) and the walk runs on over it; a holder or a mount is dark
            // all the way to the scan's edge or to the bare light past it.
            // Toward the next frame, film past a dark band is that frame,
            // past a bar.
            if (e == strip_start && !holder_dark && next_frame_ != toward) {
                if (const std::optional<std::size_t> resumed = film_resuming_past(out, b)) {
                    reach = {*resumed, true};
                    pos = *resumed;
                    continue;
                }
            }
            if (e == strip_start) break;
            if (const std::size_t q = past_overshoot(out, e); q != e && (out.at_edge(q) || is_dark(out.line_at(q))))
                e = q;
            // A strip running on to the scan's edge that is clearly brighter
            // than the film's own outer lines (its rebate) is the light round
            // the holder, which may read at the film's brightest where a
            // light table falls off or a sharpened edge overshoots (the
            // rebate then reads under the film's brightest, by a base band
            // or so). Where the film found ends at dense picture short of
            // its rebate, its outer lines, further under, are no rebate: the
            // strip is light only where it is clearly brighter than the film
            // base.
            const float own = own_edge(film_, outward_up);
            const float rebate = own * base_band * base_band >= base_ ? own : base_;
            if (out.at_edge(e) &&
                band_of(std::min(strip_start, e), std::max(strip_start, e)).level > rebate * base_band)
                break;
            const std::size_t width = outward_up ? e - strip_start : strip_start - e;
            if (width * 100 >= 15 * n_) return {end, false};
            // A band as dark as the holder with a strip of film base past it
            // running on to the scan's edge is a bar with the next frame's
            // rebate past it, the scan cut before that frame's picture.
            if (holder_dark && out.at_edge(e)) break;
            if ((holder_dark || over_picture) && !goes_on_past_strip(out, e, holder_dark, over_picture, toward)) break;
            reach = {e, reach.over_picture || over_picture};
            pos = e;
        }
        return reach;
    }

    // Whether the film's end at `p` lies at its edge: at the scan's edge,
    // the holder or its own rebate.
    bool at_its_edge(std::size_t p, bool outward_up) const {
        if (outward_up ? p >= n_ : p == 0) return true;
        if (is_dark(outward_up ? p : p - 1)) return true;
        return own_edge(outward_up ? Span{film_.start, p} : Span{p, film_.end}, outward_up) >= base_ / base_band;
    }

    const Sampled& s_;
    float holder_;
    float base_;
    bool columns_;
    Span film_;
    Span across_;
    std::optional<FrameSide> next_frame_;
    Extent lit_;
    std::size_t off_turn_;
    // Each line's share of holder samples over the film, and the share over
    // which a line is holder.
    std::vector<float> dark_;
    float limit_;
    std::size_t n_;
    // The lines of the other axis that read as holder over the film's span:
    // where that axis's film ended, at a dense band of the picture.
    std::vector<float> dark_across_;
    float limit_across_;
    std::size_t lines_across_;
    // Where the bare light along the scan's edges ends (`lit`), across the
    // lines; and along them, where the walks outward meet it.
    std::size_t lit_low_, lit_high_;
    std::size_t lit_walk_low_, lit_walk_high_;
    // The gaps before a next frame touching this one (see `gap_toward`).
    Span gap_low_, gap_high_;
    Extent edges_;
};

}  // namespace

Span widened(const Sampled& s, float holder, float base, bool columns, Span film, Span across,
             std::optional<FrameSide> next_frame, const Extent& lit, std::size_t off_turn) {
    const EndCeilings ceilings = end_ceilings(s, holder);
    return DenseBandWalk(s, holder, base, columns, film, across, next_frame, lit, off_turn,
                         holder_shares_under_ends(s, holder, columns, across, 0.0f, ceilings),
                         holder_shares_under_ends(s, holder, !columns, film, 0.0f, ceilings))
        .widened();
}

Span widened(const Sampled& s, float holder, float base, bool columns, Span film, Span across,
             std::optional<FrameSide> next_frame, const Extent& lit, const HolderCounts& counts) {
    return DenseBandWalk(s, holder, base, columns, film, across, next_frame, lit, 0,
                         holder_shares_under_ends(counts, s, columns, across),
                         holder_shares_under_ends(counts, s, !columns, film))
        .widened();
}

}  // namespace corvel_engine::analysis::levels
