// One compiled compute pass: its pipeline and the layout of its bindings.
//
// A pass's shader is the constants prelude followed by its GLSL pieces,
// joined without separators, compiled at run time (glslang) to SPIR-V (GLSL 450,
// entry point "main", 16 x 16 workgroups). Every binding lives in set 0 and
// is visible to the compute stage only.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/vk.hpp"

namespace corvel_engine::gpu {

// The kind of one binding of a pass. Images are storage images with a
// declared format in the shader (rgba16f, rgba8, rgba32f, r32f): read-only
// ones stand for the textures a pass reads, write-only ones for its targets.
enum class SlotKind : std::uint8_t { Texture, StorageTexture, Uniform, ReadOnlyStorage };

struct Slot {
    std::uint32_t binding = 0;
    SlotKind kind = SlotKind::Uniform;
};

struct Pass {
    std::string label;
    std::vector<Slot> slots;
    vk::SetLayout set_layout;
    vk::PipelineLayout layout;
    vk::Pipeline pipeline;
};

// The shader text of a pass: the prelude, then the pieces in order.
std::string pass_source(std::string_view prelude, std::span<const std::string_view> pieces);

// Compiles a pass; the error is the compiler's or the driver's message.
std::expected<Pass, std::string> make_pass(VkDevice device, std::string_view label, const std::string& source,
                                           std::span<const Slot> slots);

}  // namespace corvel_engine::gpu
