// The finishing vignette and film grain: the last step of a conversion, on
// the cropped, converted, sharpened and upright picture.
//
// The vignette darkens or lightens towards the picture's edges along a
// shape distance d (a p-norm of the centred position, rounder or squarer as
// `roundness` says), with a smoothstep transition around `edge`; darkening
// can spare bright areas.
//
// The grain is value noise in two octaves on a lattice fixed to the
// full-resolution picture: an integer hash of each lattice corner gives its
// value, so the grain depends only on where a pixel lies in the full-size
// picture, on the grain settings and on the pixel's brightness. A preview, a
// zoomed region and the exported file therefore show one and the same grain,
// and the GPU shader, hashing the same integers, reproduces it bit for bit.
// Grain changes brightness only (in display gamma) and keeps colour ratios.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/types.hpp"
#include "engine/effects/finishing.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::effects {

// Display gamma of the effects, and its inverse as a single-precision value.
inline constexpr float FX_GAMMA = 2.2f;
inline constexpr float FX_INV_GAMMA = 0.45454544f;
// Frequency of the fine grain octave against the coarse one.
inline constexpr float GRAIN_FINE = 2.3f;
// Grain lattice hash.
inline constexpr std::uint32_t HASH_X = 2376512323u;
inline constexpr std::uint32_t HASH_Y = 3625334849u;
inline constexpr std::uint32_t HASH_SEED = 3407524639u;
inline constexpr std::uint32_t HASH_MIX1 = 2146121005u;
inline constexpr std::uint32_t HASH_MIX2 = 2221713035u;
// 2^-23: turns the hash's top 24 bits into 0..2.
inline constexpr float LATTICE_UNIT = 0x1p-23f;

struct EffectsOp {
    // Vignette.
    float amount = 0.0f;      // -1..1: below 0 darkens (down to 2 stops), above lightens (up to 1.5)
    float edge = 0.85f;       // shape distance at the middle of the transition, 0.35..1.35
    float feather = 0.35f;    // half-width of the transition, 0.05..0.65
    float roundness = 0.0f;   // -1..1
    float power = 2.0f;       // exponent of the shape's norm, 2..8
    float highlights = 0.0f;  // 0..1: how far darkening spares bright areas
    // Grain.
    float strength = 0.0f;  // 0..0.13 in display gamma
    float cells = 1.0f;     // lattice cells per full-resolution pixel
    float fine = 0.0f;      // weight of the fine octave
    float norm = 1.17f;     // keeps the summed octaves' spread even

    // The coefficients, sliders clamped to their ranges; nothing when the
    // vignette amount is 0 and the grain amount is not above 0.
    static std::optional<EffectsOp> make(const Vignette& vignette, const Grain& grain);

    // Finishes one linear working-space pixel in place: vignette, then grain.
    // (x, y) is the pixel's column and row in a picture of width x height
    // pixels; `s` is full-resolution pixels per picture pixel; `attenuation`
    // weakens grain finer than a picture pixel (see `apply`).
    void apply_pixel(Rgb& pixel, float x, float y, float width, float height, float s, float attenuation) const;

    // The grain noise at a position in full-resolution picture pixels:
    // coarse plus weighted fine octave, at most about 1.65 in magnitude.
    float noise(float x, float y) const;
};

// The hash of lattice corner (ix, iy) for a seed, as a value in [-1, 1) with
// 24 bits of resolution. ix and iy are 32-bit two's-complement patterns.
float lattice(std::uint32_t ix, std::uint32_t iy, std::uint32_t seed);

// Smooth value noise at (x, y) lattice units: the four corners' lattice
// values blended with smoothstep weights.
float value_noise(float x, float y, std::uint32_t seed);

// Where an image lies in the picture it belongs to: its top-left pixel's
// position and the whole picture's size, in picture pixels.
struct Placement {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t picture_width = 0;
    std::uint32_t picture_height = 0;
};

// Finishes the whole picture in place. `scale` is picture pixels per
// full-resolution pixel: 1 for an export, the preview's width over the full
// width for a preview.
void apply(image::Image& image, const EffectsOp& op, float scale);

// The same for an image that is a region of a larger picture: each pixel is
// finished exactly as at its place in the whole picture.
void apply(image::Image& image, const EffectsOp& op, float scale, const Placement& placement);

}  // namespace corvel_engine::effects
