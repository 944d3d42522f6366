// The name of the GPU that renders previews.
#pragma once

#include <optional>
#include <string>

namespace corvel_engine::ffi::functions {

// The device name of the process's GPU context, made here when nothing has
// made it yet; none without a usable GPU or once the device was lost.
std::optional<std::string> gpu_name();

}  // namespace corvel_engine::ffi::functions
