#include "engine/output/encode.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/color/color.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::output {

namespace {

// Largest channel, a NaN channel ignored.
float largest(const Vec3f& p) {
    return num::fmax(num::fmax(p[0], p[1]), p[2]);
}

// Scales the pixel down uniformly when its largest channel exceeds 1.
Vec3f scale_into_range(Vec3f p) {
    const float m = largest(p);
    if (m > 1.0f) {
        for (float& c : p) c = c / m;
    }
    return p;
}

// Pixels per range handed to a worker: small enough to balance, large enough
// that the call per range is lost in the work.
constexpr std::size_t pixel_grain = 4096;

}  // namespace

Gamut gamut_for(std::uint32_t process_version, settings::FilmType film_type) {
    return process_version > 1 && film_type == settings::FilmType::Positive ? Gamut::Keep
                                                                            : Gamut::Compress;
}

Vec3f compress_gamut(const Vec3f& p) {
    const float ach = largest(p);
    Vec3f out = p;
    if (ach > 0.0f) {
        for (std::size_t c = 0; c < 3; ++c) {
            // Distance from the achromatic axis: 0 for the largest channel,
            // 1 for a channel at 0, above 1 for a negative one.
            const float d = (ach - p[c]) / ach;
            if (d > gamut_threshold) {
                const float x = (d - gamut_threshold) / gamut_scale;
                const float dc =
                    gamut_threshold +
                    gamut_scale * x / std::pow(std::pow(x, gamut_power) + 1.0f, gamut_inv_power);
                out[c] = ach - dc * ach;
            }
        }
    }
    return scale_into_range(out);
}

Vec3f fit_gamut(const Vec3f& p, Gamut gamut) {
    if (gamut == Gamut::Compress) return compress_gamut(p);
    Vec3f q{num::fmax(p[0], 0.0f), num::fmax(p[1], 0.0f), num::fmax(p[2], 0.0f)};
    return scale_into_range(q);
}

namespace {

// One pixel's three 16-bit samples: matrix, gamut, transfer curve.
void encode_pixel(const color::Mat3& m, settings::OutputSpace space, Gamut gamut, const float* in,
                  std::uint16_t* out) {
    const color::Vec3 w =
        color::apply(m, {static_cast<double>(in[0]), static_cast<double>(in[1]), static_cast<double>(in[2])});
    const Vec3f q =
        fit_gamut({static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2])}, gamut);
    for (std::size_t c = 0; c < 3; ++c) {
        const float e = color::encode_trc(space, q[c]);
        out[c] = num::saturate_cast<std::uint16_t>(e * 65535.0f + 0.5f);
    }
}

}  // namespace

core::Buffer<std::uint16_t> encode_u16_for(const image::Image& image, settings::OutputSpace space,
                                          Gamut gamut) {
    const color::Mat3 m = color::working_to_output(space);
    core::Buffer<std::uint16_t> out(image.data.size());
    const float* in = image.data.data();
    std::uint16_t* dst = out.data();
    // Every pixel is independent and writes only its own three samples, so
    // the result does not depend on how the pool splits the range.
    parallel::for_rows(
        out.size() / 3,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin * 3; i < end * 3; i += 3) encode_pixel(m, space, gamut, in + i, dst + i);
        },
        pixel_grain);
    return out;
}

void encode_rgba8_into(const image::Image& image, settings::OutputSpace space, Gamut gamut,
                       std::span<std::uint8_t> rgba) {
    const color::Mat3 m = color::working_to_output(space);
    const float* in = image.data.data();
    std::uint8_t* dst = rgba.data();
    parallel::for_rows(
        std::min(image.data.size() / 3, rgba.size() / 4),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                std::uint16_t samples[3];
                encode_pixel(m, space, gamut, in + i * 3, samples);
                dst[i * 4] = to_8bit(samples[0]);
                dst[i * 4 + 1] = to_8bit(samples[1]);
                dst[i * 4 + 2] = to_8bit(samples[2]);
                dst[i * 4 + 3] = 255;
            }
        },
        pixel_grain);
}

core::Buffer<std::uint16_t> encode_u16(const image::Image& image, settings::OutputSpace space) {
    return encode_u16_for(image, space, Gamut::Compress);
}

core::Buffer<std::uint8_t> to_8bit(std::span<const std::uint16_t> samples) {
    core::Buffer<std::uint8_t> out(samples.size());
    parallel::for_rows(
        samples.size(),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) out[i] = to_8bit(samples[i]);
        },
        pixel_grain * 3);
    return out;
}

}  // namespace corvel_engine::output
