#include "engine/flat_field/measure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::flat_field {

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// Floor for values that go into a logarithm or a divisor.
constexpr float tiny = 1e-6f;

// A cell's brightness: the sum of its three means.
float brightness(std::span<const float> means, std::size_t cell) {
    return means[3 * cell] + means[3 * cell + 1] + means[3 * cell + 2];
}

// The larger of two residuals; NaN wins, so that a failed fit of either
// ratio fails the acceptance test instead of hiding behind the other.
float larger(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<float>::quiet_NaN();
    return std::max(a, b);
}

}  // namespace

GridSize grid_size(std::uint32_t width, std::uint32_t height) {
    const float s = 96.0f / static_cast<float>(std::max({width, height, 1u}));
    const auto cells = [s](std::uint32_t side) {
        const float n = num::round_half_away(static_cast<float>(side) * s);
        return std::clamp(num::saturate_cast<std::uint32_t>(n), 4u, 96u);
    };
    return {cells(width), cells(height)};
}

CellStats cell_means(const image::Image& shot, std::uint32_t grid_width, std::uint32_t grid_height) {
    const std::size_t cells = std::size_t{grid_width} * grid_height;
    CellStats out{std::vector<float>(3 * cells, 0.0f), CellFlags(cells, 0)};

    // An image whose samples do not match its size is measured as having no
    // pixels rather than read outside its samples.
    const auto samples = image::sample_count(shot.width, shot.height);
    const bool whole = samples && shot.data.size() == *samples;
    const std::uint64_t w = whole ? shot.width : 0;
    const std::uint64_t h = whole ? shot.height : 0;

    // First pixel column of each grid column, and one past the last.
    std::vector<std::size_t> columns(std::size_t{grid_width} + 1);
    for (std::uint32_t i = 0; i <= grid_width; ++i) columns[i] = static_cast<std::size_t>(i * w / grid_width);

    parallel::for_rows(grid_height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            std::vector<double> sums(3 * std::size_t{grid_width}, 0.0);
            std::vector<std::uint64_t> count(grid_width, 0);
            std::vector<std::uint64_t> clipped(grid_width, 0);
            const auto y0 = static_cast<std::size_t>(j * h / grid_height);
            const auto y1 = static_cast<std::size_t>((j + 1) * h / grid_height);
            // Pixels in reading order, so every cell sums its pixels in one
            // fixed order.
            for (std::size_t y = y0; y < y1; ++y) {
                const float* row = shot.data.data() + y * static_cast<std::size_t>(w) * 3;
                for (std::size_t i = 0; i < grid_width; ++i) {
                    for (std::size_t x = columns[i]; x < columns[i + 1]; ++x) {
                        const float* p = row + 3 * x;
                        sums[3 * i] += static_cast<double>(p[0]);
                        sums[3 * i + 1] += static_cast<double>(p[1]);
                        sums[3 * i + 2] += static_cast<double>(p[2]);
                        ++count[i];
                        if (p[0] >= clip_level || p[1] >= clip_level || p[2] >= clip_level) ++clipped[i];
                    }
                }
            }
            for (std::size_t i = 0; i < grid_width; ++i) {
                const std::size_t cell = j * grid_width + i;
                const auto n = static_cast<double>(std::max<std::uint64_t>(count[i], 1));
                for (std::size_t c = 0; c < 3; ++c) out.means[3 * cell + c] = static_cast<float>(sums[3 * i + c] / n);
                // More than 1 % of the cell's pixels touch the clip level.
                out.clipped[cell] = 100 * clipped[i] > count[i] ? 1 : 0;
            }
        }
    });
    return out;
}

CellFlags erode(std::span<const std::uint8_t> flags, std::uint32_t grid_width, std::uint32_t grid_height) {
    CellFlags out(flags.size(), 0);
    const auto at = [&](std::uint32_t i, std::uint32_t j, int di, int dj) {
        // Clamped to the grid: the border does not erode a cell by itself.
        const std::int64_t x = std::clamp<std::int64_t>(std::int64_t{i} + di, 0, grid_width - 1);
        const std::int64_t y = std::clamp<std::int64_t>(std::int64_t{j} + dj, 0, grid_height - 1);
        return flags[static_cast<std::size_t>(y) * grid_width + static_cast<std::size_t>(x)] != 0;
    };
    for (std::uint32_t j = 0; j < grid_height; ++j) {
        for (std::uint32_t i = 0; i < grid_width; ++i) {
            bool keep = true;
            for (int dj = -1; dj <= 1; ++dj) {
                for (int di = -1; di <= 1; ++di) keep = keep && at(i, j, di, dj);
            }
            out[std::size_t{j} * grid_width + i] = keep ? 1 : 0;
        }
    }
    return out;
}

float fit_rms(std::span<const float> values, std::span<const std::uint8_t> usable, std::uint32_t grid_width,
              std::uint32_t grid_height) {
    constexpr std::size_t terms = 7;
    const auto n = static_cast<std::size_t>(std::count_if(usable.begin(), usable.end(), [](auto f) { return f != 0; }));
    if (n <= 20) return infinity;

    // Cell centres with the frame's centre at (0, 0) and its corners at
    // distance 1.
    const double gw = grid_width;
    const double gh = grid_height;
    const double diagonal = std::sqrt(gw * gw + gh * gh);
    // The surface's basis at cell (i, j): a full quadratic and a fourth-power
    // radial fall-off.
    const auto basis = [&](std::uint32_t i, std::uint32_t j) {
        const double u = 2.0 * (static_cast<double>(i) + 0.5 - gw / 2.0) / diagonal;
        const double v = 2.0 * (static_cast<double>(j) + 0.5 - gh / 2.0) / diagonal;
        const double r2 = u * u + v * v;
        return std::array<double, terms>{1.0, u, v, u * u, u * v, v * v, r2 * r2};
    };

    // Normal equations of the unweighted least-squares fit, augmented with
    // the right-hand side in the last column.
    double a[terms][terms + 1] = {};
    for (std::uint32_t j = 0; j < grid_height; ++j) {
        for (std::uint32_t i = 0; i < grid_width; ++i) {
            const std::size_t cell = std::size_t{j} * grid_width + i;
            if (usable[cell] == 0) continue;
            const auto b = basis(i, j);
            const auto q = static_cast<double>(values[cell]);
            for (std::size_t r = 0; r < terms; ++r) {
                for (std::size_t c = 0; c < terms; ++c) a[r][c] += b[r] * b[c];
                a[r][terms] += b[r] * q;
            }
        }
    }

    // Gauss-Jordan elimination with partial pivoting (on a tie, the later row).
    for (std::size_t j = 0; j < terms; ++j) {
        std::size_t pivot = j;
        for (std::size_t r = j + 1; r < terms; ++r) {
            if (std::fabs(a[r][j]) >= std::fabs(a[pivot][j])) pivot = r;
        }
        if (pivot != j) std::swap(a[pivot], a[j]);
        if (std::fabs(a[j][j]) < 1e-12) return infinity;
        for (std::size_t r = 0; r < terms; ++r) {
            if (r == j) continue;
            const double f = a[r][j] / a[j][j];
            for (std::size_t c = j; c <= terms; ++c) a[r][c] -= f * a[j][c];
        }
    }
    std::array<double, terms> k{};
    for (std::size_t i = 0; i < terms; ++i) k[i] = a[i][terms] / a[i][i];

    double squares = 0.0;
    for (std::uint32_t j = 0; j < grid_height; ++j) {
        for (std::uint32_t i = 0; i < grid_width; ++i) {
            const std::size_t cell = std::size_t{j} * grid_width + i;
            if (usable[cell] == 0) continue;
            const auto b = basis(i, j);
            double m = 0.0;
            for (std::size_t t = 0; t < terms; ++t) m += k[t] * b[t];
            const double d = static_cast<double>(values[cell]) - m;
            squares += d * d;
        }
    }
    return static_cast<float>(std::sqrt(squares / static_cast<double>(n)));
}

std::expected<BlankMeasurement, FlatFieldError> measure(const image::Image& shot) {
    const GridSize grid = grid_size(shot.width, shot.height);
    CellStats stats = cell_means(shot, grid.width, grid.height);
    const std::size_t n = std::size_t{grid.width} * grid.height;

    // The 95th percentile of brightness says how bright the light is.
    std::vector<float> bright_of(n);
    for (std::size_t k = 0; k < n; ++k) bright_of[k] = brightness(stats.means, k);
    std::vector<float> sorted = bright_of;
    std::sort(sorted.begin(), sorted.end(), num::total_less<float>);
    const float p95 = sorted[(95 * n - 95) / 100];
    if (p95 < 0.06f) return std::unexpected(FlatFieldError::TooDark);

    // Cells at least half as bright as that are lit; most of them must not
    // be clipped.
    const float half = 0.5f * p95;
    CellFlags usable(n, 0);
    std::size_t bright = 0;
    std::size_t clipped = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!(bright_of[k] >= half)) continue;
        ++bright;
        if (stats.clipped[k] != 0) {
            ++clipped;
        } else {
            usable[k] = 1;
        }
    }
    if (bright < 2 * clipped) return std::unexpected(FlatFieldError::Overexposed);

    // Trust only cells well inside the lit, unclipped region, unless that
    // leaves none at all.
    CellFlags eroded = erode(usable, grid.width, grid.height);
    if (std::any_of(eroded.begin(), eroded.end(), [](auto f) { return f != 0; })) usable = std::move(eroded);

    // Brightness and the colour ratios to green, in stops.
    std::vector<float> light(n);
    std::vector<float> red(n);
    std::vector<float> blue(n);
    for (std::size_t k = 0; k < n; ++k) {
        const float g = num::fmax(stats.means[3 * k + 1], tiny);
        light[k] = std::log2(num::fmax(bright_of[k], tiny));
        red[k] = std::log2(num::fmax(stats.means[3 * k], tiny) / g);
        blue[k] = std::log2(num::fmax(stats.means[3 * k + 2], tiny) / g);
    }

    BlankMeasurement m;
    m.grid_width = grid.width;
    m.grid_height = grid.height;
    m.coverage = static_cast<float>(bright) / static_cast<float>(n);
    m.light_rms = fit_rms(light, usable, grid.width, grid.height);
    m.color_rms = larger(fit_rms(red, usable, grid.width, grid.height), fit_rms(blue, usable, grid.width, grid.height));
    m.means = std::move(stats.means);
    m.usable = std::move(usable);
    return m;
}

void refill(std::span<float> means, CellFlags usable, std::uint32_t grid_width, std::uint32_t grid_height) {
    // (column, row) offsets: the four sides first, then the corners.
    constexpr int offsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    const auto w = static_cast<std::int64_t>(grid_width);
    const auto h = static_cast<std::int64_t>(grid_height);
    for (;;) {
        // Cells filled in this pass feed others only from the next pass on.
        CellFlags next = usable;
        bool changed = false;
        for (std::int64_t j = 0; j < h; ++j) {
            for (std::int64_t i = 0; i < w; ++i) {
                const auto cell = static_cast<std::size_t>(j * w + i);
                if (usable[cell] != 0) continue;
                float sum[3] = {0.0f, 0.0f, 0.0f};
                std::uint32_t count = 0;
                for (const auto& o : offsets) {
                    const std::int64_t x = i + o[0];
                    const std::int64_t y = j + o[1];
                    if (x < 0 || x >= w || y < 0 || y >= h) continue;
                    const auto neighbour = static_cast<std::size_t>(y * w + x);
                    if (usable[neighbour] == 0) continue;
                    for (std::size_t c = 0; c < 3; ++c) sum[c] += means[3 * neighbour + c];
                    ++count;
                }
                if (count == 0) continue;
                for (std::size_t c = 0; c < 3; ++c) means[3 * cell + c] = sum[c] / static_cast<float>(count);
                next[cell] = 1;
                changed = true;
            }
        }
        if (!changed) return;
        usable = std::move(next);
    }
}

std::vector<float> blur(std::span<const float> rgb, std::uint32_t grid_width, std::uint32_t grid_height) {
    constexpr int radius = 5;
    std::array<float, 2 * radius + 1> weights{};
    float total = 0.0f;
    for (int k = -radius; k <= radius; ++k) {
        // sigma = 1.5 cells: 2 * sigma^2 = 4.5
        const float w = std::exp(-static_cast<float>(k * k) / (2.0f * 1.5f * 1.5f));
        weights[static_cast<std::size_t>(k + radius)] = w;
        total += w;
    }
    for (float& w : weights) w /= total;

    const auto w = static_cast<std::int64_t>(grid_width);
    const auto h = static_cast<std::int64_t>(grid_height);
    // One pass of the kernel along rows (`rows`) or along columns; positions
    // beyond the grid take the edge cell.
    const auto pass = [&](std::span<const float> in, bool rows) {
        std::vector<float> out(in.size());
        for (std::int64_t j = 0; j < h; ++j) {
            for (std::int64_t i = 0; i < w; ++i) {
                for (std::size_t c = 0; c < 3; ++c) {
                    float s = 0.0f;
                    for (int k = -radius; k <= radius; ++k) {
                        const std::int64_t x = rows ? std::clamp<std::int64_t>(i + k, 0, w - 1) : i;
                        const std::int64_t y = rows ? j : std::clamp<std::int64_t>(j + k, 0, h - 1);
                        s += weights[static_cast<std::size_t>(k + radius)] *
                             in[3 * static_cast<std::size_t>(y * w + x) + c];
                    }
                    out[3 * static_cast<std::size_t>(j * w + i) + c] = s;
                }
            }
        }
        return out;
    };
    const std::vector<float> across = pass(rgb, true);
    return pass(across, false);
}

std::expected<FlatField, FlatFieldError> FlatField::from_blank(const image::Image& shot) {
    auto m = measure(shot);
    if (!m) return std::unexpected(m.error());
    // Written so that a NaN figure is refused too.
    if (!(m->coverage >= 0.5f && m->light_rms <= 0.05f && m->color_rms <= 0.03f)) {
        return std::unexpected(FlatFieldError::NotBlank);
    }

    const std::uint32_t gw = m->grid_width;
    const std::uint32_t gh = m->grid_height;
    refill(m->means, std::move(m->usable), gw, gh);
    const std::vector<float> smooth = blur(m->means, gw, gh);

    // Each channel is lifted to its own brightest cell, so colour differences
    // across the frame even out too, but not the light's overall colour.
    const std::size_t cells = std::size_t{gw} * gh;
    float top[3] = {0.0f, 0.0f, 0.0f};
    for (std::size_t k = 0; k < cells; ++k) {
        for (std::size_t c = 0; c < 3; ++c) top[c] = num::fmax(top[c], smooth[3 * k + c]);
    }
    FlatField f;
    f.gains.resize(3 * cells);
    for (std::size_t k = 0; k < cells; ++k) {
        for (std::size_t c = 0; c < 3; ++c) {
            const float g = num::clamp(top[c] / num::fmax(smooth[3 * k + c], tiny), 1.0f, 4.0f);
            // Gains must be finite: a shot whose values overflow to infinity
            // cannot be measured.
            if (std::isnan(g)) return std::unexpected(FlatFieldError::NotBlank);
            f.gains[3 * k + c] = g;
        }
    }
    f.source_width = shot.width;
    f.source_height = shot.height;
    f.grid_width = gw;
    f.grid_height = gh;
    return f;
}

std::expected<BlankFigures, FlatFieldError> FlatField::inspect(const image::Image& shot) {
    const auto m = measure(shot);
    if (!m) return std::unexpected(m.error());
    return BlankFigures{m->coverage, m->light_rms, m->color_rms};
}

}  // namespace corvel_engine::flat_field
