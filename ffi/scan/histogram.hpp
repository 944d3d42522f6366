// The histogram of a rendered picture: 256 counts each for red, green and
// blue (768 in all) over 8-bit RGBA bytes; alpha is not counted.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvel_engine::ffi {

// Bytes counted per piece of work: 4096 pixels.
inline constexpr std::size_t histogram_chunk = 16384;

// Counts the whole pixels of `rgba` on the data-parallel pool; the result
// does not depend on how the work was split.
std::vector<std::uint32_t> histogram(std::span<const std::uint8_t> rgba);

}  // namespace corvel_engine::ffi
