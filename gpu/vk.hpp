// Vulkan handles owned the RAII way, for the GPU path's own sources only.
#pragma once

#include <vulkan/vulkan.h>

#include <utility>

namespace corvel_engine::gpu::vk {

// A device-level handle destroyed with its device's destroy function.
template <class T, void (*Destroy)(VkDevice, T, const VkAllocationCallbacks*)>
class Owned {
  public:
    // An empty owner holds a null handle, and its destructor makes no Vulkan call.
    Owned() = default;
    // Takes over the handle, which nothing else may then destroy. The device is only borrowed and
    // must outlive this object, since destruction passes it to Vulkan.
    Owned(VkDevice device, T handle) : device_(device), handle_(handle) {}
    // The source's handle becomes null, so only one of the two objects destroys it.
    Owned(Owned&& other) noexcept
        : device_(other.device_), handle_(std::exchange(other.handle_, static_cast<T>(VK_NULL_HANDLE))) {}
    Owned& operator=(Owned&& other) noexcept {
        // Without this test, a self-move would destroy the handle and then keep null.
        if (this != &other) {
            // The old handle goes first, while `device_` still names the device it was made on.
            reset();
            device_ = other.device_;
            handle_ = std::exchange(other.handle_, static_cast<T>(VK_NULL_HANDLE));
        }
        return *this;
    }
    // A copy would lead to the same handle being destroyed twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    T get() const { return handle_; }
    explicit operator bool() const { return handle_ != VK_NULL_HANDLE; }
    void reset() {
        if (handle_ != VK_NULL_HANDLE) Destroy(device_, handle_, nullptr);
        // Clearing the handle makes a second call, or the destructor after it, do nothing.
        handle_ = static_cast<T>(VK_NULL_HANDLE);
    }

  private:
    VkDevice device_ = VK_NULL_HANDLE;
    T handle_ = static_cast<T>(VK_NULL_HANDLE);
};

using Buffer = Owned<VkBuffer, &vkDestroyBuffer>;
using Memory = Owned<VkDeviceMemory, &vkFreeMemory>;
using Image = Owned<VkImage, &vkDestroyImage>;
using ImageView = Owned<VkImageView, &vkDestroyImageView>;
using ShaderModule = Owned<VkShaderModule, &vkDestroyShaderModule>;
using SetLayout = Owned<VkDescriptorSetLayout, &vkDestroyDescriptorSetLayout>;
using PipelineLayout = Owned<VkPipelineLayout, &vkDestroyPipelineLayout>;
using Pipeline = Owned<VkPipeline, &vkDestroyPipeline>;
using CommandPool = Owned<VkCommandPool, &vkDestroyCommandPool>;
using DescriptorPool = Owned<VkDescriptorPool, &vkDestroyDescriptorPool>;
using Fence = Owned<VkFence, &vkDestroyFence>;

// The name of a result code, for messages.
const char* result_name(VkResult result);

}  // namespace corvel_engine::gpu::vk
