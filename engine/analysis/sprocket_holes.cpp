#include "engine/analysis/sprocket_holes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/analysis/frame.hpp"
#include "engine/analysis/frame_levels.hpp"
#include "engine/analysis/frame_levels_common.hpp"
#include "engine/analysis/select.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::analysis {

namespace holes {

using levels::base_band;
using levels::base_flat_high;
using levels::base_flat_low;
using levels::flat_share;
using levels::Span;

namespace {

// Sprocket holes: bare light shining through the film, so nearer the
// brightest of their line than the film base between them (bare light is
// flat, often clipped, but a lamp may fall off along the line), and each at
// least 10 % brighter than the film base beside it (a B&W base may let 90 %
// of the light through, a hole all of it); between a fifth
// and three quarters of the line (35 mm holes are 2.8 mm every 4.75 mm); at
// least three of them in a row, evenly spaced (each spacing within a quarter
// of their median); and the film between them as `BetweenHoles` asks: for
// the frame's sides, flat film base as clear as the clearest fifth of the
// frame's film, bare light left out (film base is the clearest film: lights
// of a picture on a darker ground are no holes). Bare light is the
// brightest half per cent of the frame and what lies near it. They lie in
// the outer quarter of the frame.
constexpr float hole_over_base = 1.1f;
constexpr float hole_base_fraction = 0.8f;
constexpr float least_hole_share = 0.2f, most_hole_share = 0.75f;
constexpr std::size_t least_holes = 3;
constexpr float hole_pitch_spread = 0.25f;
constexpr float hole_reach = 0.25f;
// Fog holds a rebate back by at most half a decade (0.5 in log10) more
// than its base.
constexpr float most_fog = 3.1622777f;

// Whether the samples of one line, as they stand, cross a row of sprocket
// holes (see the levels above); `row` holds the row read.
bool holes_along(std::span<const float> line, const BetweenHoles& film, std::vector<float>& scratch, HoleRow& row,
                 std::size_t& fog_rows) {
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
    if (!row_along(line, hole, most_hole_share, row)) return false;
    const std::vector<Run>& whole = row.whole;
    std::vector<float>& between = row.between;
    for (std::size_t i = 1; i < whole.size(); ++i) {
        // Each hole stands clear of the film base beside it, as bare light
        // does of any film: grain along film base under a lamp that falls
        // off along the line makes runs near the line's top at its bright
        // end, each barely over the base beside it.
        const auto brightest_of = [&](Run h) {
            return *std::max_element(line.begin() + h.start, line.begin() + h.end);
        };
        scratch.assign(line.begin() + whole[i - 1].end, line.begin() + whole[i].start);
        if (!(value_at_fraction(scratch, 0.5f) * hole_over_base <=
              std::max(brightest_of(whole[i - 1]), brightest_of(whole[i]))))
            return false;
    }
    // Film base between the holes: flat and clearly darker than the holes.
    // A turned strip's row of holes may cross only part of the line: the
    // base is read from the first whole hole to the last.
    if (film.within_row) {
        between.clear();
        for (std::size_t k = whole.front().start; k < whole.back().end; ++k) {
            if (const float v = line[k]; !(v >= hole) && std::isfinite(v)) between.push_back(v);
        }
        if (between.size() < 4) return false;
    }
    const float base = value_at_fraction(between, 0.5f);
    if (!(base * hole_over_base <= top)) return false;
    const auto flat = [&](const std::vector<float>& values, float middle) {
        const float lo = middle * base_flat_low, hi = middle * base_flat_high;
        const auto near = std::count_if(values.begin(), values.end(), [&](float v) { return v >= lo && v <= hi; });
        return static_cast<float>(near) >= flat_share * static_cast<float>(values.size());
    };
    if (base * base_band >= film.clear && (!film.flat || flat(between, base))) return true;
    ++fog_rows;
    // A rebate fogged between the holes (see `BetweenHoles::picture_light`):
    // the film there no denser than the most fog leaves a film base (as
    // clear as the picture's brightest film, and passing at least the least
    // share of the holes' light); each hole flat, as bare light is, as
    // clearly over the picture's brightest film as bare light over film
    // base, and at the frame's bare light but for a lamp's fall; the holes
    // alike but for a lamp's fall along the line.
    if (!std::isfinite(film.picture_light) || !(base * most_fog >= film.picture_light)) return false;
    // The line lies on film from end to end: light at an end no longer than
    // a hole is a hole cut by the frame's side, and light running on is bare
    // light past the film's end, which the frame has yet to leave out.
    std::size_t longest = 0;
    for (const Run& h : whole) longest = std::max(longest, h.end - h.start);
    if ((row.runs.front().start == 0 && row.runs.front().end > longest) ||
        (row.runs.back().end == n && n - row.runs.back().start > longest))
        return false;
    float dimmest = std::numeric_limits<float>::infinity(), brightest = 0.0f;
    for (const Run& h : whole) {
        scratch.assign(line.begin() + h.start, line.begin() + h.end);
        const float middle = value_at_fraction(scratch, 0.5f);
        if (!flat(scratch, middle)) return false;
        dimmest = std::min(dimmest, middle);
        brightest = std::max(brightest, middle);
    }
    const float lamp = 1.0f - levels::most_falloff;
    return dimmest >= film.picture_light * hole_over_base && dimmest >= film.bare_light * lamp &&
           base * most_fog >= dimmest * levels::least_base_share && brightest * lamp <= dimmest;
}

// The film between the holes as read along one side of the frame, `band`
// the lines read there: a fogged rebate's holes reach the bare light along
// that side (its brightest, as the frame's bare light is read), for a lamp
// may fall off across the scan as well as along the line, dimming the holes
// of one side under the other's. That light counts as bare light only as
// far as such a lamp falls each way; dimmer, the holes are read against
// the frame's.
BetweenHoles along_side(const levels::Sampled& s, const levels::Extent& band, const BetweenHoles& film) {
    if (!(film.bare_light > 0.0f) || band.x1 <= band.x0 || band.y1 <= band.y0) return film;
    const float lamp = 1.0f - levels::most_falloff;
    const float own = levels::level_in(s, band, levels::bare_light_fraction);
    BetweenHoles side = film;
    if (own >= film.bare_light * lamp * lamp) side.bare_light = std::min(film.bare_light, own);
    return side;
}

// `line` with the light of a lamp that falls off toward the scan's corners
// taken out, where it bows so along the line: the brightest of each third
// (see `levels::evened`) stands for the light there, the light along the
// line is the parabola through them, and the middle third's lies over the
// straight line through the outer two's (the light bows up between the
// line's ends). A lamp's fall, not grain among the tops: the parabola
// falls off from its brightest on the line to its dimmest by over
// `levels::hole_near_top`, and by at most `levels::most_falloff`. Every
// sample is raised by the light's fall from its brightest. Nothing where
// the light does not bow so. Where the holes pass little more light than
// the film base (a clear grey base), the dim holes at a line's ends fall
// under the level halfway between the brightest holes and the base, and
// only so read as holes.
std::optional<std::vector<float>> bowed(std::span<const float> line,
                                        const std::array<float, levels::falloff_parts>& tops) {
    constexpr std::size_t parts = levels::falloff_parts;
    const std::size_t n = line.size();
    std::array<float, parts> at{};
    for (std::size_t i = 0; i < parts; ++i) {
        at[i] = (static_cast<float>(2 * i + 1) / static_cast<float>(2 * parts)) * static_cast<float>(n);
    }
    static_assert(parts == 3, "the parabola runs through three parts' tops");
    if (!(tops[1] > 0.5f * (tops[0] + tops[2]))) return std::nullopt;
    const auto light = [&](float k) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < parts; ++i) {
            float term = tops[i];
            for (std::size_t j = 0; j < parts; ++j)
                if (j != i) term *= (k - at[j]) / (at[i] - at[j]);
            sum += term;
        }
        return sum;
    };
    std::vector<float> out(n);
    float brightest = 0.0f, dimmest = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < n; ++k) {
        out[k] = light(static_cast<float>(k));
        brightest = std::max(brightest, out[k]);
        dimmest = std::min(dimmest, out[k]);
    }
    if (!(dimmest > 0.0f) || !(brightest > dimmest * levels::hole_near_top) ||
        !(dimmest >= brightest * (1.0f - levels::most_falloff)))
        return std::nullopt;
    for (std::size_t k = 0; k < n; ++k) out[k] = line[k] * brightest / out[k];
    return out;
}

// The frame detection reads the scan at about this many positions; the
// holes are read so in any frame, whatever the analysis grid's density.
constexpr double hole_samples = 250000.0;
// A band of holes for the film base: on at least three neighbouring lines.
constexpr std::size_t band_lines = 3;

}  // namespace

bool row_along(std::span<const float> line, float light, float most_cover, HoleRow& row) {
    row.runs.clear();
    row.whole.clear();
    row.between.clear();
    row.pitches.clear();
    const std::size_t n = line.size();
    if (n < 4 * least_holes) return false;
    std::size_t lit = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const float v = line[k];
        if (v >= light) {
            ++lit;
            if (!row.runs.empty() && row.runs.back().end + 1 >= k) {
                row.runs.back().end = k + 1;
            } else {
                row.runs.push_back({k, k + 1});
            }
        } else if (std::isfinite(v)) {
            row.between.push_back(v);
        }
    }
    const float share = static_cast<float>(lit) / static_cast<float>(n);
    if (share < least_hole_share || share > most_cover || row.between.size() < 4) return false;
    for (const Run& h : row.runs) {
        if (h.start > 0 && h.end < n && h.end - h.start >= 2) row.whole.push_back(h);
    }
    if (row.whole.size() < least_holes) return false;
    for (std::size_t i = 1; i < row.whole.size(); ++i)
        row.pitches.push_back(static_cast<float>(row.whole[i].start - row.whole[i - 1].start));
    std::vector<float> sorted = row.pitches;
    const float pitch = value_at_fraction(sorted, 0.5f);
    for (const float p : row.pitches) {
        if (std::fabs(p - pitch) > hole_pitch_spread * pitch) return false;
    }
    return true;
}

float bare_light(const levels::Sampled& s, const levels::Extent& frame) {
    return levels::level_in(s, frame, levels::bare_light_fraction);
}

float clear_film(const levels::Sampled& s, const levels::Extent& frame, float bare) {
    return levels::level_in(s, frame, hole_base_fraction, bare / levels::hole_near_top);
}

float clear_film(const levels::Sampled& s, const levels::Extent& frame) {
    return clear_film(s, frame, bare_light(s, frame));
}

float picture_light(const levels::Sampled& s, const levels::Extent& frame) {
    const std::size_t qx = (frame.x1 - frame.x0) / 4, qy = (frame.y1 - frame.y0) / 4;
    return levels::level_in(s, {frame.x0 + qx, frame.y0 + qy, frame.x1 - qx, frame.y1 - qy}, 0.99f);
}

bool crosses(std::span<const float> line, const BetweenHoles& film, LineScratch& scratch) {
    if (holes_along(line, film, scratch.values, scratch.row, scratch.fog_rows)) return true;
    // Evened, the line's light is raised toward its bright end, blotches of
    // fog with it: holes in a fogged rebate are read as the line stands,
    // their light allowed a lamp's fall.
    BetweenHoles unfogged = film;
    unfogged.picture_light = std::numeric_limits<float>::infinity();
    const std::optional<std::array<float, levels::falloff_parts>> tops = levels::tops_of_parts(line, scratch.values);
    if (!tops) return false;
    const std::optional<std::vector<float>> even = levels::evened(line, *tops);
    std::size_t evened_fog_rows = 0;  // a fogged rebate's holes are read as the line stands only
    if (even && holes_along(*even, unfogged, scratch.values, scratch.row, evened_fog_rows)) return true;
    // So under a lamp that falls off toward the scan's corners, bowing the
    // light along the line.
    const std::optional<std::vector<float>> bow = bowed(line, *tops);
    return bow && holes_along(*bow, unfogged, scratch.values, scratch.row, evened_fog_rows);
}

bool crosses(std::span<const float> line, const BetweenHoles& film, std::vector<float>& scratch) {
    LineScratch own{std::move(scratch), {}};
    const bool found = crosses(line, film, own);
    scratch = std::move(own.values);
    return found;
}

Crossed crossed_from(const levels::Sampled& s, const levels::Extent& frame, levels::FrameSide side, const BetweenHoles& film,
                     LineScratch& scratch) {
    using levels::FrameSide;
    const bool column = side == FrameSide::Left || side == FrameSide::Right;
    const bool up = side == FrameSide::Left || side == FrameSide::Top;
    const std::size_t from = column ? frame.x0 : frame.y0, to = column ? frame.x1 : frame.y1;
    const Span across = column ? Span{frame.y0, frame.y1} : Span{frame.x0, frame.x1};
    Crossed c;
    if (to <= from) return c;
    const auto reach = static_cast<std::size_t>(hole_reach * static_cast<float>(to - from));
    std::vector<float> values(across.length());
    std::size_t run = 0;
    for (std::size_t k = 0; k < reach; ++k) {
        const std::size_t line = up ? from + k : to - 1 - k;
        for (std::size_t i = across.start; i < across.end; ++i)
            values[i - across.start] = column ? s.at(line, i) : s.at(i, line);
        if (!crosses(values, film, scratch)) {
            run = 0;
            continue;
        }
        if (c.lines == 0) c.outermost = k;
        c.innermost = k;
        ++c.lines;
        c.longest_run = std::max(c.longest_run, ++run);
    }
    return c;
}

}  // namespace holes

SprocketHoles sprocket_holes(const image::Image& image, const FrameRect& frame_in) {
    using levels::FrameSide;
    SprocketHoles found;
    const FrameRect frame = clamp_to_image(frame_in, image.width, image.height);
    const std::uint32_t fw = frame.x1 - frame.x0, fh = frame.y1 - frame.y0;
    if (fw < 16 || fh < 16) return found;
    // Brightness at the frame's positions x0 + i * step, y0 + j * step, row
    // after row.
    const auto step = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<double>(fw) * fh / holes::hole_samples))));
    const std::size_t nx = (fw + step - 1) / step, ny = (fh + step - 1) / step;
    std::vector<float> values(nx * ny);
    for (std::size_t j = 0; j < ny; ++j) {
        const float* row = image.data.data() + (std::size_t{frame.y0 + static_cast<std::uint32_t>(j * step)} * image.width + frame.x0) * 3;
        for (std::size_t i = 0; i < nx; ++i) {
            const float* p = row + i * step * 3;
            values[j * nx + i] = (p[0] + p[1]) + p[2];
        }
    }
    const levels::Sampled s{values, nx, ny};
    const levels::Extent all{0, 0, nx, ny};
    // Holes in any film: a slide's rebate between its holes is dense, a
    // negative's clear. A strip turned on the scanner slants its row of
    // holes across part of a line only, the rest of the line rebate or
    // picture: the film between the holes is read from the first whole hole
    // to the last.
    const holes::BetweenHoles film{0.0f, true, true};
    const std::uint32_t margin = std::max<std::uint32_t>(2, std::max(image.width, image.height) / 150);
    holes::LineScratch scratch;
    for (const FrameSide side : {FrameSide::Top, FrameSide::Bottom, FrameSide::Left, FrameSide::Right}) {
        const holes::Crossed c = holes::crossed_from(s, all, side, film, scratch);
        if (c.longest_run < holes::band_lines) continue;
        const bool rows = side == FrameSide::Top || side == FrameSide::Bottom;
        const bool far = side == FrameSide::Bottom || side == FrameSide::Right;
        const std::size_t lines = rows ? ny : nx;
        // The lines' pixels from the frame's side, the outermost's first.
        const auto pixel = [&](std::size_t k) {
            return static_cast<std::uint32_t>((far ? lines - 1 - k : k) * step);
        };
        const std::uint32_t first = std::min(pixel(c.outermost), pixel(c.innermost));
        const std::uint32_t last = std::max(pixel(c.outermost), pixel(c.innermost));
        const std::uint32_t across = rows ? fh : fw;
        const std::uint32_t lo = first > margin ? first - margin : 0;
        const std::uint32_t hi = std::min(across, last + step + margin);
        found.bands.push_back(rows ? FrameRect{frame.x0, frame.y0 + lo, frame.x1, frame.y0 + hi}
                                   : FrameRect{frame.x0 + lo, frame.y0, frame.x0 + hi, frame.y1});
    }
    return found;
}

namespace levels {

Extent without_sprocket_holes(const Sampled& s, const Extent& frame) {
    if (frame.x1 <= frame.x0 || frame.y1 <= frame.y0) return frame;
    holes::LineScratch scratch;
    // The rows are read on clear, flat film base between the holes first;
    // only where that finds none, on a rebate fogged between them (see
    // `BetweenHoles::picture_light`), and that only where some line held a
    // row that fog alone kept from crossing.
    // The frame's bare light and its clear film under it (see
    // `holes::bare_light`, `holes::clear_film`), read of one gathering of
    // the frame's samples: under the light's ceiling, those the clear film
    // is read of.
    std::vector<float> frame_samples = level_samples(s, frame);
    const float bare = frame_samples.empty() ? 0.0f : value_at_fraction(frame_samples, bare_light_fraction);
    const float ceiling = bare / hole_near_top;
    std::erase_if(frame_samples, [&](float v) { return !(v < ceiling); });
    const float clear = frame_samples.empty() ? 0.0f : value_at_fraction(frame_samples, holes::hole_base_fraction);
    const holes::BetweenHoles clear_base{clear, true};
    // How far the frame's two sides along one axis move in past the holes:
    // past the innermost line crossing them, one line further in. Two lines
    // at least on each side, so that one line of a picture's pattern is not
    // taken for holes; holes show on both sides of a strip, and a row on one
    // side only may be a pattern of the picture. A side whose row of holes
    // the frame found already leaves out (a holder's edge or a dense band
    // read as one) shows that row past the frame, within the same reach:
    // the frame stays there, and the other side moves past its own row.
    const auto past_holes = [&](const holes::BetweenHoles& film, bool column, std::size_t from, std::size_t to,
                                Span across) {
        const auto reach = static_cast<std::size_t>(holes::hole_reach * static_cast<float>(to - from));
        const Extent near_band = column ? Extent{frame.x0, frame.y0, frame.x0 + reach, frame.y1}
                                        : Extent{frame.x0, frame.y0, frame.x1, frame.y0 + reach};
        const Extent far_band = column ? Extent{frame.x1 - reach, frame.y0, frame.x1, frame.y1}
                                       : Extent{frame.x0, frame.y1 - reach, frame.x1, frame.y1};
        const holes::Crossed near = holes::crossed_from(
            s, frame, column ? FrameSide::Left : FrameSide::Top, holes::along_side(s, near_band, film), scratch);
        const holes::Crossed far = holes::crossed_from(
            s, frame, column ? FrameSide::Right : FrameSide::Bottom, holes::along_side(s, far_band, film), scratch);
        const auto beyond = [&](bool up) {
            const std::size_t end = column ? s.nx : s.ny;
            std::size_t lines = 0;
            for (std::size_t k = 1; k <= reach; ++k) {
                if (up ? k > from : to + k > end) break;
                const std::vector<float> values = line_values(s, column, up ? from - k : to + k - 1, across);
                lines += holes::crosses(values, film, scratch) ? 1 : 0;
            }
            return lines;
        };
        const std::size_t none = 0;
        if (near.lines >= 2 && far.lines >= 2) return std::pair{near.innermost + 2, far.innermost + 2};
        if (near.lines >= 2 && far.lines == 0 && beyond(false) >= 2) return std::pair{near.innermost + 2, none};
        if (far.lines >= 2 && near.lines == 0 && beyond(true) >= 2) return std::pair{none, far.innermost + 2};
        return std::pair{none, none};
    };
    const Span xs{frame.x0, frame.x1}, ys{frame.y0, frame.y1};
    const auto past_rows = [&](const holes::BetweenHoles& film) -> std::optional<Extent> {
        Extent out = frame;
        // Holes along the top and bottom (a strip running across the scan),
        // then along the left and right (one running down it).
        if (const auto [top, bottom] = past_holes(film, false, frame.y0, frame.y1, xs); top > 0 || bottom > 0) {
            out.y0 += top;
            out.y1 -= std::min(bottom, out.y1 - out.y0);
        } else if (const auto [left, right] = past_holes(film, true, frame.x0, frame.x1, ys); left > 0 || right > 0) {
            out.x0 += left;
            out.x1 -= std::min(right, out.x1 - out.x0);
        } else {
            return std::nullopt;
        }
        return out.x1 <= out.x0 || out.y1 <= out.y0 ? frame : out;
    };
    scratch.fog_rows = 0;
    if (const std::optional<Extent> out = past_rows(clear_base)) return *out;
    if (scratch.fog_rows == 0) return frame;
    const holes::BetweenHoles fogged{clear, true, false, holes::picture_light(s, frame), bare};
    return past_rows(fogged).value_or(frame);
}

}  // namespace levels

}  // namespace corvel_engine::analysis
