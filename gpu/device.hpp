// Inside the GPU context: the Vulkan instance and device, the queue with
// its submission lock, the passes, the lost flag and the injected faults.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "gpu/gpu.hpp"
#include "gpu/pass.hpp"
#include "gpu/vk.hpp"

namespace corvel_engine::gpu {

enum class PassId : std::uint8_t { Render, Linear, SharpenAcross, SharpenDown, SharpenCombine };
inline constexpr std::size_t pass_count = 5;

// The instance with its validation messenger, destroyed last.
struct Instance {
    VkInstance handle = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();
};

struct Device {
    VkDevice handle = VK_NULL_HANDLE;
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device();
};

struct Gpu::Impl {
    // Declared in the order of creation: destroyed passes first, instance last.
    Instance instance;
    std::atomic<std::size_t> validation_messages{0};
    bool validation = false;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties memory{};
    std::string name;
    std::uint32_t max_texture_dimension = 0;
    Device device;
    VkQueue queue = VK_NULL_HANDLE;
    std::uint32_t queue_family = 0;
    std::array<std::optional<Pass>, pass_count> passes;

    mutable std::mutex submit_mutex;
    mutable std::atomic<bool> lost{false};
    mutable Faults faults;

    VkDevice vk_device() const { return device.handle; }
    const Pass& pass(PassId id) const { return *passes[static_cast<std::size_t>(id)]; }

    // A memory type among `type_bits` with all of `flags`, the first such.
    std::optional<std::uint32_t> memory_type(std::uint32_t type_bits, VkMemoryPropertyFlags flags) const;

    // Records a failed result: a lost device sets the lost flag (and says so
    // once on standard error). True when the result is VK_SUCCESS.
    bool check(VkResult result, const char* where) const;
    // Marks the device lost; prints the line the first time.
    void mark_lost(const char* where) const;

    // Submits one command buffer under the queue lock, signalling `fence`,
    // and waits for the fence outside the lock. An injected device loss
    // submits nothing and reports VK_ERROR_DEVICE_LOST.
    VkResult submit_and_wait(VkCommandBuffer commands, VkFence fence) const;
};

}  // namespace corvel_engine::gpu
