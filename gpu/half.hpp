// IEEE 754 half precision, the sample format of the scan kept on the GPU.
#pragma once

#include <cstdint>

namespace corvel_engine::gpu {

// 1.0 as a half float: the alpha of every uploaded texel.
inline constexpr std::uint16_t half_one = 0x3C00;

// A 32-bit float as a half float, rounded to nearest with ties to even.
// Values beyond the half range become infinity of the same sign; NaN stays
// NaN (quiet). The same on every processor: no hardware conversion is used.
std::uint16_t to_half(float value);

// A half float widened to 32 bits (exact).
float from_half(std::uint16_t bits);

}  // namespace corvel_engine::gpu
