/*
 * Turns 16-bit RAW bytes into float samples and runs colour transforms over samples, splitting
 * both jobs across the parallel pool. raw16_image checks the byte count, then hands the bytes to
 * raw16_to_f32, which converts them with raw16_sample. transform_blocks takes the samples by
 * value, lets workers overwrite their own blocks and gives the buffer back. To report failures,
 * the workers share a stop flag and a mutex-guarded first error.
 */
#include "raw/pixels.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/parallel.hpp"

namespace corvel_engine::pixels {

namespace {

// Samples per range of the RAW loop.
constexpr std::size_t raw_grain = 16'384;

}  // namespace

// memcpy keeps the two bytes in memory order. Bytes 255, 255 give 65535 / 65535 = 1.0.
float raw16_sample(std::uint8_t first, std::uint8_t second) {
    const std::uint8_t bytes[2] = {first, second};
    std::uint16_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return static_cast<float>(v) / 65535.0f;
}

core::Samples raw16_to_f32(std::span<const std::uint8_t> bytes) {
    // Integer division drops an odd last byte: 7 bytes give 3 samples.
    core::Samples out(bytes.size() / 2);
    const std::uint8_t* in = bytes.data();
    float* dst = out.data();
    parallel::for_rows(
        out.size(),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                dst[i] = raw16_sample(in[2 * i], in[2 * i + 1]);
        },
        raw_grain);
    return out;
}

std::expected<image::Image, image::ImageError> raw16_image(std::uint32_t width,
                                                           std::uint32_t height,
                                                           std::span<const std::uint8_t> bytes) {
    // An empty or unaddressable size: from_data refuses it with its own sentence.
    const auto samples = image::sample_count(width, height);
    if (!samples || *samples == 0) return image::Image::from_data(width, height, {});
    std::size_t expected_bytes = 0;
    // The overflow test comes first, as a wrapped product could match the length of a short
    // buffer.
    if (__builtin_mul_overflow(*samples, std::size_t{2}, &expected_bytes) ||
        bytes.size() != expected_bytes) {
        return std::unexpected(image::ImageError{
            fmt::format("unexpected image data: {} bytes for {} x {} pixels of 16-bit RGB",
                        bytes.size(), width, height)});
    }
    return image::Image::from_data(width, height, raw16_to_f32(bytes));
}

std::expected<core::Samples, cms::Error> transform_blocks(core::Samples samples,
                                                               std::size_t channels,
                                                               const BlockStep& step) {
    if (channels == 0 || samples.size() % channels != 0) {
        return std::unexpected(cms::Error{fmt::format(
            "{} samples are not a whole number of {}-channel pixels", samples.size(), channels)});
    }
    const std::size_t total = samples.size();
    // Rounds up so that a shorter last block is counted: 300,000 samples make 2 blocks, the second
    // holding 103,392.
    const std::size_t blocks = (total + transform_block_samples - 1) / transform_block_samples;

    std::atomic<bool> failed{false};
    std::mutex first_error_mutex;
    std::optional<cms::Error> first_error;
    parallel::for_rows(blocks, [&](std::size_t b0, std::size_t b1) {
        // One buffer per range, so its capacity is reused from block to block.
        core::Samples copy;
        for (std::size_t b = b0; b < b1; ++b) {
            // Relaxed order is enough: the flag only saves work, and the error itself is stored
            // under the mutex.
            if (failed.load(std::memory_order_relaxed)) return;
            const std::size_t begin = b * transform_block_samples;
            const std::size_t len = std::min(transform_block_samples, total - begin);
            const std::span<float> block(samples.data() + begin, len);
            copy.assign(block.begin(), block.end());
            auto done = step(copy, block);
            if (!done) {
                const std::lock_guard lock(first_error_mutex);
                // The first worker to take the lock wins, which need not be the one with the
                // lowest block.
                if (!first_error) first_error = std::move(done.error());
                failed.store(true, std::memory_order_relaxed);
                return;
            }
        }
    });
    // Read without the lock, which relies on for_rows returning only after its ranges have
    // finished.
    if (first_error) return std::unexpected(std::move(*first_error));
    return samples;
}

std::expected<core::Samples, cms::Error> transform_blocks(core::Samples samples,
                                                               const cms::Transform& transform) {
    return transform_blocks(std::move(samples), cms::channels(transform.layout()),
                            [&transform](std::span<const float> in, std::span<float> out) {
                                return transform.run(in, out);
                            });
}

}  // namespace corvel_engine::pixels
