// The density grid the picture search reads (see picture.hpp), and what it
// reads of it: the grid filled from the scan as its cells are first read,
// the lines of a side and the rebate's level on each, the lamp's fall taken
// out of the grid, the densities of its middle and the levels just past the
// frame. Private to the files of the picture search.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/analysis/picture.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/types.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::picture {

// The lamp's fall taken out of a grid: the density subtracted at cell
// (row y, column x), which may lie off the grid; none when nothing was.
struct LampFall {
    bool taken = false;
    double mean_x = 0.0, mean_y = 0.0, mean_level = 0.0, per_x = 0.0, per_y = 0.0, clearest = 0.0;
    double at(double x, double y) const {
        return taken ? mean_level + per_x * (x - mean_x) + per_y * (y - mean_y) - clearest : 0.0;
    }
};

// The cells of a grid over `frame` of a scan, filled as they are first read:
// in blocks of `block` cells running on in the grid's order, each cell the
// brightness sum of its pixels against the base's, as a density, less the
// lamp's fall once that is taken out. A block's light (each cell's quotient
// against the base, whose log10 is its density) may be read before its
// densities are: the rebate's level along a side needs no density of a
// stretch that its light shows denser than the level read already.
struct GridFill {
    static constexpr std::size_t block = 16;
    // What of a block is filled.
    enum State : std::uint8_t { none = 0, light_only = 1, densities = 2 };

    GridFill(const image::Image& scan, const analysis::FrameRect& f, std::uint32_t cell, float sum_of_base,
             std::uint32_t w, std::uint32_t h)
        : image(&scan),
          frame(f),
          z(cell),
          base_sum(sum_of_base),
          width(w),
          count(std::size_t{w} * h),
          values(std::make_unique_for_overwrite<float[]>(count)),
          filled((count + block - 1) / block, none) {}

    float value(std::size_t i) {
        if (filled[i / block] != densities) fill_block(i / block);
        return values[i];
    }

    // The light of the cell at row r, column c against the base's, whose
    // log10 is its density before any fall is taken out.
    float quotient(std::size_t r, std::size_t c) const {
        const std::size_t stride = std::size_t{image->width} * 3;
        const std::size_t top = frame.y0 + r * z;
        const std::size_t left = frame.x0 + c * z;
        if (z == 1) {
            // A cell per pixel: its sum, not divided by its area of 1.
            const float* p = image->data.data() + top * stride + left * 3;
            const float sum = 0.0f + ((p[0] + p[1]) + p[2]);
            return base_sum / num::fmax(sum, 1e-6f);
        }
        float sum = 0.0f;
        for (std::size_t py = 0; py < z; ++py) {
            const float* p = image->data.data() + (top + py) * stride + left * 3;
            for (std::size_t px = 0; px < z; ++px, p += 3) sum += (p[0] + p[1]) + p[2];
        }
        const auto area = static_cast<float>(std::uint64_t{z} * z);
        return base_sum / num::fmax(sum / area, 1e-6f);
    }

    // The light of `n` cells of row r, every second one from column c: as
    // `quotient` reads each, four at a time where a cell is a pixel (each
    // the same sum and quotient as one at a time; a sum is never a
    // signalling NaN, so the larger of it and the floor is it where it is
    // larger, else the floor).
    void every_second(std::size_t r, std::size_t c, std::size_t n, float* out) const {
        std::size_t k = 0;
        if (z == 1) {
            using Four = float __attribute__((vector_size(16)));
            const std::size_t stride = std::size_t{image->width} * 3;
            const float* p = image->data.data() + (frame.y0 + r) * stride + (frame.x0 + c) * 3;
            const Four floor = {1e-6f, 1e-6f, 1e-6f, 1e-6f};
            for (; k + 4 <= n; k += 4, p += 24) {
                const Four a = {p[0], p[6], p[12], p[18]};
                const Four b = {p[1], p[7], p[13], p[19]};
                const Four d = {p[2], p[8], p[14], p[20]};
                const Four sum = 0.0f + ((a + b) + d);
                const Four q = base_sum / (sum > floor ? sum : floor);
                std::memcpy(out + k, &q, sizeof q);
            }
        }
        for (; k < n; ++k) out[k] = quotient(r, c + 2 * k);
    }

    // The light of block `k`'s cells.
    void fill_light(std::size_t k) {
        const std::size_t first = k * block;
        const std::size_t end = std::min(count, first + block);
        std::size_t r = first / width, c = first % width;
        for (std::size_t i = first; i < end; ++i) {
            values[i] = quotient(r, c);
            if (++c == width) c = 0, ++r;
        }
        filled[k] = light_only;
    }

    void fill_block(std::size_t k) {
        if (filled[k] == none) fill_light(k);
        const std::size_t first = k * block;
        const std::size_t end = std::min(count, first + block);
        std::size_t r = first / width, c = first % width;
        for (std::size_t i = first; i < end; ++i) {
            // A cell as light as the one before it (a holder's black,
            // clipped light, flat film base) reads the same density.
            const auto q = std::bit_cast<std::uint32_t>(values[i]);
            if (!read_one || q != last_quotient) {
                last_quotient = q;
                last_density = std::log10(std::bit_cast<float>(q));
                read_one = true;
            }
            float v = last_density;
            if (fall.taken) {
                v -= static_cast<float>(fall.at(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r)));
            }
            values[i] = v;
            if (++c == width) c = 0, ++r;
        }
        filled[k] = densities;
    }

    // The least mean density that any three cells at least as light as
    // `light` (a quotient) read, where the lamp's fall is not taken out:
    // that of three cells as light as the lightest quotient of the sixteen
    // between each two powers of two at or under it, log10 never falling as
    // its argument grows (as every float from 0 to infinity reads it), and
    // neither do a sum's and a quotient's rounding. Minus infinity for light
    // that reads no such bound (infinite, or NaN).
    float least_mean(float light) {
        const std::uint32_t key = std::bit_cast<std::uint32_t>(light) >> bound_shift;
        if (key >= bound_count) return -std::numeric_limits<float>::infinity();
        float& bound = bounds[key];
        if (std::isnan(bound)) {
            const float l = std::log10(std::bit_cast<float>(key << bound_shift));
            bound = ((l + l) + l) / 3.0f;
        }
        return bound;
    }

    // The rebate's level on each line of a side as `thinnest_stretch` reads
    // it within one window, kept as it is first read: the cells it reads
    // stay as they are but for the lamp's fall.
    struct LineLevel {
        float level = 0.0f;
        std::uint32_t at = 0;
        bool known = false;
    };
    struct SideLevels {
        std::uint32_t window = 0;
        std::vector<LineLevel> lines;
    };

    // Where line `t` of side `side` keeps its level read within `window`;
    // none for a window other than the one its first line was read in.
    LineLevel* level_of(std::size_t side, std::uint32_t t, std::uint32_t window, std::uint32_t lines) {
        SideLevels& kept = levels[side];
        if (kept.lines.empty()) {
            kept.window = window;
            kept.lines.resize(lines);
        }
        return kept.window == window && t < kept.lines.size() ? &kept.lines[t] : nullptr;
    }

    // Fills the light of the cells of rows [first_row, end_row) from
    // column `first_column` up to `end_column`, row after row: the order
    // the scan keeps its pixels in. Their densities are read from it when
    // first read.
    void fill_rows(std::size_t first_row, std::size_t end_row, std::size_t first_column, std::size_t end_column) {
        if (first_column >= end_column) return;
        for (std::size_t r = first_row; r < end_row; ++r) {
            const std::size_t last = (r * width + end_column - 1) / block;
            for (std::size_t k = (r * width + first_column) / block; k <= last; ++k) {
                if (filled[k] == none) fill_light(k);
            }
        }
    }

    // Takes `taken` out of the cells filled so far and of those filled
    // after.
    void take_out(const LampFall& taken) {
        fall = taken;
        for (SideLevels& kept : levels) kept = {};
        for (std::size_t k = 0; k < filled.size(); ++k) {
            if (filled[k] != densities) continue;
            const std::size_t first = k * block;
            const std::size_t end = std::min(count, first + block);
            for (std::size_t i = first; i < end; ++i) {
                const auto r = static_cast<std::uint32_t>(i / width), c = static_cast<std::uint32_t>(i % width);
                values[i] -= static_cast<float>(fall.at(c, r));
            }
        }
    }

    // Every cell, in the grid's order.
    std::vector<float> all() {
        std::vector<float> out(count);
        for (std::size_t i = 0; i < count; ++i) out[i] = value(i);
        return out;
    }

    const image::Image* image;
    analysis::FrameRect frame;
    std::uint32_t z;
    float base_sum;
    std::size_t width;
    std::size_t count;
    // The cells' densities; in a block whose light only is filled, their
    // light.
    std::unique_ptr<float[]> values;
    std::vector<std::uint8_t> filled;  // by block, a State
    // `least_mean` of light by its bits past the sign, the exponent and the
    // top four bits of the fraction; NaN until first read.
    static constexpr unsigned bound_shift = 19;
    static constexpr std::uint32_t bound_count = 0x7f800000u >> bound_shift;
    std::vector<float> bounds = std::vector<float>(bound_count, std::numeric_limits<float>::quiet_NaN());
    LampFall fall;
    std::array<SideLevels, 4> levels;  // by Side
    bool read_one = false;
    std::uint32_t last_quotient = 0;
    float last_density = 0.0f;
};

namespace detail {

// Density above the rebate that counts as picture, and the least rise of a
// real edge over the cells just before it.
constexpr float above_rebate = 0.04f;
constexpr float min_step = 0.03f;

inline bool across_columns(Side side) {
    return side == Side::Left || side == Side::Right;
}

// Cells across the side (P) and along it (L).
inline std::uint32_t cells_across(const DensityGrid& g, Side side) {
    return across_columns(side) ? g.width : g.height;
}
inline std::uint32_t cells_along(const DensityGrid& g, Side side) {
    return across_columns(side) ? g.height : g.width;
}

// A fraction of a cell count, truncated (products in f32).
inline std::uint32_t cells_of(float fraction, std::uint32_t count) {
    return num::saturate_cast<std::uint32_t>(fraction * static_cast<float>(count));
}

// Where a side's cells are read: a grid's cells, or those of a grid filled
// as read, each filled first where it is not yet.
struct CellSource {
    const float* values = nullptr;
    const std::uint8_t* filled = nullptr;  // by block; none for a grid filled at once
    GridFill* fill = nullptr;

    explicit CellSource(const DensityGrid& grid)
        : values(grid.fill ? grid.fill->values.get() : grid.cells.data()),
          filled(grid.fill ? grid.fill->filled.data() : nullptr),
          fill(grid.fill.get()) {}
    CellSource() = default;

    float operator[](std::size_t i) const {
        if (filled != nullptr && filled[i / GridFill::block] != GridFill::densities) {
            fill->fill_block(i / GridFill::block);
        }
        return values[i];
    }
};

// Density of cell `d` inward on line `t` of a side; NaN beyond the grid.
class SideView {
  public:
    SideView(const DensityGrid& grid, Side side)
        : across_(cells_across(grid, side)), along_(cells_along(grid, side)), side_(side), source_(grid) {
        if (across_ == 0 || along_ == 0) return;
        // The cell at line 0, 0 in, and the steps to the next line and the
        // next cell in.
        const auto w = static_cast<std::ptrdiff_t>(grid.width);
        const auto last_row = static_cast<std::ptrdiff_t>(grid.height - 1) * w;
        switch (side) {
            case Side::Left:
                origin_ = 0, line_step_ = w, cell_step_ = 1;
                break;
            case Side::Right:
                origin_ = w - 1, line_step_ = w, cell_step_ = -1;
                break;
            case Side::Top:
                origin_ = 0, line_step_ = 1, cell_step_ = w;
                break;
            case Side::Bottom:
                origin_ = last_row, line_step_ = 1, cell_step_ = -w;
                break;
        }
    }

    // Line `t` as a run of cells inward from the side's edge.
    struct Line {
        CellSource source;
        std::ptrdiff_t first = 0;
        std::ptrdiff_t step = 0;
        std::uint32_t cells = 0;  // on the grid; those past them read NaN

        float operator[](std::uint32_t d) const {
            return d < cells ? source[static_cast<std::size_t>(first + static_cast<std::ptrdiff_t>(d) * step)]
                             : std::numeric_limits<float>::quiet_NaN();
        }
    };

    Line line(std::uint32_t t) const {
        if (t >= along_ || across_ == 0) return {};
        return {source_, origin_ + static_cast<std::ptrdiff_t>(t) * line_step_, cell_step_, across_};
    }

    float operator()(std::uint32_t t, std::uint32_t d) const {
        if (d >= across_ || t >= along_) return std::numeric_limits<float>::quiet_NaN();
        return source_[static_cast<std::size_t>(origin_ + static_cast<std::ptrdiff_t>(t) * line_step_ +
                                                static_cast<std::ptrdiff_t>(d) * cell_step_)];
    }

    // Where the grid keeps line `t`'s level read within `window` (see
    // `GridFill::level_of`); none where it keeps none.
    GridFill::LineLevel* level_of(std::uint32_t t, std::uint32_t window) const {
        if (source_.fill == nullptr || t >= along_) return nullptr;
        return source_.fill->level_of(static_cast<std::size_t>(side_), t, window, along_);
    }

  private:
    std::uint32_t across_;
    std::uint32_t along_;
    Side side_;
    CellSource source_;
    std::ptrdiff_t origin_ = 0;
    std::ptrdiff_t line_step_ = 0;
    std::ptrdiff_t cell_step_ = 0;
};

// The density grid over `frame` in cells of z x z pixels, filled as read.
DensityGrid density_grid(const image::Image& image, const analysis::FrameRect& frame, std::uint32_t z, const Rgb& base);

// The lines of a side that are read, from 2 % to 98 % of the way along it,
// and the window of cells near its edge where its rebate's level is read.
struct SideLines {
    SideLines(const DensityGrid& grid, Side side)
        : view(grid, side),
          level_window(std::max(2u, cells_of(0.03f, cells_across(grid, side)))),
          first_line(cells_of(0.02f, cells_along(grid, side))),
          end_line(cells_of(0.98f, cells_along(grid, side))) {}
    std::size_t count() const { return end_line > first_line ? end_line - first_line : 0; }

    SideView view;
    std::uint32_t level_window;
    std::uint32_t first_line;
    std::uint32_t end_line;
};

// The rebate's level on line `t` of a side as the search reads it: the
// thinnest three-cell stretch within `window` cells of the edge, and the
// cell at that stretch's middle; NaN where no stretch is read.
struct Thinnest {
    float level = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t at = 0;
};
Thinnest thinnest_stretch(const SideView& view, std::uint32_t t, std::uint32_t window);

// Whether a side reads as clear as its rebate (`level`) up to `depth` cells
// in, past any holder cells at its edge, on all but a twentieth of its
// lines: no two cells in a row there are as dense as picture.
bool clear_up_to(const DensityGrid& grid, Side side, float level, std::uint32_t depth);

// A lamp falling off across the frame dims the film base with it: the
// rebate reads denser toward the dim side, by up to a fifth of a decade on
// a scan read as sRGB, where a rebate on the image's edge must read as film
// base. Where the rebate's level along all four sides lies on one plane of
// density, within the grain (`fall_fit`) and falling by `least_fall` or
// more, that plane is the lamp's fall, and it is taken out of the whole
// grid: every cell reads against the film base under the same light, the
// rebate's clearest corner as it was. Fog lifts the rebates along two
// opposite sides off that plane, never below it: the plane through the
// other two is the lamp's where it lies under the fogged ones and the fall
// shows along both of those two alike. A picture reaching the frame's
// edge, sprocket holes, a holder or light inside the frame leave the levels
// far from any plane, and the grid as it is.
LampFall take_out_lamp_fall(DensityGrid& grid);

// What a band along a side reads between blotches: on each line the
// thinnest three-cell stretch from the frame's edge to `cells` in, for the
// lines where one is read.
std::vector<float> thinnest_across(const DensityGrid& grid, Side side, std::uint32_t cells);

// The densities at `fractions` of the grid's middle: every second column
// of its central 80 % of rows and columns.
// A grid filled as read, under no lamp's fall, has them read from the
// cells' light against the base's: a density is the log10 of that quotient,
// which is never NaN nor below 0 against a finite base, and log10 never
// falls as its argument grows (as every float from 0 to infinity reads it),
// so the density at a rank is the log10 of the quotient at that rank.
std::vector<float> centre_values(const DensityGrid& grid, std::span<const float> fractions);

// The density at `fraction` of the grid's middle.
float centre_value(const DensityGrid& grid, float fraction);

// How the film reads just past one side of the frame, under the grid's
// light: on each of the side's lines, the density of the mean light of the
// `window` cells past the frame's edge (fewer where the image ends sooner;
// light, not densities, is averaged, so that a black holder's noise reads
// as its level). Nothing where fewer than three cells lie past it.
std::vector<float> levels_past(const image::Image& image, const analysis::FrameRect& frame, std::uint32_t z,
                               float base_sum, const DensityGrid& grid, const LampFall& fall, Side side,
                               std::uint32_t window);

// The rebate's level along a side over its lines within `cells` of its
// start (`far_end`: of its end), the median of the lines' own levels; none
// where fewer than three lines are read there.
std::optional<float> level_near(const DensityGrid& grid, Side side, bool far_end, std::uint32_t cells);

}  // namespace detail

}  // namespace corvel_engine::picture
