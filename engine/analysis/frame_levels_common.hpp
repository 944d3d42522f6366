// What the readings of a scan's levels share (see frame_levels.hpp): the
// levels that tell film base, holder and bare light apart, and the reading
// of lines and rectangles of the sampled grid they all walk over. Private
// to the files of those readings.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/frame_levels.hpp"

namespace corvel_engine::analysis::levels {

// The film base band: within 0.06 in log10 (about 15 %) of the base.
constexpr float base_band = 1.1481536f;
// A line of the gap between two frames (or of a rebate read along a turn)
// is film base on 90 % of its length.
constexpr float gap_base_share = 0.9f;
// Past a gap between frames that touch on the strip, the scan shows at most
// about a third of the next frame, a quarter of the lines read (a third
// over one and a third): a scan of one frame that took in more of the next
// is a scan of two, and a band with that much picture past it is the
// picture's own.
constexpr float widest_sliver = 0.25f;
// A rebate (film base along the frame's side) shows within the outer 3 % of
// the frame past any holder (at least 2 lines), where the film's edge is not
// sharp in the scan.
constexpr float rebate_reach = 0.03f;
// Holder lines left inside a frame read by its lit film: flat, darker than
// a quarter of the film's brightest tenth, within 15 % of the frame's side.
constexpr float holder_under_film = 4.0f;
constexpr float holder_reach = 0.15f;

// Film base along a holder's inner edge is flat: 60 % of a line within 6 %
// (0.025 in log10) of its median, which a picture's texture is not; and
// clear: its median at least as bright as the brightest tenth of the film,
// but for the 15 % of the base band.
constexpr float base_flat_low = 0.9440609f, base_flat_high = 1.0592537f;
constexpr float flat_share = 0.6f;
constexpr float clear_fraction = 0.9f;
// Bare light is the brightest half per cent of a frame and what lies near
// it, within 5 %.
constexpr float hole_near_top = 1.05f;
constexpr float bare_light_fraction = 0.995f;
// A light table's lamp may fall off toward a corner by a third: along a
// line of holes the light then falls off evenly, from end to end by at most
// 35 %, and the brightest of each third of the line (a hole's light, a
// third of the line holding at least one hole) lies on a straight line
// within 0.02 in log10 (grain, and a lamp's slight curve).
constexpr std::size_t falloff_parts = 3;
constexpr float most_falloff = 0.35f;
constexpr float even_light = 0.02f;
// Film base passes at least a tenth of the light (a colour negative's
// orange mask holds back a decade of the blue at most).
constexpr float least_base_share = 0.1f;
// A holder that lets light through may be mottled: grey-brown card varies
// in blotches by 15 % and more, within 0.1 in log10 of its level.
constexpr float mottle_band = 1.2589254f;

// The undershoot ring that sharpening or bicubic scaling leaves round the
// picture is at most this share of the scan wide (a holder is wider on
// some side).
constexpr float thinnest_holder = 0.01f;
// A film turned a degree or two on the scanner slants every line along it:
// a gap between frames a few lines high then crosses more lines of the grid
// than it takes, and no line lies in it. Turns up to 2.5 degrees are read
// (the far end of a line that many lines from its near end: tan 2.5 deg),
// in eight steps each way.
constexpr float most_turn = 0.0437f;
constexpr std::ptrdiff_t turn_steps = 8;
// A turn read a step or two off its true one (see `turn_slope`) slants a
// rebate's inner edge over a line or two more than the lines read along it.
constexpr std::size_t off_turn_lines = 2;

// A rebate's level past the holder, its first samples from `k` on, upward
// or downward, while `inside` allows: the middle of the first three, where
// a sharpened edge overshoots. None without a finite one.
template <class At, class Inside>
std::optional<float> rebate_level(const At& at, std::size_t k, bool up, const Inside& inside) {
    std::array<float, 3> first{};
    std::size_t m = 0;
    for (std::size_t i = 0; i < first.size() && (up || i <= k); ++i) {
        const std::size_t q = up ? k + i : k - i;
        if (!inside(q)) break;
        if (const float v = at(q); std::isfinite(v)) first[m++] = v;
    }
    if (m == 0) return std::nullopt;
    std::sort(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(m));
    return first[(m - 1) / 2];
}

// A run of lines (or of samples along one), its end exclusive.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t length() const { return end - start; }
};

// A walk outward over the lines of one axis, to `edge`, where the scan's
// edge or the bare light along it begins. Positions are boundaries between
// lines: upward the line after one, downward the line before it.
struct Outward {
    std::size_t edge = 0;
    bool up = true;
    bool at_edge(std::size_t p) const { return up ? p >= edge : p <= edge; }
    std::size_t line_at(std::size_t p) const { return up ? p : p - 1; }
    std::size_t step(std::size_t p) const { return up ? p + 1 : p - 1; }
    // From `start` outward over at most `most` lines that each `hold`s,
    // short of the edge.
    template <class Holds>
    std::size_t past(std::size_t start, std::size_t most, const Holds& hold) const {
        std::size_t p = start;
        while (!at_edge(p) && (up ? p - start : start - p) < most && hold(line_at(p))) p = step(p);
        return p;
    }
};

// The lines such a ring takes, of `n` (at least two).
std::size_t undershoot_lines(std::size_t n);

// The brightest film in a rectangle: the value at 0.99 of its finite
// samples, each read past a sharpened edge's overshoot where `settle`
// asks; none for too few samples or no light at all.
std::optional<float> brightest_film(const Sampled& s, const Extent& e, bool settle = true);

// Whether a sample is film base: within the base band of `base`.
bool within_base(float v, float base);

// The share of a line's samples over `across` that are film base.
float base_share(const Sampled& s, float base, bool column, std::size_t line, Span across);

// The samples of a column or row `line` over [across).
std::vector<float> line_values(const Sampled& s, bool column, std::size_t line, Span across);

// The median of a line's samples over `across`.
float line_median(const Sampled& s, bool column, std::size_t line, Span across);

// The median of a line's values where the line is flat (60 % of its finite
// values within 6 % of the median), as film base and holder are and a
// picture's texture is not; none otherwise. Drops the values that are not
// finite and reorders the rest.
std::optional<float> flat_median(std::vector<float>& values);

// The median of a line of [across) where the line is flat (see
// `flat_median`).
std::optional<float> flat_line(const Sampled& s, bool column, std::size_t line, Span across,
                               std::vector<float>& scratch);

// A line that is film base running along a side: flat, and as clear as the
// brightest tenth of the film `clear` (bare light past the film counts as
// clear).
bool is_base_line(const Sampled& s, float clear, bool column, std::size_t line, Span across,
                  std::vector<float>& scratch);

// The value at `fraction` of the finite samples of a rectangle under
// `ceiling` (some 20,000 of them read).
float level_in(const Sampled& s, const Extent& e, float fraction,
               float ceiling = std::numeric_limits<float>::infinity());
// The samples `level_in` reads of a rectangle, for several levels read of
// them: the value at a fraction of them is the same whatever order an
// earlier reading left them in (0 for none, as `level_in` gives).
std::vector<float> level_samples(const Sampled& s, const Extent& e,
                                 float ceiling = std::numeric_limits<float>::infinity());

// Whether a line is flat and dark as a holder is: its median under a
// quarter of the brightest tenth of the film `clear`.
bool is_holder_line(const Sampled& s, float clear, bool column, std::size_t line, Span across,
                    std::vector<float>& scratch);

// How many of `lines` at their start (or their end) are holder lines over
// `across`, running unbroken from there: at most `holder_reach` of them.
std::size_t holder_lines(const Sampled& s, float clear, bool column, Span lines, Span across, bool at_end,
                         std::vector<float>& scratch);

// Whether film base runs along one side of the frame: past any holder lines
// at the side, one of the next few lines is film base.
bool base_along(const Sampled& s, const Extent& e, FrameSide which, float clear);

// Whether brightness values are flat as a holder is: 60 % of them within
// 2 % (0.008 in log10) of `middle`.
bool is_flat(const std::vector<float>& values, float middle);

// A line is holder when its share of holder samples lies nearer the most
// holder-filled line's than the least's, and no line is where the two differ
// by under 0.3 (above 1: nothing reaches it).
float holder_limit(const std::vector<float>& share);

// Each column's (or row's) share of samples at or under the holder level
// (and at or over `floor`, under which film denser than the holder lies),
// over the rows (columns) of `across`.
std::vector<float> holder_shares(const Sampled& s, float holder, bool columns, Span across, float floor = 0.0f);

// A holder's level may take in the film's densest parts: a dark wall of
// the picture running off the strip's end, a night scene's shadows. A
// holder is darker than any film, and flat within its grain: where a line,
// from one of its ends at the scan's edge that lies at or under the
// holder's level (the holder, or the film's rebate, running across its
// end), steps up out of that end's level to film that still lies at or
// under the holder's level but above the end's by more than `step_grains`
// times the grain of those ends, its samples above that are film. Each
// line's ceiling, over which its samples are film (none: infinite). The
// step is read between the samples right before and right after it, so
// that a lamp falling off along the line makes none.
std::vector<float> ceilings_at_their_ends(const Sampled& s, float holder, bool columns);

// Each column's (or row's) share of holder samples, as `holder_shares`
// reads them, but for the samples over the ceiling of their own line or
// of the line across (see `ceilings_at_their_ends`), which are film.
// The ceilings of both axes' lines under one holder level, read once for
// every share read under them.
struct EndCeilings {
    std::vector<float> columns, rows;
    const std::vector<float>& of(bool of_columns) const { return of_columns ? columns : rows; }
};
EndCeilings end_ceilings(const Sampled& s, float holder);

std::vector<float> holder_shares_under_ends(const Sampled& s, float holder, bool columns, Span across, float floor,
                                            const EndCeilings& ceilings);

// Which samples of each line of one axis (columns where `columns`) a test
// of the samples holds for, a bit a sample: read once for a grid and a
// test, the count over any stretch of a line is a count of its bits,
// however often it is asked.
class LineCounts {
  public:
    LineCounts() = default;
    // `holds(line, k, value)`: the test of the `k`-th sample along `line`.
    template <class Holds>
    LineCounts(const Sampled& s, bool columns, const Holds& holds);

    // Of `line`, how many of the samples [from, to) along it the test holds for.
    std::size_t count(std::size_t line, std::size_t from, std::size_t to) const {
        if (from >= to) return 0;
        const std::uint64_t* bits = bits_.data() + line * words_;
        const std::size_t first = from / 64, last = (to - 1) / 64;
        const std::uint64_t low = ~std::uint64_t{0} << (from % 64);
        const std::uint64_t high = ~std::uint64_t{0} >> (63 - (to - 1) % 64);
        if (first == last) return static_cast<std::size_t>(std::popcount(bits[first] & low & high));
        std::size_t n = static_cast<std::size_t>(std::popcount(bits[first] & low)) +
                        static_cast<std::size_t>(std::popcount(bits[last] & high));
        for (std::size_t w = first + 1; w < last; ++w) n += static_cast<std::size_t>(std::popcount(bits[w]));
        return n;
    }

  private:
    // Words of 64 samples a line; line after line, the bit of sample `k`
    // of a line in its word k / 64, at k % 64.
    std::size_t words_ = 0;
    std::vector<std::uint64_t> bits_;
};

template <class Holds>
LineCounts::LineCounts(const Sampled& s, bool columns, const Holds& holds) {
    const std::size_t lines = columns ? s.nx : s.ny, length = columns ? s.ny : s.nx;
    words_ = (length + 63) / 64;
    bits_.assign(lines * words_, 0);
    // The grid read row after row, as it is stored.
    for (std::size_t j = 0; j < s.ny; ++j) {
        const float* row = s.values.data() + j * s.nx;
        if (columns) {
            const std::size_t word = j / 64, bit = j % 64;
            for (std::size_t i = 0; i < s.nx; ++i)
                bits_[i * words_ + word] |= std::uint64_t{holds(i, j, row[i]) ? 1u : 0u} << bit;
        } else {
            std::uint64_t* line = bits_.data() + j * words_;
            for (std::size_t i = 0; i < s.nx; ++i)
                line[i / 64] |= std::uint64_t{holds(j, i, row[i]) ? 1u : 0u} << (i % 64);
        }
    }
}

// The holder samples of both axes' lines, as `holder_shares_under_ends`
// tells them under one holder level, floor and ceilings, counted once for
// every share read under them.
struct HolderCounts {
    LineCounts columns, rows;
    const LineCounts& of(bool of_columns) const { return of_columns ? columns : rows; }
};
HolderCounts holder_counts(const Sampled& s, float holder, float floor, const EndCeilings& ceilings);
// `holder_shares_under_ends` of the lines of `columns` over `across`, from
// the counts of the same holder level, floor and ceilings.
std::vector<float> holder_shares_under_ends(const HolderCounts& counts, const Sampled& s, bool columns, Span across);

// The level at which a sample is bare light (a light table round the
// holder): the scan's brightest, within the grain of it.
float bare_light_level(const Sampled& s);

// The level at which a sample along the scan's edges is bare light under a
// lamp that falls off toward a corner (see `most_falloff`): the light there
// lies under the scan's brightest by as much as the lamp falls.
float lamp_light_level(const Sampled& s);

// The scan inside the bare light along its edges: from each side, the lines
// within its outer quarter that lie nine in ten at the light's level (see
// `bare_light_level`), as far in as they run unbroken. Under a lamp that
// falls off, the light along a side may lie under that level: its lines
// count at the lamp's level (see `lamp_light_level`) where a holder bounds
// them: within the thinnest holder's width past them, a line darker than a
// quarter of the light (as a holder is beside the film, see
// `holder_under_film`). A film's rebate running along the scan's edge may
// be as bright, but the picture past it is no holder.
Extent inside_bare_light(const Sampled& s);

// How many lines the most turn slants a line of `length` lines by.
std::size_t most_slant(std::size_t length);

// A holder turned on the light table slants its outer edge over the lines
// inside the bare light (`bare`): past a lit side, the lines with more than
// a fiftieth of their samples at the light (read over the middle half of
// the side, clear of the other sides' light slanting in at the corners)
// are passed over, as far as the most turn slants a side.
Extent past_slanted_light(const Sampled& s, Extent bare);

// The scan's bare light (see `bare_light_level`) and the lamp's level under
// it (see `lamp_light_level`), read once for all that ask of the same grid.
struct BareLight {
    float light = 0.0f;
    float lamp = 0.0f;
};
BareLight bare_light_of(const Sampled& s);
// `inside_bare_light` and `past_slanted_light` at levels read already.
Extent inside_bare_light(const Sampled& s, const BareLight& bare);
Extent past_slanted_light(const Sampled& s, Extent bare, const BareLight& light);
// The lines inside the bare light and past a turned holder's slant over it:
// `past_slanted_light(s, inside_bare_light(s))`, its level read once.
Extent inside_slanted_light(const Sampled& s);

// How far a line sheared by `shift` lines over `across` moves at each of its
// samples there: level at its middle, `shift` lines on from start to end.
std::vector<std::ptrdiff_t> shear_offsets(Span across, std::ptrdiff_t shift);

// The grid sheared along a turn over `across`: each line of one axis read
// along `offsets`; past the grid's sides the outermost line stands in, and
// past `across` the lines are read straight.
std::vector<float> sheared(const Sampled& s, bool columns, Span across, const std::vector<std::ptrdiff_t>& offsets);

// The most samples a line over `length` of them may miss the film base by
// and still be film base: what a gap's share leaves.
std::size_t most_missed_of(std::size_t length);

// Whether `line` read over `across` along `offsets` (see `shear_offsets`)
// is film base: no more than `most_missed` of its samples miss the base
// (reading stops past that).
bool is_base_along(const Sampled& s, float base, bool columns, std::size_t line, Span across,
                   const std::vector<std::ptrdiff_t>& offsets, std::size_t most_missed);

// The stretches of `across` that a shear's `offsets` (see `shear_offsets`)
// read at one offset each: [start, end) and the offset.
struct ShearStretch {
    std::size_t start = 0, end = 0;
    std::ptrdiff_t offset = 0;
};
std::vector<ShearStretch> shear_stretches(Span across, const std::vector<std::ptrdiff_t>& offsets);

// Whether `line` read along a shear's `stretches` is film base, as
// `is_base_along` reads it, from `on_base`: which samples of each of the
// axis's `line_count` lines are film base. Each stretch takes its samples
// from one line, and misses the base on those that line's count over the
// stretch leaves out, as reading them one by one finds.
bool is_base_along(const LineCounts& on_base, std::size_t line_count, std::size_t line,
                   const std::vector<ShearStretch>& stretches, std::size_t most_missed);

// `line` with the falloff of the light along it taken out, where it falls
// off evenly (see `most_falloff`): the brightest of each third
// stands for the light there, and the light along the line is the straight
// line through them, which must pass within `even_light` of the middle
// third's and fall off by over `hole_near_top` and at most `most_falloff`
// from end to end. Every sample is then raised by the light's fall from the
// line's brighter end. Nothing where the light does not fall off so.
std::optional<std::vector<float>> evened(std::span<const float> line, std::vector<float>& scratch);
// The brightest of each of the `falloff_parts` parts of `line` (its 98th
// percentile), as `evened` reads them; none for a line under three samples
// a part or a part that passes no light.
std::optional<std::array<float, falloff_parts>> tops_of_parts(std::span<const float> line, std::vector<float>& scratch);
// The middle absolute step in log10 between neighbouring samples of a
// line: its grain, where the line is film base, flat or following a lamp.
// 0 where none are finite and positive.
float line_grain(const std::vector<float>& values);
// `evened`, the parts' brightest `tops` read already.
std::optional<std::vector<float>> evened(std::span<const float> line, const std::array<float, falloff_parts>& tops);

// Where the film's ends move over dense bands past them (see `held_extent`):
// walking outward from each end, a dark band that is not as dark as the
// holder elsewhere, followed by a strip of film base, is taken in with the
// strip. So is a dense band of the picture followed by more picture up to
// the film's own rebate, where every line ends on the rebates along it and
// nothing but holder lies past the rebate (a mottled holder that lets some
// light through reads as dark as the picture's densest parts). The walk
// ends at a band as dark as the holder, at one that reaches the scan's
// edge, at bare light, and at anything else past a band. A strip wider than
// 15 % of the scan is other film: that end stays. Toward `next_frame`, the
// side where the next frame on the strip is known to lie, a band as dark as
// the holder is the bar before it, however mottled; a picture run on to its
// rebate there has the bar past the rebate, and the next frame's film base
// past the bar; toward a next frame touching this one, the strip run on to
// may be the gap before it, with that frame's picture past the gap. An end
// runs on over picture only where the film's other end lies at its edge.
//
// Read along a film's turn (`off_turn` lines above 0, see `held_extent`),
// the film's ends were found on the straight lines, and the dense band past
// an end may begin up to `off_turn` lines further out, where its edge
// crosses the sheared lines; and a turn read a step off leaves a line or
// two (`off_turn_lines`) between a picture run on over and its rebate that
// are neither: the walk passes over both.
Span widened(const Sampled& s, float holder, float base, bool columns, Span film, Span across,
             std::optional<FrameSide> next_frame, const Extent& lit, std::size_t off_turn = 0);
// The same on straight lines, with the holder samples of `s`'s lines under
// `holder` at no floor and the ceilings at their ends already counted
// (`holder_counts(s, holder, 0, end_ceilings(s, holder))`).
Span widened(const Sampled& s, float holder, float base, bool columns, Span film, Span across,
             std::optional<FrameSide> next_frame, const Extent& lit, const HolderCounts& counts);

}  // namespace corvel_engine::analysis::levels
