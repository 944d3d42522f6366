// The GPU objects of one piece of work — a render, a stripe of an upload —
// recorded into one command buffer of the work's own command pool,
// submitted once and waited for; everything is released with the work.
//
// Errors are values: the first failing call is kept (`status`) and every
// later step does nothing, so a caller checks once, at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <span>

#include "gpu/device.hpp"

namespace corvel_engine::gpu {

// A buffer in host-visible memory, mapped for its whole life.
struct BufferResource {
    vk::Buffer buffer;
    vk::Memory memory;
    VkDeviceSize size = 0;
    void* mapped = nullptr;
    bool coherent = true;
};

// A 2-D image of one mip level in device memory, with a view of all of it.
struct ImageResource {
    vk::Image image;
    vk::Memory memory;
    vk::ImageView view;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::expected<BufferResource, VkResult> make_host_buffer(const Gpu::Impl& gpu, VkDeviceSize size,
                                                         VkBufferUsageFlags usage);
std::expected<ImageResource, VkResult> make_image(const Gpu::Impl& gpu, std::uint32_t width, std::uint32_t height,
                                                  VkFormat format, VkImageUsageFlags usage);

// One resource bound to one binding of a pass.
struct Bind {
    std::uint32_t binding = 0;
    const ImageResource* image = nullptr;
    const BufferResource* buffer = nullptr;
};

class Work {
  public:
    explicit Work(const Gpu::Impl& gpu);
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    ~Work();

    bool ok() const { return status_ == VK_SUCCESS; }
    VkResult status() const { return status_; }
    VkCommandBuffer commands() const { return commands_; }
    // Records a failure (the first one is kept).
    void fail(VkResult result);

    // A host-visible buffer of `size` bytes owned by the work; null after a failure.
    BufferResource* host_buffer(VkDeviceSize size, VkBufferUsageFlags usage);
    // A host-visible buffer holding `values`.
    BufferResource* filled(std::span<const float> values, VkBufferUsageFlags usage);
    // An image owned by the work, put in the general layout by the recorded
    // commands (the layout of storage images).
    ImageResource* image(std::uint32_t width, std::uint32_t height, VkFormat format, VkImageUsageFlags usage);

    // Records the move of a new image into the general layout of storage images.
    void to_general(VkImage image);
    // Records a layout change of an image with the dependency around it.
    void transition(VkImage image, VkImageLayout from, VkImageLayout to, VkPipelineStageFlags from_stage,
                    VkAccessFlags from_access, VkPipelineStageFlags to_stage, VkAccessFlags to_access);
    // Records a memory dependency between two stages.
    void barrier(VkPipelineStageFlags from_stage, VkAccessFlags from_access, VkPipelineStageFlags to_stage,
                 VkAccessFlags to_access);
    // Records one dispatch of `pass` over width x height invocations in
    // 16 x 16 workgroups, with one bound resource per binding of the pass.
    void run(const Pass& pass, std::uint32_t width, std::uint32_t height, std::span<const Bind> binds);

    // Ends the recording, submits it and waits until the device is done.
    bool submit();

  private:
    const Gpu::Impl& gpu_;
    vk::CommandPool pool_;
    vk::DescriptorPool descriptors_;
    vk::Fence fence_;
    VkCommandBuffer commands_ = VK_NULL_HANDLE;
    std::deque<BufferResource> buffers_;
    std::deque<ImageResource> images_;
    VkResult status_ = VK_SUCCESS;
};

}  // namespace corvel_engine::gpu
