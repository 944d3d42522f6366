// Small helpers for running one fixed statement with its values bound in
// order as ?1, ?2, … Values travel only as bound parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "catalog/error.hpp"
#include "catalog/sqlite.hpp"

namespace corvel_engine::catalog {

inline std::expected<void, Error> bind_value(Statement& stmt, int index, std::string_view text) {
    return stmt.bind(index, text);
}
inline std::expected<void, Error> bind_value(Statement& stmt, int index, const std::string& text) {
    return stmt.bind(index, std::string_view(text));
}
inline std::expected<void, Error> bind_value(Statement& stmt, int index, const std::optional<std::string>& text) {
    return text ? stmt.bind(index, std::string_view(*text)) : stmt.bind_null(index);
}
inline std::expected<void, Error> bind_value(Statement& stmt, int index, std::int64_t value) {
    return stmt.bind(index, value);
}
inline std::expected<void, Error> bind_value(Statement& stmt, int index, std::optional<std::string_view> text) {
    return stmt.bind_optional(index, text);
}
inline std::expected<void, Error> bind_value(Statement& stmt, int index, std::optional<std::int64_t> value) {
    return stmt.bind_optional(index, value);
}
inline std::expected<void, Error> bind_value(Statement& stmt, int index,
                                             std::optional<std::span<const std::byte>> bytes) {
    return bytes ? stmt.bind(index, *bytes) : stmt.bind_null(index);
}

// Binds `values` to ?1, ?2, … in order.
template <typename... Values>
std::expected<void, Error> bind_all(Statement& stmt, const Values&... values) {
    int index = 0;
    std::expected<void, Error> ok;
    [[maybe_unused]] const auto bind_next = [&](const auto& value) {
        ++index;
        if (ok) ok = bind_value(stmt, index, value);
    };
    (bind_next(values), ...);
    return ok;
}

// Resets `stmt`, binds `values` and runs it to its end.
template <typename... Values>
std::expected<void, Error> rerun(Statement& stmt, const Values&... values) {
    stmt.reset();
    if (auto ok = bind_all(stmt, values...); !ok) return ok;
    return stmt.run();
}

// Prepares `sql`, binds `values` and runs it to its end.
template <typename... Values>
std::expected<void, Error> run_statement(Database& db, std::string_view sql, const Values&... values) {
    auto stmt = db.prepare(sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    return rerun(*stmt, values...);
}

// Steps `stmt` to its end and reads every row with `read_row`
// (Statement& -> std::expected<T, Error>); the first failure ends the read.
template <typename ReadRow>
auto collect_rows(Statement& stmt, ReadRow&& read_row)
    -> std::expected<std::vector<typename std::invoke_result_t<ReadRow&, Statement&>::value_type>, Error> {
    std::vector<typename std::invoke_result_t<ReadRow&, Statement&>::value_type> rows;
    for (;;) {
        auto row = stmt.step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return rows;
        auto value = read_row(stmt);
        if (!value) return std::unexpected(std::move(value.error()));
        rows.push_back(std::move(*value));
    }
}

// The error of a query that had to return a row and returned none.
Error no_rows();

}  // namespace corvel_engine::catalog
