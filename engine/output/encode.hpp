// Output encoding: the last step of every CPU conversion.
//
// A finished working-space image (linear Rec. 2020, unbounded floats) becomes
// 16-bit samples of an output space: each pixel goes through the space's
// matrix (in 64-bit floats), is fitted into the space's gamut, then encoded
// with its transfer curve and scaled to 0..65535. 8-bit output (screen
// previews, JPEG) is derived from the 16-bit samples, as the GPU path does.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/samples.hpp"
#include "engine/settings/film.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::output {

using Vec3f = std::array<float, 3>;

// How a pixel outside the output gamut is brought in.
enum class Gamut : std::uint8_t {
    // Channels far from the pixel's largest are pulled softly towards it
    // (compress_gamut), then the pixel is scaled down if above 1.
    Compress = 0,
    // Negatives clip to 0, then the pixel is scaled down uniformly if its
    // largest channel exceeds 1: hue and channel ratios stay.
    Keep = 1,
};

// Soft gamut compression: distances from the achromatic axis up to
// `gamut_threshold` stay, `gamut_limit` maps onto the boundary.
inline constexpr float gamut_threshold = 0.8f;
inline constexpr float gamut_limit = 1.3f;
inline constexpr float gamut_power = 1.2f;
// (limit - threshold) / (((1 - threshold) / (limit - threshold))^(-power) - 1)^(1/power)
inline constexpr float gamut_scale = 0.28028724f;
// 1 / gamut_power as a single-precision value.
inline constexpr float gamut_inv_power = 0.8333333f;

// The gamut handling a conversion uses: positives from rendering model 2 on
// keep their hues, everything else is compressed.
Gamut gamut_for(std::uint32_t process_version, settings::FilmType film_type);

// Every pixel of `image` encoded in `space`: 3 samples per pixel in the
// image's order. Runs on the data-parallel pool; never fails.
core::Buffer<std::uint16_t> encode_u16_for(const image::Image& image, settings::OutputSpace space,
                                          Gamut gamut);

// The screen form of encode_u16_for: each pixel's 16-bit samples reduced with
// to_8bit, then 255, in red, green, blue, alpha order, written to `rgba`
// (4 bytes a pixel, as many pixels as the image). The same bytes as
// to_8bit of encode_u16_for's samples, without their 16-bit buffer.
void encode_rgba8_into(const image::Image& image, settings::OutputSpace space, Gamut gamut,
                       std::span<std::uint8_t> rgba);

// encode_u16_for with Gamut::Compress.
core::Buffer<std::uint16_t> encode_u16(const image::Image& image, settings::OutputSpace space);

Vec3f fit_gamut(const Vec3f& p, Gamut gamut);
Vec3f compress_gamut(const Vec3f& p);

// One 16-bit sample to 8 bits, rounded: (v + 128) >> 8, at most 255.
constexpr std::uint8_t to_8bit(std::uint16_t v) {
    const std::uint32_t r = (std::uint32_t{v} + 128u) >> 8;
    return static_cast<std::uint8_t>(r > 255u ? 255u : r);
}

// Every sample to 8 bits, on the data-parallel pool.
core::Buffer<std::uint8_t> to_8bit(std::span<const std::uint16_t> samples);

}  // namespace corvel_engine::output
