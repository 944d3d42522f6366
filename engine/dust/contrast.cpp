#include "engine/dust/contrast.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/numeric.hpp"
#include "engine/dust/params.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::dust {

namespace {

constexpr float tau = 6.2831855f;  // 2 pi in single precision

// The mean of a pixel's three logs, the brightness the box means average.
float mean_log(const float* p) {
    return (p[0] + p[1] + p[2]) / 3.0f;
}

bool consistent(const image::Image& image) {
    const auto samples = image::sample_count(image.width, image.height);
    return samples && *samples == image.data.size();
}

// The whole pixel under (x, y), when it lies in a width x height image.
// Points left of or above the image (including NaN) are out.
std::optional<std::size_t> pixel_at(float x, float y, std::size_t width, std::size_t height) {
    if (!(x >= 0.0f) || !(y >= 0.0f)) return std::nullopt;
    const auto px = num::saturate_cast<std::size_t>(std::floor(x));
    const auto py = num::saturate_cast<std::size_t>(std::floor(y));
    if (px >= width || py >= height) return std::nullopt;
    return py * width + px;
}

// lo + r + 1, held to `limit` without overflowing.
std::size_t window_end(std::size_t at, std::size_t r, std::size_t limit) {
    return r >= limit - at ? limit : at + r + 1;
}

}  // namespace

float log_value(float v) {
    return std::log(num::fmax(v, 0.00001f));
}

namespace {

// The contrast image over a log image of w x h pixels, which it takes over.
ContrastImages contrast_of_logs(std::vector<float> log_image, std::size_t w, std::size_t h, std::size_t radius) {
    ContrastImages out;
    out.log = std::move(log_image);

    // Integral image of the mean logs, (w + 1) x (h + 1) with a zero first
    // row and column, built row by row: row j + 1 is row j plus the running
    // sum along image row j. Only the rows the current box reaches are kept,
    // in a ring of 2 radius + 2 rows; the values are those of the full table.
    const std::size_t stride = w + 1;
    const std::size_t ring_rows = radius >= h ? h + 1 : std::min(2 * radius + 2, h + 1);
    std::vector<double> ring(ring_rows * stride, 0.0);
    std::size_t built = 0;  // integral rows 0..built are in the ring
    const auto row_of = [&](std::size_t j) { return ring.data() + (j % ring_rows) * stride; };
    const auto build_next = [&] {
        const double* above = row_of(built);
        ++built;
        double* row = row_of(built);
        const float* logs = out.log.data() + (built - 1) * w * 3;
        double run = 0.0;
        row[0] = 0.0;
        for (std::size_t x = 0; x < w; ++x) {
            run += static_cast<double>(mean_log(logs + 3 * x));
            row[x + 1] = above[x + 1] + run;
        }
    };

    out.contrast.resize(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::size_t ya = y > radius ? y - radius : 0;
        const std::size_t yb = window_end(y, radius, h);
        while (built < yb) build_next();
        const double* top = row_of(ya);
        const double* bottom = row_of(yb);
        const float* logs = out.log.data() + y * w * 3;
        float* contrast = out.contrast.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t xa = x > radius ? x - radius : 0;
            const std::size_t xb = window_end(x, radius, w);
            const double sum = bottom[xb] - top[xb] - bottom[xa] + top[xa];
            const auto count = static_cast<double>((xb - xa) * (yb - ya));
            const auto box_mean = static_cast<float>(sum / count);
            contrast[x] = box_mean - mean_log(logs + 3 * x);
        }
    }
    return out;
}

}  // namespace

ContrastImages local_contrast(const image::Image& image, std::size_t radius) {
    if (!consistent(image) || image.width == 0 || image.height == 0) return {};
    std::vector<float> logs(image.data.size());
    std::transform(image.data.begin(), image.data.end(), logs.begin(), log_value);
    return contrast_of_logs(std::move(logs), image.width, image.height, radius);
}

std::optional<SearchContext> SearchContext::make(const DustParams& params, const image::Image& image) {
    if (!consistent(image)) return std::nullopt;
    const std::uint32_t edge = std::max(params.work_size, 1u);
    ContrastImages images;
    std::size_t w = image.width, h = image.height;
    if (std::max(image.width, image.height) > edge) {
        const image::Image reduced = image.downscale_to(edge);
        w = reduced.width;
        h = reduced.height;
        if (w < 32 || h < 32) return std::nullopt;
        std::vector<float> logs(reduced.data.size());
        std::transform(reduced.data.begin(), reduced.data.end(), logs.begin(),
                       [](float v) { return log_value(v); });
        images = contrast_of_logs(std::move(logs), w, h, params.contrast_radius);
    } else {
        if (w < 32 || h < 32) return std::nullopt;
        images = local_contrast(image, params.contrast_radius);
    }

    SearchContext ctx;
    ctx.contrast = std::move(images.contrast);
    ctx.log = std::move(images.log);
    ctx.width = w;
    ctx.height = h;
    ctx.contrast_radius = params.contrast_radius;
    ctx.work_size = params.work_size;
    return ctx;
}

float noise(const DustParams& params, std::span<const float> contrast, std::size_t width, PixelRect rect) {
    const std::size_t b = params.noise_block;
    const std::size_t height = width == 0 ? 0 : contrast.size() / width;
    rect.x1 = std::min(rect.x1, width);
    rect.y1 = std::min(rect.y1, height);
    // Origins run while less than the far edge minus a block, so every block
    // lies wholly inside the rectangle. A block of side 0 holds nothing.
    const std::size_t x_end = rect.x1 > b ? rect.x1 - b : 0;
    const std::size_t y_end = rect.y1 > b ? rect.y1 - b : 0;
    std::vector<float> medians;
    std::vector<float> samples;
    if (b > 0) {
        for (std::size_t by = rect.y0; by < y_end; by += b) {
            for (std::size_t bx = rect.x0; bx < x_end; bx += b) {
                samples.clear();
                for (std::size_t y = by; y < by + b; y += 2) {
                    const float* row = contrast.data() + y * width;
                    for (std::size_t x = bx; x < bx + b; x += 2) samples.push_back(std::fabs(row[x]));
                }
                const auto mid = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
                std::nth_element(samples.begin(), mid, samples.end(), num::total_less<float>);
                medians.push_back(*mid);
            }
        }
    }
    if (medians.empty()) return params.noise_fallback;
    // A quantile divisor of 0 or 1 would point past the end; the largest
    // median is the nearest meaning.
    const std::size_t q = std::max<std::size_t>(params.noise_quantile, 1);
    const std::size_t at = std::min(medians.size() / q, medians.size() - 1);
    const auto pick = medians.begin() + static_cast<std::ptrdiff_t>(at);
    std::nth_element(medians.begin(), pick, medians.end(), num::total_less<float>);
    // 1.4826 turns a median absolute deviation into a standard deviation.
    return num::fmax(1.4826f * *pick, params.noise_floor);
}

std::array<float, 3> channel_drops(std::span<const std::size_t> pixels, std::span<const float> log, std::size_t width,
                                   float cx, float cy, float r, float ring_gap, std::size_t count, float sign) {
    const std::size_t height = width == 0 ? 0 : log.size() / 3 / width;
    std::array<float, 3> inside{};
    for (const std::size_t i : pixels) {
        if (i >= width * height) continue;
        for (std::size_t c = 0; c < 3; ++c) inside[c] += log[3 * i + c];
    }
    const auto n = static_cast<float>(count);
    for (float& v : inside) v /= n;

    std::array<float, 3> ring{};
    std::size_t used = 0;
    const float dist = r + ring_gap;
    for (int k = 0; k < 16; ++k) {
        const float a = static_cast<float>(k) * tau / 16.0f;
        const auto at = pixel_at(cx + dist * std::cos(a), cy + dist * std::sin(a), width, height);
        if (!at) continue;
        for (std::size_t c = 0; c < 3; ++c) ring[c] += log[3 * *at + c];
        ++used;
    }
    const float divisor = used < 2 ? 1.0f : static_cast<float>(used);
    std::array<float, 3> drops{};
    for (std::size_t c = 0; c < 3; ++c) drops[c] = (ring[c] / divisor - inside[c]) * sign;
    return drops;
}

Busyness busyness(std::span<const float> contrast, std::size_t width, std::size_t height, const DustParams& params,
                  float cx, float cy, float r) {
    height = std::min(height, width == 0 ? 0 : contrast.size() / width);
    float total = 0.0f;
    std::size_t samples = 0;
    std::vector<float> ring;
    for (const float gap : params.busy_rings) {
        const float radius = r + gap;
        const auto points = num::saturate_cast<std::size_t>(num::clamp(radius * 1.5f, 16.0f, 96.0f));
        ring.clear();
        for (std::size_t j = 0; j < points; ++j) {
            const float a = static_cast<float>(j) * tau / static_cast<float>(points);
            const auto at = pixel_at(cx + radius * std::cos(a), cy + radius * std::sin(a), width, height);
            if (at) ring.push_back(contrast[*at]);
        }
        if (ring.empty()) continue;
        float sum = 0.0f;
        for (const float s : ring) sum += s;
        const float mean = sum / static_cast<float>(ring.size());
        float spread = 0.0f;
        for (const float s : ring) spread += std::fabs(s - mean);
        total += spread;
        samples += ring.size();
    }
    // The mean absolute deviation of a normal spread is 0.8 of its standard
    // deviation: dividing by 0.8 puts busyness on the scale of the noise.
    const float divisor = samples == 0 ? 1.0f : static_cast<float>(samples);
    return {total / divisor / 0.8f, samples};
}

EdgeWidth edge_width(std::span<const float> log, std::size_t width, std::size_t height, float cx, float cy, float r,
                     float reach) {
    height = std::min(height, width == 0 ? 0 : log.size() / 3 / width);
    const std::size_t n = std::max<std::size_t>(num::saturate_cast<std::size_t>(std::floor(2.0f * (r + reach))), 8);
    // Radial profile of mean logs every half pixel, each step the mean over
    // 16 directions of the points inside the image.
    std::vector<float> p(n + 1);
    for (std::size_t k = 0; k <= n; ++k) {
        const float dist = static_cast<float>(k) * 0.5f;
        float sum = 0.0f;
        std::size_t used = 0;
        for (int j = 0; j < 16; ++j) {
            const float a = static_cast<float>(j) * tau / 16.0f;
            const auto at = pixel_at(cx + dist * std::cos(a), cy + dist * std::sin(a), width, height);
            if (!at) continue;
            sum += mean_log(log.data() + 3 * *at);
            ++used;
        }
        p[k] = sum / (used < 2 ? 1.0f : static_cast<float>(used));
    }

    const float e = p[0];
    const float rise = (p[n - 2] + p[n - 1] + p[n]) / 3.0f - e;
    if (!(std::fabs(rise) >= 0.0001f)) return {};
    // Position in pixels where the profile first passes `level`.
    const auto crossing = [&](float level) -> std::optional<float> {
        for (std::size_t k = 1; k <= n; ++k) {
            if (p[k - 1] == p[k]) continue;
            if ((p[k] - level) * (p[k - 1] - level) <= 0.0f)
                return ((level - p[k - 1]) / (p[k] - p[k - 1]) + static_cast<float>(k - 1)) * 0.5f;
        }
        return std::nullopt;
    };
    const auto high = crossing(e + 0.8f * rise);
    if (!high) return {};
    const auto low = crossing(e + 0.2f * rise);
    if (!low) return {};
    return {true, *high - *low};
}

}  // namespace corvel_engine::dust
