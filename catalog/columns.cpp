/*
 * Checked reads of single columns from a statement's current row. Each reader asks for the
 * column's stored type before it touches the value, because SQLite's own accessors would convert,
 * for example, a NULL to 0. A wrong type goes through one helper that builds the error, while the
 * optional readers first turn NULL into a successful empty result. The 32-bit and boolean readers
 * build on the 64-bit one and pass its error on.
 */
#include "catalog/columns.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string_view>

namespace corvel_engine::catalog {

namespace {

std::string_view type_name(ColumnType type) {
    switch (type) {
        case ColumnType::Integer:
            return "a whole number";
        case ColumnType::Float:
            return "a real number";
        case ColumnType::Text:
            return "text";
        case ColumnType::Blob:
            return "bytes";
        case ColumnType::Null:
            return "NULL";
    }
    // Reached only by a value outside the enumerators, so that the error text can still be built.
    return "an unknown value";
}

// The wording in `expected` completes the sentence: text wanted from a NULL in column 3 gives
// "column 3 of a result holds NULL where text was expected".
std::unexpected<Error> mismatch(const Statement& stmt, int index, std::string_view expected) {
    return std::unexpected(
        Error::database(SQLITE_MISMATCH, fmt::format("column {} of a result holds {} where {} was expected", index,
                                                     type_name(stmt.column_type(index)), expected)));
}

}  // namespace

std::expected<std::string, Error> text_column(const Statement& stmt, int index) {
    if (stmt.column_type(index) != ColumnType::Text) return mismatch(stmt, index, "text");
    // Copied, because SQLite's text stays valid only until the statement steps, resets or is
    // finalized.
    return std::string(stmt.column_text(index));
}

std::expected<std::optional<std::string>, Error> optional_text_column(const Statement& stmt, int index) {
    if (stmt.column_type(index) == ColumnType::Null) return std::nullopt;
    if (stmt.column_type(index) != ColumnType::Text) return mismatch(stmt, index, "text or NULL");
    return std::string(stmt.column_text(index));
}

std::expected<std::int64_t, Error> integer_column(const Statement& stmt, int index) {
    if (stmt.column_type(index) != ColumnType::Integer) return mismatch(stmt, index, "a whole number");
    return stmt.column_int64(index);
}

std::expected<std::optional<std::int64_t>, Error> optional_integer_column(const Statement& stmt, int index) {
    if (stmt.column_type(index) == ColumnType::Null) return std::nullopt;
    if (stmt.column_type(index) != ColumnType::Integer) return mismatch(stmt, index, "a whole number or NULL");
    return stmt.column_int64(index);
}

// An out-of-range number is clamped, not refused: 3000000000 reads as 2147483647.
std::expected<std::int32_t, Error> int32_column(const Statement& stmt, int index) {
    auto value = integer_column(stmt, index);
    if (!value) return std::unexpected(std::move(value.error()));
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(*value, low, high));
}

std::expected<bool, Error> bool_column(const Statement& stmt, int index) {
    auto value = integer_column(stmt, index);
    if (!value) return std::unexpected(std::move(value.error()));
    // Any nonzero number counts as true, 2 and -1 included; NULL has already failed above.
    return *value != 0;
}

std::expected<std::vector<std::byte>, Error> blob_column(const Statement& stmt, int index) {
    if (stmt.column_type(index) != ColumnType::Blob) return mismatch(stmt, index, "bytes");
    const auto bytes = stmt.column_blob(index);
    return std::vector<std::byte>(bytes.begin(), bytes.end());
}

std::expected<std::optional<std::vector<std::byte>>, Error> optional_blob_column(const Statement& stmt, int index) {
    if (stmt.column_type(index) == ColumnType::Null) return std::nullopt;
    if (stmt.column_type(index) != ColumnType::Blob) return mismatch(stmt, index, "bytes or NULL");
    const auto bytes = stmt.column_blob(index);
    return std::vector<std::byte>(bytes.begin(), bytes.end());
}

}  // namespace corvel_engine::catalog
