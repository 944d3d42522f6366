/*
 * Turns one view request into 8-bit pixels by recording compute passes, a texture-to-buffer copy
 * and a host barrier into a single Work, submitting it once and copying the result out of mapped
 * memory. The settings are first reduced to operation records, then to uniform and table buffers
 * that the passes share through fixed binding numbers. Without sharpening one pass writes the
 * display texture directly; with it, a linear pass over an enlarged area feeds two blur passes and
 * a combining pass. Failures surface as an empty optional, which `render` turns into an error
 * text.
 */
#include "gpu/render.hpp"

#include <cstring>

#include "engine/adjust/adjust_op.hpp"
#include "engine/analysis/analysis.hpp"
#include "engine/convert/pixel_op.hpp"
#include "engine/core/parallel.hpp"
#include "engine/effects/effects_op.hpp"
#include "engine/looks/look_op.hpp"
#include "engine/settings/settings.hpp"
#include "engine/sharpen/sharpen_op.hpp"
#include "gpu/geometry.hpp"
#include "gpu/records.hpp"
#include "gpu/source.hpp"
#include "gpu/work.hpp"

namespace corvel_engine::gpu {

namespace {

constexpr VkBufferUsageFlags uniform_usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
constexpr VkBufferUsageFlags storage_usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;

// The camera matrix the shaders apply: the choice `prepare` makes on the CPU.
std::optional<Mat3f> camera_matrix(const Source& source, const settings::ConversionSettings& s) {
    const bool positive = s.film_type > settings::FilmType::BlackAndWhite;
    const bool legacy_profile = s.process_version <= 1 && source.profile_matrix();
    if (positive || legacy_profile) return source.matrix();
    return std::nullopt;
}

// After one pass, before the next reads what it wrote.
void between_passes(Work& work) {
    work.barrier(VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_ACCESS_SHADER_WRITE_BIT, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
                 VK_ACCESS_SHADER_READ_BIT);
}

// Does the work between the two device checks of `try_render` and relies on that caller having
// established that the source is valid on this GPU. An empty result means that a Work step, the
// submission or the cache invalidation failed.
std::optional<RenderedView> render_unchecked(const Gpu& gpu, const Source& source,
                                             const settings::ConversionSettings& s, const analysis::Analysis& a,
                                             const ViewRequest& request) {
    const Gpu::Impl& impl = gpu.impl();
    Geometry g = geometry(source.width(), source.height(), camera_matrix(source, s), s, a, request);
    // The sizes are taken before the sharpening branch overwrites the region in `g`. The display
    // texture, the last pass and the read-back use these copies, so they keep the requested size
    // even when the linear pass covers more.
    const auto region_w = static_cast<std::uint32_t>(g.region_width);
    const auto region_h = static_cast<std::uint32_t>(g.region_height);

    std::optional<looks::LookOp> look;
    // The amount is a percentage in the settings and a fraction in the operation: 50 becomes 0.5.
    if (s.look) look = looks::LookOp::make(*s.look, s.look_amount / 100.0f);
    const convert::PixelOp pixel = convert::PixelOp::make(s, a);
    const std::optional<adjust::AdjustOp> adjust = adjust::AdjustOp::make(s.adjustments);
    const std::optional<effects::EffectsOp> fx = effects::EffectsOp::make(s.vignette, s.grain);
    // The second argument is the reciprocal of the geometry's horizontal step, so a step of 4
    // passes 0.25 and the sharpening follows the size of the view.
    const std::optional<sharpen::SharpenOp> sharpening = sharpen::SharpenOp::make(s.sharpening, 1.0f / g.step_x);

    Work work(impl);
    const ColorRecord color = color_record(pixel, look ? &*look : nullptr, s, request.space);
    const AdjustRecord adjust_rec = adjust_record(adjust ? &*adjust : nullptr);
    const std::vector<float> tables = lut_tables(look ? &*look : nullptr, adjust ? &*adjust : nullptr);
    // Built while `g` still describes the requested region. Its origin must stay the region's own
    // corner, because the combining pass applies it per region pixel and not per pixel of the
    // enlarged area.
    const EffectsRecord effects = effects_record(fx ? &*fx : nullptr, g);
    const BufferResource* color_buffer = work.filled(color, uniform_usage);
    const BufferResource* adjust_buffer = work.filled(adjust_rec, uniform_usage);
    const BufferResource* lut_buffer = work.filled(tables, storage_usage);
    const BufferResource* effects_buffer = work.filled(effects, uniform_usage);
    // Storage usage lets a compute pass write the texture and transfer-source usage lets the copy
    // below read it.
    const ImageResource* display = work.image(region_w, region_h, VK_FORMAT_R8G8B8A8_UNORM,
                                              VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
    const ImageResource& scan = source.texture();

    if (!sharpening) {
        const auto packed = g.pack();
        const BufferResource* geo = work.filled(packed, uniform_usage);
        const Bind binds[] = {{0, &scan, nullptr},          {1, display, nullptr},    {2, nullptr, geo},
                              {3, nullptr, color_buffer},   {4, nullptr, lut_buffer}, {10, nullptr, adjust_buffer},
                              {11, nullptr, effects_buffer}};
        work.run(impl.pass(PassId::Render), region_w, region_h, binds);
    } else {
        // Both the area and the sharpening record need the original region, so they come before
        // `g` is changed. Away from the picture's edges, a region at x 100, 200 wide, with a
        // kernel half width of 3 gives an area at x 96, 208 wide, and the record stores the offset
        // 4 that leads the combining pass back to the region.
        const SharpenArea area = sharpen_area(g, *sharpening);
        const SharpRecord sharp = sharp_record(*sharpening, g, area);
        // The linear pass covers the area: the region grown by the kernel's reach.
        g.region_x = static_cast<float>(area.x);
        g.region_y = static_cast<float>(area.y);
        g.region_width = static_cast<float>(area.width);
        g.region_height = static_cast<float>(area.height);
        // Packed only after the region has been replaced, so that the linear pass computes
        // positions from the area's corner.
        const auto packed = g.pack();
        const BufferResource* geo = work.filled(packed, uniform_usage);
        const BufferResource* sharp_buffer = work.filled(sharp, uniform_usage);
        constexpr VkImageUsageFlags usage = VK_IMAGE_USAGE_STORAGE_BIT;
        // The colour intermediate keeps four 32-bit floats per pixel, and the two blur
        // intermediates hold a single float each.
        const ImageResource* linear = work.image(area.width, area.height, VK_FORMAT_R32G32B32A32_SFLOAT, usage);
        const ImageResource* across = work.image(area.width, area.height, VK_FORMAT_R32_SFLOAT, usage);
        const ImageResource* blur = work.image(area.width, area.height, VK_FORMAT_R32_SFLOAT, usage);

        // The output goes to binding 5 instead of the display texture at 1. The effects buffer is
        // left out here and bound in the combining pass, which puts vignette and grain after
        // sharpening.
        const Bind linear_binds[] = {{0, &scan, nullptr},      {2, nullptr, geo},    {3, nullptr, color_buffer},
                                     {4, nullptr, lut_buffer}, {5, linear, nullptr}, {10, nullptr, adjust_buffer}};
        work.run(impl.pass(PassId::Linear), area.width, area.height, linear_binds);
        between_passes(work);
        const Bind across_binds[] = {{6, linear, nullptr}, {7, across, nullptr}, {9, nullptr, sharp_buffer}};
        work.run(impl.pass(PassId::SharpenAcross), area.width, area.height, across_binds);
        between_passes(work);
        // The first blur's result moves from binding 7 to 8 and a second texture takes 7, so this
        // pass never reads the texture it is writing.
        const Bind down_binds[] = {{8, across, nullptr}, {7, blur, nullptr}, {9, nullptr, sharp_buffer}};
        work.run(impl.pass(PassId::SharpenDown), area.width, area.height, down_binds);
        between_passes(work);
        // Dispatched over the region and not the area: the extra border has served the blurs and
        // is dropped here. The colour record is bound again for the output encoding, which must
        // follow sharpening.
        const Bind combine_binds[] = {{1, display, nullptr}, {3, nullptr, color_buffer}, {6, linear, nullptr},
                                      {8, blur, nullptr},    {9, nullptr, sharp_buffer}, {11, nullptr, effects_buffer}};
        work.run(impl.pass(PassId::SharpenCombine), region_w, region_h, combine_binds);
    }

    // Read-back: the display texture into padded rows of a host buffer.
    const std::uint32_t padded = padded_row_bytes(region_w);
    BufferResource* readback = work.host_buffer(VkDeviceSize{padded} * region_h, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    // Earlier resource requests are not tested one by one; this single check covers them. It has
    // to stand before the lines below, which are the first to dereference `display` and
    // `readback`.
    if (!work.ok()) return std::nullopt;
    work.transition(display->image.get(), VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                    VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_ACCESS_SHADER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                    VK_ACCESS_TRANSFER_READ_BIT);
    VkBufferImageCopy copy{};
    // Vulkan counts this length in texels, hence the division by 4 bytes per RGBA pixel. A region
    // 100 wide has rows of 512 bytes, so the value is 128.
    copy.bufferRowLength = padded / 4;
    copy.bufferImageHeight = region_h;
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {region_w, region_h, 1};
    vkCmdCopyImageToBuffer(work.commands(), display->image.get(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                           readback->buffer.get(), 1, &copy);
    // Finishing the submission does not by itself make the copied bytes visible to the CPU; this
    // dependency does, as far as the device side is concerned.
    work.barrier(VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_HOST_BIT,
                 VK_ACCESS_HOST_READ_BIT);
    if (!work.submit()) return std::nullopt;
    // Memory that is not host-coherent may still have stale bytes in the CPU's cache, so the
    // mapping is invalidated after the submission and before the first read. The whole-size value
    // avoids having to round the range to the device's atom size.
    if (!readback->coherent) {
        VkMappedMemoryRange range{};
        range.sType = VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE;
        range.memory = readback->memory.get();
        range.size = VK_WHOLE_SIZE;
        if (!impl.check(vkInvalidateMappedMemoryRanges(impl.vk_device(), 1, &range), "reading the render back"))
            return std::nullopt;
    }

    RenderedView view;
    view.width = region_w;
    view.height = region_h;
    view.full_width = static_cast<std::uint32_t>(g.oriented_width);
    view.full_height = static_cast<std::uint32_t>(g.oriented_height);
    view.rgba.assign(std::size_t{region_w} * region_h * 4, 0);
    const auto* rows = static_cast<const std::uint8_t*>(readback->mapped);
    const std::size_t tight = std::size_t{region_w} * 4;
    // Removes the row padding: at width 100 each row copies 400 bytes and the source advances by
    // 512. Threads get separate row ranges, so their writes do not overlap.
    parallel::for_rows(region_h, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) std::memcpy(view.rgba.data() + y * tight, rows + y * padded, tight);
    });
    return view;
}

}  // namespace

std::uint32_t padded_row_bytes(std::uint32_t width) {
    // 64 RGBA pixels fill 256 bytes, so the width is rounded up to whole groups of 64: width 64
    // gives 256 bytes, 65 gives 512 and 0 gives 0.
    return 256u * ((width + 63u) / 64u);
}

std::optional<RenderedView> try_render(const Gpu& gpu, const Source& source,
                                       const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                                       const ViewRequest& request) {
    // Validity is tested before anything touches `source.texture()`, which dereferences a pointer
    // that is null in a moved-from Source.
    if (gpu.lost() || !source.valid_on(gpu)) return std::nullopt;
    std::optional<RenderedView> view = render_unchecked(gpu, source, settings, analysis, request);
    // A device lost while the render ran discards it, pixels or not.
    if (gpu.lost()) return std::nullopt;
    return view;
}

std::expected<RenderedView, std::string> render(const Gpu& gpu, const Source& source,
                                                const settings::ConversionSettings& settings,
                                                const analysis::Analysis& analysis, const ViewRequest& request) {
    // The pixels are moved into the result, so the large buffer is not copied.
    if (auto view = try_render(gpu, source, settings, analysis, request)) return std::move(*view);
    return std::unexpected(std::string("GPU render failed"));
}

}  // namespace corvel_engine::gpu
