#include "gpu/half.hpp"

#include <bit>

namespace corvel_engine::gpu {

std::uint16_t to_half(float value) {
    // Rebias and round in the integer domain for normal results; let the
    // float unit round subnormal results (round-to-nearest-even mode).
    constexpr std::uint32_t f32_infinity = 255u << 23;
    constexpr std::uint32_t f16_overflow = (127u + 16u) << 23;  // 65536: rounds to infinity from here on
    constexpr std::uint32_t f16_min_normal = 113u << 23;        // 2^-14
    constexpr std::uint32_t denorm_magic_bits = ((127u - 15u) + (23u - 10u) + 1u) << 23;

    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    bits &= 0x7FFFFFFFu;

    std::uint16_t out;
    if (bits >= f16_overflow) {
        out = bits > f32_infinity ? 0x7E00 : 0x7C00;
    } else if (bits < f16_min_normal) {
        const float shifted = std::bit_cast<float>(bits) + std::bit_cast<float>(denorm_magic_bits);
        out = static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(shifted) - denorm_magic_bits);
    } else {
        const std::uint32_t mantissa_odd = (bits >> 13) & 1u;
        // Exponent rebias (-112 << 23, as unsigned wrap-around) plus the rounding bias.
        bits += 0xC8000FFFu + mantissa_odd;
        out = static_cast<std::uint16_t>(bits >> 13);
    }
    return static_cast<std::uint16_t>(out | sign);
}

float from_half(std::uint16_t bits) {
    const std::uint32_t sign = std::uint32_t{bits & 0x8000u} << 16;
    const std::uint32_t exponent = (bits >> 10) & 0x1Fu;
    const std::uint32_t mantissa = bits & 0x3FFu;
    if (exponent == 0) {
        // Zero or subnormal: mantissa * 2^-24, exact in 32 bits.
        const float magnitude = static_cast<float>(mantissa) * 0x1p-24f;
        return std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) | sign);
    }
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
    return std::bit_cast<float>(sign | ((exponent + 112u) << 23) | (mantissa << 13));
}

}  // namespace corvel_engine::gpu
