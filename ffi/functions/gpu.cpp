/*
 * Reads the device name from the shared GPU context, a null context giving no name.
 */
#include "ffi/functions/gpu.hpp"

#include "gpu/gpu.hpp"

namespace corvel_engine::ffi::functions {

std::optional<std::string> gpu_name() {
    const gpu::Gpu* context = gpu::Gpu::shared();
    if (context == nullptr) return std::nullopt;
    return context->name();
}

}  // namespace corvel_engine::ffi::functions
