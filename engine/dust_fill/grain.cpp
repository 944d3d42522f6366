/*
 * Makes the filled region as grainy as its surroundings. `grain_residuals` splits the fine texture
 * from the smooth tone once the membrane is in place, `Grain::measure` reduces the residuals of a
 * stretch of cells outside the fill to a channel covariance and a grain size, `Grain::noise`
 * synthesises noise with those properties, and `add_grain` adds it to the log planes. The steps
 * share the band's cell order, so an index means the same pixel in each plane. Measuring and
 * synthesis remove the same sigma-2 blur, which keeps their strengths comparable.
 */
#include "engine/dust_fill/grain.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <cmath>
#include <span>

#include "engine/core/numeric.hpp"
#include "engine/dust_fill/filters.hpp"

namespace corvel_engine::dust_fill {

namespace {

constexpr float residual_sigma = 2.0f;  // the blur the residuals are taken against
// `fill_spot` measures out to ring grow + 10, so a smaller value here would leave part of its
// sample without a blur to subtract.
constexpr std::int32_t residual_rings = 10;
constexpr std::size_t min_samples = 24;
constexpr std::size_t min_inliers = 16;

// Lag-one correlation of blurred white noise against the blur's sigma 0.0, 0.1 ... 2.5.
constexpr std::array<float, 26> rho_table{
    -0.05752f, -0.05471f, -0.05341f, -0.05077f, 0.01851f, 0.16685f, 0.33407f, 0.46230f, 0.55319f,
    0.61824f,  0.66516f,  0.70429f,  0.73281f,  0.76026f, 0.78596f, 0.80098f, 0.81918f, 0.83192f,
    0.84526f,  0.85670f,  0.86614f,  0.87486f,  0.88331f, 0.89380f, 0.89688f, 0.90406f};
// Paired with `rho_table` by index; `grain_size` relies on both having equal length and on the
// correlations rising.
constexpr std::array<float, 26> size_table{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f,
                                           0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f,
                                           1.8f, 1.9f, 2.0f, 2.1f, 2.2f, 2.3f, 2.4f, 2.5f};

constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t channel_step = 0xD1B54A32D192ED03ull;
constexpr float tau = 6.2831855f;  // 2 pi in single precision

// The output function of splitmix64.
std::uint64_t mix(std::uint64_t z) {
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    return z;
}

// The top 24 bits as a number between 0 and 1, away from 0.
float unit(std::uint64_t z) {
    // The half step makes the smallest result 2^-25, so the logarithm in `Grain::noise` stays
    // finite.
    return static_cast<float>((static_cast<double>(z >> 40) + 0.5) * 0x1p-24);
}

// The standard deviation of unit white noise after a blur of `size` and the
// removal of its sigma-2 blur, from the impulse response of the same pair.
float noise_norm(float size, std::int64_t r) {
    // The impulse spreads by at most r cells in the first blur and 6 in the second, and the centre
    // lies r + 14 cells from each edge, so no edge value is repeated into the sum. For size 1, r
    // is 3, the grid is 35 wide and the response reaches 9 cells of the 17 available.
    const auto m = static_cast<std::size_t>(2 * r + 29);
    std::vector<float> grid(m * m, 0.0f);
    const auto centre = static_cast<std::size_t>(r + 14);
    grid[centre * m + centre] = 1.0f;
    const std::vector<float> k1 = gaussian(grid, m, m, size);
    const std::vector<float> k2 = gaussian(k1, m, m, residual_sigma);
    float sum = 0.0f;
    for (std::size_t i = 0; i < k1.size(); ++i) {
        const float d = k1[i] - k2[i];
        sum += d * d;
    }
    return num::fmax(std::sqrt(sum), 1e-9f);
}

}  // namespace

Planes grain_residuals(const Band& band, const Planes& log, std::int32_t grow) {
    Planes out;
    // Saturates instead of adding, because signed overflow is undefined.
    const std::int32_t reach = grow > std::numeric_limits<std::int32_t>::max() - residual_rings
                                   ? std::numeric_limits<std::int32_t>::max()
                                   : grow + residual_rings;
    for (std::size_t c = 0; c < 3; ++c) {
        // The blur is 0 beyond `reach`, so residuals out there are just the log values and must
        // not be used as grain.
        const std::vector<float> smooth = band.blur(log[c], reach, residual_sigma);
        out[c].resize(log[c].size());
        for (std::size_t i = 0; i < log[c].size(); ++i) out[c][i] = log[c][i] - smooth[i];
    }
    return out;
}

float grain_size(float rho) {
    if (rho <= rho_table.front()) return size_table.front();
    if (rho > rho_table.back()) return size_table.back();
    // Linear interpolation in the first interval whose upper end reaches rho. For rho = 0.25 that
    // is 0.16685 to 0.33407, giving 0.5 + 0.1 x 0.08315 / 0.16722, about 0.55.
    for (std::size_t k = 1; k < rho_table.size(); ++k) {
        if (rho <= rho_table[k]) {
            return size_table[k - 1] +
                   (size_table[k] - size_table[k - 1]) * (rho - rho_table[k - 1]) / (rho_table[k] - rho_table[k - 1]);
        }
    }
    return size_table.front();  // a correlation that is not a number
}

// `lo` and `hi` are band indices, not rings. `fill_spot` passes the cells of rings grow + 4 to
// grow + 10, which leaves a gap of three rings next to the fill.
std::optional<Grain> Grain::measure(const Band& band, const Planes& residuals, std::size_t lo, std::size_t hi) {
    if (hi <= lo || hi - lo < min_samples) return std::nullopt;
    for (const auto& r : residuals) {
        if (r.size() < hi || r.size() != band.cells.size()) return std::nullopt;
    }

    // Robust centre and strength per channel.
    std::array<Robust, 3> robust{};
    bool textured = false;
    for (std::size_t c = 0; c < 3; ++c) {
        const auto rb = median_mad(std::span<const float>(residuals[c]).subspan(lo, hi - lo));
        if (!rb) return std::nullopt;
        robust[c] = *rb;
        if (rb->sigma >= 1e-6f) textured = true;
    }
    // With all three channels flat there is no grain to copy, and the caller keeps the plain
    // membrane.
    if (!textured) return std::nullopt;

    // Inliers: within three robust sigmas in every channel.
    std::vector<std::size_t> inliers;
    for (std::size_t i = lo; i < hi; ++i) {
        bool in = true;
        // The floor on sigma matters for a flat channel: with sigma 0 the strict comparison would
        // reject even a cell exactly at the median, and one flat channel would empty the whole
        // list.
        for (std::size_t c = 0; c < 3; ++c) {
            in = in && std::fabs(residuals[c][i] - robust[c].median) < 3.0f * num::fmax(robust[c].sigma, 1e-6f);
        }
        if (in) inliers.push_back(i);
    }
    if (inliers.size() < min_inliers) return std::nullopt;
    const auto n = static_cast<float>(inliers.size());

    std::array<float, 3> mean{}, sd{};
    for (std::size_t c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (const std::size_t i : inliers) sum += residuals[c][i];
        mean[c] = sum / n;
        float sq = 0.0f;
        for (const std::size_t i : inliers) {
            const float d = residuals[c][i] - mean[c];
            sq += d * d;
        }
        sd[c] = std::sqrt(sq / n);
    }

    // Correlations from the inliers, strengths from the robust sigmas.
    Grain g;
    for (std::size_t c = 0; c < 3; ++c) {
        g.cov[c][c] = 1.0f * robust[c].sigma * robust[c].sigma;
        for (std::size_t d = 0; d < c; ++d) {
            float rho = 0.0f;
            // A channel without spread counts as uncorrelated, which avoids dividing by zero.
            if (sd[c] > 1e-9f && sd[d] > 1e-9f) {
                float sum = 0.0f;
                for (const std::size_t i : inliers)
                    sum += (residuals[c][i] - mean[c]) * (residuals[d][i] - mean[d]);
                rho = (sum / n) / (sd[c] * sd[d]);
            }
            // Rounding can carry rho slightly past 1, hence the clamp. With rho 0.5 and sigmas
            // 0.02 and 0.04 the covariance is 0.0004.
            g.cov[c][d] = num::clamp(rho, -1.0f, 1.0f) * robust[c].sigma * robust[d].sigma;
            g.cov[d][c] = g.cov[c][d];
        }
    }

    // Lag-one correlation of the channel mean between inlier neighbours.
    std::vector<float> level(inliers.size());
    float level_sum = 0.0f;
    for (std::size_t k = 0; k < inliers.size(); ++k) {
        const std::size_t i = inliers[k];
        level[k] = (residuals[0][i] + residuals[1][i] + residuals[2][i]) / 3.0f;
        level_sum += level[k];
    }
    const float mu = level_sum / n;
    // Spread back over band indices, so that a neighbour found by `band.index` can be looked up
    // directly.
    std::vector<float> centred(band.cells.size(), 0.0f);
    std::vector<bool> marked(band.cells.size(), false);
    for (std::size_t k = 0; k < inliers.size(); ++k) {
        centred[inliers[k]] = level[k] - mu;
        marked[inliers[k]] = true;
    }
    float lag = 0.0f, total = 0.0f;
    for (const std::size_t i : inliers) {
        const float li = centred[i];
        total += li * li;
        const Cell cell = band.cells[i];
        // Looking only right and down visits each neighbouring pair once; the factor 0.5 averages
        // the two directions.
        for (const Cell nb : {Cell{cell.x + 1, cell.y}, Cell{cell.x, cell.y + 1}}) {
            const auto j = band.index(nb.x, nb.y);
            if (j && marked[*j]) lag += 0.5f * li * centred[*j];
        }
    }
    const float rho = total > 0.0f ? lag / total : 0.0f;
    g.size = grain_size(rho);
    return g;
}

Planes Grain::noise(const Band& band, std::int32_t grow, std::size_t fill_count, float x, float y,
                    float radius) const {
    Planes out;
    const std::size_t cells = band.cells.size();
    const std::size_t n_fill = std::min(fill_count, cells);
    // The same limits as `size_table`, so r is at most 8.
    const float sz = num::clamp(size, 0.0f, 2.5f);
    const auto r = num::saturate_cast<std::int64_t>(std::ceil(3.0f * sz));
    const float norm = noise_norm(sz, r);

    // The seed comes from the bits of the spot's position and radius, so the same spot repeats its
    // grain and a moved one gets another pattern.
    const std::uint64_t seed = ((std::uint64_t{std::bit_cast<std::uint32_t>(x)} << 32) +
                                std::uint64_t{std::bit_cast<std::uint32_t>(y)}) ^
                               (std::uint64_t{std::bit_cast<std::uint32_t>(radius)} << 17);
    // A kernel of half-width R reaches at most 2R four-neighbour steps, at its corner. The sigma-2
    // blur (R = 6) out to `grow` therefore needs grains for 12 more rings, and those need white
    // noise for another 2r.
    const std::size_t white_count = band.upto(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{grow} + 2 * r + 12, 0, std::numeric_limits<std::int32_t>::max())));
    const std::int32_t noise_rings = grow > std::numeric_limits<std::int32_t>::max() - 12 ? grow : grow + 12;

    Planes g;
    for (std::size_t c = 0; c < 3; ++c) {
        // Gives each channel its own stream, so the three planes start out independent.
        const std::uint64_t sc = (static_cast<std::uint64_t>(c + 1) * channel_step) ^ seed;
        std::vector<float> white(cells, 0.0f);
        for (std::size_t i = 0; i < white_count; ++i) {
            // Hashing the image coordinates ties a value to its pixel, not to its place in the
            // growth order. The 32-bit cast first keeps x and y in separate halves of the word.
            const auto px = static_cast<std::uint64_t>(static_cast<std::uint32_t>(band.cells[i].x));
            const auto py = static_cast<std::uint64_t>(static_cast<std::uint32_t>(band.cells[i].y));
            const std::uint64_t h = (((px << 32) | py) * golden) ^ sc;
            // Box-Muller on the first two outputs of splitmix64 started at h.
            const float a = unit(mix(h + golden));
            const float b = unit(mix(h + 2 * golden));
            white[i] = std::sqrt(-2.0f * std::log(a)) * std::cos(tau * b);
        }
        const std::vector<float> grains = band.blur(white, noise_rings, sz);
        const std::vector<float> low = band.blur(grains, grow, residual_sigma);
        g[c].resize(n_fill);
        // Subtracting the blur repeats what was done to the measured residuals, and `norm` brings
        // the result to about unit deviation, ready for the covariance.
        for (std::size_t i = 0; i < n_fill; ++i) g[c][i] = (grains[i] - low[i]) / norm;
    }

    // Colour: the floored Cholesky factor of the covariance.
    const auto& cv = cov;
    // Pairwise correlations scaled by robust sigmas need not form a valid covariance, so the
    // floors keep each square root real. For variances 0.0004 and 0.0016 with covariance 0.0004,
    // l00 is 0.02, l10 is 0.02 and l11 is about 0.0346.
    const float l00 = std::sqrt(num::fmax(cv[0][0], 0.001f * cv[0][0] + 1e-12f));
    const float l10 = cv[1][0] / num::fmax(l00, 1e-9f);
    const float l11 = std::sqrt(num::fmax(cv[1][1] - l10 * l10, 0.001f * cv[1][1] + 1e-12f));
    const float l20 = cv[2][0] / num::fmax(l00, 1e-9f);
    const float l21 = (cv[2][1] - l20 * l10) / num::fmax(l11, 1e-9f);
    const float l22 = std::sqrt(num::fmax(cv[2][2] - (l21 * l21 + l20 * l20), 0.001f * cv[2][2] + 1e-12f));
    for (auto& plane : out) plane.resize(n_fill);
    for (std::size_t i = 0; i < n_fill; ++i) {
        out[0][i] = l00 * g[0][i];
        out[1][i] = l10 * g[0][i] + l11 * g[1][i];
        out[2][i] = l20 * g[0][i] + l21 * g[1][i] + l22 * g[2][i];
    }
    return out;
}

// Expects `residuals` taken after the membrane and before any grain, as their variance inside the
// fill decides how much noise is still lacking.
void add_grain(Planes& log, const Planes& residuals, const Grain& grain, const Planes& noise, std::size_t fill_count) {
    for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t n = std::min({fill_count, log[c].size(), residuals[c].size(), noise[c].size()});
        // Sample variance of what the membrane already carries.
        double sum = 0.0, sq = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = residuals[c][i];
            sum += v;
            sq += v * v;
        }
        double var = 0.0;
        if (n >= 2) {
            const auto dn = static_cast<double>(n);
            // Rounding can make the difference slightly negative for a nearly constant channel.
            var = std::max((sq - sum * sum / dn) / (dn - 1.0), 0.0);
        }
        const auto e = static_cast<float>(var);
        // Independent variances add, so k solves e + k^2 x cov = cov. With cov 0.0004 and e
        // 0.0001, k is sqrt(0.75), about 0.87; once e reaches cov, nothing is added.
        const float k = std::sqrt(num::clamp(1.0f - e / num::fmax(grain.cov[c][c], 1e-12f), 0.0f, 1.0f));
        for (std::size_t i = 0; i < n; ++i) log[c][i] += k * noise[c][i];
    }
}

}  // namespace corvel_engine::dust_fill
