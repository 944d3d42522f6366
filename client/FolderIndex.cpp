/*
 * Forwards each index operation to its engine function through the shared call templates, which
 * get the interface entry as a compile-time argument. The methods are const because the index
 * itself lives in the engine; cancel or progress therefore reaches the same index that a refresh
 * on another thread is working on.
 */
#include "client/FolderIndex.h"

#include "client/Call.h"

namespace CorvelCore {

namespace {

namespace iface = corvel_engine::ffi::interface;

// constexpr, since callMethod takes the result as a template argument.
constexpr std::size_t operation(std::string_view name) { return iface::method(iface::Object::FolderIndex, name); }

}  // namespace

FolderIndex FolderIndex::open(std::string_view path, const std::vector<std::string>& extensions) {
    return call<iface::constructor(iface::Object::FolderIndex), FolderIndex>(
        &corvel_ffi_fn_constructor_folderindex_open, path, extensions);
}

void FolderIndex::cancel() const {
    callMethod<operation("cancel"), void>(*this, &corvel_ffi_fn_method_folderindex_cancel);
}

bool FolderIndex::covers(std::string_view root) const {
    return callMethod<operation("covers"), bool>(*this, &corvel_ffi_fn_method_folderindex_covers, root);
}

std::uint64_t FolderIndex::progress() const {
    return callMethod<operation("progress"), std::uint64_t>(*this, &corvel_ffi_fn_method_folderindex_progress);
}

IndexRefresh FolderIndex::refresh(std::string_view root) const {
    return callMethod<operation("refresh"), IndexRefresh>(*this, &corvel_ffi_fn_method_folderindex_refresh, root);
}

}  // namespace CorvelCore
