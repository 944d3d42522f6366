// Numbers the way the engine means them.
//
// The engine's arithmetic is fixed to the last bit, so the few places where
// C++ leaves a result undefined or loosely defined go through these helpers:
// float-to-integer conversion saturates (NaN gives 0), sorting uses a total
// order that is safe with NaN, max/min ignore a NaN operand, and rounding is
// half away from zero.
#pragma once

#include <bit>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace corvel_engine::num {

// Saturating conversion: NaN -> 0, below the type's range -> its minimum,
// above -> its maximum, otherwise truncation toward zero.
template <std::integral I, std::floating_point F>
constexpr I saturate_cast(F v) noexcept {
    if (std::isnan(v)) return 0;
    constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
    // The maximum of a wide integer type is not exactly representable; the
    // power of two just above it is, so compare against that bound.
    constexpr F hi_exclusive =
        static_cast<F>(std::numeric_limits<I>::max() / 2 + 1) * static_cast<F>(2);
    if (v <= lo) return std::numeric_limits<I>::min();
    if (v >= hi_exclusive) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}

// Total order over floats (IEEE 754 totalOrder): -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
template <std::floating_point F>
constexpr bool total_less(F a, F b) noexcept {
    return std::strong_order(a, b) < 0;
}

// Round half away from zero (std::round semantics; never the current rounding mode).
template <std::floating_point F>
inline F round_half_away(F v) noexcept {
    return std::round(v);
}

namespace detail {

// The pick of fmax and fmin when an operand is NaN: a quiet NaN gives way to
// the other operand; a signalling one, or two NaNs, give a NaN.
template <std::floating_point F>
F unordered_pick(F a, F b) noexcept {
    const auto quiet = [](F v) {
        using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
        constexpr Bits quiet_bit = Bits{1} << (std::numeric_limits<F>::digits - 2);
        return std::isnan(v) && (std::bit_cast<Bits>(v) & quiet_bit) != 0;
    };
    if (!std::isnan(b)) return quiet(a) ? b : a + b;
    if (!std::isnan(a)) return quiet(b) ? a : a + b;
    return a + b;
}

template <std::floating_point F>
F max_of(F a, F b) noexcept {
    if (a > b) return a;
    if (a <= b) return b;
    return unordered_pick(a, b);
}

template <std::floating_point F>
F min_of(F a, F b) noexcept {
    if (a < b) return a;
    if (a >= b) return b;
    return unordered_pick(a, b);
}

}  // namespace detail

// max/min in which a NaN operand is ignored (the other operand wins): the C
// library's fmax and fmin, written out so that they stay inline in per-pixel
// loops. Between equal operands (+0 and -0) the second one is the result.
inline float fmax(float a, float b) noexcept { return detail::max_of(a, b); }
inline float fmin(float a, float b) noexcept { return detail::min_of(a, b); }
inline double fmax(double a, double b) noexcept { return detail::max_of(a, b); }
inline double fmin(double a, double b) noexcept { return detail::min_of(a, b); }

// Holds v within lo..hi; NaN stays NaN, as a plain comparison chain leaves it.
template <std::floating_point F>
constexpr F clamp(F v, F lo, F hi) noexcept {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace corvel_engine::num
