/*
 * Sharpens an image in place by working on its brightness alone. `SharpenOp::make` turns the
 * slider values into a normalised half kernel, a detail factor and an edge knee, and
 * `sharpen_with` runs four row-parallel passes with that record. They fill P with brightness, A
 * with P blurred along rows, B with A blurred down columns, and then scale the pixels from P and
 * B. Each pass reads planes an earlier one filled, neighbouring rows included, so their order is
 * fixed.
 */
#include "engine/sharpen/sharpen_op.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::sharpen {

namespace {

// The weights sum to 1, so a grey pixel's luma is its own channel value.
constexpr float luma_r = 0.2627f, luma_g = 0.678f, luma_b = 0.0593f;

// Left unfilled: each pass writes its whole plane, and the first writes then
// land on the pool's threads instead of one thread zero-filling up front.
std::unique_ptr<float[]> new_plane(std::size_t count) {
    return std::make_unique_for_overwrite<float[]>(count);
}

// An index moved by `offset` and held within 0..last: beyond the edges the
// edge pixel repeats.
std::size_t clamped(std::size_t i, std::ptrdiff_t offset, std::size_t last) {
    // Signed arithmetic lets a step past the start go negative instead of wrapping: i = 1 with
    // offset -3 gives -2, which is held at 0.
    const auto j = static_cast<std::ptrdiff_t>(i) + offset;
    if (j < 0) return 0;
    return std::min(static_cast<std::size_t>(j), last);
}

// One row blurred along its length: out[x] = w0 in[x] + sum_k (in[x-k] + in[x+k]) wk.
void blur_row(const float* in, float* out, std::size_t width, const std::vector<float>& weights) {
    // Needs width >= 1, or this subtraction wraps. `in` and `out` must be separate buffers,
    // because neighbours of x are still read after out[x] is written.
    const std::size_t last = width - 1;
    for (std::size_t x = 0; x < width; ++x) out[x] = weights[0] * in[x];
    for (std::size_t k = 1; k < weights.size(); ++k) {
        const float wk = weights[k];
        const auto off = static_cast<std::ptrdiff_t>(k);
        // Away from the ends no index needs holding; the sum is the same.
        const std::size_t lo = std::min(k, width);
        const std::size_t hi = width > k ? width - k : 0;
        for (std::size_t x = 0; x < lo; ++x) out[x] += (in[clamped(x, -off, last)] + in[clamped(x, off, last)]) * wk;
        for (std::size_t x = lo; x < hi; ++x) out[x] += (in[x - k] + in[x + k]) * wk;
        // Starting at max(lo, hi) keeps a short row from adding a tap twice. Width 10 with k = 3
        // gives lo 3 and hi 7; width 4 with k = 3 gives lo 3 and hi 1, so the middle loop is empty
        // and this one takes x = 3 only.
        for (std::size_t x = std::max(lo, hi); x < width; ++x)
            out[x] += (in[clamped(x, -off, last)] + in[clamped(x, off, last)]) * wk;
    }
}

}  // namespace

std::optional<SharpenOp> SharpenOp::make(const Sharpening& sharpening, float scale) {
    if (!(sharpening.amount > 0.0f)) return std::nullopt;
    const float r = num::fmin(num::fmax(sharpening.radius, 0.3f), 5.0f);
    const float sigma = scale * r;
    // Written so that a NaN scale also gives no operation.
    if (!(sigma >= 0.1f)) return std::nullopt;

    // Three sigma on each side hold nearly all of the Gaussian. Sigma 1 gives n = 3 and four
    // weights; sigma 6, reachable when scale is above 1, asks for 18 and is cut to 15.
    std::uint32_t n = num::saturate_cast<std::uint32_t>(std::ceil(3.0f * sigma));
    n = n == 0 ? 1 : std::min<std::uint32_t>(n, max_half_width);

    SharpenOp op;
    op.weights.resize(std::size_t{n} + 1);
    const float two_sigma2 = (sigma + sigma) * sigma;
    for (std::uint32_t i = 0; i <= n; ++i) op.weights[i] = std::exp(-static_cast<float>(i * i) / two_sigma2);
    // Off-centre weights count twice because each is applied on both sides. For sigma 1 the sum is
    // 1 + 2 * (0.607 + 0.135 + 0.011) = 2.506, so the centre weight becomes 0.399. Without this
    // division a flat area would blur to another level and pass for detail.
    float half = 0.0f;
    for (std::uint32_t i = 1; i <= n; ++i) half += op.weights[i];
    const float sum = op.weights[0] + (half + half);
    for (float& w : op.weights) w /= sum;

    op.detail = num::fmin(sharpening.amount, 150.0f) / 100.0f;
    op.knee = num::fmin(num::fmax(sharpening.masking, 0.0f), 100.0f) / 100.0f * 0.06f;
    return op;
}

float brightness(float r, float g, float b) {
    // Negative luma is held at 0 because a negative base with a fractional exponent gives NaN.
    return std::pow(num::fmax((luma_r * r + luma_g * g) + luma_b * b, 0.0f), SHARP_INV_GAMMA);
}

std::expected<void, SharpenError> sharpen(image::Image& image, const SharpenOp& op) {
    return detail::sharpen_with(image, op, new_plane);
}

namespace detail {

std::expected<void, SharpenError> sharpen_with(image::Image& image, const SharpenOp& op, PlaneAllocator allocate) {
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    if (width == 0 || height == 0 || op.weights.empty()) return {};

    // Brightness P, P blurred across the rows A, and A blurred down the columns B.
    std::unique_ptr<float[]> plane_p, plane_a, plane_b;
    // All three planes are made before the first write to the pixels, which is what keeps the
    // image unchanged on failure.
    try {
        const std::size_t count = width * height;
        plane_p = allocate(count);
        plane_a = allocate(count);
        plane_b = allocate(count);
    } catch (const std::bad_alloc&) {
        return std::unexpected(
            SharpenError{fmt::format("not enough memory to sharpen the {} x {} picture", width, height)});
    }

    float* const pixels = image.data.data();
    float* const p = plane_p.get();
    float* const a = plane_a.get();
    float* const b = plane_b.get();
    const std::size_t last_row = height - 1;
    const std::size_t last_col = width - 1;

    parallel::for_rows(height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            const float* px = pixels + y * width * 3;
            float* row = p + y * width;
            for (std::size_t x = 0; x < width; ++x) row[x] = brightness(px[3 * x], px[3 * x + 1], px[3 * x + 2]);
        }
    });

    parallel::for_rows(height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) blur_row(p + y * width, a + y * width, width, op.weights);
    });

    // Each tap adds two whole rows of A, so memory is read along rows even though the blur runs
    // down columns.
    parallel::for_rows(height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            float* out = b + y * width;
            const float* centre = a + y * width;
            for (std::size_t x = 0; x < width; ++x) out[x] = op.weights[0] * centre[x];
            for (std::size_t k = 1; k < op.weights.size(); ++k) {
                const auto off = static_cast<std::ptrdiff_t>(k);
                const float* up = a + clamped(y, -off, last_row) * width;
                const float* down = a + clamped(y, off, last_row) * width;
                const float wk = op.weights[k];
                for (std::size_t x = 0; x < width; ++x) out[x] += (up[x] + down[x]) * wk;
            }
        }
    });

    const float knee2 = op.knee * op.knee;
    parallel::for_rows(height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            float* px = pixels + y * width * 3;
            const float* bright = p + y * width;
            const float* blur = b + y * width;
            const float* blur_up = b + clamped(y, -1, last_row) * width;
            const float* blur_down = b + clamped(y, 1, last_row) * width;
            for (std::size_t x = 0; x < width; ++x) {
                const float yv = bright[x];
                // Skipping dark pixels also keeps the division by yv below away from zero.
                if (!(yv > black_level)) continue;
                // Central difference over two pixels, hence the half. In the first and last column
                // one side repeats the edge pixel.
                const float gx = (blur[clamped(x, 1, last_col)] - blur[clamped(x, -1, last_col)]) * 0.5f;
                const float gy = (blur_down[x] - blur_up[x]) * 0.5f;
                const float g2 = gx * gx + gy * gy;
                // A gradient equal to the knee gives a mask of 0.5, and steeper ones approach 1.
                // Zero knee is handled apart, since a flat area would otherwise give 0 / 0.
                const float mask = op.knee <= 0.0f ? 1.0f : g2 / (g2 + knee2);
                const float s = num::fmax(mask * ((yv - blur[x]) * op.detail) + yv, 0.0f);
                // The ratio is in display gamma, the pixels are linear: a brightness raised by 1.1
                // multiplies the channels by 1.1^2.2, about 1.23.
                const float f = std::pow(s / yv, SHARP_GAMMA);
                px[3 * x] *= f;
                px[3 * x + 1] *= f;
                px[3 * x + 2] *= f;
            }
        }
    });
    return {};
}

}  // namespace detail

}  // namespace corvel_engine::sharpen
