#include "engine/analysis/picture.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <type_traits>

#include "engine/analysis/frame.hpp"
#include "engine/analysis/select.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::picture {

namespace {

using analysis::FrameRect;
using analysis::value_at_fraction;

// Forgets the edge a side's search found: the side holds picture out to
// the frame.
void drop_edge(EdgeSearch& side) {
    side.inset.reset();
    side.support = 0;
    side.slope = 0.0f;
    side.from_rebate = false;
}

// The grid is at most this many cells on the image's long edge.
constexpr std::uint64_t grid_long_edge = 2048;
// A frame narrower or lower than this many cells is not searched.
constexpr std::uint32_t min_cells = 40;
// Density above the rebate that counts as picture, and the least rise of a
// real edge over the cells just before it.
constexpr float above_rebate = 0.04f;
constexpr float min_step = 0.03f;
// The share of the picture's thinnest density that a sharp edge must climb
// to at once to count as the picture's edge.
constexpr float sharp_share = 0.75f;
// The thickest rebate that reads as film base on a side on the image's edge.
constexpr float base_reading = 0.15f;
// Two rebates of the same film base read within this density of each other
// (the grain and the light's fall-off across the frame).
constexpr float same_base = 0.05f;
// Rebates along opposite sides are alike when the narrower is at least
// this share of the wider.
constexpr float alike = 0.6f;
// The share of the picture's middle as dense as its densest part.
constexpr float densest_share = 0.99f;
// Cells of density the rise must hold without a break.
constexpr std::uint32_t rise_run = 8;
// The slopes fit_edge tries: steps of 0.035 / 28 cells per line (between
// two of them an edge's ends along the grid's longest side lie within two
// thirds of a cell of one), out to `slope_steps` of them each way: 0.0525,
// as film laid in a holder or on a light table sits turned by up to 3
// degrees (tan 3 degrees is 0.0524).
constexpr int slope_steps = 42;
constexpr int slope_count = 2 * slope_steps + 1;

// The density a sharp edge climbs to at once: `sharp_share` of the picture's
// thinnest, never above it (a picture thinner than its film base reads
// below 0).
float sharp_floor(float floor) {
    return num::fmin(floor, sharp_share * floor);
}

bool across_columns(Side side) { return side == Side::Left || side == Side::Right; }

// Cells across the side (P) and along it (L).
std::uint32_t cells_across(const DensityGrid& g, Side side) { return across_columns(side) ? g.width : g.height; }
std::uint32_t cells_along(const DensityGrid& g, Side side) { return across_columns(side) ? g.height : g.width; }

// A fraction of a cell count, truncated (products in f32).
std::uint32_t cells_of(float fraction, std::uint32_t count) {
    return num::saturate_cast<std::uint32_t>(fraction * static_cast<float>(count));
}

}  // namespace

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

    GridFill(const image::Image& scan, const FrameRect& f, std::uint32_t cell, float sum_of_base, std::uint32_t w,
             std::uint32_t h)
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
    FrameRect frame;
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

float DensityGrid::at(std::uint32_t row, std::uint32_t column) const {
    const std::size_t i = std::size_t{row} * width + column;
    return fill ? fill->value(i) : cells[i];
}

namespace {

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
            case Side::Left: origin_ = 0, line_step_ = w, cell_step_ = 1; break;
            case Side::Right: origin_ = w - 1, line_step_ = w, cell_step_ = -1; break;
            case Side::Top: origin_ = 0, line_step_ = 1, cell_step_ = w; break;
            case Side::Bottom: origin_ = last_row, line_step_ = 1, cell_step_ = -w; break;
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
DensityGrid density_grid(const image::Image& image, const FrameRect& frame, std::uint32_t z, const Rgb& base) {
    DensityGrid grid;
    grid.width = (frame.x1 - frame.x0) / z;
    grid.height = (frame.y1 - frame.y0) / z;
    const float base_sum = num::fmax((base.r + base.g) + base.b, 1e-6f);
    grid.fill = std::make_shared<GridFill>(image, frame, z, base_sum, grid.width, grid.height);
    return grid;
}

// How many cells further in the picture starts at a corner than its two
// edges say: walk the diagonal inward from the corner point the insets give
// (whole cells) for the first of two dense cells in a row. Found at once
// gives 0, k steps in gives k + 1, not within `steps` gives 0. Cells off
// the grid are not dense.
std::uint32_t corner_push(const DensityGrid& grid, Side across, Side down, float across_inset, float down_inset,
                          std::uint32_t steps, float threshold) {
    const std::int64_t ia = num::saturate_cast<std::uint32_t>(across_inset);
    const std::int64_t ib = num::saturate_cast<std::uint32_t>(down_inset);
    const std::int64_t column = across == Side::Left ? ia : std::int64_t{grid.width} - 1 - ia;
    const std::int64_t row = down == Side::Top ? ib : std::int64_t{grid.height} - 1 - ib;
    const std::int64_t dc = across == Side::Left ? 1 : -1;
    const std::int64_t dr = down == Side::Top ? 1 : -1;
    const auto dense = [&](std::int64_t k) {
        const std::int64_t r = row + k * dr;
        const std::int64_t c = column + k * dc;
        if (r < 0 || c < 0 || r >= grid.height || c >= grid.width) return false;
        return grid.at(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)) >= threshold;
    };
    for (std::int64_t k = 0; k < steps; ++k) {
        if (dense(k) && dense(k + 1)) return static_cast<std::uint32_t>(k == 0 ? 0 : k + 1);
    }
    return 0;
}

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

// Fills the light of the cells that lines of `s` (a side along the top or
// the bottom, whose lines run down the grid's columns) read up to `cells`
// in: they are read a cell of each row at a time, and their light is read
// row after row instead, in the order the scan keeps it.
void fill_across_rows(const DensityGrid& grid, Side side, const SideLines& s, std::uint32_t cells) {
    if (!grid.fill || across_columns(side) || s.count() == 0) return;
    const std::uint32_t rows = std::min(cells, grid.height);
    const std::size_t first = side == Side::Top ? 0 : grid.height - rows;
    grid.fill->fill_rows(first, first + rows, s.first_line, s.end_line);
}

// The rebate's level on line `t` of a side as the search reads it: the
// thinnest three-cell stretch within `window` cells of the edge, and the
// cell at that stretch's middle; NaN where no stretch is read.
struct Thinnest {
    float level = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t at = 0;
};

Thinnest read_thinnest_stretch(const SideView& view, std::uint32_t t, std::uint32_t window);

Thinnest thinnest_stretch(const SideView& view, std::uint32_t t, std::uint32_t window) {
    GridFill::LineLevel* kept = view.level_of(t, window);
    if (kept == nullptr) return read_thinnest_stretch(view, t, window);
    if (!kept->known) {
        const Thinnest read = read_thinnest_stretch(view, t, window);
        *kept = {read.level, read.at, true};
    }
    return {kept->level, kept->at};
}

// The thinnest stretch of `line`, the same level at the same cell as
// `read_thinnest_stretch` reads it, on a grid filled as read under no
// lamp's fall: the stretches in order, each one's mean density read only
// where its cells' light (or densities, where filled) lets it be no denser
// than the thinnest before it. Denser than that, it would change nothing,
// and its cells' densities are left unfilled (the search may never read
// them). Cells past the grid read NaN, as there.
Thinnest thinnest_by_light(const SideView::Line& line, std::uint32_t window) {
    constexpr std::uint32_t most = 256;
    GridFill& fill = *line.source.fill;
    // The least mean density of a stretch starting at each cell, from its
    // own light, or its density where that is filled (that of three cells
    // as dense, the rounding of a sum and a quotient never falling as its
    // operands grow); infinite past the grid, where a stretch reads NaN and
    // changes no level read.
    std::array<float, most + 2> least;
    std::array<std::size_t, most + 2> at;
    const std::uint32_t cells = window + 2;
    for (std::uint32_t d = 0; d < cells; ++d) {
        if (d >= line.cells) {
            least[d] = std::numeric_limits<float>::infinity();
            continue;
        }
        const auto i = static_cast<std::size_t>(line.first + static_cast<std::ptrdiff_t>(d) * line.step);
        at[d] = i;
        const std::size_t k = i / GridFill::block;
        if (fill.filled[k] == GridFill::none) fill.fill_light(k);
        const float v = fill.values[i];
        least[d] = fill.filled[k] == GridFill::densities ? ((v + v) + v) / 3.0f : fill.least_mean(v);
    }
    const auto density = [&](std::uint32_t d) {
        if (d >= line.cells) return std::numeric_limits<float>::quiet_NaN();
        const std::size_t k = at[d] / GridFill::block;
        if (fill.filled[k] != GridFill::densities) fill.fill_block(k);
        return fill.values[at[d]];
    };
    Thinnest out;
    for (std::uint32_t j = 0; j < window; ++j) {
        // Never passed where no level is read yet (NaN).
        if (least[j] > out.level && least[j + 1] > out.level && least[j + 2] > out.level) continue;
        const float mean = ((density(j) + density(j + 1)) + density(j + 2)) / 3.0f;
        const float before = out.level;
        out.level = num::fmin(out.level, mean);
        if (out.level != before) out.at = j + 1;
    }
    return out;
}

Thinnest read_thinnest_stretch(const SideView& view, std::uint32_t t, std::uint32_t window) {
    Thinnest out;
    const SideView::Line g = view.line(t);
    constexpr std::uint32_t most = 256;
    if (window + 2 <= most && g.source.fill != nullptr && !g.source.fill->fall.taken) {
        return thinnest_by_light(g, window);
    }
    if (window + 2 <= most) {
        // The stretches' means first, four at a time (each the same sum and
        // quotient as one at a time), then the thinnest of them in order.
        using Four = float __attribute__((vector_size(16)));
        std::array<float, most + 4> cells;
        std::array<float, most> means;
        const std::uint32_t groups = (window + 3) / 4;
        for (std::uint32_t d = 0; d < window + 2; ++d) cells[d] = g[d];
        // Past the last stretch, cells only fill the last group of four.
        for (std::uint32_t d = window + 2; d < 4 * groups + 2; ++d) cells[d] = 0.0f;
        for (std::uint32_t k = 0; k < groups; ++k) {
            Four a, b, c;
            std::memcpy(&a, &cells[4 * k], sizeof a);
            std::memcpy(&b, &cells[4 * k + 1], sizeof b);
            std::memcpy(&c, &cells[4 * k + 2], sizeof c);
            const Four mean = ((a + b) + c) / 3.0f;
            std::memcpy(&means[4 * k], &mean, sizeof mean);
        }
        for (std::uint32_t j = 0; j < window; ++j) {
            const float before = out.level;
            out.level = num::fmin(out.level, means[j]);
            if (out.level != before) out.at = j + 1;
        }
        return out;
    }
    // Each cell is read once as the stretch slides in.
    float a = g[0], b = g[1];
    for (std::uint32_t j = 0; j < window; ++j) {
        const float c = g[j + 2];
        const float before = out.level;
        out.level = num::fmin(out.level, ((a + b) + c) / 3.0f);
        if (out.level != before) out.at = j + 1;
        a = b;
        b = c;
    }
    return out;
}

// Whether a side reads as clear as its rebate (`level`) up to `depth` cells
// in, past any holder cells at its edge, on all but a twentieth of its
// lines: no two cells in a row there are as dense as picture.
bool clear_up_to(const DensityGrid& grid, Side side, float level, std::uint32_t depth) {
    const SideLines s(grid, side);
    const SideView& g = s.view;
    const float dense = level + above_rebate;
    std::size_t lines = 0, denser = 0;
    for (std::uint32_t t = s.first_line; t < s.end_line; ++t) {
        std::uint32_t k0 = 0;
        while (k0 < s.level_window && !(g(t, k0) < dense)) ++k0;
        if (k0 == s.level_window) continue;
        ++lines;
        for (std::uint32_t d = k0; d + 1 < depth; ++d) {
            if (g(t, d) >= dense && g(t, d + 1) >= dense) {
                ++denser;
                break;
            }
        }
    }
    return lines > 0 && denser * 20 <= lines;
}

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
LampFall take_out_lamp_fall(DensityGrid& grid) {
    // The log of a linear fall of a third, and the grain, stay within this
    // of a plane; a fall under `least_fall` needs no taking out.
    constexpr float fall_fit = 0.03f;
    constexpr float least_fall = 0.05f;
    struct Point {
        double x, y, level;
    };
    std::array<std::vector<Point>, 4> by_side;
    for (const Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
        const SideLines s(grid, side);
        // The light of the stretches read below, read in the scan's order first.
        fill_across_rows(grid, side, s, 2 * s.level_window + 2);
        std::vector<Point>& points = by_side[static_cast<std::size_t>(side)];
        for (std::uint32_t t = s.first_line; t < s.end_line; ++t) {
            const auto [level, at] = thinnest_stretch(s.view, t, 2 * s.level_window);
            if (!std::isfinite(level)) continue;
            const double d = at, l = t;
            switch (side) {
                case Side::Left: points.push_back({d, l, level}); break;
                case Side::Right: points.push_back({grid.width - 1 - d, l, level}); break;
                case Side::Top: points.push_back({l, d, level}); break;
                case Side::Bottom: points.push_back({l, grid.height - 1 - d, level}); break;
            }
        }
        if (points.size() * 2 < std::max<std::size_t>(s.count(), 1)) return {};
    }
    // The plane level = a + b x + c y through the points of `sides` by least
    // squares, about their mean, where nine in ten of them lie within
    // `fall_fit` of it; `above` are the sides whose rebates a fog may lift
    // off it: nine in ten of their points lie no lower than that.
    const auto plane_through = [&](std::span<const std::size_t> sides,
                                   std::span<const std::size_t> above) -> std::optional<LampFall> {
        std::vector<Point> points;
        for (const std::size_t i : sides) points.insert(points.end(), by_side[i].begin(), by_side[i].end());
        if (points.size() < 16) return std::nullopt;
        double mx = 0.0, my = 0.0, ml = 0.0;
        for (const Point& p : points) {
            mx += p.x;
            my += p.y;
            ml += p.level;
        }
        const auto n = static_cast<double>(points.size());
        mx /= n;
        my /= n;
        ml /= n;
        double sxx = 0.0, sxy = 0.0, syy = 0.0, sxl = 0.0, syl = 0.0;
        for (const Point& p : points) {
            const double dx = p.x - mx, dy = p.y - my, dl = p.level - ml;
            sxx += dx * dx;
            sxy += dx * dy;
            syy += dy * dy;
            sxl += dx * dl;
            syl += dy * dl;
        }
        const double det = sxx * syy - sxy * sxy;
        if (!(det > 1e-9)) return std::nullopt;
        const double b = (sxl * syy - syl * sxy) / det;
        const double c = (syl * sxx - sxl * sxy) / det;
        const auto plane = [&](double x, double y) { return ml + b * (x - mx) + c * (y - my); };
        std::vector<float> misses;
        misses.reserve(points.size());
        for (const Point& p : points) misses.push_back(static_cast<float>(std::fabs(p.level - plane(p.x, p.y))));
        if (!(value_at_fraction(misses, 0.9f) <= fall_fit)) return std::nullopt;
        for (const std::size_t i : above) {
            std::vector<float> lifts;
            lifts.reserve(by_side[i].size());
            for (const Point& p : by_side[i]) lifts.push_back(static_cast<float>(p.level - plane(p.x, p.y)));
            if (!(value_at_fraction(lifts, 0.1f) >= -fall_fit)) return std::nullopt;
        }
        const double w = grid.width - 1.0, h = grid.height - 1.0;
        const std::array<double, 4> corners{plane(0.0, 0.0), plane(w, 0.0), plane(0.0, h), plane(w, h)};
        const double clearest = *std::min_element(corners.begin(), corners.end());
        const double densest = *std::max_element(corners.begin(), corners.end());
        if (!(densest - clearest >= least_fall)) return std::nullopt;
        return LampFall{true, mx, my, ml, b, c, clearest};
    };
    // The fall along a side of its rebate's levels, from one end of its
    // lines to the other, by least squares.
    const auto fall_along = [&](std::size_t i) {
        const std::vector<Point>& points = by_side[i];
        const bool along_x = i >= 2;
        double mt = 0.0, ml = 0.0;
        for (const Point& p : points) {
            mt += along_x ? p.x : p.y;
            ml += p.level;
        }
        const auto n = static_cast<double>(points.size());
        mt /= n;
        ml /= n;
        double stt = 0.0, stl = 0.0;
        for (const Point& p : points) {
            const double dt = (along_x ? p.x : p.y) - mt;
            stt += dt * dt;
            stl += dt * (p.level - ml);
        }
        const double length = (along_x ? grid.width : grid.height) - 1.0;
        return stt > 0.0 ? stl / stt * length : 0.0;
    };
    // All four sides; or, where fog lifts the rebates along two opposite
    // sides off the lamp's plane (denser, never clearer), the other two,
    // where the lamp's fall shows along each of them alike: what only
    // their difference shows (a picture's dark band along one of them, a
    // picture reaching the frame along the other) is no lamp's.
    const auto pair_holds = [&](std::size_t a) {
        const double fa = fall_along(a), fb = fall_along(a + 1);
        return std::fabs(fa) >= least_fall && std::fabs(fb) >= least_fall && std::fabs(fa - fb) <= fall_fit;
    };
    constexpr std::array<std::size_t, 4> all{0, 1, 2, 3};
    constexpr std::array<std::size_t, 2> left_right{0, 1}, top_bottom{2, 3};
    std::optional<LampFall> found = plane_through(all, {});
    if (!found && pair_holds(2)) found = plane_through(top_bottom, left_right);
    if (!found && pair_holds(0)) found = plane_through(left_right, top_bottom);
    if (!found) return {};
    const LampFall fall = *found;
    if (grid.fill) {
        grid.fill->take_out(fall);
        return fall;
    }
    for (std::uint32_t r = 0; r < grid.height; ++r) {
        for (std::uint32_t k = 0; k < grid.width; ++k) {
            float& cell = grid.cells[std::size_t{r} * grid.width + k];
            cell -= static_cast<float>(fall.at(k, r));
        }
    }
    return fall;
}

// What lies just past a side of the frame.
enum class End : std::uint8_t {
    Unknown,      // not read, or something of the film's (a neighbouring picture)
    ImageEdge,    // the image ends there
    Dark,         // a holder or a bar: denser than the picture, or flat and denser than the rebate
    Light,        // bare light: clearer than film base, or flat and clearer than the rebate
    Base,         // film base: the frame's edge lies in a gap or a rebate
    PictureFrom,  // film base, and the picture starts at the frame's edge
};

// Ends past which the film does not go on.
bool film_ends(End e) { return e == End::ImageEdge || e == End::Dark || e == End::Light; }

// The end a side's frame edge has past it, from the level of the light
// there along the side and that level's spread, beside the rebate's level
// inside and the picture's densest. Flat: as flat as film base reads along
// a side. A black holder's noise may spread its level, and sprocket holes
// bare light's, but no film is denser than the one or clearer than the
// other.
End end_past(float level, float spread, float rebate, float densest) {
    if (std::fabs(level) <= same_base) return End::Base;
    if (level > densest) return End::Dark;
    if (level < -same_base) return End::Light;  // no film is clearer than its base
    if (!(spread <= same_base) || !(std::fabs(level - rebate) > same_base)) return End::Unknown;
    return level > rebate ? End::Dark : End::Light;
}

// How far apart two edges fitted across a side of `cells` may lie and be
// one: the fit's window and its margin.
float one_width(std::uint32_t cells) {
    const auto p = static_cast<float>(cells);
    return 2.0f * num::fmax(0.0015f * p, 1.5f) + num::fmax(0.002f * p, 3.0f);
}

// A fogged rebate's edge is straight wherever it shows: the rise points of
// nine lines in ten that rise support it (lines lost in a blotch, or along
// a picture thinner there than the fog, rise nowhere else).
bool straight_where_shown(const EdgeSearch& e) {
    return e.support * 10 >= 9 * e.rise_points;
}

// An edge that holds wherever the picture shows it: half the lines that
// rise rise on it, the rest further in (a picture starting thin there: a
// dark foreground, a night sky) but for a tenth outside it. An edge
// straight where it shows holds so; fog hides a rebate's edge along much
// of the side, and its lines along a thin picture rise late.
bool holds_where_shown(const EdgeSearch& e) {
    return e.inset && e.support * 2 >= e.rise_points && e.outward * 10 <= e.rise_points;
}

// What a band along a side reads between blotches: on each line the
// thinnest three-cell stretch from the frame's edge to `cells` in, for the
// lines where one is read.
std::vector<float> thinnest_across(const DensityGrid& grid, Side side, std::uint32_t cells) {
    const SideLines s(grid, side);
    std::vector<float> levels;
    for (std::uint32_t t = s.first_line; t < s.end_line; ++t) {
        const float level = thinnest_stretch(s.view, t, cells > 2 ? cells - 2 : 0).level;
        if (std::isfinite(level)) levels.push_back(level);
    }
    return levels;
}

// A frame turned against a holder's edge has the holder past part of a
// side and the film's rebate coming into the light read past the rest: the
// lines at one end of the side, a quarter of them, read the holder, flat
// and denser than the picture's densest, and none past the side is clearer
// than film base (no bare light), as light mixed of the holder's and the
// film's lies between the two. `levels` are the lines' levels in order
// along the side.
bool holder_past_part(std::span<const float> levels, float densest) {
    const std::size_t quarter = levels.size() / 4;
    if (quarter < 3) return false;
    if (!(*std::min_element(levels.begin(), levels.end()) >= -same_base)) return false;
    const auto flat_and_dense = [&](std::span<const float> end) {
        std::vector<float> v(end.begin(), end.end());
        const float level = value_at_fraction(v, 0.5f);
        for (float& x : v) x = std::fabs(x - level);
        // The deviation of normal noise, as flat as film base reads along a side.
        return 1.4826f * value_at_fraction(v, 0.5f) <= same_base && *std::min_element(end.begin(), end.end()) > densest;
    };
    return flat_and_dense(levels.first(quarter)) || flat_and_dense(levels.last(quarter));
}

// The densities at `fractions` of the grid's middle: every second column
// of its central 80 % of rows and columns.
// A grid filled as read, under no lamp's fall, has them read from the
// cells' light against the base's: a density is the log10 of that quotient,
// which is never NaN nor below 0 against a finite base, and log10 never
// falls as its argument grows (as every float from 0 to infinity reads it),
// so the density at a rank is the log10 of the quotient at that rank.
std::vector<float> centre_values(const DensityGrid& grid, std::span<const float> fractions) {
    const std::uint32_t gw = grid.width;
    const std::uint32_t gh = grid.height;
    const std::uint32_t first_column = gw / 10;
    const std::uint32_t columns = (gw - 2 * first_column + 1) / 2;
    const GridFill* fill = grid.fill.get();
    if (fill && !fill->fall.taken && std::isfinite(fill->base_sum)) {
        const std::uint32_t first_row = gh / 10;
        const std::uint32_t rows = gh - gh / 10 - first_row;
        // Every one of them is written below.
        const std::size_t count = std::size_t{rows} * columns;
        const std::unique_ptr<float[]> light = std::make_unique_for_overwrite<float[]>(count);
        const std::span<float> quotients(light.get(), count);
        parallel::for_rows(rows, [&](std::size_t begin, std::size_t end) {
            for (std::size_t j = begin; j < end; ++j) {
                fill->every_second(first_row + j, first_column, columns, quotients.data() + j * columns);
            }
        });
        std::vector<float> out = analysis::values_at_fractions(quotients, fractions);
        if (!quotients.empty()) {
            for (float& v : out) v = std::log10(v);
        }
        return out;
    }
    std::vector<float> samples;
    samples.reserve(std::size_t{gh} * columns);
    for (std::uint32_t r = gh / 10; r < gh - gh / 10; ++r) {
        for (std::uint32_t k = 0; k < columns; ++k) samples.push_back(grid.at(r, first_column + 2 * k));
    }
    return analysis::values_at_fractions(samples, fractions);
}

// The density at `fraction` of the grid's middle.
float centre_value(const DensityGrid& grid, float fraction) {
    return centre_values(grid, std::span<const float>(&fraction, 1))[0];
}

// How the film reads just past one side of the frame, under the grid's
// light: on each of the side's lines, the density of the mean light of the
// `window` cells past the frame's edge (fewer where the image ends sooner;
// light, not densities, is averaged, so that a black holder's noise reads
// as its level). Nothing where fewer than three cells lie past it.
std::vector<float> levels_past(const image::Image& image, const FrameRect& frame, std::uint32_t z, float base_sum,
                               const DensityGrid& grid, const LampFall& fall, Side side, std::uint32_t window) {
    const SideLines s(grid, side);
    const std::uint32_t w = image.width, h = image.height;
    const std::uint32_t room = side == Side::Left    ? frame.x0 / z
                               : side == Side::Right ? (w - frame.x1) / z
                               : side == Side::Top   ? frame.y0 / z
                                                     : (h - frame.y1) / z;
    const std::uint32_t cells = std::min(room, window);
    std::vector<float> out;
    if (cells < 3) return out;
    const auto area = static_cast<float>(std::uint64_t{cells} * z * z);
    const std::size_t stride = std::size_t{w} * 3;
    // Line t's window: its top-left pixel, its size in pixels, and its
    // middle in the grid's coordinates (off the grid). All are of one size.
    struct Window {
        std::uint32_t px = 0, py = 0, nx = 0, ny = 0;
        double gx = 0.0, gy = 0.0;
    };
    const double half = 0.5 * (cells - 1.0);
    const auto window_of = [&](std::uint32_t t) {
        Window v{0, 0, z, z, static_cast<double>(t), static_cast<double>(t)};
        switch (side) {
            case Side::Left: v.px = frame.x0 - cells * z, v.py = frame.y0 + t * z, v.nx = cells * z, v.gx = -1.0 - half; break;
            case Side::Right: v.px = frame.x1, v.py = frame.y0 + t * z, v.nx = cells * z, v.gx = grid.width + half; break;
            case Side::Top: v.px = frame.x0 + t * z, v.py = frame.y0 - cells * z, v.ny = cells * z, v.gy = -1.0 - half; break;
            case Side::Bottom: v.px = frame.x0 + t * z, v.py = frame.y1, v.ny = cells * z, v.gy = grid.height + half; break;
        }
        return v;
    };
    const auto first_pixel = [&](const Window& v) {
        return image.data.data() + std::size_t{v.py} * stride + std::size_t{v.px} * 3;
    };
    // The windows' sums of light, row after row and pixel after pixel; four
    // lines at a time where four are left, each line's the same sum in the
    // same order as read alone.
    std::vector<float> sums(s.count());
    std::uint32_t t = s.first_line;
    for (; t + 4 <= s.end_line; t += 4) {
        using Four = float __attribute__((vector_size(16)));
        std::array<const float*, 4> p{};
        for (std::uint32_t i = 0; i < 4; ++i) p[i] = first_pixel(window_of(t + i));
        const Window v = window_of(t);
        Four sum = {0.0f, 0.0f, 0.0f, 0.0f};
        for (std::uint32_t y = 0; y < v.ny; ++y) {
            for (std::uint32_t x = 0; x < v.nx; ++x) {
                const std::size_t o = y * stride + std::size_t{x} * 3;
                const Four a = {p[0][o], p[1][o], p[2][o], p[3][o]};
                const Four b = {p[0][o + 1], p[1][o + 1], p[2][o + 1], p[3][o + 1]};
                const Four c = {p[0][o + 2], p[1][o + 2], p[2][o + 2], p[3][o + 2]};
                sum += (a + b) + c;
            }
        }
        for (std::uint32_t i = 0; i < 4; ++i) sums[t - s.first_line + i] = sum[i];
    }
    for (; t < s.end_line; ++t) {
        const Window v = window_of(t);
        float sum = 0.0f;
        for (std::uint32_t y = 0; y < v.ny; ++y) {
            const float* p = first_pixel(v) + y * stride;
            for (std::uint32_t x = 0; x < v.nx; ++x, p += 3) sum += (p[0] + p[1]) + p[2];
        }
        sums[t - s.first_line] = sum;
    }
    for (t = s.first_line; t < s.end_line; ++t) {
        const Window v = window_of(t);
        const float level = std::log10(base_sum / num::fmax(sums[t - s.first_line] / area, 1e-6f)) -
                            static_cast<float>(fall.at(v.gx, v.gy));
        if (std::isfinite(level)) out.push_back(level);
    }
    return out;
}

// The two sides across side `i`'s lines.
std::array<std::size_t, 2> across_of(std::size_t i) {
    return i < 2 ? std::array<std::size_t, 2>{2, 3} : std::array<std::size_t, 2>{0, 1};
}

// The rebate's level along a side over its lines within `cells` of its
// start (`far_end`: of its end), the median of the lines' own levels; none
// where fewer than three lines are read there.
std::optional<float> level_near(const DensityGrid& grid, Side side, bool far_end, std::uint32_t cells) {
    const SideLines s(grid, side);
    const std::uint32_t along = cells_along(grid, side);
    const std::uint32_t first = far_end ? std::max(s.first_line, along > cells ? along - cells : 0) : s.first_line;
    const std::uint32_t end = far_end ? s.end_line : std::min(s.end_line, cells);
    std::vector<float> levels;
    for (std::uint32_t t = first; t < end; ++t) {
        const float level = thinnest_stretch(s.view, t, 2 * s.level_window).level;
        if (std::isfinite(level)) levels.push_back(level);
    }
    if (levels.size() < 3) return std::nullopt;
    return value_at_fraction(levels, 0.5f);
}

}  // namespace

float centre_floor(const DensityGrid& grid) { return centre_value(grid, 0.01f); }

std::optional<EdgeLine> fit_edge(std::span<const EdgePoint> points, float centre, float tolerance) {
    if (points.empty()) return std::nullopt;
    const float window = 2.0f * tolerance;
    std::vector<float> q(points.size());
    std::vector<std::uint32_t> keys(points.size());
    // The edge at the i-th slope in order of growing size, the negative one
    // of each pair first: 0, -1, 1, -2, 2, ... steps of 0.035 / 28.
    const auto candidate = [&](int i) {
        const int k = i % 2 == 0 ? i / 2 : -(i + 1) / 2;
        const float slope = static_cast<float>(k) * 0.035f / 28.0f;
        // The intercept each point implies at this slope; the densest window
        // of intercepts is the edge.
        // Sorted by their order keys, which sort as the floats do.
        for (std::size_t j = 0; j < points.size(); ++j) {
            keys[j] = analysis::total_order_key(points[j].d - (points[j].t - centre) * slope);
        }
        std::sort(keys.begin(), keys.end());
        for (std::size_t j = 0; j < points.size(); ++j) q[j] = analysis::from_total_order_key(keys[j]);
        std::size_t left = 0;
        std::size_t best = 0;
        float estimate = 0.0f;
        for (std::size_t r = 0; r < q.size(); ++r) {
            while (left < r && q[r] - q[left] > window) ++left;
            const std::size_t count = r - left + 1;
            if (count > best) {
                best = count;
                estimate = q[(left + r) / 2];
            }
        }
        return EdgeLine{estimate, slope, centre, best};
    };
    // Well supported and nearest to level: of the slopes supported at least
    // 85 % as well as the best, the first in that order; a slight tilt must
    // earn its place. The slopes are tried in that order only as far as
    // that one is known for certain: no slope has more support than there
    // are points, so one supported 85 % as well as all of them qualifies
    // whatever the slopes after it hold, and one under 85 % of the best so
    // far tried does not. Which one wins is the same as trying them all.
    const float enough_for_any = 0.85f * static_cast<float>(points.size());
    std::array<EdgeLine, slope_count> candidates{};
    std::size_t most = 0;
    for (int i = 0; i < slope_count; ++i) {
        candidates[static_cast<std::size_t>(i)] = candidate(i);
        most = std::max(most, candidates[static_cast<std::size_t>(i)].support);
        const float enough_so_far = 0.85f * static_cast<float>(most);
        for (int j = 0; j <= i; ++j) {
            const auto support = static_cast<float>(candidates[static_cast<std::size_t>(j)].support);
            if (support >= enough_for_any) return candidates[static_cast<std::size_t>(j)];
            if (!(support < enough_so_far)) break;  // qualifies or not by the slopes still untried
        }
    }
    const float enough = 0.85f * static_cast<float>(most);
    for (const EdgeLine& c : candidates) {
        if (static_cast<float>(c.support) >= enough) return c;
    }
    return std::nullopt;  // not reached: the best candidate always qualifies
}

EdgeSearch search_side(const DensityGrid& grid, Side side, bool at_image_edge, float floor, bool whole_scan,
                       bool wide_rebate, bool fogged) {
    const SideLines s(grid, side);
    const SideView& g = s.view;
    const std::uint32_t across = cells_across(grid, side);
    const std::uint32_t along = cells_along(grid, side);
    const auto p = static_cast<float>(across);
    const auto l = static_cast<float>(along);
    const std::uint32_t depth_limit = std::max(4u, cells_of(0.08f, across));
    // On a frame that fills the scan the rise lies at most 8 % in: a wider
    // clear band along an edge of a scan cut to its picture is picture. So
    // does it past a rebate read thicker than film base (fogged): a wider
    // dark band along a side (a dark room's walls) is the picture's.
    const std::uint32_t wide_limit = !wide_rebate && (whole_scan || fogged)
                                         ? depth_limit + 1
                                         : std::max(depth_limit, cells_of(0.2f, across));
    const std::uint32_t level_window = s.level_window;

    EdgeSearch out;
    out.at_image_edge = at_image_edge;
    out.lines = s.count();
    std::vector<float> levels;
    std::vector<float> excesses;
    std::vector<EdgePoint> starts;
    std::vector<EdgePoint> rises;
    std::vector<float> rise_levels;  // the rebate's level on the lines that rise
    std::size_t base_lines = 0;  // lines whose rebate reads as film base
    for (std::uint32_t t = s.first_line; t < s.end_line; ++t) {
        const float level = thinnest_stretch(g, t, 2 * level_window).level;
        // Where the rebate starts (outside it may be holder or bare light).
        std::optional<std::uint32_t> start;
        for (std::uint32_t d = 0; d < level_window && !start; ++d) {
            if (g(t, d) < level + above_rebate) start = d;
        }
        if (!start) continue;
        const std::uint32_t k0 = *start;
        const auto line = static_cast<float>(t);
        levels.push_back(level);
        if (level <= base_reading) ++base_lines;
        starts.push_back({line, static_cast<float>(k0)});
        excesses.push_back(g(t, 0) - level);

        // The rise: the first place from which eight cells in a row are as
        // dense as the picture's thinnest part, reached by a real step. It
        // is looked for up to 8 % of the side in, wherever the rebate starts:
        // scans that show more film around the frame have wide rebates.
        // Past that, up to a fifth of the side, only while the line is still
        // clear rebate: a film strip running off the scan shows that much.
        // On a frame that fills the scan a clear rebate may reach 8 % itself.
        //
        // The picture's edge may be thinner than its middle's thinnest part
        // (a dark foreground along one side): a run only as dense as
        // `sharp_share` of it is the picture too where the line climbs
        // straight from the rebate to it, within the three cells of a sharp
        // edge; a gradual rise that reaches no more stays rebate.
        //
        // A turned film's edge crosses the side's lines at a slant, so the
        // outer cells of a line may be bare light past the film's edge. On
        // film whose picture is nowhere clearer than its base, a line whose
        // thinnest stretch reads clearer than that base reads the light, and
        // the film starts where the light ends: where the thinnest stretch
        // past that reads as film base, the picture rises over it, not over
        // the light, however thin the picture's thinnest (a thin clear line
        // across it reads at the base's level). That rebate counts no
        // denser than the picture's thinnest or the base, whichever is
        // denser: past the light a rise needs no more than one over film
        // base, so a thin picture beside a rebate read a little thick there
        // (a colour film's base under the light near its edge) is still
        // found. Film thicker than a rebate past the light is the picture's,
        // and the line rises over the light.
        float rebate = level;
        if (level < -same_base && !(floor < -same_base)) {
            const std::uint32_t reach = 2 * level_window;
            std::uint32_t film_from = 0;
            while (film_from < reach && g(t, film_from) < level + above_rebate) ++film_from;
            float film = std::numeric_limits<float>::quiet_NaN();
            for (std::uint32_t j = film_from + 1; j < film_from + 1 + reach; ++j) {
                film = num::fmin(film, ((g(t, j) + g(t, j + 1)) + g(t, j + 2)) / 3.0f);
            }
            if (film_from < reach && film <= base_reading) rebate = num::fmin(film, num::fmax(floor, 0.0f));
        }
        const float threshold = num::fmax(rebate + above_rebate, floor);
        const float low = num::fmax(rebate + above_rebate, sharp_floor(floor));
        // Past a fogged rebate's blotches a line is still rebate while it
        // is thinner than any picture.
        const float clear_below = fogged ? low : level + above_rebate;
        // The cell right before a rise may take in some of the rebate and
        // some of the picture, where the edge falls inside it: the line is
        // still clear up to the rise while the cells before that one are.
        bool clear = true;
        for (std::uint32_t x = k0 + 1; x < wide_limit; ++x) {
            clear = clear && (x < k0 + 2 || g(t, x - 2) < clear_below);
            if (x >= depth_limit && !clear) break;
            const auto run_over = [&](float v) {
                for (std::uint32_t i = 0; i < rise_run; ++i) {
                    if (!(g(t, x + i) >= v)) return false;
                }
                return true;
            };
            if (!run_over(low)) continue;
            const std::uint32_t before = std::max(k0, x >= 2 ? x - 2 : 0);
            const float step = g(t, x + 1) - g(t, before);
            const bool dense = run_over(threshold);
            if (!dense && step >= num::fmax(min_step, low - level)) {
                rises.push_back({line, static_cast<float>(x)});
                rise_levels.push_back(level);
                break;
            }
            if (!dense) continue;
            if (step >= min_step) {
                rises.push_back({line, static_cast<float>(x)});
                rise_levels.push_back(level);
            }
            break;
        }
    }
    out.rise_points = rises.size();
    out.rebate_level = value_at_fraction(levels, 0.5f);
    out.rebate_low = value_at_fraction(rise_levels, 0.1f);
    out.outer_excess = value_at_fraction(excesses, 0.5f);

    // Trust: a thick "rebate" is picture reaching the frame's edge, so its
    // rises are not an edge. On the image's edge the frame may not be film at
    // all, so both tests are stricter there.
    bool fallback = false;
    if (!at_image_edge || fogged) {
        if (out.rebate_level > 0.6f) rises.clear();
        fallback = !fogged && out.outer_excess >= 0.3f;
    } else {
        if (out.rebate_level > base_reading) rises.clear();
        fallback = out.outer_excess >= 0.5f && out.rebate_level <= base_reading;
    }
    // A scan cut to the film: a rebate runs along the whole side, film base
    // on at least nine lines in ten, where a band of the picture does not.
    if (whole_scan && !fogged && base_lines * 10 < 9 * std::size_t{out.lines}) {
        rises.clear();
        fallback = false;
    }

    const float centre = 0.5f * l;
    const float tolerance = num::fmax(0.0015f * p, 1.5f);
    const float margin = num::fmax(0.002f * p, 3.0f);
    // Any edge stands on eight points at least.
    constexpr float least_support = 8.0f;
    const float min_support = num::fmax(0.3f * static_cast<float>(out.lines), least_support);
    const auto supported = [&](const std::optional<EdgeLine>& fit) {
        return fit && static_cast<float>(fit->support) >= min_support;
    };
    // The more inward end of the fitted edge.
    const auto inner_end = [&](const EdgeLine& fit) { return num::fmax(fit.at(0.0f), fit.at(l - 1.0f)); };
    const auto as_inset = [&](float cells) { return num::fmax(cells / p, 0.005f); };

    // Fog hides a rebate's inner edge under its blotches, where the picture
    // is no denser than the fog, and the lines there rise nowhere; a line
    // whose picture starts thin rises further in. A fogged rebate's edge
    // stands on half the lines that rise at least, and none but a tenth of
    // them rise outside it (in the rebate), however few lines rise in all.
    const std::optional<EdgeLine> fit = fit_edge(rises, centre, tolerance);
    if (fit) {
        out.outward = static_cast<std::size_t>(std::count_if(
            rises.begin(), rises.end(), [&](const EdgePoint& pt) { return pt.d - fit->at(pt.t) < -tolerance; }));
    }
    const bool under_fog = fogged && fit && static_cast<float>(fit->support) >= least_support &&
                           fit->support * 2 >= rises.size() && out.outward * 10 <= rises.size();
    if (supported(fit) || under_fog) {
        // The picture starts inside both ends of the line and inside almost
        // every rise point that agrees with it, within the window the fit
        // counts its support in: a point further in is a line whose picture
        // starts thin (or clipped with the rebate) and rises later.
        const float band = num::fmax(2.0f * tolerance, 0.006f * p);
        std::vector<float> inliers;
        for (const EdgePoint& pt : rises) {
            if (std::fabs(pt.d - fit->at(pt.t)) <= band) inliers.push_back(pt.d);
        }
        const float p95 = value_at_fraction(inliers, 0.95f);
        out.inset = as_inset(num::fmax(inner_end(*fit), p95) + margin);
        out.support = fit->support;
        out.slope = fit->slope;
    } else if (const std::optional<EdgeLine> edge = fit_edge(starts, centre, tolerance); fallback && supported(edge)) {
        // No rise to trust, but a clear rebate start (a holder or light
        // outside it): the picture starts just inside where the rebate does.
        std::vector<float> residuals;
        for (const EdgePoint& pt : starts) {
            const float r = pt.d - edge->at(pt.t);
            if (std::fabs(r) <= 4.0f * tolerance) residuals.push_back(r);
        }
        const float spread = num::fmax(value_at_fraction(residuals, 0.95f), 0.0f);
        out.inset = as_inset((inner_end(*edge) + spread) + margin);
        out.support = edge->support;
        out.slope = edge->slope;
        out.from_rebate = true;
    }
    return out;
}

namespace {

// The search, its grid filled as far as it was read.
std::optional<SearchResult> search_frame(const image::Image& image, const FrameRect& frame_in, const Rgb& base) {
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    const FrameRect frame = analysis::clamp_to_image(frame_in, w, h);
    const std::uint64_t long_edge = std::max(w, h);
    const auto z = static_cast<std::uint32_t>(
        std::max<std::uint64_t>(1, (long_edge + grid_long_edge - 1) / grid_long_edge));
    if ((frame.x1 - frame.x0) / z < min_cells || (frame.y1 - frame.y0) / z < min_cells) return std::nullopt;

    // A side within m pixels of the image's edge may be no film edge at all,
    // and is searched with stricter trust. A frame on all four edges (a scan
    // cropped to the film, or to the picture) is searched the same way: its
    // rebate is cut, and a picture that reaches the edges finds no edge.
    const std::uint64_t m = std::max<std::uint64_t>(z, long_edge / 200);
    const std::array<bool, 4> at_edge = {frame.x0 <= m, w - frame.x1 <= m, frame.y0 <= m, h - frame.y1 <= m};
    const bool fills = std::all_of(at_edge.begin(), at_edge.end(), [](bool b) { return b; });

    SearchResult out;
    out.grid = density_grid(image, frame, z, base);
    const LampFall fall = take_out_lamp_fall(out.grid);
    // The middle's thinnest density (`centre_floor`) and its densest, read
    // together: the search below leaves the grid as it is.
    constexpr std::array<float, 2> floor_and_densest{0.01f, densest_share};
    const std::vector<float> centre = centre_values(out.grid, floor_and_densest);
    out.centre_floor = centre[0];
    const auto side_search = [&](std::size_t i, bool wide) {
        EdgeSearch side = search_side(out.grid, static_cast<Side>(i), at_edge[i], out.centre_floor, fills, wide);
        // A side that a holder or bare light bounds shows the film's edge:
        // where the picture along it is thinner than any of its middle (a
        // dark sky over the top, a night scene), its rise over the rebate is
        // still clearly denser than film base, and is looked for again at
        // that level.
        if (!side.inset && !at_edge[i]) {
            const EdgeSearch thin = search_side(out.grid, static_cast<Side>(i), false, above_rebate, fills, wide);
            if (thin.inset) side = thin;
        }
        // Nothing past a frame that fills the scan says it holds more than
        // the picture: only a rebate of film base along the side whose edge
        // at least half the side agrees on is one, not a pattern of the
        // picture's that lines up along part of it.
        if (fills && side.inset && side.support * 2 < side.lines) drop_edge(side);
        return side;
    };
    for (std::size_t i = 0; i < out.sides.size(); ++i) out.sides[i] = side_search(i, false);
    // A rebate along the image's edge is film base, or fogged in blotches
    // between which it reads the base: bands along two opposite sides there
    // whose lines all but a tenth read denser than another side's rebate of
    // film base, by more than two rebates of one base differ, are the
    // picture's own (a dark room's walls where the film runs off the scan).
    // Only where a rebate across each band's ends reads that base as well:
    // a lamp falling off across the frame dims a rebate and the ends of
    // those across it alike.
    {
        const std::array<EdgeSearch, 4> plain = out.sides;
        std::array<bool, 4> dense_band{};
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const EdgeSearch& own = plain[i];
            if (!at_edge[i] || !own.inset || own.from_rebate) continue;
            const auto cells = num::saturate_cast<std::uint32_t>(
                *own.inset * static_cast<float>(cells_across(out.grid, static_cast<Side>(i))));
            dense_band[i] = std::any_of(plain.begin(), plain.end(), [&](const EdgeSearch& e) {
                if (&e == &plain[i] || !e.inset || e.from_rebate || !(std::fabs(e.rebate_level) <= same_base) ||
                    !(own.rebate_low - e.rebate_level > same_base)) {
                    return false;
                }
                const std::array<std::size_t, 2> across = across_of(i);
                return std::any_of(across.begin(), across.end(), [&](std::size_t c) {
                    const std::optional<float> ends = level_near(out.grid, static_cast<Side>(c), i % 2 == 1, cells);
                    return ends && std::fabs(*ends - e.rebate_level) <= same_base &&
                           own.rebate_low - *ends > same_base;
                });
            });
        }
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (dense_band[i] && dense_band[i ^ 1]) drop_edge(out.sides[i]);
        }
    }

    // What lies just past each side of the frame. Where it is film base (the
    // gap between touching frames, a rebate the frame left out), the frame's
    // edge lies at or inside the rebate there: what follows at the base's
    // level may be the rest of it, but a band clearly denser than that base,
    // however flat and straight, is the picture's own (a dark room's walls)
    // and no second rebate. Clearly: by more than picture lies above its
    // rebate, and by more than three times the spread of the levels past the
    // edge along the side (the grain and the light's fall along it).
    const float base_sum = num::fmax((base.r + base.g) + base.b, 1e-6f);
    const float densest = centre[1];
    std::array<End, 4> ends{};
    std::array<float, 4> levels_past_by_side{}, spreads_past{};
    for (std::size_t i = 0; i < out.sides.size(); ++i) {
        if (at_edge[i]) {
            ends[i] = End::ImageEdge;
            continue;
        }
        EdgeSearch& side = out.sides[i];
        const auto s = static_cast<Side>(i);
        // The end read over `window` cells past the edge, its level and
        // spread, and whether it reads what no film is (denser than its
        // densest, a holder along part of the side, or clearer than its
        // base); none where too few lines are read.
        struct Past {
            End end;
            float level, spread;
            bool no_film;
        };
        const auto end_over = [&](std::uint32_t window) -> std::optional<Past> {
            std::vector<float> past = levels_past(image, frame, z, base_sum, out.grid, fall, s, window);
            if (past.size() * 2 < std::max<std::size_t>(side.lines, 1)) return std::nullopt;
            const bool holder_part = holder_past_part(past, densest);
            const float level = value_at_fraction(past, 0.5f);
            for (float& v : past) v = std::fabs(v - level);
            const float spread = 1.4826f * value_at_fraction(past, 0.5f);  // the deviation of normal noise
            End end = end_past(level, spread, side.rebate_level, densest);
            if (end == End::Unknown && holder_part) end = End::Dark;
            const bool no_film = level > densest || level < -same_base || holder_part;
            return Past{end, level, spread, no_film};
        };
        const std::uint32_t window = SideLines(out.grid, s).level_window;
        std::optional<Past> read = end_over(window);
        // A window whose levels spread along the side may hold what lies
        // past the edge and what lies past that (a holder's bar, then the
        // next frame's rebate, beside a turned film's edge): the cells just
        // past the edge, the three over which a sharp edge ends, end the
        // film where they read what no film is. A narrow gap between two
        // frames and the next picture read together there.
        constexpr std::uint32_t nearest_cells = 3;
        if (read && read->end == End::Unknown && window > nearest_cells) {
            if (const std::optional<Past> near = end_over(nearest_cells); near && near->no_film) read = near;
        }
        if (!read) continue;
        ends[i] = read->end;
        levels_past_by_side[i] = read->level;
        spreads_past[i] = read->spread;
    }
    // A band past which film base lies: denser than the base past it by more
    // than picture lies above its rebate and by more than three times the
    // spread of the levels there, and wider than the cells its level is read
    // in (an edge found within those already lies at the frame's edge).
    const auto band_inside = [&](std::size_t i) {
        const EdgeSearch& side = out.sides[i];
        if (ends[i] != End::Base || !(side.rebate_level > same_base)) return false;
        const auto s = static_cast<Side>(i);
        const auto across = static_cast<float>(cells_across(out.grid, s));
        if (side.inset && !(*side.inset * across > static_cast<float>(SideLines(out.grid, s).level_window))) {
            return false;
        }
        return side.rebate_level - levels_past_by_side[i] >= num::fmax(above_rebate, 3.0f * spreads_past[i]);
    };
    // The base's level is film base's, and the frame's edges lie at the ends
    // of its rebates, only where a rebate along another side reads it up to
    // where the film ends, and where the bands along both opposite sides
    // read alike: a base measured on bare light reads the light past the
    // frame as base, and a real rebate as such a band, on one side or
    // another.
    const auto base_read_elsewhere = [&](std::size_t a, std::size_t b) {
        for (std::size_t j = 0; j < out.sides.size(); ++j) {
            const EdgeSearch& e = out.sides[j];
            if (j != a && j != b && e.inset && !e.from_rebate && std::fabs(e.rebate_level) <= same_base &&
                film_ends(ends[j])) {
                return true;
            }
        }
        return false;
    };
    // Such a band past one side only, where another side's rebate reads the
    // base, is the picture's as well (a dark room's wall along the bottom of
    // a frame cut at the picture).
    std::array<bool, 4> lone_band{};
    for (std::size_t i = 0; i < out.sides.size(); ++i) {
        lone_band[i] = band_inside(i) && !band_inside(i ^ 1) && base_read_elsewhere(i, i);
    }
    for (std::size_t i = 0; i < out.sides.size(); ++i) {
        if (!lone_band[i]) continue;
        ends[i] = End::PictureFrom;
        drop_edge(out.sides[i]);
    }
    for (const std::size_t a : {std::size_t{0}, std::size_t{2}}) {
        const std::size_t b = a + 1;
        if (!band_inside(a) || !band_inside(b) || !base_read_elsewhere(a, b)) continue;
        if (!(std::fabs(out.sides[a].rebate_level - out.sides[b].rebate_level) <= same_base)) continue;
        for (const std::size_t i : {a, b}) {
            ends[i] = End::PictureFrom;
            drop_edge(out.sides[i]);
        }
    }

    // Light piping in from the film's edge fogs a rebate in blotches, denser
    // than the film base and too thick to read as it where the frame's side
    // lies on the image's edge. A side without an edge, past which the film
    // ends, is searched again for an edge past a rebate of any thickness
    // up to a picture's; what it finds is the fogged rebate's inner edge
    // where it has every other sign of one: it runs straight along at least
    // half the side, the opposite side's edge (film base's or fogged) lies
    // alike in width, or it holds wherever it shows and lies at the width
    // of an opposite edge that holds so along half its side (a fog thick in
    // blotches, or a picture as thin as the fog, hides it along the rest),
    // and another side's rebate reads film base (as thick as one on the
    // image's edge may read). A dark band of the picture's own
    // lacks one of them: on a picture cut to itself no side reads film base,
    // and a band inside one need not be as wide as the film's rebate across
    // from it.
    {
        const std::array<EdgeSearch, 4> plain = out.sides;
        std::array<std::optional<EdgeSearch>, 4> fogged{};
        std::array<bool, 4> along_half{};  // the fogged edge runs along half the side
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (plain[i].inset || plain[i].lines == 0 || !film_ends(ends[i])) continue;
            EdgeSearch f =
                search_side(out.grid, static_cast<Side>(i), at_edge[i], out.centre_floor, fills, false, true);
            if (!f.inset || f.rebate_level <= same_base) continue;
            along_half[i] = f.support * 2 >= f.lines;
            if (along_half[i] || holds_where_shown(f)) fogged[i] = f;
        }
        const auto reads_base = [&](const EdgeSearch& e) {
            return e.inset && !e.from_rebate && std::fabs(e.rebate_level) <= base_reading;
        };
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (!fogged[i]) continue;
            const std::size_t j = i ^ 1;
            const EdgeSearch& other =
                plain[j].inset && !plain[j].from_rebate ? plain[j] : fogged[j].value_or(plain[j]);
            if (!other.inset || other.from_rebate) continue;
            const float own = *fogged[i]->inset, across = *other.inset;
            if (!(num::fmin(own, across) >= alike * num::fmax(own, across))) continue;
            // An edge along less of the side, holding wherever it shows, lies
            // at the width of the opposite one, holding so itself along half
            // its side.
            const std::uint32_t cells = cells_across(out.grid, static_cast<Side>(i));
            if (!along_half[i] && !(std::fabs(own - across) * static_cast<float>(cells) <= one_width(cells) &&
                                    holds_where_shown(other) && other.support * 2 >= other.lines)) {
                continue;
            }
            bool base_shown = false;
            for (std::size_t k = 0; k < plain.size(); ++k) base_shown = base_shown || (k != i && reads_base(plain[k]));
            if (base_shown) out.sides[i] = *fogged[i];
        }
    }

    if (!fills) {
        // A side whose picture the search missed (picture as thin as the
        // rebate along it, as a scan exposed bright clips both) has a
        // rebate as wide as the opposite side's, read at the same level,
        // where nothing denser than the rebate lies within that width: the
        // film's rebates run alike along both sides of the picture.
        const std::array<EdgeSearch, 4> found_sides = out.sides;
        for (std::size_t i = 0; i < found_sides.size(); ++i) {
            const EdgeSearch& own = found_sides[i];
            const EdgeSearch& other = found_sides[i ^ 1];
            if (own.inset || !other.inset || other.from_rebate || own.lines == 0) continue;
            if (ends[i] == End::PictureFrom) continue;
            if (!(std::fabs(own.rebate_level - other.rebate_level) <= same_base)) continue;
            const auto side = static_cast<Side>(i);
            const auto across = static_cast<float>(cells_across(out.grid, side));
            // The opposite edge's rise points lie inside its inset by the
            // margin and within the fit's window.
            const float margin = num::fmax(0.002f * across, 3.0f);
            const float window = 2.0f * num::fmax(0.0015f * across, 1.5f);
            const float depth = *other.inset * across - margin - window;
            if (depth > 0.0f &&
                clear_up_to(out.grid, side, own.rebate_level, num::saturate_cast<std::uint32_t>(depth))) {
                out.sides[i].inset = other.inset;
                out.sides[i].slope = 0.0f;
            }
        }

        // For the same reason a clear band along one side only, at the same
        // level and wider than the rebate along the opposite side, is the
        // rebate and then the picture's own clear film (a shore under a
        // bright sky): the picture there starts where it does on the opposite
        // side. Only where the frame ends alike on both (at the image's edge,
        // a holder or a bar, bare light, or film base past both, as along
        // rows of sprocket holes): past a neighbouring frame's picture, or
        // film base on one side only, the frame's edge may lie anywhere in a
        // gap or a rebate.
        const std::array<EdgeSearch, 4> paired_sides = out.sides;
        for (const auto& [a, b] : {std::pair{Side::Left, Side::Right}, std::pair{Side::Top, Side::Bottom}}) {
            const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
            const EdgeSearch &ea = paired_sides[ia], &eb = paired_sides[ib];
            if (!ea.inset || !eb.inset || ea.from_rebate || eb.from_rebate) continue;
            const std::size_t narrow = *ea.inset <= *eb.inset ? ia : ib, wide = narrow ^ 1;
            const EdgeSearch &en = paired_sides[narrow], &ew = paired_sides[wide];
            if (ends[narrow] != ends[wide] || !(film_ends(ends[narrow]) || ends[narrow] == End::Base)) continue;
            if (!(std::fabs(en.rebate_level - ew.rebate_level) <= same_base)) continue;
            const auto across = static_cast<float>(cells_across(out.grid, a));
            // Apart by more than the fit's window and margin.
            const float margin = num::fmax(0.002f * across, 3.0f);
            const float window = 2.0f * num::fmax(0.0015f * across, 1.5f);
            if ((*ew.inset - *en.inset) * across > window + margin) {
                out.sides[wide].inset = en.inset;
                out.sides[wide].slope = 0.0f;
            }
        }
    }
    if (fills) {
        // A strip of film cut at its edges shows its rebate along two
        // opposite sides, as wide on one as on the other (35 mm film up to
        // a sixth of its width each): a rebate wider than 8 % is one only
        // where the opposite side shows its like. A wide clear band along
        // one side of a picture cut to itself stays picture.
        //
        // Two dark edges of a picture look the same, so a wide pair needs a
        // rebate's sign besides: film base at its level along one of the
        // other two sides, found there as a narrow rebate, as the ends of a
        // frame cut from the strip show it.
        const std::array<EdgeSearch, 4> narrow_sides = out.sides;
        std::array<bool, 4> film_pair{};  // sides of a wide pair signed as the film's rebates
        const auto base_elsewhere = [&](Side c, Side d, float level) {
            const std::array<Side, 2> others{c, d};
            return std::any_of(others.begin(), others.end(), [&](Side other) {
                const EdgeSearch& e = narrow_sides[static_cast<std::size_t>(other)];
                return e.inset && !e.from_rebate && e.rebate_level <= base_reading &&
                       std::fabs(e.rebate_level - level) <= same_base;
            });
        };
        for (const auto& [a, b] : {std::pair{Side::Left, Side::Right}, std::pair{Side::Top, Side::Bottom}}) {
            const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
            EdgeSearch wa = side_search(ia, true), wb = side_search(ib, true);
            // One of the pair may be fogged where the other reads film base,
            // its edge along half the side, or wherever it shows at the other
            // one's width: the sign is then read at the film base's level.
            // Two dark bands are no such pair.
            float level = std::max(wa.rebate_level, wb.rebate_level);
            const std::uint32_t across_cells = cells_across(out.grid, a);
            const auto alike_in_width = [&](const EdgeSearch& e, const EdgeSearch& f) {
                return e.inset && f.inset &&
                       std::fabs(*e.inset - *f.inset) * static_cast<float>(across_cells) <= one_width(across_cells);
            };
            for (auto [own, other, i] : {std::tuple{&wa, &wb, ia}, std::tuple{&wb, &wa, ib}}) {
                if (own->inset || !other->inset || other->from_rebate) continue;
                if (!(std::fabs(other->rebate_level) <= same_base)) continue;
                const EdgeSearch f =
                    search_side(out.grid, static_cast<Side>(i), true, out.centre_floor, true, true, true);
                const bool shown = f.support * 2 >= f.lines || (straight_where_shown(f) && alike_in_width(f, *other));
                if (f.inset && shown && !(f.rebate_level <= same_base)) {
                    *own = f;
                    level = other->rebate_level;
                }
            }
            if (!wa.inset || !wb.inset || wa.from_rebate || wb.from_rebate) continue;
            const float wide = std::max(*wa.inset, *wb.inset), narrow = std::min(*wa.inset, *wb.inset);
            const bool across = a == Side::Left;
            // Or the pair itself signs it: one of them film base, the other
            // denser in blotches between which it reads that base (a fogged
            // rebate across from a clear one). Either its clearest lines read
            // that base and its edge runs straight along nine lines in ten of
            // its side; or, where the fog hides its edge along part of the
            // side, the clear one's runs along nine lines in ten, the fogged
            // one's is straight wherever it shows and lies at the clear one's
            // width, and read across the whole band up to that edge, the
            // clearest fiftieth of its lines (a gap between two blotches)
            // reads the base: within what two rebates of one base differ by,
            // or nearer the base than half of what the band reads on half
            // its lines (fog thins out between its blotches to a small
            // share of its density, however dense a tone curve reads it).
            // A picture's dark band along one side, never as thin as the
            // base and far less blotchy, stays the picture's however alike
            // its width.
            const auto fog_clears_to = [&](const EdgeSearch& fog, float base_level) {
                const Side side = &fog == &wa ? a : b;
                const float margin = num::fmax(0.002f * static_cast<float>(across_cells), 3.0f);
                const auto band =
                    num::saturate_cast<std::uint32_t>(*fog.inset * static_cast<float>(across_cells) - margin);
                std::vector<float> levels = thinnest_across(out.grid, side, band);
                if (levels.empty()) return false;
                const float clearest = value_at_fraction(levels, 0.02f) - base_level;
                if (std::fabs(clearest) <= same_base) return true;
                const float most = value_at_fraction(levels, 0.5f) - base_level;
                return clearest >= -same_base && clearest <= 0.5f * most;
            };
            // A thin fog may lift its band by less than two rebates of one
            // base differ, and is denser all the same where it lies above
            // the clear one by more than three times the spread of the clear
            // one's levels along its side (the grain and the lamp's fall
            // there), its own levels spread as far in blotches.
            const auto fogged_across = [&](const EdgeSearch& fog, const EdgeSearch& clear) {
                const float grain = 3.0f * num::fmax(clear.rebate_level - clear.rebate_low, 0.0f);
                const float lift = fog.rebate_level - clear.rebate_level;
                const bool denser = lift > same_base || (lift > grain && fog.rebate_level - fog.rebate_low > grain);
                if (!(std::fabs(clear.rebate_level) <= same_base) || !denser) return false;
                const bool base_between =
                    std::fabs(fog.rebate_low - clear.rebate_level) <= same_base && fog.support * 10 >= 9 * fog.lines;
                const bool at_its_width = clear.support * 10 >= 9 * clear.lines && straight_where_shown(fog) &&
                                          alike_in_width(fog, clear) && fog_clears_to(fog, clear.rebate_level);
                return base_between || at_its_width;
            };
            const bool signed_rebate = (across ? base_elsewhere(Side::Top, Side::Bottom, level)
                                               : base_elsewhere(Side::Left, Side::Right, level)) ||
                                       fogged_across(wa, wb) || fogged_across(wb, wa);
            if (wide > 0.08f && narrow >= alike * wide && signed_rebate) {
                out.sides[ia] = wa;
                out.sides[ib] = wb;
                film_pair[ia] = film_pair[ib] = true;
            }
        }
        // A picture cut to itself shows no rebate at all: an edge along one
        // side where none of the other three reads as film base, nor rises
        // on half its lines from something thinner (a rebate read thick under
        // a dim lamp), is the picture's own clear band (a shore along the
        // bottom) where it reads as film base; bare light it is not. A side
        // of a wide pair signed as the film's rebates is the film's.
        for (std::size_t i = 0; i < out.sides.size(); ++i) {
            if (film_pair[i]) continue;
            const bool base_on_others =
                std::any_of(narrow_sides.begin(), narrow_sides.end(), [&](const EdgeSearch& e) {
                    return &e != &narrow_sides[i] && e.lines > 0 &&
                           (e.rebate_level <= base_reading || e.rise_points * 2 >= e.lines);
                });
            if (!out.sides[i].inset || base_on_others) continue;
            if (!(std::fabs(out.sides[i].rebate_level) <= same_base)) continue;
            drop_edge(out.sides[i]);
        }
    }
    return out;
}

}  // namespace

std::optional<SearchResult> searched(const image::Image& image, const FrameRect& frame, const Rgb& base) {
    std::optional<SearchResult> found = search_frame(image, frame, base);
    if (found && found->grid.fill) {
        found->grid.cells = found->grid.fill->all();
        found->grid.fill.reset();
    }
    return found;
}

std::array<EdgeSearch, 4> search(const image::Image& image, const FrameRect& frame, const Rgb& base) {
    if (std::optional<SearchResult> found = search_frame(image, frame, base)) return found->sides;
    return {};
}

std::optional<settings::CropRect> detect_picture(const image::Image& image, const FrameRect& frame_in,
                                                 const Rgb& base) {
    const std::optional<SearchResult> found = search_frame(image, frame_in, base);
    if (!found) return std::nullopt;
    const auto& sides = found->sides;
    if (std::none_of(sides.begin(), sides.end(), [](const EdgeSearch& s) { return s.inset.has_value(); })) {
        return std::nullopt;
    }
    const DensityGrid& grid = found->grid;

    // Insets in cells; a side without an edge loses 0.5 % of the frame.
    std::array<float, 4> inset{};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const auto across = static_cast<float>(cells_across(grid, static_cast<Side>(i)));
        inset[i] = sides[i].inset ? *sides[i].inset * across : 0.005f * across;
    }

    // Corners: where two found edges meet, the picture may begin further in
    // (a rounded or cut corner).
    std::array<std::uint32_t, 4> extra{};
    const std::uint32_t steps = cells_of(0.015f, std::min(grid.width, grid.height));
    constexpr std::array<std::array<Side, 2>, 4> corners = {{{Side::Left, Side::Top},
                                                             {Side::Right, Side::Top},
                                                             {Side::Left, Side::Bottom},
                                                             {Side::Right, Side::Bottom}}};
    for (const auto& [across, down] : corners) {
        const EdgeSearch& a = sides[static_cast<std::size_t>(across)];
        const EdgeSearch& b = sides[static_cast<std::size_t>(down)];
        if (steps == 0 || !a.inset || !b.inset || a.from_rebate || b.from_rebate) continue;
        // Only film base marks a cut or rounded corner: the picture's own
        // thin parts near a corner (a shadow, a dark sky), however much
        // thinner than its middle, are clearly denser than the rebate.
        const float threshold = num::fmin(a.rebate_level, b.rebate_level) + above_rebate;
        const std::uint32_t push = corner_push(grid, across, down, inset[static_cast<std::size_t>(across)],
                                               inset[static_cast<std::size_t>(down)], steps, threshold);
        for (const Side s : {across, down}) {
            auto& e = extra[static_cast<std::size_t>(s)];
            e = std::max(e, push);
        }
    }

    const FrameRect frame = analysis::clamp_to_image(frame_in, image.width, image.height);
    const settings::CropRect f = frame.normalized(image.width, image.height);
    const float fw = f.x1 - f.x0;
    const float fh = f.y1 - f.y0;
    const auto gw = static_cast<float>(grid.width);
    const auto gh = static_cast<float>(grid.height);
    const auto total = [&](Side s) {
        const auto i = static_cast<std::size_t>(s);
        return inset[i] + static_cast<float>(extra[i]);
    };
    return settings::CropRect{f.x0 + fw * total(Side::Left) / gw, f.y0 + fh * total(Side::Top) / gh,
                              f.x1 - fw * total(Side::Right) / gw, f.y1 - fh * total(Side::Bottom) / gh};
}

std::optional<settings::CropRect> detect_picture(const image::Image& image, const FrameRect& frame_in,
                                                 const Rgb& base, KeptPictures& kept) {
    if (kept.image_ != &image) return detect_picture(image, frame_in, base);
    const FrameRect frame = analysis::clamp_to_image(frame_in, image.width, image.height);
    const auto sum = std::bit_cast<std::uint32_t>(num::fmax((base.r + base.g) + base.b, 1e-6f));
    for (const KeptPictures::Found& f : kept.found_) {
        if (f.frame == frame && f.base_sum == sum) return f.picture;
    }
    kept.found_.push_back({frame, sum, detect_picture(image, frame_in, base)});
    return kept.found_.back().picture;
}

void KeptPictures::keep_all(const KeptPictures& other) {
    for (const Found& f : other.found_) {
        const bool known = std::any_of(found_.begin(), found_.end(),
                                       [&](const Found& g) { return g.frame == f.frame && g.base_sum == f.base_sum; });
        if (!known) found_.push_back(f);
    }
}

}  // namespace corvel_engine::picture
