// Reading the columns of a result row as the types a record expects. A
// column of another type (a NULL where a value must be, a number where text
// must be) is a read error of kind `Database`, never a silent conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "catalog/error.hpp"
#include "catalog/sqlite.hpp"

namespace corvel_engine::catalog {

std::expected<std::string, Error> text_column(const Statement& stmt, int index);
std::expected<std::optional<std::string>, Error> optional_text_column(const Statement& stmt, int index);
std::expected<std::int64_t, Error> integer_column(const Statement& stmt, int index);
std::expected<std::optional<std::int64_t>, Error> optional_integer_column(const Statement& stmt, int index);
// A whole number saturated to the signed 32-bit range.
std::expected<std::int32_t, Error> int32_column(const Statement& stmt, int index);
std::expected<bool, Error> bool_column(const Statement& stmt, int index);
std::expected<std::vector<std::byte>, Error> blob_column(const Statement& stmt, int index);
std::expected<std::optional<std::vector<std::byte>>, Error> optional_blob_column(const Statement& stmt, int index);

}  // namespace corvel_engine::catalog
