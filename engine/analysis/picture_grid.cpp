#include "engine/analysis/picture_grid.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/select.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::picture {

float DensityGrid::at(std::uint32_t row, std::uint32_t column) const {
    const std::size_t i = std::size_t{row} * width + column;
    return fill ? fill->value(i) : cells[i];
}

namespace detail {

namespace {

using analysis::FrameRect;
using analysis::value_at_fraction;

}  // namespace

DensityGrid density_grid(const image::Image& image, const FrameRect& frame, std::uint32_t z, const Rgb& base) {
    DensityGrid grid;
    grid.width = (frame.x1 - frame.x0) / z;
    grid.height = (frame.y1 - frame.y0) / z;
    const float base_sum = num::fmax((base.r + base.g) + base.b, 1e-6f);
    grid.fill = std::make_shared<GridFill>(image, frame, z, base_sum, grid.width, grid.height);
    return grid;
}

namespace {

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

Thinnest read_thinnest_stretch(const SideView& view, std::uint32_t t, std::uint32_t window);

}  // namespace

Thinnest thinnest_stretch(const SideView& view, std::uint32_t t, std::uint32_t window) {
    GridFill::LineLevel* kept = view.level_of(t, window);
    if (kept == nullptr) return read_thinnest_stretch(view, t, window);
    if (!kept->known) {
        const Thinnest read = read_thinnest_stretch(view, t, window);
        *kept = {read.level, read.at, true};
    }
    return {kept->level, kept->at};
}

namespace {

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

}  // namespace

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
                case Side::Left:
                    points.push_back({d, l, level});
                    break;
                case Side::Right:
                    points.push_back({grid.width - 1 - d, l, level});
                    break;
                case Side::Top:
                    points.push_back({l, d, level});
                    break;
                case Side::Bottom:
                    points.push_back({l, grid.height - 1 - d, level});
                    break;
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

std::vector<float> thinnest_across(const DensityGrid& grid, Side side, std::uint32_t cells) {
    const SideLines s(grid, side);
    std::vector<float> levels;
    for (std::uint32_t t = s.first_line; t < s.end_line; ++t) {
        const float level = thinnest_stretch(s.view, t, cells > 2 ? cells - 2 : 0).level;
        if (std::isfinite(level)) levels.push_back(level);
    }
    return levels;
}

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

float centre_value(const DensityGrid& grid, float fraction) {
    return centre_values(grid, std::span<const float>(&fraction, 1))[0];
}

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
            case Side::Left:
                v.px = frame.x0 - cells * z, v.py = frame.y0 + t * z, v.nx = cells * z, v.gx = -1.0 - half;
                break;
            case Side::Right:
                v.px = frame.x1, v.py = frame.y0 + t * z, v.nx = cells * z, v.gx = grid.width + half;
                break;
            case Side::Top:
                v.px = frame.x0 + t * z, v.py = frame.y0 - cells * z, v.ny = cells * z, v.gy = -1.0 - half;
                break;
            case Side::Bottom:
                v.px = frame.x0 + t * z, v.py = frame.y1, v.ny = cells * z, v.gy = grid.height + half;
                break;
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

}  // namespace detail

}  // namespace corvel_engine::picture
