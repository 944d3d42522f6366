// The decoders' per-sample loops, on the engine's data-parallel pool.
//
// The RAW loop turns LibRaw's 16-bit RGB memory image into the float samples
// of a working image. The transform loop runs a colour transform over a
// scan's float samples in place, in blocks of whole pixels: each block is
// copied and transformed from the copy back into its own place, so the
// temporary memory is one block per block in flight.
#pragma once

#include "engine/core/samples.hpp"
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <vector>

#include "engine/image/image.hpp"
#include "raw/cms.hpp"

namespace corvel_engine::pixels {

// Samples per transform block: 65,536 RGB pixels. A multiple of every
// layout's channel count, so blocks always hold whole pixels.
inline constexpr std::size_t transform_block_samples = 196'608;

// One 16-bit sample (two bytes, the machine's byte order) as v / 65535.
float raw16_sample(std::uint8_t first, std::uint8_t second);

// Every whole two-byte sample of `bytes`, in order, as raw16_sample.
core::Samples raw16_to_f32(std::span<const std::uint8_t> bytes);

// The working image over LibRaw's memory image of width x height pixels of
// three 16-bit samples: an error unless it holds exactly 6 * width * height
// bytes and the size is one an image can have.
std::expected<image::Image, image::ImageError> raw16_image(std::uint32_t width,
                                                           std::uint32_t height,
                                                           std::span<const std::uint8_t> bytes);

// Transforms one block: reads `in`, writes `out` (the same length).
using BlockStep =
    std::function<std::expected<void, cms::Error>(std::span<const float> in, std::span<float> out)>;

// Runs `step` over consecutive blocks of `samples` in parallel and returns
// the transformed samples. `channels` samples make a pixel: a length that is
// not a whole number of pixels is refused before any block runs. When a
// block fails, blocks not yet started are skipped and the first failure is
// returned; the samples are dropped, never returned half transformed.
std::expected<core::Samples, cms::Error> transform_blocks(core::Samples samples,
                                                               std::size_t channels,
                                                               const BlockStep& step);

// transform_blocks with a colour transform, in its own layout.
std::expected<core::Samples, cms::Error> transform_blocks(core::Samples samples,
                                                               const cms::Transform& transform);

}  // namespace corvel_engine::pixels
