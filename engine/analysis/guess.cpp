#include "engine/analysis/guess.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/base.hpp"
#include "engine/analysis/frame.hpp"
#include "engine/analysis/measure.hpp"
#include "engine/analysis/negative.hpp"
#include "engine/analysis/picture.hpp"
#include "engine/analysis/reading/film_signs.hpp"
#include "engine/analysis/reading/reading.hpp"
#include "engine/analysis/select.hpp"
#include "engine/core/numeric.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::analysis {

namespace {

using settings::FilmType;

constexpr float clip_level = 0.98f;
constexpr float dark_sum = 0.003f;
// The frame's outer band, where a rebate may lie: a 35 mm strip scanned to
// its edges shows 5.5 mm of rebate, sprocket holes and all, on each side of
// its 35 mm, under a fifth.
constexpr float rebate_band = 0.2f;
// The share of the picture found left out along each of its sides when its
// levels are read: a picture edge found a little wide must not bring in
// rebate, holder, sprocket holes or the halo along them.
constexpr float picture_middle = 0.1f;
// A negative's densities span about its contrast (0.55 to 0.7) times the
// two decades of a scene, about a decade between their 1st and 99th
// percentiles, and its densest picture lies 1.1 to 1.4 decades over its
// base; a print's or slide's levels span 1.5 decades and more, and its
// blacks lie 1.7 decades and more under its white.
constexpr float positive_span = 1.2f;
constexpr float positive_depth = 1.55f;
// A negative's picture ends under its base by a fifth to two thirds of its
// own span (fog and flare); a print's or slide's highlights come within a
// seventh of its span of its white, most within a twentieth.
constexpr float positive_gap = 0.17f;
// Read over the whole picture, highlights outside its middle and all, a
// print's or slide's light end comes within an eighth of its span of its
// white, most within a twentieth; a negative's picture whose deepest
// shadows come near its base may end under it by only a seventh.
constexpr float whole_print_gap = 1.0f / 8.0f;
// A negative's picture lies clearly under its film base, by fog and flare
// (at least 0.05 decade for its brightest half per cent); a positive's
// highlights reach its white border.
constexpr float denser_than_base = 0.9f;
// The picture found, less its edge where picture and rebate blur into each
// other, for where its highlights reach.
constexpr float picture_edge = 0.03f;
// Film base or bare light read with a picture brings its top thousandth to
// the base's level or over it, less only the grain (a per cent or two).
constexpr float under_white = 0.98f;
// A holder read with a picture brings the picture's darkest hundredth down
// to its own level, well under the film's darkest (a holder passes a per
// cent or two, the densest film several times that); a picture's own
// blacks outside its middle lie about as deep as its middle's.
constexpr float holder_under_film = 0.7f;
// Clear film (a negative's deepest shadows, with no fog or flare over the
// base) and a print's paper white read at their white's level, less the
// grain: a few per cent, more on a scan stored with a gamma.
constexpr float at_white = 0.95f;
// A negative's densest picture lies at most 1.4 decades over its base, 2.2
// when a scan stored with a gamma is read as sRGB; a print's blacks lie 2
// decades under its paper white, 2.4 and more read so.
constexpr float negative_reach = 2.3f;
// Read as sRGB, a print's highlights' gap under its white grows about 2.2
// times and its span about a third, so the seventh of its span that its
// highlights come within grows to under a quarter; a negative's picture,
// under its base by a fifth of its span and more as made, ends over a
// quarter under it read so.
constexpr float deep_print_gap = 0.25f;

// A print of a dark scene lies at its paper's blacks, 1.7 decades and more
// under its white, and its highlights lie far under that white as well: its
// light end two thirds of the way down to its dark end or further. A
// negative's picture lies so far from its base for its depth only where it
// is lit so dim that all of it lies near its base, in the film's toe and
// its flare (a night scene, a few tenths of a decade deep as made); lit
// enough to lie that deep under its base, it spans a decade of the scene's
// range compressed by its contrast, from near its base down.
constexpr float dark_print_depth = 1.7f;
constexpr float dark_print_gap = 2.0f / 3.0f;

// A negative scanned so bright that its film base clipped loses its
// thinnest parts to the clip too; what is left spans about 1.1 to 1.25
// decades under the clip, read as sRGB or not, on a film of a negative's
// usual contrast. A print's levels under its clipped white span 1.5
// decades and more, down to about 1.35 for a scene with neither blacks
// nor bright highlights.
constexpr float clipped_print_span = 1.3f;

// A grey scan may have been stored linear and read as sRGB (a scanner's
// 16-bit file without a profile), which stretches its decades about 2.2
// times, and then a negative's levels pass for a print's: its densest
// picture lies as deep under its base as a print's blacks under its white,
// and its picture under its base about as far as a dim print's highlights
// under its white. Levels alone never make a verdict sure.

// The levels of a picture are read over cells of a 240th of the scan's
// longer side: the size of scan the levels above were read at.
constexpr std::uint32_t level_cells = 240;

// An orange mask's tint: a colour negative's mask lies over it (0.5 to
// 0.8), a positive's white and a grey film's base at 0.
constexpr float orange_mask = 0.45f;
// A colour negative's picture seen through its mask: the scene's own
// colours pull the median tint under the mask's, to about 0.4 on a pale
// mask; a grey film's or a print's stays near 0.
constexpr float masked_picture = 0.3f;
// Bare light is neutral, its tint within a tenth of a decade of grey (see
// `light_at_edge_or_read`); the orange mask's tint lies 0.12 and more over
// it, on the clearest film too.
constexpr float mask_over_light = 0.12f;

// A sample's tint is the decades of its red over its blue: log10 of this
// quotient. log10 never falls as its argument grows, so the tint at a
// fraction of a list of samples is log10 of the quotient at that fraction:
// a list read only so keeps the quotients, and takes a log10 for each value
// read.
float tint_quotient(const Rgb& c) {
    return num::fmax(c.r, 1e-6f) / num::fmax(c.b, 1e-6f);
}

// What the guess reads of one scan more than once, kept by the guess and
// passed to what reads it: the sprocket holes of each frame, the levels of
// each area it reads and the pictures it finds, each as first found (the
// pictures in the caller's keeping when it gives one for this image). The
// scan does not change meanwhile.
class ScanReadings {
  public:
    explicit ScanReadings(const image::Image& image, picture::KeptPictures* pictures = nullptr,
                          Findings* findings = nullptr)
        : own_pictures_(image),
          pictures_(pictures && &pictures->image() == &image ? pictures : &own_pictures_),
          findings_(findings) {}
    ScanReadings(const ScanReadings&) = delete;
    ScanReadings& operator=(const ScanReadings&) = delete;

    std::vector<std::pair<FrameRect, SprocketHoles>> holes;
    // The levels of each area read (see `read_levels_in`): as they are, and
    // under one light, cell for cell in the same order.
    struct Levels {
        std::vector<float> as_read, under_one_light;
    };
    std::vector<std::pair<FrameRect, Levels>> levels;
    // Whether the scan inside each frame asked is grey (see `grey_inside`).
    std::vector<std::pair<FrameRect, bool>> grey;
    // The cells of each area whose levels were read (see `read_levels_in`):
    // the corner of the area's grid of cells, how many cells across it, and
    // each cell's level, row by row; NaN where the cell was not read (too
    // few of its pixels usable), `near_holes` where sprocket holes lay near
    // it, whose level depends on which holes were found.
    struct Cells {
        std::uint32_t x0 = 0, y0 = 0, columns = 0, rows = 0;
        std::vector<float> levels;
    };
    static constexpr float near_holes = -1.0f;
    std::vector<Cells> cells;
    // The scan's reading, whose lamp's fall the levels are read under one
    // light by (see `read_levels_in`); none read so when not given.
    const reading::ScanReading* scan = nullptr;
    picture::KeptPictures& pictures() { return *pictures_; }
    // The caller's findings, which keep the grey bases read; none when not given.
    Findings* findings() { return findings_; }

  private:
    picture::KeptPictures own_pictures_;
    picture::KeptPictures* pictures_;
    Findings* findings_;
};

// The sprocket holes along the sides of `frame`, as `sprocket_holes` finds
// them (on the frame cut to the image), found once per frame.
SprocketHoles holes_in(const image::Image& image, const FrameRect& frame, ScanReadings& kept) {
    if (Findings* found = kept.findings(); found && &found->pictures.image() == &image)
        return frame_holes(image, frame, found);
    const FrameRect cut = clamp_to_image(frame, image.width, image.height);
    for (const auto& [at, holes] : kept.holes) {
        if (at == cut) return holes;
    }
    kept.holes.emplace_back(cut, sprocket_holes(image, cut));
    return kept.holes.back().second;
}

// The pixels at the grid positions of `frame` inset by `fraction`, through
// the camera matrix (negatives clipped to 0) when asked and present.
// Light through the sprocket holes along the frame's sides is left out.
template <class F>
void walk(const image::Image& image, const FrameRect& frame, float fraction, bool camera, ScanReadings& kept,
          F&& visit) {
    const FrameRect area =
        clamp_to_image(clamp_to_image(frame, image.width, image.height).inset(fraction), image.width, image.height);
    const SprocketHoles holes = holes_in(image, frame, kept);
    for (const GridPosition pos : sample_grid(area)) {
        if (holes.contains(pos.x, pos.y)) continue;
        const float* p = image.data.data() + (std::size_t{pos.y} * image.width + pos.x) * 3;
        Rgb c{p[0], p[1], p[2]};
        if (camera && image.matrix) {
            const Rgb w = mat_vec(*image.matrix, c);
            c = {num::fmax(w.r, 0.0f), num::fmax(w.g, 0.0f), num::fmax(w.b, 0.0f)};
        }
        visit(c);
    }
}

// How many grid positions `walk` visits at most.
std::size_t walk_size(const image::Image& image, const FrameRect& frame, float fraction) {
    return sample_grid(clamp_to_image(clamp_to_image(frame, image.width, image.height).inset(fraction), image.width,
                                      image.height))
        .size();
}

bool usable(const Rgb& c, float sum) {
    return c.r < clip_level && c.g < clip_level && c.b < clip_level && sum >= dark_sum;
}

// The 95th and 5th percentiles of a list, in that order.
constexpr std::array<float, 2> spread_ends{0.95f, 0.05f};

// The spread (95th minus 5th percentile) of the red share list, at least 0.
float red_spread(const std::vector<float>& red) {
    const std::vector<float> re = values_at_fractions(red, spread_ends);
    return num::fmax(re[0] - re[1], 0.0f);
}

// The larger of the red spread `r` (see `red_spread`) and the spread of the
// blue share list.
float share_spread(float r, const std::vector<float>& blue) {
    const std::vector<float> be = values_at_fractions(blue, spread_ends);
    const float b = be[0] - be[1];
    return num::fmax(r, b);
}

// The larger of the spreads of two share lists.
float share_spread(const std::vector<float>& red, const std::vector<float>& blue) {
    return share_spread(red_spread(red), blue);
}

// Whether the scan inside the frame is grey: the spread of its red and blue
// shares under 0.1 over at least 100 usable samples. Read once per frame.
bool grey_inside(const image::Image& image, const FrameRect& frame, ScanReadings& kept) {
    for (const auto& [at, grey] : kept.grey) {
        if (at == frame) return grey;
    }
    std::vector<float> a, bl;
    const std::size_t most = walk_size(image, frame, 0.02f);
    a.reserve(most);
    bl.reserve(most);
    walk(image, frame, 0.02f, false, kept, [&](const Rgb& c) {
        const float s = (c.g + c.r) + c.b;
        if (!usable(c, s)) return;
        a.push_back(c.r / s);
        bl.push_back(c.b / s);
    });
    // The larger of the two spreads is never under the red one (a NaN blue
    // spread gives way to it), so a red spread of 0.1 or more says not grey
    // without the blue one.
    const bool grey = [&] {
        if (a.size() < 100) return false;
        const float r = red_spread(a);
        return r < 0.1f && share_spread(r, bl) < 0.1f;
    }();
    kept.grey.emplace_back(frame, grey);
    return grey;
}

// Whether the scan inside the frame wears an orange mask: the median tint
// of its usable samples over `masked_picture`, as a colour negative's
// picture does however grey its scene. A grey film's or a print's is near 0.
bool masked_inside(const image::Image& image, const FrameRect& frame, ScanReadings& kept) {
    std::vector<float> quotients;
    quotients.reserve(walk_size(image, frame, 0.02f));
    walk(image, frame, 0.02f, false, kept, [&](const Rgb& c) {
        if (usable(c, (c.g + c.r) + c.b)) quotients.push_back(tint_quotient(c));
    });
    return quotients.size() >= 100 && std::log10(value_at_fraction_of(quotients, 0.5f)) > masked_picture;
}

// The picture the picture search finds inside the frame, in pixels; none
// when the search finds none.
std::optional<FrameRect> picture_found_in(const image::Image& image, const FrameRect& frame, const Rgb& base,
                                          ScanReadings& kept) {
    const auto found = picture::detect_picture(image, frame, base, kept.pictures());
    if (!found) return std::nullopt;
    const auto w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    const auto at = [](float v) { return num::saturate_cast<std::uint32_t>(v); };
    return FrameRect{at(found->x0 * w), at(found->y0 * h), at(found->x1 * w), at(found->y1 * h)};
}

// The middle of the picture inside the frame: the picture found, inset by
// `picture_middle`, and never the frame's outer band where a rebate may lie
// (a side whose edge the search missed stays at the frame's edge).
FrameRect picture_middle_in(const image::Image& image, const FrameRect& frame, const std::optional<FrameRect>& found) {
    const FrameRect band = clamp_to_image(frame, image.width, image.height).inset(rebate_band);
    if (!found) return band;
    const FrameRect picture = found->inset(picture_middle);
    const FrameRect both{std::max(picture.x0, band.x0), std::max(picture.y0, band.y0), std::min(picture.x1, band.x1),
                         std::min(picture.y1, band.y1)};
    return both.x0 < both.x1 && both.y0 < both.y1 ? both : band;
}

// The value at place `k` of the first `n` of `values` in ascending order,
// as `std::nth_element` puts there, for values without NaN; `values` and
// `scratch` (as long) are both used up. Each round splits the values about
// the median of three of them, without branching on each one, into those
// under, at and over it, and goes on with the part that holds place `k`.
float value_at_place(float* values, float* scratch, std::size_t n, std::size_t k) {
    while (n > 8) {
        const float x = values[0], y = values[n / 2], z = values[n - 1];
        const float pivot = std::max(std::min(x, y), std::min(std::max(x, y), z));
        // Under the pivot from the front of `scratch`, over it from the back.
        std::size_t under = 0, over_from = n;
        for (std::size_t i = 0; i < n; ++i) {
            const float v = values[i];
            scratch[under] = v;
            scratch[over_from - 1] = v;
            under += v < pivot ? 1 : 0;
            over_from -= pivot < v ? 1 : 0;
        }
        if (k >= under && k < over_from) return pivot;
        if (k < under) {
            n = under;
        } else {
            scratch += over_from;
            k -= over_from;
            n -= over_from;
        }
        std::swap(values, scratch);
    }
    std::sort(values, values + n);
    return values[k];
}

// The same (see `value_at_place`), for a cell's worth of values: a sample of
// eight of them, in order, brackets place `k` between two of theirs; in one
// pass without branching on each value, those under the bracket are kept at
// the front of `values`, those in it in `scratch` and those over it in
// `over` (each as long as `values`), and the place is found among those of
// the three that hold it (mostly those in the bracket).
float value_at_place_bracketed(float* values, float* scratch, float* over, std::size_t n, std::size_t k) {
    constexpr std::size_t sampled = 8;
    if (n < 4 * sampled) return value_at_place(values, scratch, n, k);
    std::array<float, sampled> sample{};
    for (std::size_t i = 0; i < sampled; ++i) sample[i] = values[(2 * i + 1) * n / (2 * sampled)];
    std::sort(sample.begin(), sample.end());
    const std::size_t at = k * sampled / n;
    const float lo = sample[at >= 1 ? at - 1 : 0], hi = sample[std::min(at + 1, sampled - 1)];
    std::size_t under = 0, kept = 0, above = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float v = values[i];
        values[under] = v;
        scratch[kept] = v;
        over[above] = v;
        under += v < lo ? 1 : 0;
        kept += (v >= lo) & (v <= hi) ? 1 : 0;
        above += hi < v ? 1 : 0;
    }
    if (k < under) return value_at_place(values, scratch, under, k);
    if (k < under + kept) return value_at_place(scratch, values, kept, k - under);
    return value_at_place(over, scratch, above, k - under - kept);
}

// Whether the pixel at `p`, its sum `s`, is usable (as `usable` asks).
bool usable_sum(const float* p, float s) {
    return (p[0] < clip_level) & (p[1] < clip_level) & (p[2] < clip_level) & (s >= dark_sum);
}

// The brightness (R + G + B) / 3 of an area, read as the medians of square
// cells whose side is the scan's longer side over `level_cells` (single
// pixels on a small scan). A large scan's sharpening overshoots every edge
// over several of its pixels, darker under the dark side and brighter over
// the light one, and so spreads a picture's darkest and lightest hundredth
// apart as its tones do not. A cell's median keeps its tone and leaves out
// the overshoot and the grain; across a sharp edge (a band of clear film
// across a negative's picture) it takes one side's level, where a mean
// would add levels between the two. A cell is read when at least half its
// pixels are usable; light through the sprocket holes is left out.
ScanReadings::Levels read_levels_in(const image::Image& image, const FrameRect& area, ScanReadings& kept) {
    const std::uint32_t cell = std::max<std::uint32_t>(1, std::max(image.width, image.height) / level_cells);
    const SprocketHoles holes = holes_in(image, area, kept);
    // Whether a band of holes reaches into the cell at (x0, y0).
    const auto near_holes = [&](std::uint32_t x0, std::uint32_t y0) {
        return std::any_of(holes.bands.begin(), holes.bands.end(), [&](const FrameRect& b) {
            return x0 < b.x1 && b.x0 < x0 + cell && y0 < b.y1 && b.y0 < y0 + cell;
        });
    };
    ScanReadings::Cells read;
    read.x0 = area.x0;
    read.y0 = area.y0;
    read.columns = area.x1 > area.x0 ? (area.x1 - area.x0) / cell : 0;
    read.rows = area.y1 > area.y0 ? (area.y1 - area.y0) / cell : 0;
    read.levels.reserve(std::size_t{read.columns} * read.rows);
    // The cells another area read on a grid whose cells fall on this one's:
    // a cell with no holes near it in either reads all its pixels in both,
    // and so the same level.
    std::vector<const ScanReadings::Cells*> lined_up;
    for (const ScanReadings::Cells& other : kept.cells) {
        const auto apart = [&](std::uint32_t a, std::uint32_t b) { return (a > b ? a - b : b - a) % cell; };
        if (apart(other.x0, read.x0) == 0 && apart(other.y0, read.y0) == 0) lined_up.push_back(&other);
    }
    // The level of the cell at (x0, y0) as read before; none where no grid
    // lined up with this one read it without holes near it.
    const auto read_before = [&](std::uint32_t x0, std::uint32_t y0) -> std::optional<float> {
        for (const ScanReadings::Cells* other : lined_up) {
            if (x0 < other->x0 || y0 < other->y0) continue;
            const std::uint32_t column = (x0 - other->x0) / cell, row = (y0 - other->y0) / cell;
            if (column >= other->columns || row >= other->rows) continue;
            const float level = other->levels[std::size_t{row} * other->columns + column];
            if (level != ScanReadings::near_holes) return level;
        }
        return std::nullopt;
    };
    // How many times a cell's level at pixel (x, y), its sum `sum`, is
    // lifted to the scan's brightest light: the lamp's fall there taken out
    // (grown by the file's tone curve at the cell's level), as the reading
    // takes it out of its own levels and of the film base's colour. Read so,
    // one material reads at one level all over the scan: a negative's clear
    // film where the lamp is dim at its rebate's level where it is bright.
    const reading::LampFall* fall = kept.scan && !kept.scan->levels.fall.flat() ? &kept.scan->levels.fall : nullptr;
    const auto light_lift = [&](std::uint32_t x, std::uint32_t y, float sum) {
        if (!fall) return 1.0f;
        const reading::ScanGrid& g = kept.scan->grid;
        const std::size_t i = std::min<std::size_t>(x / g.step, g.nx - 1),
                          j = std::min<std::size_t>(y / g.step, g.ny - 1);
        return std::pow(10.0f, -fall->scale_at(std::log10(num::fmax(sum, 1e-6f))) * fall->at(i, j));
    };
    ScanReadings::Levels out;
    out.as_read.reserve(std::size_t{read.columns} * read.rows);
    out.under_one_light.reserve(std::size_t{read.columns} * read.rows);
    std::vector<float> in_cell(std::size_t{cell} * cell), scratch(in_cell.size()), over(in_cell.size());
    for (std::uint32_t y0 = area.y0; y0 + cell <= area.y1; y0 += cell) {
        for (std::uint32_t x0 = area.x0; x0 + cell <= area.x1; x0 += cell) {
            const bool holes_near = near_holes(x0, y0);
            const std::optional<float> before = holes_near ? std::nullopt : read_before(x0, y0);
            float level = std::numeric_limits<float>::quiet_NaN();
            if (before) {
                level = *before;
            } else {
                std::size_t m = 0;
                for (std::uint32_t y = y0; y < y0 + cell; ++y) {
                    const float* p = image.data.data() + (std::size_t{y} * image.width + x0) * 3;
                    if (holes_near) {
                        for (std::uint32_t x = x0; x < x0 + cell; ++x, p += 3) {
                            if (holes.contains(x, y)) continue;
                            const float s = (p[1] + p[0]) + p[2];
                            if (usable_sum(p, s)) in_cell[m++] = s;
                        }
                        continue;
                    }
                    // Every sum is written and only the usable ones kept:
                    // the next one written over one that is not.
                    for (std::uint32_t x = x0; x < x0 + cell; ++x, p += 3) {
                        const float s = (p[1] + p[0]) + p[2];
                        in_cell[m] = s;
                        m += usable_sum(p, s) ? 1 : 0;
                    }
                }
                // A third of the median sum: dividing by 3 keeps the sums' order.
                if (m != 0 && m * 2 >= std::size_t{cell} * cell)
                    level = value_at_place_bracketed(in_cell.data(), scratch.data(), over.data(), m, m / 2) / 3.0f;
            }
            read.levels.push_back(holes_near ? ScanReadings::near_holes : level);
            if (!std::isnan(level)) {
                out.as_read.push_back(level);
                out.under_one_light.push_back(level * light_lift(x0 + cell / 2, y0 + cell / 2, 3.0f * level));
            }
        }
    }
    kept.cells.push_back(std::move(read));
    return out;
}

// The levels of an area (see `read_levels_in`), read once per area.
ScanReadings::Levels both_levels_in(const image::Image& image, const FrameRect& area_in, ScanReadings& kept) {
    const FrameRect area = clamp_to_image(area_in, image.width, image.height);
    for (const auto& [at, levels] : kept.levels) {
        if (at == area) return levels;
    }
    kept.levels.emplace_back(area, read_levels_in(image, area, kept));
    return kept.levels.back().second;
}

std::vector<float> levels_in(const image::Image& image, const FrameRect& area, ScanReadings& kept) {
    return both_levels_in(image, area, kept).as_read;
}

// Whether a grey picture whose light end lies at its white `white` is a
// negative's picture beside clear film: at least a hundredth of it lies at
// the white (`at_white`), it is no deeper under the white than a negative's
// densest picture lies under its base (`negative_reach`), and the rest of it
// ends under the white by `positive_gap` of its own span or more, by fog
// and flare, where a print's highlights run on up to its paper white. A
// print of a dark scene on a white backdrop may end as far under its white;
// read as sRGB its blacks' depth tells it.
// `told`, where given, holds the rest as told under one light (see
// `negative_levels`).
bool clear_film_apart(std::vector<float>& levels, float white, float dark, float depth,
                      const std::vector<float>* told = nullptr) {
    if (!(depth < negative_reach)) return false;
    std::vector<float> rest;
    if (told) {
        rest = *told;
    } else {
        rest.reserve(levels.size());
        for (const float v : levels) {
            if (v < at_white * white) rest.push_back(v);
        }
    }
    if (rest.size() < 100 || rest.size() * 100 > levels.size() * 99) return false;
    const float bright = num::fmax(value_at_fraction(rest, 0.99f), dark);
    const float span = std::log10(bright / dark);
    const float gap = std::log10(num::fmax(white, 1e-6f) / bright);
    return gap >= positive_gap * span;
}

// How a grey picture's levels lie under its white `white`: its dark end
// (1st percentile) and light end (99th), the decades between them (`span`),
// from the white down to the dark end (`depth`) and to the light end (`gap`).
struct Reach {
    float dark = 1e-6f;
    float span = 0.0f;
    float depth = 0.0f;
    float gap = 0.0f;
};

Reach reach_of(std::vector<float>& levels, float white) {
    Reach r;
    constexpr std::array<float, 2> ends{0.01f, 0.99f};
    const std::vector<float> at = values_at_fractions_in(levels, ends);
    r.dark = num::fmax(at[0], 1e-6f);
    const float bright = num::fmax(at[1], r.dark);
    r.span = std::log10(bright / r.dark);
    r.depth = std::log10(num::fmax(white, 1e-6f) / r.dark);
    r.gap = r.depth - r.span;
    return r;
}

// Whether a grey picture's levels are a positive's. A print's or slide's
// levels span more than a negative's densities do (`positive_span` from
// their 1st to their 99th percentile), its blacks lie deeper under its white
// (`positive_depth`, `white` its film base or border), and its highlights
// reach its white: its light end lies under it by less than `positive_gap`
// of the picture's own span, where a negative's picture lies clearly under
// its base by fog and flare. The last is a ratio of decades, so a scan
// stored with a gamma, whose decades all grow alike, reads the same; the
// first two keep a negative with film base or bare light read with it.
//
// A picture deeper under its white than a negative's densest picture lies
// under its base (`negative_reach`) is a print read as sRGB when its
// highlights come within `deep_print_gap` of its span of its white.
//
// A light end at the white itself may be a negative's clear film, its
// deepest shadows at its base: where `clear_film` allows it, such a picture
// is a negative when the rest of it ends under the white as a negative's
// picture does (see `clear_film_apart`). A print's paper white round a dark
// scene (a white backdrop) reads the same, so it is allowed only where the
// white lies inside the picture, as a band across or down it: inside a
// picture found, and along none of its middle's sides, where a print's
// white runs on from its border (a negative's clear film along its top and
// bottom runs on into its rebate alike, and is not told from it).
bool positive_levels(std::vector<float>& levels, float white, bool clear_film,
                     const std::vector<float>* told = nullptr) {
    if (levels.size() < 100) return true;
    const Reach r = reach_of(levels, white);
    const bool reaches =
        r.gap < positive_gap * r.span || (r.depth >= negative_reach && r.gap < deep_print_gap * r.span);
    if (!(r.span >= positive_span && r.depth >= positive_depth && reaches)) return false;
    return !(clear_film && clear_film_apart(levels, white, r.dark, r.depth, told));
}

// Whether a grey picture is a print of a dark scene by how its levels lie
// under its white `white` (see `dark_print_depth`): its dark end deep under
// the white, and its light end far down towards it. The second is a ratio
// of decades, which a scan stored with a gamma and read as sRGB keeps (its
// decades all grow alike); the first only grows so.
bool dark_print_levels(std::vector<float>& levels, float white) {
    if (levels.size() < 100) return false;
    const Reach r = reach_of(levels, white);
    return r.depth >= dark_print_depth && r.gap >= dark_print_gap * r.depth;
}

// Whether a grey picture whose highlights lie outside its middle (a sky
// along its top) is a positive: read over the whole picture found, its light
// end comes within `whole_print_gap` of its span of its white `white`, and it
// spans more than a negative's densities do (`positive_span`) down to the
// dark end of its middle. A print of a scene without blacks has no deep
// blacks, so the depth under the white is not asked; what that test keeps
// out, a negative's film base or bare light read with its picture, is kept
// out here by asking the whole picture to lie clearly under the white
// (`under_white`): a negative's rebate at its base, or light past it, read
// with its picture reaches the base (a white at the clip level is left out
// of the levels, as every clipped sample is). The dark end is read from the
// middle, where no holder beside a picture found too wide may lie. Under a
// clipped white it must span more (`clipped_print_span`): what a clipped
// negative keeps of its picture runs on up to the clip as well. How its
// levels lie under the white when it is a positive; none when not.
//
// Under a lamp that falls off across the scan, a negative's rebate or clear
// film read with its picture lies under the white found where the lamp is
// brightest by the lamp's fall where it lies, and passes for a print's
// highlights short of its white. So the whole picture must lie clearly
// under the white read under one light as well (`lit`: its levels and its
// white with the lamp's fall taken out, see `read_levels_in`), where one
// material reads at one level all over the scan.
struct UnderOneLight {
    std::vector<float> levels;  // cell for cell as the levels read as they are
    float white = 0.0f;
};

std::optional<Reach> reaches_its_white(std::vector<float>& whole, std::vector<float>& middle, float white,
                                       UnderOneLight* lit = nullptr) {
    if (whole.size() < 100 || middle.size() < 100) return std::nullopt;
    // The whole picture's light end and its top thousandth, the second
    // selected among the values over the first.
    constexpr std::array<float, 2> light_ends{0.99f, 0.999f};
    const std::vector<float> light = values_at_fractions_in(whole, light_ends);
    if (white < clip_level && !(light[1] < under_white * white)) return std::nullopt;
    if (white < clip_level && lit && lit->levels.size() == whole.size() &&
        !(value_at_fraction(lit->levels, 0.999f) < under_white * lit->white))
        return std::nullopt;
    Reach r;
    r.dark = num::fmax(value_at_fraction(middle, 0.01f), 1e-6f);
    const float bright = num::fmax(light[0], r.dark);
    r.span = std::log10(bright / r.dark);
    r.gap = std::log10(num::fmax(white, 1e-6f) / bright);
    r.depth = r.span + r.gap;
    const bool reaches =
        r.span >= (white < clip_level ? positive_span : clipped_print_span) && r.gap < whole_print_gap * r.span;
    return reaches ? std::optional<Reach>(r) : std::nullopt;
}

// The picture found, with each side no further in than the opposite one: a
// film's rebates along opposite sides are alike, a strip's two rebates as
// a mount's opening, and a positive's highlights along a side (a sky over a
// print's top) read as its white border does, so the search runs on past
// them. A side the search missed (left at the frame's edge, or within the
// half per cent it cuts there) is moved in as far as the opposite one.
FrameRect with_alike_sides(const FrameRect& picture, const FrameRect& frame) {
    const auto alike = [](std::uint32_t& a, std::uint32_t& b, std::uint32_t side) {
        const auto missed = [&](std::uint32_t inset) { return inset <= side / 200 + 1; };
        if (missed(a) && !missed(b)) {
            a = b;
        } else if (missed(b) && !missed(a)) {
            b = a;
        } else {
            a = b = std::min(a, b);
        }
    };
    std::uint32_t left = picture.x0 - frame.x0, right = frame.x1 - picture.x1;
    std::uint32_t top = picture.y0 - frame.y0, bottom = frame.y1 - picture.y1;
    alike(left, right, frame.x1 - frame.x0);
    alike(top, bottom, frame.y1 - frame.y0);
    const FrameRect out{frame.x0 + left, frame.y0 + top, frame.x1 - right, frame.y1 - bottom};
    return out.x0 < out.x1 && out.y0 < out.y1 ? out : picture;
}

// How many of the samples along row (or column) `at` of `area`, every
// `step`, pass `pass(x, y)`, of how many.
struct LineCount {
    std::size_t n = 0;
    std::size_t passed = 0;
};

template <class P>
LineCount count_along(const FrameRect& area, bool row, std::uint32_t at, std::uint32_t step, P&& pass) {
    LineCount out;
    const std::uint32_t from = row ? area.x0 : area.y0, to = row ? area.x1 : area.y1;
    for (std::uint32_t t = from; t < to; t += step) {
        ++out.n;
        out.passed += (row ? pass(t, at) : pass(at, t)) ? 1 : 0;
    }
    return out;
}

// The area inside a border at `level` or brighter: from each side of the
// frame, the lines (rows or columns, within its outer third) whose samples
// reach `level` nine in ten are left out, as far in as they run unbroken.
// None when no side has such a line or nothing is left.
std::optional<FrameRect> inside_border(const image::Image& image, const FrameRect& frame, float level) {
    const std::uint32_t step = sample_step(frame);
    const auto at_border = [&](std::uint32_t x, std::uint32_t y) {
        const float* p = image.data.data() + (std::size_t{y} * image.width + x) * 3;
        return num::fmax(num::fmax(p[0], p[1]), p[2]) >= level;
    };
    // Whether the row (or column) `i` of the frame lies in the border.
    const auto in_border = [&](bool row, std::uint32_t i) {
        const LineCount c = count_along(frame, row, i, step, at_border);
        return c.n > 0 && c.passed * 10 >= c.n * 9;
    };
    // How many lines from a side lie in the border. A turned print's frame
    // takes in wedges of what lies round it along its sides, so the border
    // may begin up to 2 % in (at least two lines).
    const auto border_lines = [&](bool row, bool far) {
        const std::uint32_t extent = row ? frame.y1 - frame.y0 : frame.x1 - frame.x0;
        const std::uint32_t reach = extent / 3, slack = std::max<std::uint32_t>(2, extent / 50);
        const auto line = [&](std::uint32_t k) {
            return row ? (far ? frame.y1 - 1 - k : frame.y0 + k) : (far ? frame.x1 - 1 - k : frame.x0 + k);
        };
        std::uint32_t k = 0;
        while (k < slack && k < reach && !in_border(row, line(k))) ++k;
        if (k == slack || k == reach) return std::uint32_t{0};
        while (k < reach && in_border(row, line(k))) ++k;
        return k;
    };
    const FrameRect out{frame.x0 + border_lines(false, false), frame.y0 + border_lines(true, false),
                        frame.x1 - border_lines(false, true), frame.y1 - border_lines(true, true)};
    const bool any = out.x0 != frame.x0 || out.y0 != frame.y0 || out.x1 != frame.x1 || out.y1 != frame.y1;
    if (!any || !(out.x0 < out.x1 && out.y0 < out.y1)) return std::nullopt;
    return out;
}

// Whether the grey picture inside the frame is a positive by where its
// highlights reach (see `reaches_its_white`), `white` its border's level:
// how its levels lie under the white when it is, none when not.
// The picture is the picture found (`picture`), or else what lies inside
// the border: the lines at the border's level, less its grain, along the
// frame's sides.
// `lit_white` is the white under one light (see `reaches_its_white`); none
// where it is not read so.
std::optional<Reach> positive_reaching_white(const image::Image& image, const FrameRect& frame_in,
                                             const std::optional<FrameRect>& picture, float white, ScanReadings& kept,
                                             std::optional<float> lit_white = std::nullopt) {
    const FrameRect frame = clamp_to_image(frame_in, image.width, image.height);
    const float level = white < clip_level ? under_white * white : clip_level;
    const std::optional<FrameRect> whole_area =
        picture ? std::optional<FrameRect>(with_alike_sides(*picture, frame)) : inside_border(image, frame, level);
    if (!whole_area) return std::nullopt;
    std::vector<float> middle = levels_in(image, picture_middle_in(image, frame, picture), kept);
    ScanReadings::Levels whole = both_levels_in(image, whole_area->inset(picture_edge), kept);
    if (!lit_white) return reaches_its_white(whole.as_read, middle, white);
    UnderOneLight lit{std::move(whole.under_one_light), *lit_white};
    return reaches_its_white(whole.as_read, middle, white, &lit);
}

// Whether the grey picture inside a clipped border (the lines that clip
// along the frame's sides) is a positive by where its highlights reach (see
// `reaches_its_white`), the border its white. Clipped light round a
// negative's holder passes for such a border; the holder inside it, darker
// than any film, shows as a dark end of the whole picture far under its
// middle's (`holder_under_film`), and rules it out. `picture` is the
// picture found against the clipped white.
bool positive_inside_clipped_border(const image::Image& image, const FrameRect& frame_in,
                                    const std::optional<FrameRect>& picture, ScanReadings& kept) {
    const FrameRect frame = clamp_to_image(frame_in, image.width, image.height);
    const std::optional<FrameRect> inside = inside_border(image, frame, clip_level);
    if (!inside) return false;
    std::vector<float> middle = levels_in(image, picture_middle_in(image, frame, picture), kept);
    std::vector<float> whole = levels_in(image, inside->inset(picture_edge), kept);
    if (whole.size() < 100 || middle.size() < 100) return false;
    const float dark = value_at_fraction(whole, 0.01f);
    if (!(dark >= holder_under_film * value_at_fraction(middle, 0.01f))) return false;
    return reaches_its_white(whole, middle, clip_level).has_value();
}

// What a grey picture's levels say of a negative whose film base is at
// `base`: a positive's levels (`Positive`, see `positive_levels`); none when
// the base is not at least as bright as the picture; else a negative when
// the picture is clearly denser than the base (`Denser`) or, failing that,
// when its median is at most 45 % of it (`ByMedian`), a weaker sign: a
// print's white backdrop round a thin picture reads so too.
// `clear_film` as for `positive_levels`: where it is allowed, clear film
// inside the picture (at the base, less the grain) is left out of what
// must be clearly denser, as long as the rest is most of the picture; a
// thin night scene with a band of clear film across it is as clearly
// denser than its base as one without. Clear film is told under one light
// where `lit` gives the levels and the base so (cell for cell as `levels`
// before they are read): under a lamp's fall, clear film where the lamp is
// dimmer lies under the base by the fall there, and at the base read so.
enum class NegativeLevels { None, Positive, Denser, ByMedian };

NegativeLevels negative_levels(std::vector<float>& levels, float base, bool clear_film,
                               const UnderOneLight* lit = nullptr) {
    std::vector<float> rest;
    if (clear_film) {
        const bool by_lit = lit && lit->levels.size() == levels.size();
        const float at = at_white * (by_lit ? lit->white : base);
        rest.reserve(levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            if ((by_lit ? lit->levels[i] : levels[i]) < at) rest.push_back(levels[i]);
        }
    }
    if (positive_levels(levels, base, clear_film, clear_film ? &rest : nullptr)) return NegativeLevels::Positive;
    if (base < 0.95f * value_at_fraction(levels, 0.999f)) return NegativeLevels::None;
    std::vector<float>& film = rest.size() * 2 > levels.size() ? rest : levels;
    if (value_at_fraction(film, 0.995f) <= denser_than_base * base) return NegativeLevels::Denser;
    return 0.45f * base >= value_at_fraction(levels, 0.5f) ? NegativeLevels::ByMedian : NegativeLevels::None;
}

// Whether the white at `level` or brighter runs along a whole side of
// `middle` and on out to the same side of `picture`, where a print's white
// backdrop or border runs on from: half the samples of the outermost line on
// that side of each, or more. A band of clear film across a negative's
// picture that the middle's side happens to cut is picture again past it.
bool white_along_a_side(const image::Image& image, const FrameRect& middle, const FrameRect& picture, float level) {
    const auto white = [&](std::uint32_t x, std::uint32_t y) {
        const float* p = image.data.data() + (std::size_t{y} * image.width + x) * 3;
        return ((p[0] + p[1]) + p[2]) / 3.0f >= level;
    };
    const auto along = [&](const FrameRect& area, bool row, bool far) {
        const std::uint32_t at = row ? (far ? area.y1 - 1 : area.y0) : (far ? area.x1 - 1 : area.x0);
        const LineCount c = count_along(area, row, at, sample_step(area), white);
        return c.n > 0 && c.passed * 2 >= c.n;
    };
    for (const bool row : {true, false}) {
        for (const bool far : {false, true}) {
            if (along(middle, row, far) && along(picture, row, far)) return true;
        }
    }
    return false;
}

std::optional<Rgb> clipped_rebate(const image::Image& image, const FrameRect& frame_in);

// What a grey scan shows: a black-and-white negative or a positive,
// whether a positive's highlights were seen to reach its white, and whether
// the picture's levels make the verdict sure.
struct GreyFilm {
    FilmType type = FilmType::Positive;
    bool reaches_white = false;
    bool sure = true;
    bool no_base = false;  // no film base or border was found to read the picture against
};

// A grey scan is a black-and-white negative or a positive. Film base in a
// holder that holds it, or in rebates with a film's own marks, alike along
// opposite sides, round a picture at or under it, is film by where it lies:
// no print sits in a film holder, and a slide's rebate is at the dense end,
// denser than its picture. Tones do not overrule that evidence (a negative
// exposed over, or stored linear and read as sRGB, has a print's levels,
// and its clear film along a side runs on into its rebate as a print's
// white runs on into its border); they only keep such a verdict unsure.
//
// Elsewhere the picture's levels read against the border or film base
// found round it tell a print (see `reaches_its_white`, `positive_levels`);
// failing that, film base where only film lies (on a light table, along a
// strip's two rebates) with the picture at or under it makes a negative by
// that evidence (see `reading::FilmSigns`), sure only as the evidence and
// the levels both allow. Elsewhere (a white border round a picture at the
// scan's edges, which a print's border and a negative's rebates both make)
// a film base that is its brightest area round a picture with a negative's
// levels (see `negative_levels`), and not a dark print's that lies all of
// it far under its white (see `dark_print_levels`), makes a black-and-white
// negative, anything else a positive; neither sure: tones alone do not tell
// a print's border from a negative's rebates, and on a roll the roll's own
// film decides.
GreyFilm bw_negative_or_positive(const image::Image& image, const FrameRect& frame, const reading::ScanReading& scan,
                                 const reading::FilmSigns& signs, ScanReadings& kept) {
    if (!grey_inside(image, frame, kept)) return {};
    const auto positive = [](bool reaches_white) { return GreyFilm{FilmType::Positive, reaches_white, false}; };
    const GreyFilm unsure_negative{FilmType::BlackAndWhite, false, false};
    // A print's lower border is often the wider: held film's rebates are
    // alike, as a strip's two rebates are. Rebates with sprocket holes are
    // film's however the frame lies between them (a holder's window may
    // take in more of one end's rebate than of the other's).
    const bool held = signs.negative() && (signs.holed || ((signs.in_holder_or_marked || signs.strip) && signs.alike));
    // Film base at the clear end of the film's range, and clear film inside
    // the picture lying apart from the rest of it, which lies clearly under
    // the base by fog and flare: a negative's picture beside its clear film,
    // where a print's highlights run on up to its white. Tones that pass for
    // a print's (a negative read as sRGB) keep it unsure, not a positive.
    const bool clear_apart = signs.base_at_clear_end() && signs.clear_film_apart;
    const bool film = held || clear_apart;
    const BaseDetection found = grey_base(image, frame, kept.findings(), [&] { return holes_in(image, frame, kept); });
    // The film base the reading found along the scan's sides, flat and at
    // the clear end of the film's range, where the border search found
    // none: the picture is read against it as against a border.
    // So where the border found lies under that base by more than the
    // lamp's fall across the scan takes any of it, and the reading found no
    // bare light: the border search took the base for light beside a band
    // of the picture (thin film, flat and wide along its sides), and no
    // border is darker than the film base round it, as a print's paper
    // white is the lightest thing on it. A base that clips is left out
    // where the clipped samples run all round the frame's edge, as a
    // print's paper white border clipped round its picture does: the border
    // search sets them aside and reads what lies under them. Film whose base
    // clipped along only some of its sides (film cut at its edges, exposed
    // bright) is read against that base all the same.
    const bool border_under_base = [&] {
        if (!scan.levels.base || scan.levels.light) return false;
        const reading::ScanLevels& lv = scan.levels;
        const Rgb& c = lv.base->colour;
        if (!(num::fmax(num::fmax(c.r, c.g), c.b) < clip_level) && clipped_rebate(image, frame)) return false;
        const float fall = lv.fall.depth() * std::max(1.0f, lv.fall.scale_at(lv.base->level));
        const float level = std::log10(num::fmax((found.base.r + found.base.g) + found.base.b, 1e-6f));
        return level < lv.base->level - fall - lv.base_band();
    }();
    const bool read_base =
        (found.border_share < 0.5f || border_under_base) && signs.base_at_clear_end() && scan.levels.base;
    const bool bordered = found.border_share >= 0.5f || read_base;
    const Rgb border = read_base ? scan.levels.base->colour : found.base;
    const float mb = ((border.r + border.g) + border.b) / 3.0f;
    // The white under one light (see `reaches_its_white`): the film base the
    // reading found, read so already, as the picture's levels are read so
    // against it. A border the border search found is read where it is
    // clearest, wherever along the frame's edge that lies, and no lamp's
    // fall lifts it to one light.
    const std::optional<float> lit_white = kept.scan && read_base ? std::optional<float>(mb) : std::nullopt;
    const std::optional<FrameRect> picture =
        bordered ? picture_found_in(image, frame, border, kept) : std::optional<FrameRect>{};
    // A print's levels round its white border: its highlights reaching that
    // white, its blacks deeper under it than a negative's picture lies under
    // its base. Held film is film all the same.
    if (bordered && positive_reaching_white(image, frame, picture, mb, kept, lit_white)) {
        return film ? unsure_negative : positive(true);
    }
    // No film base to read a grey picture against (a negative cut to its
    // picture, a print without a border): nothing tells the two apart but
    // the evidence of the layout.
    if (!bordered) return held ? unsure_negative : GreyFilm{FilmType::Positive, false, false, true};
    const FrameRect middle = picture_middle_in(image, frame, picture);
    ScanReadings::Levels both = both_levels_in(image, middle, kept);
    std::vector<float>& levels = both.as_read;
    // Clear film is read apart only inside the picture (see `positive_levels`).
    const auto edge_in = [&](const FrameRect& r) {
        return clamp_to_image(r.inset(picture_edge), image.width, image.height);
    };
    const bool clear_film = picture && !white_along_a_side(image, middle, edge_in(*picture), at_white * mb);
    const UnderOneLight lit{std::move(both.under_one_light), lit_white.value_or(mb)};
    const NegativeLevels read = negative_levels(levels, mb, clear_film, lit_white ? &lit : nullptr);
    if (read == NegativeLevels::Positive) return film ? unsure_negative : positive(false);
    // Film base where only film lies, round a picture at or under it whose
    // levels are no print's: a negative, whatever else its levels say. It is
    // sure where the picture lies clearly under the base as well, by fog and
    // flare (a print's white backdrop round a thin picture puts its median
    // as far under its white, never all of it), and no white runs along a
    // side of it (a print's white sky over its picture runs on into its
    // border as a negative's clear film runs on into its rebate).
    // Nor is one sure whose picture lies deeper under its base than a
    // negative's densest does as it was stored (`positive_depth`): a print's
    // blacks lie so under its white.
    const bool clearly_under = read == NegativeLevels::Denser && clear_film && levels.size() >= 100 &&
                               reach_of(levels, mb).depth < positive_depth;
    // Levels that put the picture over the base found here (`None`) read
    // another base than the evidence did: the evidence says nothing then,
    // but for a strip's two rebates, which are the film's base all the same
    // (in a holder, a slide's dense rebate may pass for the holder and a
    // clear band of its picture inside it for base).
    if (signs.negative() && read != NegativeLevels::None)
        return {FilmType::BlackAndWhite, false, signs.sure() && clearly_under};
    if (held && signs.strip) return unsure_negative;
    // Too few levels read as a positive's (see `positive_levels`).
    if (read == NegativeLevels::None || levels.size() < 100) return positive(false);
    // A print of a dark scene, its highlights far under its white border:
    // no negative's picture lies so (see `dark_print_levels`). A border at
    // the clip may be bare light past the film, not read for film base, that
    // any picture lies far under; a print's white read so is no measure of
    // its picture's depth.
    if (mb < clip_level && dark_print_levels(levels, mb)) return positive(false);
    return unsure_negative;
}

// The colour of a rebate that a scan exposed too bright clipped: the mean of
// the clipped samples of the ring along the frame's edge (from 0.5 % to 3 %
// in), when at least 60 % of the ring is clipped. None otherwise.
std::optional<Rgb> clipped_rebate(const image::Image& image, const FrameRect& frame_in) {
    const FrameRect frame = clamp_to_image(frame_in, image.width, image.height);
    const FrameRect outer = frame.inset(0.005f);
    const FrameRect inner = frame.inset(0.03f);
    const auto inside = [](const FrameRect& r, const GridPosition& p) {
        return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
    };
    std::size_t ring = 0, clipped = 0;
    double r = 0.0, g = 0.0, b = 0.0;
    for (const GridPosition pos : sample_grid(frame)) {
        if (!inside(outer, pos) || inside(inner, pos)) continue;
        ++ring;
        const float* p = image.data.data() + (std::size_t{pos.y} * image.width + pos.x) * 3;
        if (!(num::fmax(num::fmax(p[0], p[1]), p[2]) >= clip_level)) continue;
        ++clipped;
        r += p[0];
        g += p[1];
        b += p[2];
    }
    if (ring == 0 || clipped * 10 < ring * 6) return std::nullopt;
    const auto n = static_cast<double>(clipped);
    return Rgb{static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)};
}

}  // namespace

namespace {

// The tint statistics without the samples of `light`, when given.
//
// They read the samples in the order of their brightness, brightest first
// and ties in grid order, at three places only: the brightest hundredth as a
// set, and the samples a hundredth from either end. The rest of the tints
// are read in any order. So the order is found at those places alone.
std::optional<WhiteBalance> white_balanced_without(const image::Image& image, const FrameRect& frame,
                                                   const std::optional<EdgeLight>& light, ScanReadings& kept) {
    // Each sample's brightness and tint (as its quotient: see
    // `tint_quotient`), in grid order.
    std::vector<float> brights, tints;
    const std::size_t most = walk_size(image, frame, 0.02f);
    brights.reserve(most);
    tints.reserve(most);
    walk(image, frame, 0.02f, true, kept, [&](const Rgb& c) {
        const float bright = (c.r + c.g) + c.b;
        if (!usable(c, bright) || (light && light->holds(c))) return;
        brights.push_back(bright);
        tints.push_back(tint_quotient(c));
    });
    if (brights.empty()) return std::nullopt;
    const std::size_t n = brights.size();
    WhiteBalance w;
    w.n = n;
    // Brighter first (the complement runs the total order of floats
    // backwards), then earlier in the grid: the stable sort's order, and a
    // strict total one, so a selection puts each place as the sort does.
    std::vector<std::uint64_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t dimmer = ~total_order_key(brights[i]);
        order[i] = (dimmer << 32) | static_cast<std::uint32_t>(i);
    }
    const std::size_t k = std::max<std::size_t>(1, n / 100);
    const float last = static_cast<float>(n - 1);
    const auto i1 = num::saturate_cast<std::size_t>(0.01f * last);
    const auto i99 = num::saturate_cast<std::size_t>(0.99f * last);
    // Place k first, over all of them: the brightest set ends where it
    // begins. Each other place is then selected between the places already
    // selected round it, where the selections left it (the order is strict,
    // so each place holds the one sample the sort puts there): the hundredth
    // from the bright end among the brightest set, mostly, rather than among
    // all the dimmer ones.
    std::array<std::size_t, 3> placed{};
    std::size_t placed_count = 0;
    for (const std::size_t at : {k, i1, i99}) {
        if (at >= n) continue;
        std::size_t from = 0, to = n;
        bool done = false;
        for (std::size_t j = 0; j < placed_count; ++j) {
            if (placed[j] == at) done = true;
            if (placed[j] < at) from = std::max(from, placed[j] + 1);
            if (placed[j] > at) to = std::min(to, placed[j]);
        }
        if (done) continue;
        place_key_at(std::span<std::uint64_t>(order).subspan(from, to - from), at - from);
        placed[placed_count++] = at;
    }
    const auto bright_at = [&](std::size_t place) { return brights[static_cast<std::uint32_t>(order[place])]; };
    std::vector<float> top(k);
    for (std::size_t i = 0; i < k; ++i) top[i] = tints[static_cast<std::uint32_t>(order[i])];
    w.highlight_tint = std::log10(value_at_fraction(top, 0.5f));
    constexpr std::array<float, 2> cool_and_median{0.1f, 0.5f};
    const std::vector<float> tint_at = values_at_fractions(tints, cool_and_median);
    w.cool_tint = std::log10(tint_at[0]);
    w.median_tint = std::log10(tint_at[1]);
    w.span = std::log10(num::fmax(bright_at(i1), 1e-6f) / num::fmax(bright_at(i99), 1e-6f));
    return w;
}

}  // namespace

namespace {

BwOrSlide bw_or_slide_in(const image::Image& image, const FrameRect& frame, ScanReadings& kept) {
    std::vector<float> rr, bb, ss;
    const std::size_t most = walk_size(image, frame, 0.1f);
    rr.reserve(most);
    bb.reserve(most);
    ss.reserve(most);
    walk(image, frame, 0.1f, true, kept, [&](const Rgb& c) {
        const float s = (c.g + c.r) + c.b;
        if (!usable(c, s)) return;
        rr.push_back(c.r / s);
        bb.push_back(c.b / s);
        ss.push_back(s);
    });
    const std::size_t count = ss.size();
    const float spread = share_spread(rr, bb);
    const std::vector<float> se = values_at_fractions(ss, spread_ends);
    const float e = std::log10(num::fmax(se[0], 1e-6f) / num::fmax(se[1], 1e-6f));
    BwOrSlide out;
    out.spread = spread;
    out.guess.film_type = spread < 0.15f ? FilmType::BlackAndWhite : FilmType::Slide;
    out.guess.sure = count >= 1000 && (spread < 0.08f || spread >= 0.22f) && e >= 0.3f;
    return out;
}

}  // namespace

std::optional<WhiteBalance> white_balanced(const image::Image& image, const FrameRect& frame) {
    ScanReadings kept(image);
    return white_balanced_without(image, frame, std::nullopt, kept);
}

BwOrSlide bw_or_slide(const image::Image& image, const FrameRect& frame) {
    ScanReadings kept(image);
    return bw_or_slide_in(image, frame, kept);
}

FilmGuess guess_film(const image::Image& image, bool camera_raw) {
    // The film as a negative's frame is read (the holder, bare light round
    // it and the next frame of the strip left out): what the guess reads is
    // the frame that is kept, and the scan's reading, where the frame
    // search asks for it, the one the guess reads.
    Findings findings(image);
    return guess_film(image, camera_raw, findings);
}

namespace {

// Whether the film, read without the bare light round it and through it
// (see `light_at_edge_or_read`), wears the orange mask: in its bulk, over
// a negative's span, and on its clearest film, its brightest hundredth, by
// as much as the mask lies over the light. That is what a colour negative's
// samples show once the light, neutral and brighter than any of them, no
// longer stretches their span; a warm print's or slide's highlights are
// its neutral white.
bool masked_past_light(const image::Image& image, const FrameRect& frame, const reading::ScanLevels& levels,
                       ScanReadings& kept) {
    const std::optional<EdgeLight> light = light_at_edge_or_read(
        brightest_light(image, frame, kept.findings()), [&]() -> const reading::ScanLevels& { return levels; });
    if (!light) return false;
    const std::optional<WhiteBalance> film = white_balanced_without(image, frame, light, kept);
    return film && film->median_tint > orange_mask && film->span < positive_span &&
           film->highlight_tint >= light->tint + mask_over_light;
}

// Whether the film inside the frame is dense all through: every sample
// of it under the floor any reading of tints takes (`dark_sum`), none
// clipped, over at least as many samples as a grey scan is read on. A
// negative's shadows lie at its film base, which passes a good share of
// the light, so its picture always shows a clear end; a slide's unexposed
// film and its shadows are its densest, and a night scene on it may lie
// all there. Such film still passes some of the light: a frame at the
// scanner's black shows no film at all. Nothing tells such film's colours;
// the roll decides.
bool dense_throughout(const image::Image& image, const FrameRect& frame, ScanReadings& kept) {
    std::size_t n = 0;
    bool clearer = false, lit = false;
    walk(image, frame, 0.02f, true, kept, [&](const Rgb& c) {
        const float sum = (c.r + c.g) + c.b;
        ++n;
        clearer = clearer || !(sum < dark_sum);
        lit = lit || sum > 0.0f;
    });
    return n >= 100 && lit && !clearer;
}

// The guess over `frame`, its pictures kept in `pictures` when given.
FilmGuess guess_over(const image::Image& image, bool camera_raw, const FrameRect& frame,
                     picture::KeptPictures* pictures, Findings* findings = nullptr) {
    ScanReadings kept(image, pictures, findings);
    std::optional<reading::ScanReading> own_reading;
    const reading::ScanReading& scan_reading = analysis::scan_reading(image, findings, own_reading);
    if (scan_reading.grid.width == image.width && scan_reading.grid.height == image.height &&
        scan_reading.grid.nx > 0 && scan_reading.grid.ny > 0)
        kept.scan = &scan_reading;
    const reading::FilmSigns signs = reading::film_signs(scan_reading);
    if (camera_raw) {
        // The orange of the base is measured against the bare light past the
        // film's edge: on the lit film with that light.
        if (const auto r = orange_against_light(image, detect_frame(image))) {
            if (r->orange > 0.2f && (r->border_share >= 0.3f || r->orange > 0.3f)) {
                return {FilmType::ColorNegative, r->orange >= 0.3f};
            }
            const BwOrSlide g = bw_or_slide_in(image, frame, kept);
            if (r->orange > 0.1f && g.guess.film_type == FilmType::BlackAndWhite && g.spread >= 0.065f) {
                const auto w = white_balanced_without(image, frame, std::nullopt, kept);
                if (w && w->highlight_tint > 0.3f) return {FilmType::ColorNegative, false};
            }
            return {g.guess.film_type, g.guess.sure && r->orange <= 0.1f};
        }
    }
    if (!camera_raw) {
        // A negative scanned so bright that its film base clipped: the
        // clipped rebate still tells an orange mask (its bright channels
        // clipped, blue not) from a grey base; neither leaves a base to
        // measure the tints against.
        if (const std::optional<Rgb> rebate = clipped_rebate(image, frame)) {
            const float top = num::fmax(num::fmax(rebate->r, rebate->g), rebate->b);
            if (rebate->b < 0.9f * top) return {FilmType::ColorNegative, false};
            // A grey clipped border is a negative's rebate only round a
            // picture clearly denser than it; a print's or slide's white
            // border clips as readily.
            // A colour negative's picture, grey in its spread of tints but
            // orange with its mask, inside clipped bare light (a light table
            // round the film) is read as any film with light round it is.
            if (grey_inside(image, frame, kept) && !masked_inside(image, frame, kept)) {
                const Rgb white{clip_level, clip_level, clip_level};
                const std::optional<FrameRect> picture = picture_found_in(image, frame, white, kept);
                // A print's clipped border round a picture whose highlights
                // come near it (its brightest unclipped parts, a sky, are
                // no film base).
                if (positive_inside_clipped_border(image, frame, picture, kept)) return {FilmType::Positive, false};
                // Bare light round the film clips as well: a base found
                // unclipped round a negative's picture is the film's own.
                const GreyFilm grey = bw_negative_or_positive(image, frame, scan_reading, signs, kept);
                if (grey.type == FilmType::BlackAndWhite) return {FilmType::BlackAndWhite, false};
                // A print's highlights reaching its white border, read at
                // the brightest unclipped level or at the clipped one.
                if (grey.reaches_white || positive_reaching_white(image, frame, picture, clip_level, kept)) {
                    return {FilmType::Positive, false};
                }
                // Part of a negative's picture clips with its rebate, so
                // only the spread of what is left and its median are read.
                std::vector<float> levels = levels_in(image, picture_middle_in(image, frame, picture), kept);
                const bool negative = !positive_levels(levels, clip_level, false) &&
                                      value_at_fraction(levels, 0.5f) <= denser_than_base * clip_level;
                return {negative ? FilmType::BlackAndWhite : FilmType::Positive, false};
            }
        }
    }
    if (!camera_raw) {
        // Bare light round the film (a light table, the film's edge) is
        // never film: its neutral tint must not pass for a positive's white.
        // Without it, film orange in the highlights and at the cool end or
        // of a negative's flat span is a colour negative, as it is where
        // there is no light (sure only with both; warm subjects on a film
        // with a pale mask reach a neutral cool end); anything else is read
        // with the light, as a print's white border would be.
        if (const auto light = brightest_light(image, frame, kept.findings()).at_edge) {
            if (const auto film = white_balanced_without(image, frame, light, kept)) {
                const bool a = film->n >= 1000 && std::fabs(film->highlight_tint - 0.45f) >= 0.08f;
                const bool cool = film->cool_tint > 0.3f;
                const bool flat = film->span < 1.6f;
                if (film->highlight_tint > 0.45f && (cool || flat)) {
                    return {FilmType::ColorNegative, a && cool && flat};
                }
            }
        }
    }
    // Film base where only film lies, wearing an orange mask, round a
    // picture at or under it: a colour negative by its base's own evidence,
    // whatever lies brighter beside it (light through sprocket holes or
    // round the film, which the tints of the brightest samples read), sure
    // where the film is held, or a strip's, and its rebates are alike. A
    // slide's rebate is dense and a print's border white.
    const bool masked_base = scan_reading.levels.base && scan_reading.levels.base->tint > orange_mask;
    if (!camera_raw && signs.negative() && masked_base) {
        return {FilmType::ColorNegative, (signs.held || signs.strip) && signs.alike};
    }
    // So the mask tells film cut at its edges, nothing round it, as well:
    // its base at the scan's edge, the picture at or under it and wearing
    // the mask too (a print's orange wall along its edge leaves the rest of
    // it as it is). Tints that pass for a positive's do not overrule it;
    // they keep it unsure.
    const bool masked_film = !camera_raw && masked_base && signs.base_at_clear_end() && scan_reading.levels.orange;
    const auto w = white_balanced_without(image, frame, std::nullopt, kept);
    // Nothing to read the tints from: film dense all through is no
    // negative's (see `dense_throughout`); anything else is unsure as well.
    if (!w) return {dense_throughout(image, frame, kept) ? FilmType::Positive : FilmType::ColorNegative, false};
    const float h = w->highlight_tint;
    if (camera_raw) {
        const bool a = w->n >= 1000 && std::fabs(h - 0.3f) >= 0.08f;
        if (h > 0.3f) return {FilmType::ColorNegative, a};
        const BwOrSlide g = bw_or_slide_in(image, frame, kept);
        return {g.guess.film_type, a && g.guess.sure};
    }
    const bool a = w->n >= 1000 && std::fabs(h - 0.45f) >= 0.08f;
    if (h > 0.45f) {
        const bool cool = w->cool_tint > 0.3f;  // NaN counts as not
        const bool flat = w->span < 1.6f;
        if (cool && flat) return {FilmType::ColorNegative, a};
        if (!cool && !flat && !masked_film) return {FilmType::Positive, false};
        return {FilmType::ColorNegative, false};
    }
    // The brightest samples of a negative are its scene's shadows, and they
    // take the colour of what lies in shadow (a red subject leaves them
    // barely orange); its mask still tints the bulk of its samples, and its
    // densities span about a decade. A positive's bulk is warm only where
    // its subject is, and then its levels span more than a negative's do.
    if (w->median_tint > orange_mask && w->span < positive_span) return {FilmType::ColorNegative, false};
    if (masked_film) return {FilmType::ColorNegative, false};
    const GreyFilm grey = bw_negative_or_positive(image, frame, scan_reading, signs, kept);
    // No border to read the picture against, but film base where only film
    // lies round a picture at or under it: a negative.
    if (grey.no_base && signs.negative()) return {FilmType::BlackAndWhite, false};
    // A positive in a holder or with bare light round it is film, a slide,
    // and nothing here tells it from a negative whose base the reading
    // missed: the roll decides.
    //
    // The bulk of the picture wearing an orange mask is a colour negative's
    // sign, however its brightest samples read (bare light through a hole
    // nothing found, past a torn edge): tints that pass for a positive's
    // never make that verdict sure.
    //
    // Either way, film that wears the mask once the bare light round it and
    // through it is left out is a colour negative (see `masked_past_light`).
    const bool film_round = scan_reading.evidence.holder.holds || scan_reading.evidence.light.any();
    if (grey.type == FilmType::Positive && (film_round || scan_reading.levels.orange)) {
        if (masked_past_light(image, frame, scan_reading.levels, kept)) return {FilmType::ColorNegative, false};
        return {FilmType::Positive, false};
    }
    return {grey.type, a && grey.sure};
}

}  // namespace

FilmGuess guess_film(const image::Image& image, bool camera_raw, const FrameRect& frame) {
    return guess_over(image, camera_raw, frame, nullptr);
}

FilmGuess guess_film(const image::Image& image, bool camera_raw, const FrameRect& frame,
                     picture::KeptPictures& pictures) {
    return guess_over(image, camera_raw, frame, &pictures);
}

FilmGuess guess_film(const image::Image& image, bool camera_raw, Findings& findings) {
    return guess_over(image, camera_raw, negative_frame(image, findings), &findings.pictures, &findings);
}

FilmType guess_film_type(const image::Image& image, bool camera_raw) {
    return guess_film(image, camera_raw).film_type;
}

}  // namespace corvel_engine::analysis
