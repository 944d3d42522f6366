// Reading whole numbers written as decimal text, as the catalogue writes its
// format number and the times in backup names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvel_engine::catalog {

// An optional "+" or "-", then one or more ASCII digits and nothing else,
// within the signed 64-bit range. No white space is allowed anywhere.
std::optional<std::int64_t> read_decimal_i64(std::string_view text);

}  // namespace corvel_engine::catalog
