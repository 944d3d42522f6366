/*
 * Sends a three-float CPU image to a half-float texture through mapped staging buffers, and sends
 * parts of it again on request. Each batch of copies is bracketed by two layout changes: into the
 * transfer layout, then back to the general layout that the render passes and the next batch
 * expect. Whole rows go in stripes with one submission each, while rectangles share a submission
 * until enough bytes have gathered. A failed send clears the validity flag, which only a new
 * upload sets, so a partly written texture is refused from then on.
 */
#include "gpu/source.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"
#include "gpu/half.hpp"
#include "gpu/work.hpp"

namespace corvel_engine::gpu {

namespace {

constexpr VkFormat scan_format = VK_FORMAT_R16G16B16A16_SFLOAT;
// Four 16-bit channels make 8 bytes; this must change together with the format, since the staging
// buffer sizes rest on it.
constexpr std::uint32_t texel_bytes = 8;

// Pixels x0..x1 of image row y as half-float texels into `out`.
void convert_row(const image::Image& image, std::uint32_t y, std::uint32_t x0, std::uint32_t x1, std::uint16_t* out) {
    // The image has three floats per pixel and no row padding. At width 10, row 2 and column 3
    // start at float (2 * 10 + 3) * 3 = 69. The cast widens the product before it can overflow 32
    // bits.
    const float* in = image.data.data() + (std::size_t{y} * image.width + x0) * 3;
    for (std::uint32_t x = x0; x < x1; ++x, in += 3, out += 4) {
        out[0] = to_half(in[0]);
        out[1] = to_half(in[1]);
        out[2] = to_half(in[2]);
        out[3] = half_one;
    }
}

// Puts the scan into the layout copies write to; a new texture has no contents to keep.
void begin_copies(Work& work, const ImageResource& texture, bool initialised) {
    work.transition(texture.image.get(), initialised ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_UNDEFINED,
                    VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, 0,
                    VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT);
}

// Records the copy of a filled staging block into the scan at (x, y).
void copy_block(Work& work, const BufferResource& staging, const ImageResource& texture, std::uint32_t x,
                std::uint32_t y, std::uint32_t width, std::uint32_t rows) {
    VkBufferImageCopy region{};
    region.bufferOffset = 0;
    // The block lies tightly in its own staging buffer, so the row length equals the copied width
    // and the offset is 0, whatever the block's place in the texture.
    region.bufferRowLength = width;
    region.bufferImageHeight = rows;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0};
    region.imageExtent = {width, rows, 1};
    vkCmdCopyBufferToImage(work.commands(), staging.buffer.get(), texture.image.get(),
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
}

// Returns the scan to the layout the passes read, the copies visible to them.
void finish_copies(Work& work, const ImageResource& texture) {
    work.transition(texture.image.get(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL,
                    VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
                    VK_ACCESS_SHADER_READ_BIT);
}

// Submits the work, with an injected write failure in its place when asked.
bool send(const Gpu& gpu, Work& work, const ImageResource& texture) {
    if (gpu.faults().fail_writes.load()) work.fail(VK_ERROR_OUT_OF_DEVICE_MEMORY);
    finish_copies(work, texture);
    return work.submit();
}

}  // namespace

bool Source::fits(const Gpu& gpu, std::uint32_t width, std::uint32_t height) {
    // The zero tests come first because Vulkan does not allow an image with a zero extent.
    return width != 0 && height != 0 && std::max(width, height) <= gpu.max_texture_dimension();
}

// Size, device and injected faults are tested before any GPU memory is taken. If a later step
// fails, the local Source is destroyed on return and releases the texture.
std::optional<Source> Source::upload(const Gpu& gpu, const image::Image& image) {
    if (!fits(gpu, image.width, image.height) || gpu.lost()) return std::nullopt;
    if (gpu.faults().fail_uploads.load()) return std::nullopt;
    auto texture = make_image(gpu.impl(), image.width, image.height, scan_format,
                              VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_STORAGE_BIT);
    if (!texture) {
        gpu.impl().check(texture.error(), "making the scan texture");
        return std::nullopt;
    }
    Source s;
    s.owner_ = &gpu.impl();
    s.texture_ = std::make_unique<ImageResource>(std::move(*texture));
    s.width_ = image.width;
    s.height_ = image.height;
    s.matrix_ = image.matrix;
    s.profile_matrix_ = image.profile_matrix;
    // Set before the pixels arrive because `write_rows` refuses a Source that is not valid. No
    // caller sees this early state: a failed write returns nothing.
    s.valid_ = true;
    if (!s.write_rows(gpu, image, 0, image.height)) return std::nullopt;
    return s;
}

// The moves and the destructor are defined here because the header only forward-declares
// ImageResource, and a `unique_ptr` needs the complete type to delete it.
Source::Source(Source&&) noexcept = default;
Source& Source::operator=(Source&&) noexcept = default;
Source::~Source() = default;

bool Source::valid_on(const Gpu& gpu) const {
    // The texture test matters after a move: the defaulted move copies the flag and the owner but
    // leaves the old object's pointer null. Comparing owners rejects a texture that belongs to
    // another context.
    return valid_ && owner_ == &gpu.impl() && texture_;
}

// Takes the result as a plain int because the class's header uses no Vulkan types; it is cast back
// only to look up its name.
void Source::invalidate(const char* what, int result) {
    valid_ = false;
    std::fprintf(stderr, "GPU error: %s: %s\n", what, vk::result_name(static_cast<VkResult>(result)));
}

// Sends stripes of at most 512 rows to bound the staging memory: 1200 rows go as 512, 512 and 176.
// An empty range on a valid Source sends nothing and succeeds. A failure part-way leaves old and
// new rows mixed, so the whole Source is invalidated.
bool Source::write_rows(const Gpu& gpu, const image::Image& image, std::uint32_t first, std::uint32_t end) {
    if (!valid_on(gpu)) return false;
    const std::uint32_t width = width_;
    for (std::uint32_t y = first; y < end; y += std::min(stripe_rows, end - y)) {
        const std::uint32_t rows = std::min(stripe_rows, end - y);
        Work work(gpu.impl());
        BufferResource* staging =
            work.host_buffer(VkDeviceSize{rows} * width * texel_bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
        // Without a staging buffer nothing is copied, and the failure held by the Work makes the
        // send below report it.
        if (staging) {
            auto* texels = static_cast<std::uint16_t*>(staging->mapped);
            parallel::for_rows(rows, [&](std::size_t begin, std::size_t stop) {
                for (std::size_t i = begin; i < stop; ++i)
                    convert_row(image, y + static_cast<std::uint32_t>(i), 0, width, texels + i * width * 4);
            });
            begin_copies(work, *texture_, initialised_);
            copy_block(work, *staging, *texture_, 0, y, width, rows);
        }
        if (!send(gpu, work, *texture_)) {
            invalidate("sending scan rows", work.status());
            return false;
        }
        // Set after each successful stripe, so the second stripe of a first upload already keeps
        // the first one's rows.
        initialised_ = true;
    }
    return true;
}

bool Source::update_rows(const Gpu& gpu, const image::Image& image, std::uint32_t first, std::uint32_t end) {
    // For an image of another size the result only tells whether the Source is still usable; its
    // pixels stay as they were.
    if (image.width != width_ || image.height != height_) return valid_on(gpu);
    return write_rows(gpu, image, std::min(first, height_), std::min(end, height_));
}

bool Source::update_areas(const Gpu& gpu, const image::Image& image, std::span<const PixelArea> areas) {
    if (!valid_on(gpu)) return false;
    if (image.width != width_ || image.height != height_ || areas.empty()) return true;
    auto work = std::make_unique<Work>(gpu.impl());
    // A valid Source has completed its upload, so the texture is known to be in the general
    // layout.
    begin_copies(*work, *texture_, true);
    std::uint64_t pending = 0;
    // Ends one batch and opens the next. The status is read for the message before the Work that
    // holds it is replaced, and the new Work needs its own opening layout change before it can
    // take copies.
    const auto flush = [&] {
        const bool sent = send(gpu, *work, *texture_);
        if (!sent) invalidate("sending scan areas", work->status());
        work = std::make_unique<Work>(gpu.impl());
        begin_copies(*work, *texture_, true);
        pending = 0;
        return sent;
    };
    for (const PixelArea& a : areas) {
        // Cuts the rectangle to the image: at width 100, columns 90 to 130 become 90 to 100. `y0`
        // needs no cut, because a start below the image fails the comparison with the cut `y1`.
        const std::uint32_t x0 = std::min(a.x0, width_), x1 = std::min(a.x1, width_);
        const std::uint32_t y0 = a.y0, y1 = std::min(a.y1, height_);
        if (x0 >= x1 || y0 >= y1) continue;
        const std::uint32_t w = x1 - x0;
        for (std::uint32_t y = y0; y < y1; y += std::min(stripe_rows, y1 - y)) {
            const std::uint32_t rows = std::min(stripe_rows, y1 - y);
            BufferResource* staging =
                work->host_buffer(VkDeviceSize{rows} * w * texel_bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
            if (!staging) return flush();  // the failure is kept by the work and reported by the flush
            auto* texels = static_cast<std::uint16_t*>(staging->mapped);
            parallel::for_rows(rows, [&](std::size_t begin, std::size_t stop) {
                for (std::size_t i = begin; i < stop; ++i)
                    convert_row(image, y + static_cast<std::uint32_t>(i), x0, x1, texels + i * w * 4);
            });
            copy_block(*work, *staging, *texture_, x0, y, w, rows);
            pending += std::uint64_t{rows} * w * texel_bytes;
            // Staging buffers stay with the Work until it is sent, so the limit bounds their
            // total. It is tested after adding a block and can be passed by one: blocks of 1000 x
            // 512 pixels take 4,096,000 bytes, and the 17th crosses 64 MiB.
            if (pending >= area_batch_bytes && !flush()) return false;
        }
    }
    // With nothing pending, the Work holds only its opening layout change. It is dropped
    // unsubmitted, so the texture stays in the general layout.
    if (pending > 0) return flush();
    return true;
}

}  // namespace corvel_engine::gpu
