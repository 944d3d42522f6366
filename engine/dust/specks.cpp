/*
 * Finds specks in the local-contrast image by growing patches from pixels over a noise-based
 * threshold and putting each through a chain of tests. Detector::run sets noise, threshold and
 * area limit, then calls scan, crowd and select in that order. Scan hands each patch to examine,
 * which fills the lists of dips, specks and diagnostic records; crowd thins the specks by their
 * neighbours, and select turns the rest into candidates. These lists build up in the Detector's
 * members, so each detection uses a fresh one. The two public entry points differ only in whether
 * the noise is measured or supplied.
 */
#include "engine/dust/specks.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/numeric.hpp"
#include "engine/dust/params.hpp"

namespace corvel_engine::dust {

namespace {

constexpr float pi = 3.14159265f;

// Centroids of dips (patches that passed the size tests), for crowding.
// Pairs closer than the crowd radius are found through a grid of cells of
// side max(radius, 1): such a pair lies in neighbouring cells. A radius that
// is not a positive finite number falls back to comparing every pair.
class DipGrid {
  public:
    // The grid keeps a view of the dips and stores their indices, so the list must outlive it and
    // must not change meanwhile.
    DipGrid(std::span<const Point> dips, float radius) : dips_(dips), radius_(radius) {
        use_grid_ = std::isfinite(radius) && radius > 0.0f;
        if (!use_grid_) return;
        side_ = std::max(radius, 1.0f);
        for (std::size_t i = 0; i < dips.size(); ++i) cells_[key(cell(dips[i].x), cell(dips[i].y))].push_back(i);
    }

    // The dips strictly closer than the radius to (x, y), except `self`.
    std::size_t count_near(float x, float y, std::size_t self = SIZE_MAX) const {
        std::size_t n = 0;
        const auto visit = [&](std::size_t i) {
            // The distance test is still needed with the grid, since the nine cells visited reach
            // further than the radius. The default self, SIZE_MAX, matches no index and so
            // excludes nothing.
            if (i != self && close(dips_[i], x, y)) ++n;
        };
        if (!use_grid_) {
            for (std::size_t i = 0; i < dips_.size(); ++i) visit(i);
            return n;
        }
        const std::int64_t cx = cell(x), cy = cell(y);
        // A cell is at least as wide as the radius, so one cell to each side suffices. With radius
        // 40, x = 85 lies in cell 2, and cells 1 to 3 cover 40 up to 160, beyond the needed 45 to
        // 125.
        for (std::int64_t gy = cy - 1; gy <= cy + 1; ++gy) {
            for (std::int64_t gx = cx - 1; gx <= cx + 1; ++gx) {
                const auto it = cells_.find(key(gx, gy));
                if (it == cells_.end()) continue;
                for (const std::size_t i : it->second) visit(i);
            }
        }
        return n;
    }

  private:
    bool close(Point d, float x, float y) const {
        const float dx = d.x - x, dy = d.y - y;
        // Strict, so a dip exactly at the radius does not count. In the compare-all fallback an
        // infinite radius counts every dip at a finite distance, while zero or not-a-number counts
        // none.
        return dx * dx + dy * dy < radius_ * radius_;
    }
    std::int64_t cell(float v) const { return num::saturate_cast<std::int64_t>(std::floor(v / side_)); }
    static std::uint64_t key(std::int64_t gx, std::int64_t gy) {
        // The mask keeps a negative row out of the column's half: row -1 becomes 0xffffffff in the
        // low 32 bits instead of flipping the high ones too.
        return (static_cast<std::uint64_t>(gx) << 32) ^ static_cast<std::uint64_t>(gy & 0xffffffff);
    }

    std::span<const Point> dips_;
    float radius_;
    float side_ = 1.0f;
    bool use_grid_ = false;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

// What the shape tests need of a patch.
struct PatchShape {
    float box_width = 0.0f, box_height = 0.0f;
    float area = 0.0f;
    float peak = 0.0f;  // largest contrast x sign
    Point centroid;     // mean pixel position
};

// The patch must hold at least one pixel, or the box would wrap around and the centroid divide by
// zero; scan ensures this by stacking the seed first. Indices are those of the whole working
// image, not of the rectangle.
PatchShape shape_of(std::span<const std::size_t> patch, std::span<const float> contrast, std::size_t width,
                    float sign) {
    std::size_t x_min = SIZE_MAX, x_max = 0, y_min = SIZE_MAX, y_max = 0;
    float sx = 0.0f, sy = 0.0f;
    float peak = -std::numeric_limits<float>::infinity();
    for (const std::size_t i : patch) {
        const std::size_t x = i % width, y = i / width;
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
        y_min = std::min(y_min, y);
        y_max = std::max(y_max, y);
        sx += static_cast<float>(x);
        sy += static_cast<float>(y);
        // The sign turns bright patches, whose contrast is negative, the same way up as dark ones,
        // so later tests can treat a peak as positive.
        peak = num::fmax(peak, contrast[i] * sign);
    }
    PatchShape s;
    // Both ends belong to the box: columns 10 to 12 are 3 wide, and a single pixel has side 1,
    // which keeps the divisions in examine away from zero.
    s.box_width = static_cast<float>(x_max - x_min + 1);
    s.box_height = static_cast<float>(y_max - y_min + 1);
    s.area = static_cast<float>(patch.size());
    s.peak = peak;
    s.centroid = {sx / s.area, sy / s.area};
    return s;
}

// The measurements of one patch beyond its shape, made on demand in the
// order the tests need them.
struct Measures {
    // An empty optional means not measured yet, which also tells the diagnostics which tests a
    // patch reached.
    std::optional<std::array<float, 3>> drops;
    std::optional<float> busyness;
    std::optional<EdgeWidth> edge;
};

struct Speck {
    Point centre;  // centroid + 0.5
    float radius = 0.0f;
    float strength = 0.0f;
    std::optional<SpotMask> mask;
    std::optional<std::size_t> info;  // its diagnostic record
    Reason fate = Reason::Kept;
};

// Whether a circle of `radius` (fraction of the long edge) at (x, y)
// overlaps the circle of `r2` at (x2, y2), measured in pixels.
bool overlaps(float x, float y, float radius, float x2, float y2, float r2, float w, float h, float l) {
    const float dx = (x2 - x) * w, dy = (y2 - y) * h;
    // Strict, so circles that merely touch do not overlap. Fractions are scaled per axis for the
    // distance but by the long edge for the radii, because that is how each is stored.
    return (r2 + radius) * l > std::sqrt(dx * dx + dy * dy);
}

class Detector {
  public:
    // Parameters and context are held by reference and must outlive the detector.
    Detector(const DustParams& p, const SearchContext& ctx, DustLooks looks, bool colour, Diagnostics diag)
        : p_(p), ctx_(ctx), looks_(looks), colour_(colour), diag_(diag) {}

    Detection run(SearchRect frac, float sensitivity, std::span<const Spot> spots, std::size_t limit,
                  std::optional<float> known_noise) {
        Detection out;
        out.work_dims = {ctx_.width, ctx_.height};
        const std::size_t w = ctx_.width, h = ctx_.height;
        // The later loops index both buffers without further bounds checks, so buffers that do not
        // fit the dimensions end the search here with no candidates.
        if (ctx_.contrast.size() != w * h || ctx_.log.size() != 3 * w * h) return out;
        rect_ = pixel_rect(frac, w, h);
        out.rect_px = rect_;
        // Each side must be at least 9 pixels. The test is written as a sum, so an inverted
        // rectangle fails it without an unsigned subtraction wrapping around.
        if (!(rect_.x1 > rect_.x0 + 8 && rect_.y1 > rect_.y0 + 8)) return out;

        noise_ = known_noise ? *known_noise : noise(p_, ctx_.contrast, w, rect_);
        const float s = num::clamp(sensitivity / 100.0f, 0.0f, 1.0f);
        float t = (p_.threshold_base - s * p_.threshold_slope) * noise_;
        // With the defaults at slider 50 the factor is 9 - 0.5 x 5 = 6.5. Noise 0.01 gives 0.065,
        // above the floor of 0.06; noise 0.004 gives 0.026 and is lifted to 0.06, which a
        // monochrome search raises to 0.078.
        t = num::fmax(t, p_.threshold_floor);
        if (!colour_) t *= p_.mono_factor;
        threshold_ = t;
        out.noise_level = noise_;
        out.threshold = threshold_;
        const float long_edge = static_cast<float>(std::max(w, h));
        const float m = p_.max_radius * long_edge;
        // The area of the largest permitted disc: on a long edge of 4200 the default radius is
        // 25.2 pixels, which allows 1995 pixels.
        area_limit_ = num::saturate_cast<std::size_t>(std::floor(pi * (m * m)));

        scan();
        crowd();
        select(spots, limit, out);
        // Moved out last, because crowd and select still write neighbours and final reasons into
        // the records.
        out.dips = std::move(infos_);
        return out;
    }

  private:
    bool seeds(float c) const {
        switch (looks_) {
            case DustLooks::Dark:
                return c > threshold_;
            case DustLooks::Bright:
                return -c > threshold_;
            case DustLooks::Either:
                return std::fabs(c) > threshold_;
        }
        return false;
    }

    // Claims every patch of the rectangle, row by row, and examines it.
    void scan() {
        const std::size_t w = ctx_.width;
        const std::size_t rw = rect_.x1 - rect_.x0;
        claimed_.assign(rw * (rect_.y1 - rect_.y0), 0);
        const auto claim = [&](std::size_t x, std::size_t y) -> std::uint8_t& {
            // The claim map covers just the rectangle, so its indices are relative to the
            // rectangle's corner, unlike the whole-image indices in stack_ and patch_.
            return claimed_[(y - rect_.y0) * rw + (x - rect_.x0)];
        };
        // Growing at a lower level than seeding takes in a speck's softer rim: at threshold 0.065
        // and fraction 0.5, neighbours join above 0.0325.
        const float grow = p_.grow_fraction * threshold_;
        for (std::size_t y = rect_.y0; y < rect_.y1; ++y) {
            for (std::size_t x = rect_.x0; x < rect_.x1; ++x) {
                if (claim(x, y)) continue;
                const float c = ctx_.contrast[y * w + x];
                if (!seeds(c)) continue;
                // In an either-way search the seed decides the polarity of the whole patch; in a
                // bright search a seed has negative contrast and so gets -1.
                const float sign = looks_ == DustLooks::Dark || c >= 0.0f ? 1.0f : -1.0f;
                // Depth-first growth over the 4-neighbours that lean the same
                // way by more than the grow fraction of the threshold.
                patch_.clear();
                stack_.clear();
                // Pixels are claimed when stacked, not when taken off, so none can enter the stack
                // or the patch twice.
                claim(x, y) = 1;
                stack_.push_back(y * w + x);
                const auto try_pixel = [&](std::size_t nx, std::size_t ny) {
                    std::uint8_t& cl = claim(nx, ny);
                    // A pixel that fails the contrast test stays unclaimed, so one leaning the
                    // other way can still seed a patch of its own. The negated comparison also
                    // turns away contrast that is not a number.
                    if (cl || !(ctx_.contrast[ny * w + nx] * sign > grow)) return;
                    cl = 1;
                    stack_.push_back(ny * w + nx);
                };
                while (!stack_.empty()) {
                    const std::size_t i = stack_.back();
                    stack_.pop_back();
                    patch_.push_back(i);
                    const std::size_t px = i % w, py = i / w;
                    // The bounds hold growth inside the rectangle, so a speck across its border is
                    // cut there. They also keep px - 1 and py - 1 from wrapping at zero.
                    if (px > rect_.x0) try_pixel(px - 1, py);
                    if (px + 1 < rect_.x1) try_pixel(px + 1, py);
                    if (py > rect_.y0) try_pixel(px, py - 1);
                    if (py + 1 < rect_.y1) try_pixel(px, py + 1);
                }
                examine(sign);
            }
        }
    }

    // Size, shape, channel, surroundings and rim tests of one patch, in
    // that order; a patch that passes them all becomes a speck.
    void examine(float sign) {
        const std::size_t w = ctx_.width, h = ctx_.height;
        const bool too_large = patch_.size() > area_limit_;
        const bool too_small = !too_large && patch_.size() < p_.min_area;
        const bool keep_all = diag_ == Diagnostics::All;
        // Without full diagnostics, patches of the wrong size end here and leave no trace, not
        // even as neighbours for crowding.
        if ((too_large || too_small) && !keep_all) return;

        const PatchShape shape = shape_of(patch_, ctx_.contrast, w, sign);
        // Recorded before the remaining tests, so a patch rejected later still counts as a
        // neighbour. Texture that yields many dips can thus crowd out the few that look like dust.
        if (!too_large && !too_small) dips_.push_back(shape.centroid);
        // The centroid averages pixel indices, while a pixel's middle lies half a pixel further
        // on: a lone pixel at column 10 has its centre at 10.5.
        const Point centre{shape.centroid.x + 0.5f, shape.centroid.y + 0.5f};
        const float radius = std::sqrt(shape.area / pi);
        const float strength = shape.peak / threshold_;
        const float long_side = std::max(shape.box_width, shape.box_height);
        const float short_side = std::min(shape.box_width, shape.box_height);
        // A box of 12 by 3 has elongation 4 and fails the default limit of 3.
        const float elongation = long_side / short_side;
        const float fill = shape.area / (shape.box_width * shape.box_height);
        const bool large = long_side > p_.large_size;

        Measures m;
        // These three helpers measure on first use and then return the stored value, so a patch
        // that fails a shape test costs no sampling of its surroundings.
        const auto drops = [&] {
            if (!m.drops)
                m.drops = channel_drops(patch_, ctx_.log, w, shape.centroid.x, shape.centroid.y, radius,
                                        p_.drop_ring_gap, patch_.size(), sign);
            return *m.drops;
        };
        const auto busy = [&] {
            if (!m.busyness) m.busyness = busyness(ctx_.contrast, w, h, p_, centre.x, centre.y, radius).value;
            return *m.busyness;
        };
        const auto edge = [&] {
            if (!m.edge) m.edge = edge_width(ctx_.log, w, h, centre.x, centre.y, radius, p_.edge_reach);
            return *m.edge;
        };
        const auto strongest = [&] { return num::fmax(num::fmax(drops()[0], drops()[1]), drops()[2]); };
        const auto weakest = [&] { return num::fmin(num::fmin(drops()[0], drops()[1]), drops()[2]); };

        // The first failing test names the reason, so the order matters for the diagnostics as
        // well as for the cost: tests on known values come before those that must measure.
        const Reason reason = [&] {
            if (too_large) return Reason::TooLarge;
            if (too_small) return Reason::TooSmall;
            if (elongation > p_.max_elongation) return Reason::Elongated;
            if (fill < p_.min_fill) return Reason::Sparse;
            if (large) {
                if (fill < p_.large_min_fill) return Reason::LargeSparse;
                if (shape.peak < p_.large_min_peak * threshold_) return Reason::LargeWeak;
            }
            if (strength < p_.min_strength) return Reason::Weak;
            if (strongest() < p_.min_drop) return Reason::Faint;
            // Must come before the ratio test, which is meaningful only for positive drops.
            if (weakest() <= 0.0f) return Reason::ChannelFlat;
            // Dust dims the channels about equally. Drops of 0.30, 0.25 and 0.20 give 0.20 / 0.30
            // = 0.67, under the default 0.72, so the patch is rejected as coloured.
            if (colour_ && weakest() / strongest() < p_.min_drop_ratio) return Reason::Coloured;
            // Written as a negated less-than so that a busyness that is not a number is rejected
            // too.
            if (!(busy() < p_.max_busyness * noise_)) return Reason::Busy;
            const EdgeWidth e = edge();
            if (!e.sharp || e.width > p_.max_edge_width) return Reason::SoftEdge;
            return Reason::Kept;
        }();

        std::optional<std::size_t> info;
        if (diag_ != Diagnostics::Off) {
            // A rejected patch gets every measurement it did not reach, except
            // a too-large one, whose measurements would mean nothing.
            if (keep_all && reason != Reason::Kept && reason != Reason::TooLarge) {
                drops();
                busy();
                edge();
            }
            DipInfo d;
            // Derived values are filled in only if their measurement was made; calling strongest
            // or weakest without this check would trigger the measuring.
            if (m.drops) {
                d.drops = m.drops;
                d.max_drop = strongest();
                d.drop_ratio = weakest() / strongest();
            }
            if (m.busyness) d.busy_ratio = *m.busyness / noise_;
            if (m.edge) {
                d.edge_sharp = m.edge->sharp;
                d.edge_px = m.edge->width;
            }
            d.area = patch_.size();
            d.centre = {centre.x / static_cast<float>(w), centre.y / static_cast<float>(h)};
            d.centre_px = {centre.x, centre.y};
            d.polarity = sign;
            d.box_width = shape.box_width;
            d.box_height = shape.box_height;
            d.elongation = elongation;
            d.fill_share = fill;
            d.peak_ratio = strength;
            d.equiv_radius = radius;
            d.is_large = large;
            d.reason = reason;
            info = infos_.size();
            infos_.push_back(d);
            // The patch's own dip, if it has one, was the last one added above. Crowd uses this
            // index to leave the patch out of its own neighbour count.
            info_dip_.push_back(too_large || too_small ? SIZE_MAX : dips_.size() - 1);
        }
        if (reason != Reason::Kept) return;
        specks_.push_back({centre, radius, strength, SpotMask::from_cells(patch_, w, h), info, Reason::Kept});
    }

    // Drops the specks with `max_neighbours` or more other dips close by.
    void crowd() {
        // Even without a crowding limit the grid is needed when there are records, since they
        // report their neighbour counts.
        if (p_.max_neighbours == no_neighbour_limit && infos_.empty()) return;
        const DipGrid grid(dips_, p_.crowd_radius);
        if (p_.max_neighbours != no_neighbour_limit) {
            for (Speck& s : specks_) {
                const std::size_t count = grid.count_near(s.centre.x, s.centre.y);
                // The speck's own dip lies about 0.7 pixels from its centre and is normally in the
                // count, so one is taken off; the zero check prevents wrapping when a tiny radius
                // misses it. With the default limit of 3, a count of 4 means 3 others, and the
                // speck is dropped.
                const std::size_t others = count > 0 ? count - 1 : 0;
                if (!(others < p_.max_neighbours)) s.fate = Reason::Crowded;
            }
        }
        for (std::size_t i = 0; i < infos_.size(); ++i) {
            const auto& c = infos_[i].centre_px;
            infos_[i].neighbours = grid.count_near(c[0], c[1], info_dip_[i]);
        }
        std::erase_if(specks_, [&](const Speck& s) {
            if (s.fate == Reason::Kept) return false;
            // The reason is copied into the record before the speck, which holds the only link to
            // it, is erased.
            if (s.info) infos_[*s.info].reason = s.fate;
            return true;
        });
    }

    // Offers the specks strongest first, skipping those a spot already
    // covers or a stronger candidate overlaps, up to `limit`.
    void select(std::span<const Spot> spots, std::size_t limit, Detection& out) {
        // Strongest first lets the better of two overlapping specks win, and the stable sort
        // leaves equally strong ones in scan order, so results are repeatable.
        std::stable_sort(specks_.begin(), specks_.end(),
                         [](const Speck& a, const Speck& b) { return num::total_less(b.strength, a.strength); });
        const float w = static_cast<float>(ctx_.width), h = static_cast<float>(ctx_.height);
        const float l = std::max(w, h);
        for (Speck& s : specks_) {
            const auto fate = [&]() -> Reason {
                // Checked before the overlaps, so once the list is full every further speck is
                // reported as over the limit, whatever else would have ruled it out.
                if (out.candidates.size() >= limit) return Reason::OverLimit;
                // The offered circle is wider than the speck: with the defaults a radius of 4
                // pixels becomes 4 x 1.4 + 1.5 = 7.1, then a fraction of the long edge. The
                // overlap tests use this wider circle.
                const float radius = (s.radius * p_.radius_scale + p_.radius_pad) / l;
                const float x = s.centre.x / w, y = s.centre.y / h;
                for (const Spot& spot : spots)
                    if (overlaps(x, y, radius, spot.x, spot.y, spot.radius, w, h, l)) return Reason::Healed;
                for (const DustCandidate& c : out.candidates)
                    if (overlaps(x, y, radius, c.x, c.y, c.radius, w, h, l)) return Reason::Overlaps;
                // The mask is moved out, so the speck must not be used for its mask afterwards.
                out.candidates.push_back({x, y, radius, s.strength, std::move(s.mask)});
                return Reason::Kept;
            }();
            if (!s.info) {
                // With no record to complete, nothing after the limit matters and the loop can
                // stop. Specks with records go on, so that each gets its final reason.
                if (fate == Reason::OverLimit) break;
                continue;
            }
            infos_[*s.info].reason = fate;
            if (fate == Reason::Kept) {
                infos_[*s.info].candidate_index = out.candidates.size() - 1;
                out.accepted.push_back(*s.info);
            }
        }
    }

    const DustParams& p_;
    const SearchContext& ctx_;
    DustLooks looks_;
    bool colour_;
    Diagnostics diag_;

    PixelRect rect_;
    float noise_ = 0.0f;
    float threshold_ = 0.0f;
    std::size_t area_limit_ = 0;

    std::vector<std::uint8_t> claimed_;  // one byte per pixel of the rectangle
    std::vector<std::size_t> stack_;     // reused from patch to patch
    std::vector<std::size_t> patch_;     // pixel indices in the order they joined
    std::vector<Point> dips_;            // centroids of the patches that passed the size tests
    std::vector<Speck> specks_;
    // Stays empty when diagnostics are off; specks refer to it by index, so records must not be
    // removed or reordered before select ends.
    std::vector<DipInfo> infos_;
    std::vector<std::size_t> info_dip_;  // per record, its entry in dips_ (SIZE_MAX: none)
};

}  // namespace

// The lower ends are inclusive and the upper ones exclusive: 0.25 to 0.5 of a width of 4200 is
// columns 1050 to 2099. Ends in the wrong order are passed on unswapped, and run turns such a
// rectangle away.
PixelRect pixel_rect(SearchRect rect, std::size_t width, std::size_t height) {
    const auto scale = [](float f, std::size_t size) {
        const float v = num::clamp(f, 0.0f, 1.0f) * static_cast<float>(size);
        // Holds the result to the size, so that an upper end can never point past the image.
        return std::min(num::saturate_cast<std::size_t>(v), size);
    };
    return {scale(rect.x0, width), scale(rect.y0, height), scale(rect.x1, width), scale(rect.y1, height)};
}

Detection detect(const DustParams& params, const SearchContext& ctx, SearchRect rect, DustLooks looks, bool colour,
                 float sensitivity, std::span<const Spot> spots, std::size_t limit, Diagnostics diagnostics) {
    return Detector(params, ctx, looks, colour, diagnostics).run(rect, sensitivity, spots, limit, std::nullopt);
}

// For callers that run several passes over one rectangle. The noise must come from the same
// context and rectangle, since both the threshold and the busyness test scale with it.
Detection detect_with_noise(const DustParams& params, const SearchContext& ctx, SearchRect rect, DustLooks looks,
                            bool colour, float sensitivity, std::span<const Spot> spots, std::size_t limit,
                            Diagnostics diagnostics, float noise_level) {
    return Detector(params, ctx, looks, colour, diagnostics).run(rect, sensitivity, spots, limit, noise_level);
}

}  // namespace corvel_engine::dust
