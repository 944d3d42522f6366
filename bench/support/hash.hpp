// Repeatable pseudo-random numbers for the synthetic scans of the benchmarks.
#pragma once

#include <cstdint>

namespace orvane_bench {

// A uniform number in [0, 1) for index i (splitmix64 finaliser).
inline float hash01(std::uint64_t i) {
    std::uint64_t z = i * 0x9e3779b97f4a7c15ull + 0x94d049bb133111ebull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<float>((z ^ (z >> 31)) >> 40) / 16777216.0f;
}

}  // namespace orvane_bench
