// The rebates of a 35 mm strip that show its sprocket holes, left out of
// the frame.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/analysis/frame_levels.hpp"
#include "engine/analysis/frame_levels_common.hpp"
#include "engine/analysis/select.hpp"

namespace corvel_engine::analysis::levels {

namespace {

// Sprocket holes: bare light shining through the film, so nearer the
// brightest of their line than the film base between them (bare light is
// flat, often clipped, but a lamp may fall off along the line), and each at
// least 10 % brighter than the film base beside it (a B&W base may let 90 %
// of the light through, a hole all of it); between a fifth
// and three quarters of the line (35 mm holes are 2.8 mm every 4.75 mm); at
// least three of them in a row, evenly spaced (each spacing within a quarter
// of their median); and the film base between them flat and as clear as the
// clearest fifth of the frame's film, bare light left out (film base is the
// clearest film: lights of a picture on a darker ground are no holes). Bare
// light is the brightest half per cent of the frame and what lies near it.
// They lie in the outer quarter of the frame, on both sides.
constexpr float hole_over_base = 1.1f;
constexpr float hole_base_fraction = 0.8f;
constexpr float least_hole_share = 0.2f, most_hole_share = 0.75f;
constexpr std::size_t least_holes = 3;
constexpr float hole_pitch_spread = 0.25f;
constexpr float hole_reach = 0.25f;

// Whether the samples of one line cross a row of sprocket holes (see the
// levels above).
bool holes_along(std::span<const float> line, float clear, std::vector<float>& scratch) {
    const std::size_t n = line.size();
    if (n < 4 * least_holes) return false;
    // The holes' light, the line's brightest (its value at 0.98), and the
    // level of the film base between them, the middle of what lies clearly
    // under that light. A lamp that falls off along the line dims some
    // holes more than others, and the base beside them alike: a sample is
    // hole light where it lies nearer the holes' light than the base's
    // level, over their geometric middle.
    scratch.assign(line.begin(), line.end());
    const float top = value_at_fraction(scratch, 0.98f);
    if (!(top > 0.0f)) return false;
    std::erase_if(scratch, [&](float v) { return !(v * hole_over_base <= top); });
    if (scratch.size() < 4) return false;
    const float under = value_at_fraction(scratch, 0.5f);
    if (!(under > 0.0f)) return false;
    const float hole = std::sqrt(top * under);
    // The holes: runs of hole light; one darker sample inside a
    // run does not end it.
    std::vector<Span> holes;
    std::size_t lit = 0;
    std::vector<float> between;
    for (std::size_t k = 0; k < n; ++k) {
        const float v = line[k];
        const bool bright = v >= hole;
        if (bright) {
            ++lit;
            if (!holes.empty() && holes.back().end + 1 >= k) {
                holes.back().end = k + 1;
            } else {
                holes.push_back({k, k + 1});
            }
        } else if (std::isfinite(v)) {
            between.push_back(v);
        }
    }
    const float share = static_cast<float>(lit) / static_cast<float>(n);
    if (share < least_hole_share || share > most_hole_share || between.size() < 4) return false;
    // Only whole holes count for the spacing: not those cut by the line's ends.
    std::vector<Span> whole;
    for (const Span& h : holes) {
        if (h.start > 0 && h.end < n && h.length() >= 2) whole.push_back(h);
    }
    if (whole.size() < least_holes) return false;
    std::vector<float> pitches;
    for (std::size_t i = 1; i < whole.size(); ++i) {
        pitches.push_back(static_cast<float>(whole[i].start - whole[i - 1].start));
        // Each hole stands clear of the film base beside it, as bare light
        // does of any film: grain along film base under a lamp that falls
        // off along the line makes runs near the line's top at its bright
        // end, each barely over the base beside it.
        const auto brightest_of = [&](Span h) {
            return *std::max_element(line.begin() + h.start, line.begin() + h.end);
        };
        scratch.assign(line.begin() + whole[i - 1].end, line.begin() + whole[i].start);
        if (!(value_at_fraction(scratch, 0.5f) * hole_over_base <=
              std::max(brightest_of(whole[i - 1]), brightest_of(whole[i]))))
            return false;
    }
    std::vector<float> sorted = pitches;
    const float pitch = value_at_fraction(sorted, 0.5f);
    for (const float p : pitches) {
        if (std::fabs(p - pitch) > hole_pitch_spread * pitch) return false;
    }
    // Film base between the holes: flat and clearly darker than the holes.
    const float base = value_at_fraction(between, 0.5f);
    if (!(base * hole_over_base <= top) || !(base * base_band >= clear)) return false;
    const float lo = base * base_flat_low, hi = base * base_flat_high;
    const auto near = std::count_if(between.begin(), between.end(), [&](float v) { return v >= lo && v <= hi; });
    return static_cast<float>(near) >= flat_share * static_cast<float>(between.size());
}

// Whether a line of [across) crosses a row of sprocket holes: as it is, or
// under a light that falls off along it.
bool crosses_holes(const Sampled& s, bool column, std::size_t line, Span across, float clear,
                   std::vector<float>& scratch) {
    const std::vector<float> values = line_values(s, column, line, across);
    if (holes_along(values, clear, scratch)) return true;
    const std::optional<std::vector<float>> even = evened(values, scratch);
    return even && holes_along(*even, clear, scratch);
}

}  // namespace

Extent without_sprocket_holes(const Sampled& s, const Extent& frame) {
    if (frame.x1 <= frame.x0 || frame.y1 <= frame.y0) return frame;
    std::vector<float> scratch;
    // The clear film the base between holes is measured against: bare
    // light (the holes, a light table past the film) left out.
    const float light = level_in(s, frame, bare_light_fraction);
    const float clear = level_in(s, frame, hole_base_fraction, light / hole_near_top);
    // Within the outer quarter of one side, walking inward from the
    // frame's end, the lines of `g` crossing holes: how many, and the
    // innermost. Lines [from, to) of one axis, over `across` of the other.
    struct Crossed {
        std::size_t lines = 0;
        std::size_t innermost = 0;
    };
    const auto crossing = [&](const Sampled& g, bool column, std::size_t from, std::size_t to, bool up, Span across) {
        const auto reach = static_cast<std::size_t>(hole_reach * static_cast<float>(to - from));
        Crossed c;
        for (std::size_t k = 0; k < reach; ++k) {
            if (crosses_holes(g, column, up ? from + k : to - 1 - k, across, clear, scratch)) {
                c.innermost = k;
                ++c.lines;
            }
        }
        return c;
    };
    // How far the frame's two sides along one axis move in past the holes:
    // past the innermost line crossing them, one line further in. Two lines
    // at least on each side, so that one line of a picture's pattern is not
    // taken for holes; holes show on both sides of a strip, and a row on one
    // side only may be a pattern of the picture. A side whose row of holes
    // the frame found already leaves out (a holder's edge or a dense band
    // read as one) shows that row past the frame, within the same reach:
    // the frame stays there, and the other side moves past its own row.
    const auto past_holes = [&](bool column, std::size_t from, std::size_t to, Span across) {
        const Crossed near = crossing(s, column, from, to, true, across);
        const Crossed far = crossing(s, column, from, to, false, across);
        const auto beyond = [&](bool up) {
            const auto reach = static_cast<std::size_t>(hole_reach * static_cast<float>(to - from));
            const std::size_t end = column ? s.nx : s.ny;
            std::size_t lines = 0;
            for (std::size_t k = 1; k <= reach; ++k) {
                if (up ? k > from : to + k > end) break;
                lines += crosses_holes(s, column, up ? from - k : to + k - 1, across, clear, scratch) ? 1 : 0;
            }
            return lines;
        };
        const std::size_t none = 0;
        if (near.lines >= 2 && far.lines >= 2) return std::pair{near.innermost + 2, far.innermost + 2};
        if (near.lines >= 2 && far.lines == 0 && beyond(false) >= 2) return std::pair{near.innermost + 2, none};
        if (far.lines >= 2 && near.lines == 0 && beyond(true) >= 2) return std::pair{none, far.innermost + 2};
        return std::pair{none, none};
    };
    Extent out = frame;
    const Span xs{frame.x0, frame.x1}, ys{frame.y0, frame.y1};
    // Holes along the top and bottom (a strip running across the scan),
    // then along the left and right (one running down it).
    if (const auto [top, bottom] = past_holes(false, frame.y0, frame.y1, xs); top > 0 || bottom > 0) {
        out.y0 += top;
        out.y1 -= std::min(bottom, out.y1 - out.y0);
    } else if (const auto [left, right] = past_holes(true, frame.x0, frame.x1, ys); left > 0 || right > 0) {
        out.x0 += left;
        out.x1 -= std::min(right, out.x1 - out.x0);
    }
    if (out.x1 <= out.x0 || out.y1 <= out.y0) return frame;
    return out;
}

}  // namespace corvel_engine::analysis::levels
