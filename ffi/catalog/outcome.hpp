// Turning a catalogue outcome into the bridge's: its value converted, or its
// failure as a `Catalog` error carrying the catalogue's text.
#pragma once

#include <expected>
#include <type_traits>
#include <utility>
#include <vector>

#include "catalog/error.hpp"
#include "ffi/convert/catalog.hpp"
#include "ffi/records/error.hpp"

namespace corvel_engine::ffi::catalog_methods {

template <class T>
using Result = std::expected<T, CorvelError>;

inline std::unexpected<CorvelError> failed(const catalog::Error& e) {
    return std::unexpected(convert::catalog_error(e));
}

// Nothing to convert.
inline Result<void> done(const std::expected<void, catalog::Error>& outcome) {
    if (!outcome) return failed(outcome.error());
    return {};
}

// One value converted by `f`.
template <class T, class F>
auto converted(std::expected<T, catalog::Error> outcome, F f) -> Result<std::invoke_result_t<F, T>> {
    if (!outcome) return failed(outcome.error());
    return f(std::move(*outcome));
}

// Every row converted by `f`, in the catalogue's order.
template <class T, class F>
auto each(std::expected<std::vector<T>, catalog::Error> outcome, F f)
    -> Result<std::vector<std::invoke_result_t<F, T>>> {
    if (!outcome) return failed(outcome.error());
    std::vector<std::invoke_result_t<F, T>> out;
    out.reserve(outcome->size());
    for (T& row : *outcome) out.push_back(f(std::move(row)));
    return out;
}

}  // namespace corvel_engine::ffi::catalog_methods
