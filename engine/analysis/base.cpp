#include "engine/analysis/base.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/frame.hpp"
#include "engine/analysis/reading/levels.hpp"
#include "engine/analysis/select.hpp"
#include "engine/core/numeric.hpp"
#include "engine/flat_field/flat_field.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::analysis {

namespace {

constexpr float clip_fraction = ClipLevel::fraction;
constexpr float dark_sum = 1e-4f;
constexpr float bare_tint_gap = 0.12f;       // colour: tint split that marks bare light
constexpr float bare_brightness_gap = 0.15f;  // monochrome: log-brightness split
// Bare light past the frame's edge that reaches into the frame (the corners
// of a film turned on a light table) is told from a grey base by the level
// of that light: the thinnest grey base passes about 80 % of the lamp, 0.1
// decade under it, too little for the split above. Light clearly over the
// brightest film (`light_over_base`, in decades) is set aside at its own
// level, less its grain (`at_light`).
constexpr float light_over_base = 0.05f;
constexpr float at_light = 0.97f;
constexpr std::uint32_t light_ring = 3;  // lines read past the frame's edge
// Bare light is grey: its tint (log10 of red over blue) within 0.1 of 0,
// where the faintest orange mask lies well above.
constexpr float neutral_tint = 0.1f;
constexpr std::uint32_t histogram_bins = 200;
constexpr float bin_width = 0.01f;

struct Sample {
    Rgb rgb;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

float brightness(const Rgb& c) { return (c.r + c.g) + c.b; }

float tint(const Rgb& c) { return std::log10(num::fmax(c.r, 1e-6f) / num::fmax(c.b, 1e-6f)); }

const float* pixel_at(const image::Image& image, std::uint32_t x, std::uint32_t y) {
    return image.data.data() + (std::size_t{y} * image.width + x) * 3;
}

// The grid's samples set brightest first, ties in their grid order (the
// order a stable sort by brightness gives), as far as they are read: only
// the places asked for are put in order, the rest are merely known to
// follow. A sample is held as its brightness and its place on the grid,
// and read again from the image when it is asked for.
class BrightestFirst {
  public:
    // Samples of `grid` over `image`; `monochrome` samples are grey, each
    // channel a third of the pixel's brightness.
    BrightestFirst(const image::Image& image, const SampleGrid& grid, bool monochrome)
        : image_(image), grid_(grid), monochrome_(monochrome) {
        keys_.reserve(grid.size());
    }

    // The sample at grid index `index` (row after row), `c` as it is kept;
    // indices come in grid order.
    void add(std::uint32_t index, const Rgb& c) {
        // Brighter first (the complement runs the total order backwards),
        // then earlier in the grid: one strict total order.
        const std::uint64_t dimmer = ~total_order_key(brightness(c));
        keys_.push_back((dimmer << 32) | index);
    }

    std::size_t size() const { return keys_.size(); }

    // The `count` first samples, in order. The order is total, so
    // selecting them and then sorting them gives exactly the places the
    // whole sort would; the rest, in whatever order the selection leaves
    // them, are only selected among again. Earlier answers stay valid only
    // until a longer one is asked for.
    const std::vector<Sample>& first(std::size_t count) {
        count = std::min(count, keys_.size());
        if (count <= ordered_.size()) return ordered_;
        const auto from = keys_.begin() + static_cast<std::ptrdiff_t>(ordered_.size());
        const auto to = keys_.begin() + static_cast<std::ptrdiff_t>(count);
        if (to != keys_.end()) place_key_at(std::span<std::uint64_t>(from, keys_.end()), count - ordered_.size());
        std::sort(from, to);
        for (auto k = from; k != to; ++k) ordered_.push_back(sample(static_cast<std::uint32_t>(*k)));
        return ordered_;
    }

  private:
    Sample sample(std::uint32_t index) const {
        const auto columns = static_cast<std::uint32_t>(grid_.columns());
        const std::uint32_t x = grid_.rect().x0 + index % columns * grid_.step();
        const std::uint32_t y = grid_.rect().y0 + index / columns * grid_.step();
        const float* p = pixel_at(image_, x, y);
        Rgb c{p[0], p[1], p[2]};
        if (monochrome_) {
            const float m = brightness(c) / 3.0f;
            c = {m, m, m};
        }
        return {c, x, y};
    }

    const image::Image& image_;
    const SampleGrid& grid_;
    bool monochrome_;
    std::vector<std::uint64_t> keys_;
    std::vector<Sample> ordered_;
};

// The coarse cell mask over the frame's grid; a cell per grid position.
struct CellMask {
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::uint32_t x0 = 0, y0 = 0, step = 1;
    std::vector<std::uint8_t> marked;

    std::size_t cell(std::uint32_t x, std::uint32_t y) const {
        return std::size_t{(y - y0) / step} * columns + (x - x0) / step;
    }

    // Marks every cell within `q` cells of a marked one, along rows and
    // columns (a square of 2q + 1 cells cut at the mask's edges).
    void grow(std::size_t q) {
        std::vector<std::uint8_t> across(marked.size(), 0);
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                if (!marked[r * columns + c]) continue;
                const std::size_t lo = c >= q ? c - q : 0;
                const std::size_t hi = std::min(columns - 1, c + q);
                for (std::size_t k = lo; k <= hi; ++k) across[r * columns + k] = 1;
            }
        }
        std::fill(marked.begin(), marked.end(), std::uint8_t{0});
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                if (!across[r * columns + c]) continue;
                const std::size_t lo = r >= q ? r - q : 0;
                const std::size_t hi = std::min(rows - 1, r + q);
                for (std::size_t k = lo; k <= hi; ++k) marked[k * columns + c] = 1;
            }
        }
    }
};

float log_brightness(const Rgb& c) { return std::log10(num::fmax(brightness(c), 1e-6f)); }

// The base from the candidates: the brightest histogram bin (0.01 decades
// wide) holding at least a quarter of the fullest one, with its neighbours;
// the per-channel median of those samples, and their share outside the frame
// inset by 12 %.
BaseDetection choose_base(const std::vector<const Sample*>& candidates, const FrameRect& frame, bool bare_light) {
    float lmax = -std::numeric_limits<float>::infinity();
    for (const Sample* s : candidates) lmax = num::fmax(lmax, log_brightness(s->rgb));
    std::vector<std::uint32_t> bins(candidates.size());
    std::vector<std::size_t> histogram(histogram_bins, 0);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        bins[i] = num::saturate_cast<std::uint32_t>((lmax - log_brightness(candidates[i]->rgb)) / bin_width);
        if (bins[i] < histogram_bins) ++histogram[bins[i]];
    }
    const std::size_t peak = *std::max_element(histogram.begin(), histogram.end());
    std::uint32_t j = 0;
    while (j < histogram_bins && histogram[j] * 4 < peak) ++j;

    const FrameRect inner = frame.inset(0.12f);
    std::vector<float> r, g, b;
    std::size_t outside = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::uint32_t bin = bins[i];
        if (bin + 1 < j || bin > j + 1) continue;
        const Sample& s = *candidates[i];
        r.push_back(s.rgb.r);
        g.push_back(s.rgb.g);
        b.push_back(s.rgb.b);
        const bool inside = s.x >= inner.x0 && s.x < inner.x1 && s.y >= inner.y0 && s.y < inner.y1;
        if (!inside) ++outside;
    }
    BaseDetection result;
    result.base = {value_at_fraction_of(r, 0.5f), value_at_fraction_of(g, 0.5f), value_at_fraction_of(b, 0.5f)};
    result.border_share = static_cast<float>(outside) / static_cast<float>(std::max<std::size_t>(1, r.size()));
    result.bare_light = bare_light;
    return result;
}

// Light beyond the brightest set, a little dimmer with the grain and the
// lamp's fall-off, is the same light: within 0.05 decade of it.
constexpr float light_spread = 0.9f;

// The level (R + G + B) of what lies just past the frame's edge, in the
// `light_ring` lines outside each side that the scan holds: the upper
// quarter of it, so that light along one or two sides counts. None where
// the frame reaches the scan's edge all round.
std::optional<float> level_past_frame(const image::Image& image, const FrameRect& frame) {
    std::vector<float> ring;
    const auto read = [&](std::uint32_t x, std::uint32_t y) {
        const float* p = pixel_at(image, x, y);
        ring.push_back((p[0] + p[1]) + p[2]);
    };
    for (std::uint32_t k = 1; k <= light_ring; ++k) {
        for (std::uint32_t x = frame.x0; x < frame.x1; ++x) {
            if (frame.y0 >= k) read(x, frame.y0 - k);
            if (frame.y1 - 1 + k < image.height) read(x, frame.y1 - 1 + k);
        }
        for (std::uint32_t y = frame.y0; y < frame.y1; ++y) {
            if (frame.x0 >= k) read(frame.x0 - k, y);
            if (frame.x1 - 1 + k < image.width) read(frame.x1 - 1 + k, y);
        }
    }
    if (ring.empty()) return std::nullopt;
    return value_at_fraction_of(ring, 0.75f);
}

}  // namespace

ClipLevel ClipLevel::of_image(const image::Image& image) {
    ClipLevel clip;
    clip.flat_field = image.flat_field;
    clip.width = static_cast<float>(std::max(image.width, 1u));
    clip.height = static_cast<float>(std::max(image.height, 1u));
    return clip;
}

bool ClipLevel::clipped_under_gains(std::uint32_t x, std::uint32_t y, const Rgb& rgb) const {
    const float px = static_cast<float>(x) + 0.5f;
    const float py = static_cast<float>(y) + 0.5f;
    const Rgb g = flat_field ? flat_field->gain(px / width, py / height) : Rgb{1.0f, 1.0f, 1.0f};
    const float e = lens ? lens->gain(px, py) : 1.0f;
    return rgb.r >= clip_fraction * g.r * e || rgb.g >= clip_fraction * g.g * e || rgb.b >= clip_fraction * g.b * e;
}

std::size_t brightest_set_size(std::size_t count) { return std::min(count, std::max<std::size_t>(50, count / 20)); }

std::pair<float, float> split_two_groups(std::span<const float> values) {
    float lo = std::numeric_limits<float>::quiet_NaN();
    float hi = std::numeric_limits<float>::quiet_NaN();
    for (float v : values) {
        lo = num::fmin(lo, v);
        hi = num::fmax(hi, v);
    }
    for (int round = 0; round < 20; ++round) {
        const float t = (lo + hi) * 0.5f;
        float lower_sum = 0.0f, upper_sum = 0.0f;
        std::size_t lower = 0, upper = 0;
        for (float v : values) {
            if (v <= t) {
                lower_sum += v;
                ++lower;
            } else if (v > t) {
                upper_sum += v;
                ++upper;
            }
        }
        if (lower == 0 || upper == 0) break;
        lo = lower_sum / static_cast<float>(lower);
        hi = upper_sum / static_cast<float>(upper);
    }
    return {lo, hi};
}

BaseDetection detect_base_detailed(const image::Image& image, const FrameRect& frame, bool monochrome,
                                   const ClipLevel& clip, bool widen) {
    return detect_base_detailed(image, frame, monochrome, clip, widen,
                                sprocket_holes(image, clamp_to_image(frame, image.width, image.height)));
}

BaseDetection detect_base_detailed(const image::Image& image, const FrameRect& frame, bool monochrome,
                                   const ClipLevel& clip, bool widen, const SprocketHoles& holes) {
    const std::optional<EdgeLight> light = monochrome ? std::nullopt : neutral_light_at_edge(image, frame, true);
    return detect_base_detailed(image, frame, monochrome, clip, widen, holes, light);
}

BaseDetection detect_base_detailed(const image::Image& image, const FrameRect& frame_in, bool monochrome,
                                   const ClipLevel& clip, bool widen, const SprocketHoles& holes,
                                   const std::optional<EdgeLight>& colour_light) {
    const FrameRect frame = clamp_to_image(frame_in, image.width, image.height);
    const SampleGrid grid = sample_grid(frame);
    CellMask clip_mask;
    clip_mask.rows = grid.rows();
    clip_mask.columns = grid.columns();
    clip_mask.x0 = frame.x0;
    clip_mask.y0 = frame.y0;
    clip_mask.step = grid.step();
    clip_mask.marked.assign(clip_mask.rows * clip_mask.columns, 0);

    // Light through sprocket holes is set aside as clipped light is, and so
    // is the colour film's bare light (neutral light at the frame's edge
    // that fills the brightest set, or that the scan's reading found): a
    // light table beside a colour film scanned so that it does not clip
    // leaves no orange among the brightest samples to split it from.
    const EdgeLight* light = !monochrome && colour_light ? &*colour_light : nullptr;
    const std::optional<float> light_past = monochrome ? level_past_frame(image, frame) : std::nullopt;
    // Only the brightest set is read, and the middle sample when it has
    // grown to all of them.
    BrightestFirst ordered(image, grid, monochrome);
    std::uint32_t index = 0;
    for (const GridPosition pos : grid) {
        const std::uint32_t at = index++;
        const float* p = pixel_at(image, pos.x, pos.y);
        Rgb c{p[0], p[1], p[2]};
        if (clip.clipped(pos.x, pos.y, c) || holes.contains(pos.x, pos.y) || (light && light->holds(c))) {
            clip_mask.marked[clip_mask.cell(pos.x, pos.y)] = 1;
            continue;
        }
        const float sum = brightness(c);
        if (!(sum > dark_sum)) continue;
        if (monochrome) {
            const float m = sum / 3.0f;
            c = {m, m, m};
        }
        ordered.add(at, c);
    }
    if (ordered.size() == 0) return {};

    const std::size_t count = ordered.size();
    std::size_t top = brightest_set_size(count);
    const std::size_t long_side = std::max(image.width, image.height);
    const std::size_t q = std::max<std::size_t>(1, std::max<std::size_t>(2, long_side / 150) / grid.step());

    bool flag = false;
    std::vector<float> v;
    std::vector<std::uint8_t> bare;
    std::vector<const Sample*> candidates;
    for (;;) {
        const std::vector<Sample>& samples = ordered.first(top);
        v.resize(top);
        for (std::size_t i = 0; i < top; ++i) {
            v[i] = monochrome ? std::log10(brightness(samples[i].rgb)) : tint(samples[i].rgb);
        }
        const auto [lo, hi] = split_two_groups(v);
        const float mid = (lo + hi) / 2.0f;
        // Light past the frame's edge, at its own level inside it.
        float light_in = std::numeric_limits<float>::infinity();
        if (light_past.has_value()) {
            const float past = light_past.value();
            if (std::log10(past) - lo > light_over_base) light_in = std::log10(at_light * past);
        }
        bare.assign(top, 0);
        for (std::size_t i = 0; i < top; ++i) {
            bare[i] = monochrome ? ((hi - lo > bare_brightness_gap && v[i] >= mid) || v[i] >= light_in)
                                 : (hi - lo > bare_tint_gap && v[i] <= mid);
        }
        CellMask exclusion = clip_mask;
        for (std::size_t i = 0; i < top; ++i) {
            if (bare[i]) exclusion.marked[exclusion.cell(samples[i].x, samples[i].y)] = 1;
        }
        exclusion.grow(q);

        candidates.clear();
        for (std::size_t i = 0; i < top; ++i) {
            if (!bare[i] && !exclusion.marked[exclusion.cell(samples[i].x, samples[i].y)]) {
                candidates.push_back(&samples[i]);
            }
        }
        if (!candidates.empty()) return choose_base(candidates, frame, flag);
        if (!widen) return {samples[top / 2].rgb, 0.0f, false};
        for (std::size_t i = 0; i < top; ++i) {
            if (!bare[i]) candidates.push_back(&samples[i]);
        }
        if (!candidates.empty()) return choose_base(candidates, frame, true);
        if (top < count) {
            top = std::min(count, 4 * top);
            flag = true;
            continue;
        }
        return {ordered.first(count)[count / 2].rgb, 0.0f, true};
    }
}

Rgb detect_base(const image::Image& image, const FrameRect& frame, bool monochrome) {
    return detect_base_detailed(image, frame, monochrome, ClipLevel::of_image(image), true).base;
}

bool EdgeLight::holds(const Rgb& c) const {
    return analysis::brightness(c) >= brightness && analysis::tint(c) <= tint_mid;
}

std::optional<EdgeLight> neutral_light_at_edge(const image::Image& image, const FrameRect& frame,
                                               bool allow_neutral_only) {
    return light_among_brightest(image, frame, allow_neutral_only).at_edge;
}

LightAmongBrightest light_among_brightest(const image::Image& image, const FrameRect& frame_in,
                                          bool allow_neutral_only) {
    const FrameRect frame = clamp_to_image(frame_in, image.width, image.height);
    const ClipLevel clip = ClipLevel::of_image(image);
    const SampleGrid grid = sample_grid(frame);
    BrightestFirst ordered(image, grid, false);
    std::uint32_t index = 0;
    for (const GridPosition pos : grid) {
        const std::uint32_t at = index++;
        const float* p = pixel_at(image, pos.x, pos.y);
        const Rgb c{p[0], p[1], p[2]};
        if (clip.clipped(pos.x, pos.y, c) || !(brightness(c) > dark_sum)) continue;
        ordered.add(at, c);
    }
    if (ordered.size() < 50) return {};
    // Only the brightest set is read.
    const std::size_t top = brightest_set_size(ordered.size());
    const std::vector<Sample>& samples = ordered.first(top);
    std::vector<float> v(top);
    for (std::size_t i = 0; i < top; ++i) v[i] = tint(samples[i].rgb);
    auto [lo, hi] = split_two_groups(v);
    float mid = (lo + hi) / 2.0f;
    LightAmongBrightest found;
    if (!(hi - lo > bare_tint_gap)) {
        // Light filling the whole brightest set (a wide ring of it) has no
        // film beside it to split from: it is light only when neutral.
        const float tint_of_all = value_at_fraction(v, 0.5f);
        found.neutral = std::fabs(tint_of_all) < neutral_tint;
        if (!allow_neutral_only || !found.neutral) return found;
        lo = tint_of_all;
        mid = hi + 0.5f * bare_tint_gap;
    } else {
        found.neutral = lo < neutral_tint;
    }

    // The neutral light has to be light past the film edge, not a neutral subject.
    const auto fw = static_cast<float>(frame.x1 - frame.x0);
    const auto fh = static_cast<float>(frame.y1 - frame.y0);
    std::size_t light = 0, near_edge = 0;
    float floor = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < top; ++i) {
        if (!(v[i] <= mid)) continue;
        ++light;
        const Sample& s = samples[i];
        floor = num::fmin(floor, brightness(s.rgb));
        const auto ex = static_cast<float>(std::min(s.x - frame.x0, frame.x1 - 1 - s.x));
        const auto ey = static_cast<float>(std::min(s.y - frame.y0, frame.y1 - 1 - s.y));
        if (std::min(ex / fw, ey / fh) < 0.06f) ++near_edge;
    }
    if (near_edge * 4 < light * 3) return found;
    // Light beyond the brightest set, a little dimmer with the grain and the
    // lamp's fall-off, is the same light.
    found.at_edge = EdgeLight{lo, mid, light_spread * floor};
    return found;
}

std::optional<EdgeLight> bare_light_read(const reading::ScanLevels& levels) {
    if (!levels.light) return std::nullopt;
    const float floor = *levels.light - levels.fall.depth() - 0.5f * reading::light_over_base;
    return EdgeLight{0.0f, neutral_tint, std::pow(10.0f, floor)};
}

std::optional<EdgeLight> light_at_edge_or_read(const image::Image& image, const FrameRect& frame,
                                               const std::function<const reading::ScanLevels&()>& levels) {
    return light_at_edge_or_read(light_among_brightest(image, frame, true), levels);
}

std::optional<EdgeLight> light_at_edge_or_read(const LightAmongBrightest& brightest,
                                               const std::function<const reading::ScanLevels&()>& levels) {
    if (brightest.at_edge || !brightest.neutral) return brightest.at_edge;
    return bare_light_read(levels());
}

std::optional<EdgeLight> light_at_edge_or_read(const image::Image& image, const FrameRect& frame,
                                               const reading::ScanLevels& levels) {
    return light_at_edge_or_read(image, frame, [&]() -> const reading::ScanLevels& { return levels; });
}

std::optional<OrangeAgainstLight> orange_against_light(const image::Image& image, const FrameRect& frame_in) {
    const std::optional<EdgeLight> light = neutral_light_at_edge(image, frame_in, false);
    if (!light) return std::nullopt;
    const FrameRect frame = clamp_to_image(frame_in, image.width, image.height);
    const BaseDetection found = detect_base_detailed(image, frame, false, ClipLevel::of_image(image), true);
    return OrangeAgainstLight{tint(found.base) - light->tint, found.border_share};
}

Rgb mean_around(const image::Image& image, float x, float y) {
    if (image.width == 0 || image.height == 0) return {};
    const std::uint32_t r = std::max(1u, std::max(image.width, image.height) / 200);
    const auto cx = num::saturate_cast<std::uint32_t>(num::clamp(x, 0.0f, 1.0f) * static_cast<float>(image.width - 1));
    const auto cy =
        num::saturate_cast<std::uint32_t>(num::clamp(y, 0.0f, 1.0f) * static_cast<float>(image.height - 1));
    const std::uint32_t xa = cx > r ? cx - r : 0, xb = std::min(image.width - 1, cx + r);
    const std::uint32_t ya = cy > r ? cy - r : 0, yb = std::min(image.height - 1, cy + r);
    double sr = 0.0, sg = 0.0, sb = 0.0;
    for (std::uint32_t j = ya; j <= yb; ++j) {
        for (std::uint32_t i = xa; i <= xb; ++i) {
            const float* p = pixel_at(image, i, j);
            sr += p[0];
            sg += p[1];
            sb += p[2];
        }
    }
    const double n = static_cast<double>(xb - xa + 1) * static_cast<double>(yb - ya + 1);
    return {static_cast<float>(sr / n), static_cast<float>(sg / n), static_cast<float>(sb / n)};
}

}  // namespace corvel_engine::analysis
