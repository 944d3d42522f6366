// Test helpers: dirty the upper halves of the wide vector registers on the
// calling thread, and ask the processor whether they are in use (XINUSE).
#pragma once

#include <optional>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace wide_registers {

#if defined(__x86_64__)

// Whether the processor reports which register states are in use: AVX and
// XGETBV with ECX = 1.
inline bool observable() {
    if (!__builtin_cpu_supports("avx")) return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_max(0, nullptr) < 0xd) return false;
    __cpuid_count(0xd, 1, a, b, c, d);
    return (a & 0x4u) != 0;
}

// True while the upper halves of the 256-bit registers hold data; nothing
// when the processor cannot tell.
inline std::optional<bool> upper_dirty() {
    if (!observable()) return std::nullopt;
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & 0x4u) != 0;
}

// Writes the upper half of one 256-bit register, as AVX code that does not
// clean up after itself does.
__attribute__((target("avx"))) inline void make_dirty() {
    asm volatile("vpcmpeqd %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
}

#else

inline bool observable() {
    return false;
}
inline std::optional<bool> upper_dirty() {
    return std::nullopt;
}
inline void make_dirty() {}

#endif

}  // namespace wide_registers
