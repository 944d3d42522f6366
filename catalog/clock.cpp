/*
 * Turns the system clock's reading into a millisecond count, checking the sign before the
 * conversion truncates.
 */
#include "catalog/clock.hpp"

#include <chrono>

namespace corvel_engine::catalog {

std::int64_t now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0) return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
}

}  // namespace corvel_engine::catalog
