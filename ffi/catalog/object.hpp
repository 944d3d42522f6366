// The bridge's `Catalog` object: one catalogue database behind a handle.
// It adds no storage of its own; every method is one catalogue operation
// with its rows converted to bridge records.
#pragma once

#include <utility>

#include "catalog/catalog.hpp"
#include "ffi/interface.hpp"

namespace corvel_engine::ffi {

struct Catalog {
    static constexpr interface::Object object = interface::Object::Catalog;

    explicit Catalog(catalog::Catalog c) : catalog(std::move(c)) {}
    catalog::Catalog catalog;
};

}  // namespace corvel_engine::ffi
