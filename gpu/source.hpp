// A scan kept on the GPU: the working-space image copied once into a
// half-float texture (rgba16f, alpha 1), so that every view of the scan
// renders without sending it again. Parts of it can be sent again after
// dust healing changed them.
//
// A failed send never leaves a texture that renders as if it were right:
// the Source then stops being `valid`, every render on it yields nothing,
// and its owner uploads again or renders on the CPU.
//
// A Source has no lock of its own: its owner serialises uploads, updates
// and renders on it. Every operation blocks until the device is done.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "engine/core/types.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::gpu {

class Gpu;
struct ImageResource;

// A rectangle of image pixels: columns x0..x1, rows y0..y1, the second of
// each pair exclusive.
struct PixelArea {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Rows per staging stripe, and the bytes of area writes sent before a wait.
inline constexpr std::uint32_t stripe_rows = 512;
inline constexpr std::uint64_t area_batch_bytes = 64ull * 1024 * 1024;

class Source {
  public:
    // Whether a width x height image can be uploaded: both non-zero and the
    // larger at most the device's largest texture dimension.
    static bool fits(const Gpu& gpu, std::uint32_t width, std::uint32_t height);

    // Makes the texture and sends the whole image; nothing when the image
    // does not fit, the texture cannot be made or the rows cannot be sent.
    static std::optional<Source> upload(const Gpu& gpu, const image::Image& image);

    Source(Source&&) noexcept;
    Source& operator=(Source&&) noexcept;
    ~Source();

    // Sends rows first..end-1 again (both held to the height); nothing
    // happens for an image of another size or an empty range. False when
    // sending failed: the Source is then no longer valid.
    bool update_rows(const Gpu& gpu, const image::Image& image, std::uint32_t first, std::uint32_t end);

    // Sends these rectangles again, each cut to the image (empty ones are
    // skipped); nothing happens for an image of another size. False when
    // sending failed: the Source is then no longer valid.
    bool update_areas(const Gpu& gpu, const image::Image& image, std::span<const PixelArea> areas);

    // Whether the texture holds the image as last sent, on `gpu`.
    bool valid_on(const Gpu& gpu) const;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // The image's camera -> working matrix and flag byte at upload.
    const std::optional<Mat3f>& matrix() const { return matrix_; }
    bool profile_matrix() const { return profile_matrix_; }

    const ImageResource& texture() const { return *texture_; }

  private:
    Source() = default;
    bool write_rows(const Gpu& gpu, const image::Image& image, std::uint32_t first, std::uint32_t end);
    void invalidate(const char* what, int result);

    const void* owner_ = nullptr;  // the context the texture lives on
    std::unique_ptr<ImageResource> texture_;
    bool initialised_ = false;  // moved into the general layout
    bool valid_ = false;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::optional<Mat3f> matrix_;
    bool profile_matrix_ = false;
};

}  // namespace corvel_engine::gpu
