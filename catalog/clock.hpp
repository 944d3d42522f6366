// The catalogue's clock: every time it stores is whole milliseconds since
// 1970-01-01 00:00 UTC as a signed 64-bit integer.
#pragma once

#include <cstdint>

namespace corvel_engine::catalog {

// The system clock now, truncated to milliseconds; 0 when the clock is set
// before 1970.
std::int64_t now();

}  // namespace corvel_engine::catalog
