// The GLSL pieces of the GPU passes, embedded into the library at build time
// from gpu/shaders/*.glsl.
#pragma once

#include <string_view>

namespace corvel_engine::gpu {

// The text of the piece named `name` (its file name without ".glsl"), or
// an empty text for an unknown name.
std::string_view shader_piece(std::string_view name);

}  // namespace corvel_engine::gpu
