// The constants prelude of the GPU shaders.
//
// Every shader module starts with this text: one GLSL constant declaration
// per line, made from the very C++ constants the CPU chain uses (luma
// weights, table sizes, gammas, print-curve, gamut and grain-hash
// constants, Oklab matrices, transfer curves), so that the two paths cannot
// drift apart. The shader pieces never define these names themselves.
#pragma once

#include <string>

namespace corvel_engine::gpu {

// The prelude text; the same at every call. Floats are written in the
// shortest form that reads back as the same 32-bit value, unsigned integers
// in decimal with the suffix u.
std::string constants();

}  // namespace corvel_engine::gpu
