// The bridge's objects as the engine holds them behind their handles. Each
// names its object type (`object`) so that a handle is checked against it.
#pragma once

#include <utility>

#include "catalog/folder_index.hpp"
#include "ffi/catalog/object.hpp"
#include "ffi/interface.hpp"

namespace corvel_engine::ffi {

// The folder-search index.
struct FolderIndex {
    static constexpr interface::Object object = interface::Object::FolderIndex;

    explicit FolderIndex(catalog::folder_index::FolderIndex i) : index(std::move(i)) {}
    catalog::folder_index::FolderIndex index;
};

}  // namespace corvel_engine::ffi
