/*
 * Turns decimal text into a signed 64-bit number in one pass, building it below zero and settling
 * the sign at the end.
 */
#include "catalog/decimal.hpp"

#include <limits>

namespace corvel_engine::catalog {

std::optional<std::int64_t> read_decimal_i64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate as a negative number so that the minimum value fits.
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // With digit 8 the bound is -922337203685477580, so that value may still take the 8 and
        // land exactly on the minimum; with 9 the bound is -922337203685477579 and it is refused.
        if (value < (min + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The minimum has no positive counterpart, so negating it would overflow.
    if (value == min) return std::nullopt;
    return -value;
}

}  // namespace corvel_engine::catalog
