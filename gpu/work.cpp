/*
 * Creates Vulkan buffers and images and records compute passes into one command buffer that is
 * submitted once. The Work constructor opens the recording; image, transition, barrier and run
 * append commands to it, filled writes mapped memory at once, and submit closes the recording and
 * waits for the device. The steps share status_: fail keeps the first error, and later calls then
 * return null, false or nothing without recording more. Pointers handed out stay owned by the Work
 * and end with it. run records no barrier of its own, so a pass that reads what an earlier pass
 * wrote needs a barrier call between the two.
 */
#include "gpu/work.hpp"

#include <cstring>
#include <vector>

namespace corvel_engine::gpu {

namespace {

// Descriptors a work may need: four passes of at most eight bindings.
constexpr std::uint32_t max_sets = 4;
// A total for the whole pool, not a limit per set: the passes of one work together may take 16
// storage images, 16 uniform buffers and 16 storage buffers.
constexpr std::uint32_t max_per_type = 16;

}  // namespace

// Creates the buffer, then finds memory the host can map, binds it at offset 0 and leaves it
// mapped. Each handle goes into `out` as soon as it exists, so an early error return releases what
// was made so far.
std::expected<BufferResource, VkResult> make_host_buffer(const Gpu::Impl& gpu, VkDeviceSize size,
                                                         VkBufferUsageFlags usage) {
    const VkDevice device = gpu.vk_device();
    BufferResource out;
    out.size = size;
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateBuffer(device, &info, nullptr, &buffer); r != VK_SUCCESS) return std::unexpected(r);
    out.buffer = vk::Buffer(device, buffer);

    VkMemoryRequirements need{};
    vkGetBufferMemoryRequirements(device, buffer, &need);
    constexpr VkMemoryPropertyFlags visible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    auto type = gpu.memory_type(need.memoryTypeBits, visible | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    // Must be set before the fallback below: it records whether the first, coherent lookup
    // succeeded. With memory that is only host-visible it is false, and writes through `mapped`
    // need a flush before the device sees them.
    out.coherent = type.has_value();
    if (!type) type = gpu.memory_type(need.memoryTypeBits, visible);
    if (!type) return std::unexpected(VK_ERROR_OUT_OF_DEVICE_MEMORY);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    // The driver's size, not the requested one: alignment and padding can make it larger than
    // `size`.
    alloc.allocationSize = need.size;
    alloc.memoryTypeIndex = *type;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (const VkResult r = vkAllocateMemory(device, &alloc, nullptr, &memory); r != VK_SUCCESS)
        return std::unexpected(r);
    out.memory = vk::Memory(device, memory);
    if (const VkResult r = vkBindBufferMemory(device, buffer, memory, 0); r != VK_SUCCESS) return std::unexpected(r);
    // No unmap is needed anywhere, since freeing the memory ends the mapping.
    if (const VkResult r = vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &out.mapped); r != VK_SUCCESS)
        return std::unexpected(r);
    return out;
}

// Builds a single-sampled colour image, its memory and its view, in that order. The image is still
// in the undefined layout on return; Work::image records the move to a usable one, and a direct
// caller has to do the same before a shader touches it.
std::expected<ImageResource, VkResult> make_image(const Gpu::Impl& gpu, std::uint32_t width, std::uint32_t height,
                                                  VkFormat format, VkImageUsageFlags usage) {
    const VkDevice device = gpu.vk_device();
    ImageResource out;
    out.width = width;
    out.height = height;
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage image = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateImage(device, &info, nullptr, &image); r != VK_SUCCESS) return std::unexpected(r);
    out.image = vk::Image(device, image);

    VkMemoryRequirements need{};
    vkGetImageMemoryRequirements(device, image, &need);
    // Device-local memory is a preference only: the second lookup asks for no property at all, so
    // whatever type the image allows will do.
    auto type = gpu.memory_type(need.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (!type) type = gpu.memory_type(need.memoryTypeBits, 0);
    if (!type) return std::unexpected(VK_ERROR_OUT_OF_DEVICE_MEMORY);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = need.size;
    alloc.memoryTypeIndex = *type;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (const VkResult r = vkAllocateMemory(device, &alloc, nullptr, &memory); r != VK_SUCCESS)
        return std::unexpected(r);
    out.memory = vk::Memory(device, memory);
    if (const VkResult r = vkBindImageMemory(device, image, memory, 0); r != VK_SUCCESS) return std::unexpected(r);

    // The view comes last because Vulkan requires an image to have its memory bound before a view
    // of it is made.
    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = format;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view_handle = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateImageView(device, &view, nullptr, &view_handle); r != VK_SUCCESS)
        return std::unexpected(r);
    out.view = vk::ImageView(device, view_handle);
    return out;
}

// A constructor has no result to return, so a failed step goes to fail and the rest is skipped.
// The caller sees it through ok(), and the other methods check ok() before they use the handles
// that were not created.
Work::Work(const Gpu::Impl& gpu) : gpu_(gpu) {
    const VkDevice device = gpu.vk_device();
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Transient tells the driver the buffers are short-lived. The flag for resetting single
    // buffers is absent, which fits the one recording a Work makes.
    pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    pool.queueFamilyIndex = gpu.queue_family;
    VkCommandPool pool_handle = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateCommandPool(device, &pool, nullptr, &pool_handle); r != VK_SUCCESS) {
        fail(r);
        return;
    }
    pool_ = vk::CommandPool(device, pool_handle);

    const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, max_per_type},
                                          {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, max_per_type},
                                          {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, max_per_type}};
    // The flag for freeing single sets is not given, so a set taken by run stays in use until the
    // pool goes. The pool therefore covers four run calls over the whole life of the Work, not
    // four at a time.
    VkDescriptorPoolCreateInfo dp{};
    dp.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    dp.maxSets = max_sets;
    dp.poolSizeCount = 3;
    dp.pPoolSizes = sizes;
    VkDescriptorPool dp_handle = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateDescriptorPool(device, &dp, nullptr, &dp_handle); r != VK_SUCCESS) {
        fail(r);
        return;
    }
    descriptors_ = vk::DescriptorPool(device, dp_handle);

    // Created unsignalled, so a wait on it lasts until the submitted commands have finished.
    VkFenceCreateInfo fence{};
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VkFence fence_handle = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateFence(device, &fence, nullptr, &fence_handle); r != VK_SUCCESS) {
        fail(r);
        return;
    }
    fence_ = vk::Fence(device, fence_handle);

    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = pool_handle;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    if (const VkResult r = vkAllocateCommandBuffers(device, &alloc, &commands_); r != VK_SUCCESS) {
        commands_ = VK_NULL_HANDLE;
        fail(r);
        return;
    }
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    // From here the command buffer is recording, which the vkCmd calls in the other methods depend
    // on. fail ignores VK_SUCCESS, so a result can be passed to it unchecked.
    fail(vkBeginCommandBuffer(commands_, &begin));
}

// The command buffer goes with its pool.
Work::~Work() = default;

// The first failure wins: after VK_ERROR_DEVICE_LOST, a later VK_ERROR_OUT_OF_HOST_MEMORY changes
// nothing, and gpu_.check is called just once per Work. Any code other than VK_SUCCESS counts as a
// failure.
void Work::fail(VkResult result) {
    if (status_ == VK_SUCCESS && result != VK_SUCCESS) {
        status_ = result;
        gpu_.check(result, "while recording GPU work");
    }
}

// The contents are not initialised. Whoever writes through `mapped` must flush when `coherent` is
// false, as filled does, and whoever reads device results there must invalidate the range first.
BufferResource* Work::host_buffer(VkDeviceSize size, VkBufferUsageFlags usage) {
    if (!ok()) return nullptr;
    auto made = make_host_buffer(gpu_, size, usage);
    if (!made) {
        fail(made.error());
        return nullptr;
    }
    // The pointer stays valid as more buffers are added, because emplace_back on a deque does not
    // move existing elements. A vector would break pointers already held in a Bind.
    return &buffers_.emplace_back(std::move(*made));
}

// The copy happens now, not when the commands run, so `values` may go away after the call. Three
// floats give a 12-byte buffer.
BufferResource* Work::filled(std::span<const float> values, VkBufferUsageFlags usage) {
    BufferResource* b = host_buffer(values.size_bytes(), usage);
    if (!b) return nullptr;
    std::memcpy(b->mapped, values.data(), values.size_bytes());
    // Without this flush the device could read stale bytes from non-coherent memory. The range
    // starts at offset 0 and covers the whole allocation, so it meets the atom-size alignment rule
    // without rounding.
    if (!b->coherent) {
        VkMappedMemoryRange range{};
        range.sType = VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE;
        range.memory = b->memory.get();
        range.size = VK_WHOLE_SIZE;
        fail(vkFlushMappedMemoryRanges(gpu_.vk_device(), 1, &range));
    }
    return b;
}

ImageResource* Work::image(std::uint32_t width, std::uint32_t height, VkFormat format, VkImageUsageFlags usage) {
    if (!ok()) return nullptr;
    auto made = make_image(gpu_, width, height, format, usage);
    if (!made) {
        fail(made.error());
        return nullptr;
    }
    ImageResource& image = images_.emplace_back(std::move(*made));
    // Only recorded here; the layout really changes when the device runs the commands, ahead of
    // passes recorded later.
    to_general(image.image.get());
    return &image;
}

// A new image has no earlier use to wait for, hence top of pipe and no source access. Starting
// from the undefined layout lets the driver discard the contents, so this must not be used on an
// image whose pixels are still needed.
void Work::to_general(VkImage image) {
    transition(image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_GENERAL, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0,
               VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT);
}

// `from` must be the layout the image has at this point of the recording, or undefined if its
// contents may be lost. The range of one mip level and one layer matches what make_image creates,
// and the queue family fields say that ownership does not change.
void Work::transition(VkImage image, VkImageLayout from, VkImageLayout to, VkPipelineStageFlags from_stage,
                      VkAccessFlags from_access, VkPipelineStageFlags to_stage, VkAccessFlags to_access) {
    if (!ok()) return;
    VkImageMemoryBarrier b{};
    b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    b.srcAccessMask = from_access;
    b.dstAccessMask = to_access;
    b.oldLayout = from;
    b.newLayout = to;
    b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands_, from_stage, to_stage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

// A global memory barrier: it covers buffers and images alike but changes no layout. For one
// compute pass reading another's output, both stages are the compute shader, with shader write
// before and shader read after.
void Work::barrier(VkPipelineStageFlags from_stage, VkAccessFlags from_access, VkPipelineStageFlags to_stage,
                   VkAccessFlags to_access) {
    if (!ok()) return;
    VkMemoryBarrier b{};
    b.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    b.srcAccessMask = from_access;
    b.dstAccessMask = to_access;
    vkCmdPipelineBarrier(commands_, from_stage, to_stage, 0, 1, &b, 0, nullptr, 0, nullptr);
}

// Takes a fresh descriptor set, fills it from `binds` by binding number, then records the
// dispatch. Binds that match no slot are ignored. If a slot lacks its resource, nothing is
// dispatched and the failure also stops a later submit.
void Work::run(const Pass& pass, std::uint32_t width, std::uint32_t height, std::span<const Bind> binds) {
    if (!ok()) return;
    const VkDevice device = gpu_.vk_device();
    VkDescriptorSetLayout layout = pass.set_layout.get();
    VkDescriptorSetAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    alloc.descriptorPool = descriptors_.get();
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &layout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (const VkResult r = vkAllocateDescriptorSets(device, &alloc, &set); r != VK_SUCCESS) {
        fail(r);
        return;
    }

    // Sized up front because the writes keep pointers into these vectors until
    // vkUpdateDescriptorSets reads them; growing them inside the loop could move the elements.
    std::vector<VkDescriptorImageInfo> images(pass.slots.size());
    std::vector<VkDescriptorBufferInfo> buffers(pass.slots.size());
    std::vector<VkWriteDescriptorSet> writes;
    for (std::size_t i = 0; i < pass.slots.size(); ++i) {
        const Slot& slot = pass.slots[i];
        const Bind* bind = nullptr;
        // The search does not stop at the first match, so if two binds name the same binding the
        // later one is used.
        for (const Bind& b : binds)
            if (b.binding == slot.binding) bind = &b;
        const bool image_slot = slot.kind == SlotKind::Texture || slot.kind == SlotKind::StorageTexture;
        if (!bind || (image_slot ? !bind->image : !bind->buffer)) {
            fail(VK_ERROR_INITIALIZATION_FAILED);  // a pass run without one of its resources
            return;
        }
        VkWriteDescriptorSet w{};
        w.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        w.dstSet = set;
        w.dstBinding = slot.binding;
        w.descriptorCount = 1;
        if (image_slot) {
            // Texture slots are bound as storage images too, without a sampler. The layout named
            // here must be the one the image is in when the pass runs, which Work::image arranges.
            images[i] = {VK_NULL_HANDLE, bind->image->view.get(), VK_IMAGE_LAYOUT_GENERAL};
            w.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
            w.pImageInfo = &images[i];
        } else {
            buffers[i] = {bind->buffer->buffer.get(), 0, VK_WHOLE_SIZE};
            w.descriptorType =
                slot.kind == SlotKind::Uniform ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
            w.pBufferInfo = &buffers[i];
        }
        writes.push_back(w);
    }
    // The set has to be written before it is bound: changing it after the bind would invalidate
    // the command buffer.
    vkUpdateDescriptorSets(device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
    vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_COMPUTE, pass.pipeline.get());
    vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_COMPUTE, pass.layout.get(), 0, 1, &set, 0, nullptr);
    // Rounds up so that the edge pixels are covered: 100 wide gives 115 / 16 = 7 groups, or 112
    // invocations, while 96 gives exactly 6. The shader can thus run at coordinates beyond the
    // requested size.
    vkCmdDispatch(commands_, (width + 15) / 16, (height + 15) / 16, 1);
}

// The last step of a Work: once the recording has ended, no further command may be added. True
// means the commands were submitted and waited for without an error.
bool Work::submit() {
    if (!ok()) return false;
    fail(vkEndCommandBuffer(commands_));
    if (!ok()) return false;
    fail(gpu_.submit_and_wait(commands_, fence_.get()));
    return ok();
}

}  // namespace corvel_engine::gpu
