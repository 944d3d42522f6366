/*
 * Computes the vignette and grain for one pixel at a time, then runs that over an image.
 * `EffectsOp::make` turns slider values into coefficients, and `apply` derives the scale and
 * attenuation shared by all pixels before handing rows to `apply_pixel`. There the vignette comes
 * first, so the grain is weighted by the already darkened or lightened brightness. No pixel reads
 * another, so results do not depend on how the rows are divided.
 */
#include "engine/effects/effects_op.hpp"

#include <cmath>
#include <cstddef>

#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::effects {

namespace {

// The weights add up to 1, so a neutral grey's luma equals its channel value.
constexpr float luma_r = 0.2627f, luma_g = 0.678f, luma_b = 0.0593f;
constexpr float lattice_unit = LATTICE_UNIT;

float luma(const Rgb& p) {
    return (luma_r * p.r + luma_g * p.g) + luma_b * p.b;
}

// u^2 (3 - 2u) for u held within 0..1.
float smoothstep01(float u) {
    const float c = num::clamp(u, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

float vignette_factor(const EffectsOp& op, const Rgb& pixel, float x, float y, float width, float height) {
    // Position across the picture, -1..1 on both axes.
    float dx = ((x + 0.5f) / width - 0.5f) * 2.0f;
    float dy = ((y + 0.5f) / height - 0.5f) * 2.0f;
    if (op.roundness > 0.0f) {
        // Towards a circle in pixels: measure both axes on the same scale.
        const float k = std::sqrt(width / height);
        // For a 900 x 400 picture k is 1.5: at roundness 1, dx grows by 1.5 and dy shrinks by 1.5,
        // so equal pixel offsets weigh the same on both axes.
        dx *= 1.0f + (k - 1.0f) * op.roundness;
        dy *= 1.0f + (1.0f / k - 1.0f) * op.roundness;
    }
    // At the corner (1, 1) power 2 gives 1.41 but power 8 only 1.09, hence the squarer outline.
    // The small floor keeps `pow` away from a zero base.
    const float d = std::pow(std::pow(num::fmax(std::fabs(dx), 0.000001f), op.power) +
                                 std::pow(num::fmax(std::fabs(dy), 0.000001f), op.power),
                             1.0f / op.power);
    // `make` keeps the feather at 0.05 or more, so e1 - e0 is at least 0.1 and the division below
    // is defined.
    const float e0 = op.edge - op.feather;
    const float e1 = op.edge + op.feather;
    const float t = smoothstep01((d - e0) / (e1 - e0));
    if (op.amount < 0.0f) {
        const float f = std::exp2(op.amount * 2.0f * t);
        // Bright areas keep their brightness as far as `highlights` says.
        const float g = std::pow(num::fmax(luma(pixel), 0.0f), FX_INV_GAMMA);
        // Only gamma values above 0.5 are spared. With amount -1, t = 1 and highlights 1, g = 0.75
        // gives keep 0.5, and the factor rises from 0.25 to 0.625.
        const float keep = op.highlights * smoothstep01((g - 0.5f) * 2.0f);
        return f + (1.0f - f) * keep;
    }
    return std::exp2(op.amount * 1.5f * t);
}

}  // namespace

std::optional<EffectsOp> EffectsOp::make(const Vignette& vignette, const Grain& grain) {
    if (vignette.amount == 0.0f && !(grain.amount > 0.0f)) return std::nullopt;
    EffectsOp op;
    op.amount = num::clamp(vignette.amount, -100.0f, 100.0f) / 100.0f;
    op.edge = 0.35f + num::clamp(vignette.midpoint, 0.0f, 100.0f) / 100.0f;
    op.feather = 0.05f + 0.6f * num::clamp(vignette.feather, 0.0f, 100.0f) / 100.0f;
    op.roundness = num::clamp(vignette.roundness, -100.0f, 100.0f) / 100.0f;
    // Negative roundness raises the exponent, up to 8 at -1; positive roundness leaves it at 2 and
    // acts through the axis scaling in `vignette_factor`.
    op.power = op.roundness < 0.0f ? 2.0f - 6.0f * op.roundness : 2.0f;
    op.highlights = num::clamp(vignette.highlights, 0.0f, 100.0f) / 100.0f;
    op.strength = 0.13f * num::clamp(grain.amount, 0.0f, 100.0f) / 100.0f;
    // The divisor is the cell's width in full-resolution pixels, 0.75 to 4: size 25 gives 1.5625
    // pixels, or 0.64 cells per pixel.
    op.cells = 1.0f / (0.75f + 3.25f * num::clamp(grain.size, 0.0f, 100.0f) / 100.0f);
    op.fine = num::clamp(grain.roughness, 0.0f, 100.0f) / 100.0f;
    // Independent octaves add in variance, so the sum is divided by the root of 1 + fine^2; at
    // fine = 1 the norm falls from 1.17 to about 0.83.
    op.norm = 1.17f / std::sqrt(1.0f + op.fine * op.fine);
    return op;
}

void EffectsOp::apply_pixel(Rgb& pixel, float x, float y, float width, float height, float s, float attenuation) const {
    if (amount != 0.0f) {
        const float factor = vignette_factor(*this, pixel, x, y, width, height);
        pixel.r *= factor;
        pixel.g *= factor;
        pixel.b *= factor;
    }
    if (strength > 0.0f) {
        const float yv = luma(pixel);
        // Nearly black pixels get no grain, since g is a divisor below; the negated test also
        // turns away NaN.
        if (!(yv > 0.00001f)) return;
        const float g = std::pow(yv, FX_INV_GAMMA);
        // Pixel centres are scaled to full-resolution units: at s = 4, column 10 samples position
        // 42.
        const float n = noise((x + 0.5f) * s, (y + 0.5f) * s);
        // Full strength in the mid-tones, a fifth in deep shadows and highlights.
        const float mid = 0.2f + 0.8f * num::clamp(4.0f * g * (1.0f - g), 0.0f, 1.0f);
        // The floor at 0 keeps the base of the next `pow` from going negative, which would give
        // NaN.
        const float grained = num::fmax(g + strength * mid * n * attenuation, 0.0f);
        // Raising the gamma ratio to 2.2 makes it a linear factor: 0.5 grained to 0.55 gives
        // 1.1^2.2, about 1.23. One factor for all channels preserves their ratios.
        const float f = std::pow(grained / g, FX_GAMMA);
        pixel.r *= f;
        pixel.g *= f;
        pixel.b *= f;
    }
}

float EffectsOp::noise(float x, float y) const {
    const float qx = x * cells;
    const float qy = y * cells;
    // Different seeds keep the octaves from drawing the same corner values.
    const float coarse = value_noise(qx, qy, 1);
    const float fine_octave = value_noise(qx * GRAIN_FINE, qy * GRAIN_FINE, 2);
    return (coarse + fine * fine_octave) * norm;
}

float lattice(std::uint32_t ix, std::uint32_t iy, std::uint32_t seed) {
    // Unsigned arithmetic wraps at 32 bits, as the hash needs.
    std::uint32_t h = (ix * HASH_X) ^ (iy * HASH_Y) ^ (seed * HASH_SEED);
    // Multiplication carries bits only upwards; these shifts bring the high bits back down so that
    // they affect the low ones too.
    h ^= h >> 16;
    h *= HASH_MIX1;
    h ^= h >> 15;
    h *= HASH_MIX2;
    h ^= h >> 16;
    // The 24 bits kept fit a float exactly: h = 0x80000000 becomes 2^23, scales to 1 and yields 0.
    return static_cast<float>(h >> 8) * lattice_unit - 1.0f;
}

float value_noise(float x, float y, std::uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // Going through a signed integer makes cell -1 the pattern 0xFFFFFFFF, and adding 1 wraps to
    // 0, so the lattice continues unbroken across zero.
    const auto ix = static_cast<std::uint32_t>(num::saturate_cast<std::int32_t>(fx));
    const auto iy = static_cast<std::uint32_t>(num::saturate_cast<std::int32_t>(fy));
    const float tx = x - fx;
    const float ty = y - fy;
    // The weight's slope is zero at both ends, so neighbouring cells meet without a crease.
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    const float a = lattice(ix, iy, seed);
    const float b = lattice(ix + 1u, iy, seed);
    const float c = lattice(ix, iy + 1u, seed);
    const float d = lattice(ix + 1u, iy + 1u, seed);
    const float top = a + (b - a) * sx;
    const float bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

void apply(image::Image& image, const EffectsOp& op, float scale) {
    apply(image, op, scale, Placement{0, 0, image.width, image.height});
}

void apply(image::Image& image, const EffectsOp& op, float scale, const Placement& placement) {
    const float picture_w = static_cast<float>(placement.picture_width);
    const float picture_h = static_cast<float>(placement.picture_height);
    // The floor avoids dividing by zero. At scale 0.25 s is 4, and cells 1.5625 pixels wide give
    // an attenuation of about 0.39.
    const float s = 1.0f / num::fmax(scale, 0.000001f);
    // Grain cells smaller than a picture pixel average out: weaken the grain
    // in proportion (1 whenever a cell, counted as at least one
    // full-resolution pixel, covers a picture pixel).
    const float attenuation = num::fmin(num::fmax(1.0f / op.cells, 1.0f) / s, 1.0f);
    const std::size_t width = image.width;
    float* const pixels = image.data.data();
    parallel::for_rows(image.height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t row = begin; row < end; ++row) {
            float* px = pixels + row * width * 3;
            // The offset gives the row within the whole picture, so a region samples the same
            // vignette and grain positions as the full image would.
            const auto y = static_cast<float>(placement.y + static_cast<std::uint32_t>(row));
            for (std::size_t col = 0; col < width; ++col, px += 3) {
                const auto x = static_cast<float>(placement.x + static_cast<std::uint32_t>(col));
                Rgb p{px[0], px[1], px[2]};
                op.apply_pixel(p, x, y, picture_w, picture_h, s, attenuation);
                px[0] = p.r;
                px[1] = p.g;
                px[2] = p.b;
            }
        }
    });
}

}  // namespace corvel_engine::effects
