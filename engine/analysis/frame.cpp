#include "engine/analysis/frame.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <ranges>
#include <span>
#include <vector>

#include "engine/analysis/base.hpp"
#include "engine/analysis/frame_levels.hpp"
#include "engine/analysis/reading/reading.hpp"
#include "engine/analysis/select.hpp"
#include "engine/core/numeric.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::analysis {

namespace {

// Frame detection looks at about this many pixels of the whole scan.
constexpr double frame_samples = 250000.0;
// Every sampling walk of the analysis stays near this many positions.
constexpr double grid_samples = 1500000.0;

// max(1, ceil(sqrt(area / samples))): the step that keeps a grid over `area`
// pixels at about `samples` positions. The area is exact in 64 bits; the root
// is taken in double precision.
std::uint32_t step_for(std::uint64_t area, double samples) {
    const double root = std::sqrt(static_cast<double>(area) / samples);
    return std::max<std::uint32_t>(1, num::saturate_cast<std::uint32_t>(std::ceil(root)));
}

std::uint64_t count_below(std::uint64_t extent, std::uint64_t step) { return (extent + step - 1) / step; }

float brightness(const image::Image& image, std::uint32_t x, std::uint32_t y) {
    const float* p = image.data.data() + (std::size_t{y} * image.width + x) * 3;
    return (p[0] + p[1]) + p[2];
}

// A stretch [start, end) of profile indices.
struct Run {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t length() const { return end - start; }
};

// How much brighter than the film a strip must be to be bare light shining
// past the film rather than film base: 0.15 in log10 (about 1.41 times).
constexpr float bare_light_ratio = 1.4125375f;

// A dark band within 0.1 in log10 (about 1.26 times) of the holder's
// brightness is holder too: the holder is opaque, while dense film still
// passes some light. Both count as at least this bright, under which no
// film can be told from the holder.
constexpr float holder_ratio = 1.2589254f;
constexpr float holder_floor = 1e-4f;

// The value at `fraction` of the sample brightnesses of the lines of a run;
// only finite samples count.
using RunLevel = std::function<float(const Run&, float)>;

// Whether a dark band of a profile is as dark as the holder elsewhere in the
// scan.
using HolderBand = std::function<bool(const Run&)>;

// The threshold between lit film and dark surround in a profile (2 % of its
// bright end), and the runs strictly above it (NaN is not above).
struct LitRuns {
    float threshold = 0.0f;
    std::vector<Run> runs;
};

// The lit threshold's share of the profile's bright end (its 90th
// percentile).
constexpr float lit_share = 0.02f;
// Dark film of a picture (a slide's night sky) stays under a tenth of the
// bright end; film brighter than that past a dark band is other film.
constexpr float dim_film = 0.1f;

LitRuns lit_runs(std::span<const float> profile) {
    const std::size_t n = profile.size();
    std::vector<float> scratch(profile.begin(), profile.end());
    LitRuns out;
    out.threshold = lit_share * value_at_fraction(scratch, 0.9f);
    // Closed by one extra value, the lowest finite float, after the last index.
    bool open = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= n; ++i) {
        const float v = i < n ? profile[i] : std::numeric_limits<float>::lowest();
        const bool above = v > out.threshold;
        if (above && !open) {
            open = true;
            start = i;
        } else if (!above && open) {
            open = false;
            out.runs.push_back({start, i});
        }
    }
    return out;
}

// The dark stretches at the two ends of a profile of n lines (none, one or
// two), given its lit runs.
std::vector<Run> dark_ends(const std::vector<Run>& runs, std::size_t n) {
    if (runs.empty()) return n > 0 ? std::vector<Run>{{0, n}} : std::vector<Run>{};
    std::vector<Run> ends;
    if (runs.front().start > 0) ends.push_back({0, runs.front().start});
    if (runs.back().end < n) ends.push_back({runs.back().end, n});
    return ends;
}

// Where the frame's end moves, walking from it toward the scan's edge over
// the lit strips past it (`outward` holds them nearest first). A dark band
// as dark as the holder elsewhere is holder (a bar of the holder between two
// frames of a strip), and what lies past it is not this frame: the walk ends.
// Otherwise a narrow strip of film base past the band (the rebate) makes the
// band dense film, such as a bright sky on a negative, so the frame takes in
// the band and the strip. Bare light ends the walk, keeping what was taken; a
// wide piece of film past the strips is other film, and the frame keeps its
// end. Specks under 1 % of the profile are read as dark.
template <typename Strips>
std::size_t widened_end(std::size_t end, const Strips& outward, std::size_t n, const Run& frame,
                        const RunLevel& level, const HolderBand& holder) {
    std::optional<float> film;
    std::size_t reach = end;
    for (const Run& strip : outward) {
        if (strip.length() * 100 < n) continue;
        const Run band = strip.start < frame.start ? Run{strip.end, reach} : Run{reach, strip.start};
        if (holder(band)) break;
        if (!film) film = level(frame, 0.99f);
        // Film base is no brighter than the film's brightest; bare light is.
        if (level(strip, 0.5f) > *film * bare_light_ratio) break;
        if (strip.length() * 100 >= 15 * n) return end;
        reach = strip.start < frame.start ? strip.start : strip.end;
    }
    return reach;
}

// The film's run taken on to the profile's ends where the lines past it stay
// within 0.1 in log10 of its own end line (`holder_ratio`) all the way to
// the scan's edge: film cut by the scan's edge, dense film such as a bright
// sky on a negative that merely dips under the lit threshold. A holder or a
// bar between frames makes a step of more than that under the densest film
// it bounds, so it stays out.
Run run_on_to_edges(std::span<const float> profile, Run run) {
    const auto flat_to = [&](std::size_t from, std::size_t to, float edge) {
        for (std::size_t i = from; i < to; ++i) {
            if (!(profile[i] * holder_ratio >= edge)) return false;
        }
        return true;
    };
    if (run.start > 0 && run.start < run.end && flat_to(0, run.start, profile[run.start])) run.start = 0;
    if (run.end < profile.size() && run.start < run.end && flat_to(run.end, profile.size(), profile[run.end - 1])) {
        run.end = profile.size();
    }
    return run;
}

// The stretch of a brightness profile that is the lit film: the longest run
// clearly above the dark surround, where runs that are both at least 15 % of
// the profile are joined across the dark band between them (a dark subject
// must not split the frame; lit specks under 1 % of the profile count as
// dark, and runs parted by a dark speck under 1 % are joined);
// on a negative widened past dense film at its
// ends (see `widened_end`); for any film widened over film darker than the
// lit threshold but brighter than `holder_level`, a holder standing apart,
// where it runs to the holder (with no such holder, brighter than the
// profile's darkest lines, where it runs to them inside the scan). None when
// that stretch is under 30 % of the profile.
std::optional<Run> extent(std::span<const float> profile, FrameFilm film, const RunLevel& level,
                          const HolderBand& holder, const std::function<float()>& holder_level) {
    const std::size_t n = profile.size();
    const LitRuns lit = lit_runs(profile);
    const std::vector<Run>& runs = lit.runs;

    const auto long_enough = [n](const Run& r) { return r.length() * 100 >= 15 * n; };
    // A negative lit at both of the scan's edges on this axis has no holder
    // round it here: a dark band between lit stretches that is not as dark
    // as the holder elsewhere is the picture's dense film, however narrow
    // the stretches (a grey strip read from a file, whose whole picture
    // hovers about the lit threshold).
    const bool edge_to_edge =
        film == FrameFilm::Negative && !runs.empty() && runs.front().start == 0 && runs.back().end == n;
    std::vector<Run> joined;
    for (const Run& r : runs) {
        // A speck lit within a dark band (a line of dense film just over the
        // threshold) does not part the runs on either side of the band.
        if (r.length() * 100 < n) continue;
        // Nor does a dark speck (a dense line of the picture) part the lit
        // film on either side of it.
        if (!joined.empty() && ((long_enough(joined.back()) && long_enough(r)) ||
                                (r.start - joined.back().end) * 100 < n ||
                                (edge_to_edge && !holder(Run{joined.back().end, r.start})))) {
            joined.back().end = r.end;
            // Grown over a speck, it may now be long enough to join the
            // long run before it.
            while (joined.size() >= 2 && long_enough(joined[joined.size() - 2]) && long_enough(joined.back())) {
                joined[joined.size() - 2].end = joined.back().end;
                joined.pop_back();
            }
        } else {
            joined.push_back(r);
        }
    }

    // The longest; of equally long ones the last.
    std::optional<Run> best;
    for (const Run& r : joined) {
        if (!best || r.length() >= best->length()) best = r;
    }
    if (!best) return std::nullopt;
    if (film == FrameFilm::Negative) {
        const Run frame = *best;
        // The runs past each end, nearest first.
        const auto first_after =
            std::find_if(runs.begin(), runs.end(), [&](const Run& r) { return r.start >= frame.end; });
        const auto last_before =
            std::find_if(runs.rbegin(), runs.rend(), [&](const Run& r) { return r.end <= frame.start; });
        best->start =
            widened_end(frame.start, std::ranges::subrange(last_before, runs.rend()), n, frame, level, holder);
        best->end = widened_end(frame.end, std::ranges::subrange(first_after, runs.end()), n, frame, level, holder);
        *best = run_on_to_edges(profile, *best);
    } else if (const float dim = dim_film * lit.threshold / lit_share,
               darkest = std::accumulate(profile.begin(), profile.end(), std::numeric_limits<float>::infinity(),
                                         [](float a, float v) { return num::fmin(a, v); });
               (best->start > 0 && profile[best->start - 1] <= dim &&
                profile[best->start - 1] > darkest * holder_ratio) ||
               (best->end < n && profile[best->end] <= dim && profile[best->end] > darkest * holder_ratio)) {
        // Any film in a holder that stands apart from it: film darker than
        // 2 % of the bright end (a slide's night sky, its dark foreground)
        // is still film as long as it is brighter than the holder. The
        // frame takes in such a dark stretch at its end where it runs to the
        // holder or the scan's edge and stays dim throughout (a few lines
        // just over the threshold are the dark scene's lights); film as
        // bright as the frame's past it is another frame, and stays out.
        // The holder is read only here, where a dim stretch brighter than
        // the darkest line (the holder, if any) lies past an end.
        //
        // With no holder standing apart, the profile's darkest lines stand
        // for it where the dim stretch runs to them inside the scan: a
        // slide strip's unexposed black rebate, a black mount on a light
        // table. A dim stretch that runs to the scan's edge instead may be
        // a lighter mount there, and stays out.
        //
        // The picture may be lit again along the holder past such a stretch
        // (a bright edge beyond a dark foreground): the stretch still runs to
        // the holder where its lines brighter than dim film are a sliver
        // (under 5 % of the profile) and all dimmer than the frame's bright
        // end (its 90th percentile). A sliver as bright as the frame, or
        // wider, past a dark band is the next frame past the unexposed film
        // between them, and bare light is no film. That holds where the
        // stretch crosses such a dark band: a line within 0.1 in log10 of
        // the holder's level or under it (a bar, the unexposed film between
        // frames). A stretch that crosses none is one dim run of picture,
        // and its lines lit again over dim film, however many, are the
        // picture's own (a dark meadow's lit seed heads, read from a file
        // as sRGB), as long as none is as bright as its bright end.
        const float apart = holder_level();
        const bool held = apart < lit.threshold;
        std::vector<float> inside(profile.begin() + static_cast<std::ptrdiff_t>(best->start),
                                  profile.begin() + static_cast<std::ptrdiff_t>(best->end));
        const float frame_bright = value_at_fraction(inside, 0.9f);
        const auto film_to_holder = [&](std::size_t from, std::size_t to, float below) {
            std::size_t bright = 0;
            bool crossed = false;
            for (std::size_t i = from; i < to; ++i) {
                if (!(profile[i] < frame_bright)) return false;
                bright += profile[i] > dim ? 1 : 0;
                crossed = crossed || profile[i] <= below * holder_ratio;
            }
            return !crossed || bright * 20 < n;
        };
        // Where the stretch may end: at a line under `level`, and past it
        // `dark_lines` such lines in a row (none: the stretch may run to
        // the scan's edge).
        struct Bound {
            float level;
            std::size_t dark_lines;
        };
        std::vector<Bound> bounds;
        if (held) bounds.push_back({apart, 0});
        // A holder's level lies above the picture's dense end where that
        // end is as dense as the holder (a slide's dark foreground in a
        // black mount, in one peak of the scan's levels with it): the
        // stretch is still film where it runs into the profile's darkest
        // lines inside the scan, as it is without a holder. With a holder,
        // those lines are a band of 1 % of the profile or more (the slide's
        // unexposed rebate, denser than any of its picture), not a line at
        // a rebate's edge darker than the rest under a falling lamp.
        bounds.push_back({darkest * holder_ratio, held ? (n + 99) / 100 : 1});
        const auto dark_run = [&](std::size_t from, bool toward_start, float under) {
            std::size_t k = 0;
            if (toward_start) {
                while (from > k && profile[from - 1 - k] <= under) ++k;
            } else {
                while (from + k < n && profile[from + k] <= under) ++k;
            }
            return k;
        };
        for (const Bound& b : bounds) {
            std::size_t start = best->start;
            while (start > 0 && profile[start - 1] > b.level) --start;
            if (start < best->start && dark_run(start, true, b.level) >= b.dark_lines &&
                film_to_holder(start, best->start, b.level)) {
                best->start = start;
                break;
            }
        }
        for (const Bound& b : bounds) {
            std::size_t end = best->end;
            while (end < n && profile[end] > b.level) ++end;
            if (end > best->end && dark_run(end, false, b.level) >= b.dark_lines &&
                film_to_holder(best->end, end, b.level)) {
                best->end = end;
                break;
            }
        }
    }
    if (best->length() * 10 < 3 * n) return std::nullopt;
    return best;
}

// The median brightness of every step-th pixel of the line of `length`
// pixels that starts at (x, y) and runs along a row or down a column.
float line_median(const image::Image& image, std::uint32_t x, std::uint32_t y, std::uint32_t length, bool along_row,
                  std::uint32_t step, std::vector<float>& scratch) {
    scratch.clear();
    for (std::uint64_t i = 0; i < length; i += step) {
        const auto offset = static_cast<std::uint32_t>(i);
        scratch.push_back(along_row ? brightness(image, x + offset, y) : brightness(image, x, y + offset));
    }
    return value_at_fraction(scratch, 0.5f);
}

// A colour negative's film seen through its orange mask: the median of its
// red over blue is this or more (a tint of 0.3), the scene's own colours
// pulling it down to about 2.5 on a pale mask. Grey film and neutral light
// lie near 1.
constexpr float masked_film = 2.0f;
// A clipped sample is neutral light when its dimmest channel reaches this
// share of its brightest: the clip flattens a lamp's tint, not a mask's.
constexpr float neutral_clip = 0.9f;

// Whether the samples of `frame` (every `s` pixels) that are not clipped
// wear an orange mask: their median red over blue is `masked_film` or more.
bool masked_film_in(const image::Image& image, const FrameRect& frame, const ClipLevel& clip, std::uint32_t s) {
    std::vector<float> ratios;
    for (std::uint32_t y = frame.y0; y < frame.y1; y += s) {
        for (std::uint32_t x = frame.x0; x < frame.x1; x += s) {
            const float* p = image.data.data() + (std::size_t{y} * image.width + x) * 3;
            const Rgb c{p[0], p[1], p[2]};
            if (!clip.clipped(x, y, c) && c.b > 0.0f && std::isfinite(c.r)) ratios.push_back(c.r / c.b);
        }
    }
    return ratios.size() >= 100 && value_at_fraction(ratios, 0.5f) >= masked_film;
}

// The film inside bare light along the sides of `film` (sampled lines,
// every `s` pixels): from each side inward, the lines three quarters of
// whose samples are that light. Only light told from the film by its tint
// counts: the neutral lamp beside a colour negative's orange film, read
// by its tint where it is not clipped and, where it is, as clipped samples
// of no tint round a masked film. Grey film has no such light, and a
// picture cut to itself has no light brighter than its clearest film,
// which wears the mask too. Lines through a strip's sprocket holes are
// film as much as light, and stay. Where the film's edge shows no light
// (light round a turned strip and through its holes lies inside the lit
// film too, as a neutral subject would), it is the light the scan's
// reading, from `levels`, found beside film it read wearing the mask, and
// only round film that wears it in its bulk, its brightest samples holding
// neutral light: a warm print's white is no light round it.
struct InsideLight {
    levels::Extent film;
    bool read = false;  // the light the scan's reading found ended the film
};
InsideLight inside_neutral_light(const image::Image& image, const levels::Extent& film, std::uint32_t s,
                                 const std::function<const reading::ScanLevels&()>& levels) {
    const auto px = [&](std::size_t i, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, std::uint64_t{i} * s));
    };
    const FrameRect frame{px(film.x0, image.width), px(film.y0, image.height), px(film.x1, image.width),
                          px(film.y1, image.height)};
    const ClipLevel clip = ClipLevel::of_image(image);
    const LightAmongBrightest brightest = light_among_brightest(image, frame, false);
    std::optional<EdgeLight> light = brightest.at_edge;
    const bool masked = !light && masked_film_in(image, frame, clip, s);
    bool read = false;
    if (masked && brightest.neutral) {
        if (const reading::ScanLevels& scan = levels(); scan.orange) light = bare_light_read(scan);
        read = light.has_value();
    }
    const bool clipped_light = !light && masked;
    if (!light && !clipped_light) return {film};
    const auto is_light = [&](std::uint32_t x, std::uint32_t y) {
        const float* p = image.data.data() + (std::size_t{y} * image.width + x) * 3;
        const Rgb c{p[0], p[1], p[2]};
        if (light) return light->holds(c);
        return clip.clipped(x, y, c) &&
               num::fmin(num::fmin(c.r, c.g), c.b) >= neutral_clip * num::fmax(num::fmax(c.r, c.g), c.b);
    };
    const auto lit = [&](bool column, std::size_t line, std::size_t from, std::size_t to) {
        std::size_t n = 0, held = 0;
        for (std::size_t k = from; k < to; ++k) {
            ++n;
            held += is_light(px(column ? line : k, image.width - 1), px(column ? k : line, image.height - 1)) ? 1 : 0;
        }
        return n > 0 && held * 4 >= n * 3;
    };
    levels::Extent out = film;
    while (out.x0 < out.x1 && lit(true, out.x0, out.y0, out.y1)) ++out.x0;
    while (out.x1 > out.x0 && lit(true, out.x1 - 1, out.y0, out.y1)) --out.x1;
    while (out.y0 < out.y1 && lit(false, out.y0, out.x0, out.x1)) ++out.y0;
    while (out.y1 > out.y0 && lit(false, out.y1 - 1, out.x0, out.x1)) --out.y1;
    // Light over half the scan either way is no lamp round a frame.
    if ((out.x1 - out.x0) * 2 < film.x1 - film.x0 || (out.y1 - out.y0) * 2 < film.y1 - film.y0) return {film};
    return {out, read && out != film};
}

}  // namespace

FrameRect clamp_to_image(const FrameRect& rect, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t x1 = std::min(rect.x1, width);
    const std::uint32_t y1 = std::min(rect.y1, height);
    return {std::min(rect.x0, x1), std::min(rect.y0, y1), x1, y1};
}

FrameRect detect_frame(const image::Image& image, FrameFilm film) {
    std::optional<reading::ScanReading> read;
    return detect_frame(image, film, [&]() -> const reading::ScanLevels& {
        if (!read) read = reading::read_scan(image);
        return read->levels;
    });
}

FrameRect detect_frame(const image::Image& image, FrameFilm film,
                       const std::function<const reading::ScanLevels&()>& scan_levels) {
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    const FrameRect whole{0, 0, w, h};
    const std::uint32_t s = step_for(std::uint64_t{w} * h, frame_samples);
    const auto nx = static_cast<std::size_t>(count_below(w, s));
    const auto ny = static_cast<std::size_t>(count_below(h, s));

    // Brightness at the sampled positions (x = i * s, y = j * s), row after row;
    // both profiles read from it.
    std::vector<float> samples(nx * ny);
    for (std::size_t j = 0; j < ny; ++j) {
        const auto y = static_cast<std::uint32_t>(j * s);
        for (std::size_t i = 0; i < nx; ++i) {
            samples[j * nx + i] = brightness(image, static_cast<std::uint32_t>(i * s), y);
        }
    }

    // The value at `fraction` of the finite brightnesses sampled in columns
    // [i0, i1) and rows [j0, j1) (indices into the sampled positions).
    std::vector<float> level_scratch;
    const auto level_of = [&](std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1, float fraction) {
        level_scratch.clear();
        for (std::size_t j = j0; j < j1; ++j) {
            for (std::size_t i = i0; i < i1; ++i) {
                const float v = samples[j * nx + i];
                if (std::isfinite(v)) level_scratch.push_back(v);
            }
        }
        return value_at_fraction(level_scratch, fraction);
    };

    // Column profile: the 80th percentile down each sampled column (over
    // the sampled rows [j0, j1)), so a column counts as lit when most of
    // its length is.
    std::vector<float> scratch;
    const auto columns_over = [&](std::size_t j0, std::size_t j1) {
        std::vector<float> profile(nx);
        for (std::size_t i = 0; i < nx; ++i) {
            scratch.clear();
            for (std::size_t j = j0; j < j1; ++j) scratch.push_back(samples[j * nx + i]);
            profile[i] = value_at_fraction(scratch, 0.8f);
        }
        return profile;
    };
    const std::vector<float> columns = columns_over(0, ny);
    // On a negative, where the holder is: the dark stretches at the scan's
    // edges, of the column profile and of a row profile over the whole width,
    // each with the median brightness of its lines across the whole scan. A
    // dark band inside the film (dense film) is no measure of the holder.
    struct Dark {
        bool column = false;
        Run lines;
        float level = 0.0f;
    };
    std::vector<Dark> darks;
    if (film == FrameFilm::Negative) {
        std::vector<float> full_rows(ny);
        for (std::size_t j = 0; j < ny; ++j) {
            const float* row = samples.data() + j * nx;
            scratch.assign(row, row + nx);
            full_rows[j] = value_at_fraction(scratch, 0.8f);
        }
        for (const Run& g : dark_ends(lit_runs(columns).runs, nx)) {
            darks.push_back({true, g, level_of(g.start, g.end, 0, ny, 0.5f)});
        }
        for (const Run& g : dark_ends(lit_runs(full_rows).runs, ny)) {
            darks.push_back({false, g, level_of(0, nx, g.start, g.end, 0.5f)});
        }
    }
    // A band of columns or rows is holder when it is as dark as the darkest
    // other of those stretches; with no other, it is not.
    const auto holder_band = [&](bool column, const Run& band, float band_level) {
        std::optional<float> holder;
        for (const Dark& d : darks) {
            if (d.column == column && d.lines.start < band.end && band.start < d.lines.end) continue;
            if (!holder || d.level < *holder) holder = d.level;
        }
        if (!holder) return false;
        return num::fmax(band_level, holder_floor) <= num::fmax(*holder, holder_floor) * holder_ratio;
    };

    const levels::Sampled sampled{samples, nx, ny};
    // Any film: where a holder stands apart from the film, dark film at the
    // frame's ends that reaches it is film (see `extent`). Read once, when
    // first asked for.
    std::optional<float> apart_level;
    const std::function<float()> apart_holder = [&]() {
        if (!apart_level) {
            const std::optional<levels::Holder> held = levels::holder_level(sampled);
            apart_level = held && held->apart ? held->level : std::numeric_limits<float>::infinity();
        }
        return *apart_level;
    };

    // The lit film on the legacy rule: runs above 2 % of the bright end.
    // Its columns in a column profile over the sampled rows [j0, j1), and
    // its rows in the row profile over the film's columns.
    const auto across_over = [&](const std::vector<float>& profile, std::size_t j0, std::size_t j1) {
        return extent(
            profile, film, [&](const Run& r, float fraction) { return level_of(r.start, r.end, j0, j1, fraction); },
            [&](const Run& band) { return holder_band(true, band, level_of(band.start, band.end, 0, ny, 0.5f)); },
            apart_holder);
    };
    const auto down_over = [&](const Run& across) {
        std::vector<float> rows(ny);
        for (std::size_t j = 0; j < ny; ++j) {
            const float* row = samples.data() + j * nx;
            scratch.assign(row + across.start, row + across.end);
            rows[j] = value_at_fraction(scratch, 0.8f);
        }
        return extent(
            rows, film,
            [&](const Run& r, float fraction) { return level_of(across.start, across.end, r.start, r.end, fraction); },
            [&](const Run& band) {
                return holder_band(false, band, level_of(across.start, across.end, band.start, band.end, 0.5f));
            },
            apart_holder);
    };
    const auto lit_extent = [&]() -> std::optional<levels::Extent> {
        std::optional<Run> across = across_over(columns, 0, ny);
        if (!across) return std::nullopt;
        std::optional<Run> down = down_over(*across);
        if (!down) return std::nullopt;
        // The columns read again over the film's rows only, so that the
        // rows past them (a strip's rebates, lit through their sprocket
        // holes) no longer count in the picture's columns. Only where that
        // widens the film, and only over columns brighter than the darkest
        // by more than 0.1 in log10 (not the unexposed film at a strip's
        // end): over fewer rows, bare light past the film's ends can lift
        // the bright end until a dim band of the picture falls under the
        // lit threshold, and the strip's unexposed black end can pass for
        // its dim picture.
        if (down->start > 0 || down->end < ny) {
            const std::vector<float> over_rows = columns_over(down->start, down->end);
            const float unexposed =
                std::accumulate(over_rows.begin(), over_rows.end(), std::numeric_limits<float>::infinity(),
                                [](float a, float v) { return num::fmin(a, v); }) *
                holder_ratio;
            const std::optional<Run> again = across_over(over_rows, down->start, down->end);
            if (again && again->start <= across->start && again->end >= across->end &&
                again->length() > across->length() &&
                (again->start == across->start || over_rows[again->start] > unexposed) &&
                (again->end == across->end || over_rows[again->end - 1] > unexposed)) {
                if (const std::optional<Run> again_down = down_over(*again)) {
                    across = again;
                    down = again_down;
                }
            }
        }
        return levels::Extent{across->start, down->start, across->end, down->end};
    };

    // The last sampled line stands for the step of pixels after it, cut at the image.
    const auto end = [s](std::size_t index, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, std::uint64_t{index} * s));
    };
    const auto pixels = [&](const levels::Extent& e) {
        return FrameRect{static_cast<std::uint32_t>(e.x0 * s), static_cast<std::uint32_t>(e.y0 * s), end(e.x1, w),
                         end(e.y1, h)};
    };

    if (film == FrameFilm::Any) {
        const std::optional<levels::Extent> lit = lit_extent();
        return lit ? pixels(*lit) : whole;
    }
    // A negative: where the scan shows a holder, the film is what it
    // surrounds, read at the holder's own level; elsewhere the lit film.
    // Either way a frame touching the next one on the strip ends at the gap.
    std::optional<levels::Extent> found;
    if (const std::optional<levels::Holder> holder = levels::holder_level(sampled)) {
        found = levels::held_extent(sampled, *holder);
        if (!found) {
            // The darkest samples may be a sharpened scan's undershoot round
            // the picture, darker than the holder: the holder is read again
            // from the samples above them.
            std::vector<float> above = samples;
            for (float& v : above) {
                if (v <= holder->level) v = std::numeric_limits<float>::quiet_NaN();
            }
            const levels::Sampled lighter{above, nx, ny};
            if (const std::optional<levels::Holder> again = levels::holder_level(lighter);
                again && again->level > holder->level) {
                found = levels::held_extent(sampled, *again);
            }
        }
    }
    // Film base along all four of the scan's edges leaves no room for a
    // holder round the film: the darkest samples were the film's own
    // densest parts (a grey strip's sky and edge print read from a file).
    if (found && levels::film_base_all_round(sampled, *found)) found.reset();
    // A slide's unexposed rebate inside the holder is no film to keep.
    if (found) found = levels::inside_dense_ring(sampled, *found);
    if (!found) {
        if (const std::optional<levels::Holder> holder = levels::edge_holder(sampled)) {
            found = levels::held_extent(sampled, *holder);
        }
    }
    // With no holder, bare light round the film lies outside it.
    if (!found) {
        found = lit_extent();
        if (found) {
            // Light the scan's reading told from the film is all the light
            // round it: the lines inside it, at the light's level through a
            // strip's sprocket holes, are the film's rebates, not more light
            // past them to be told by its level.
            const InsideLight inside = inside_neutral_light(image, *found, s, scan_levels);
            found = inside.read ? inside.film : levels::inside_light_past_rebate(sampled, inside.film);
        }
    }
    if (!found) found = levels::Extent{0, 0, nx, ny};
    // Sprocket holes are bare light in the rebates, outside the frame.
    const levels::Extent strip = levels::without_sprocket_holes(sampled, *found);
    return pixels(levels::split_at_film_gaps(sampled, strip));
}

FrameRect trim_holder_edges(const image::Image& image, const FrameRect& frame, const Rgb& base) {
    FrameRect f = clamp_to_image(frame, image.width, image.height);
    // Darker than 5 % of the film base is holder, not film.
    const float level =
        0.05f * ((num::fmax(base.r, 1e-6f) + num::fmax(base.g, 1e-6f)) + num::fmax(base.b, 1e-6f));
    const std::uint32_t s = std::max<std::uint32_t>(1, std::max(f.x1 - f.x0, f.y1 - f.y0) / 400);
    std::vector<float> scratch;
    const auto column_is_holder = [&](std::uint32_t x) {
        return line_median(image, x, f.y0, f.y1 - f.y0, false, s, scratch) < level;
    };
    const auto row_is_holder = [&](std::uint32_t y) {
        return line_median(image, f.x0, y, f.x1 - f.x0, true, s, scratch) < level;
    };
    // A side that the frame detection ended at bare light has no holder
    // along it, and a dark line there is the picture's own dense film (a
    // night sky): the line one sampling step past it, where the detection
    // read the light, is brighter than the film base.
    const float base_level = (num::fmax(base.r, 1e-6f) + num::fmax(base.g, 1e-6f)) + num::fmax(base.b, 1e-6f);
    const std::uint32_t past = step_for(std::uint64_t{image.width} * image.height, frame_samples);
    const auto column_is_light = [&](std::uint32_t x) {
        return line_median(image, x, f.y0, f.y1 - f.y0, false, s, scratch) > base_level;
    };
    const auto row_is_light = [&](std::uint32_t y) {
        return line_median(image, f.x0, y, f.x1 - f.x0, true, s, scratch) > base_level;
    };
    const bool light_left = f.x0 >= past && column_is_light(f.x0 - past);
    const bool light_right = f.x1 - 1 + past < image.width && column_is_light(f.x1 - 1 + past);
    const bool light_top = f.y0 >= past && row_is_light(f.y0 - past);
    const bool light_bottom = f.y1 - 1 + past < image.height && row_is_light(f.y1 - 1 + past);

    const std::uint64_t w = f.x1 - f.x0;
    if (8 * w >= 100) {
        const std::uint64_t limit = 8 * w / 100;
        for (std::uint64_t cut = 0; !light_left && cut < limit && column_is_holder(f.x0); ++cut) ++f.x0;
        for (std::uint64_t cut = 0; !light_right && cut < limit && column_is_holder(f.x1 - 1); ++cut) --f.x1;
    }
    // Rows are sampled across the columns that are left.
    const std::uint64_t h = f.y1 - f.y0;
    if (8 * h >= 100) {
        const std::uint64_t limit = std::max<std::uint64_t>(1, 8 * h / 100);
        for (std::uint64_t cut = 0; !light_top && cut < limit && row_is_holder(f.y0); ++cut) ++f.y0;
        for (std::uint64_t cut = 0; !light_bottom && cut < limit && row_is_holder(f.y1 - 1); ++cut) --f.y1;
    }
    return f;
}

std::uint32_t sample_step(const FrameRect& rect) {
    const std::uint64_t w = rect.x1 > rect.x0 ? rect.x1 - rect.x0 : 0;
    const std::uint64_t h = rect.y1 > rect.y0 ? rect.y1 - rect.y0 : 0;
    return step_for(std::max<std::uint64_t>(1, w * h), grid_samples);
}

SampleGrid::SampleGrid(const FrameRect& rect) : rect_(rect), step_(sample_step(rect)) {
    const std::uint64_t w = rect.x1 > rect.x0 ? rect.x1 - rect.x0 : 0;
    const std::uint64_t h = rect.y1 > rect.y0 ? rect.y1 - rect.y0 : 0;
    columns_ = static_cast<std::size_t>(count_below(w, step_));
    rows_ = static_cast<std::size_t>(count_below(h, step_));
}

SampleGrid::iterator SampleGrid::begin() const {
    if (empty()) return end();
    return {rect_.x0, rect_.y0, rect_.x0, rect_.x1, step_};
}

SampleGrid::iterator SampleGrid::end() const {
    return {rect_.x0, rect_.y0 + std::uint64_t{rows_} * step_, rect_.x0, rect_.x1, step_};
}

}  // namespace corvel_engine::analysis
