/*
 * Maps Vulkan result codes to their constant names through a switch over string literals, so the
 * returned pointer is never null, needs no release and stays usable for the whole run of the
 * program.
 */
#include "gpu/vk.hpp"

namespace corvel_engine::gpu::vk {

const char* result_name(VkResult result) {
    switch (result) {
        case VK_SUCCESS:
            return "VK_SUCCESS";
        case VK_ERROR_OUT_OF_HOST_MEMORY:
            return "VK_ERROR_OUT_OF_HOST_MEMORY";
        case VK_ERROR_OUT_OF_DEVICE_MEMORY:
            return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
        case VK_ERROR_INITIALIZATION_FAILED:
            return "VK_ERROR_INITIALIZATION_FAILED";
        case VK_ERROR_DEVICE_LOST:
            return "VK_ERROR_DEVICE_LOST";
        case VK_ERROR_MEMORY_MAP_FAILED:
            return "VK_ERROR_MEMORY_MAP_FAILED";
        case VK_ERROR_FORMAT_NOT_SUPPORTED:
            return "VK_ERROR_FORMAT_NOT_SUPPORTED";
        case VK_ERROR_OUT_OF_POOL_MEMORY:
            return "VK_ERROR_OUT_OF_POOL_MEMORY";
        case VK_ERROR_INVALID_SHADER_NV:
            return "VK_ERROR_INVALID_SHADER_NV";
        case VK_TIMEOUT:
            return "VK_TIMEOUT";
        // Codes without a case share this text, so a message built from it does not show the
        // number. Add a case where a particular code must be recognisable in the log.
        default:
            return "VkResult error";
    }
}

}  // namespace corvel_engine::gpu::vk
