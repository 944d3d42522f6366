/*
 * Maps each object kind to the engine's clone and release functions and uses them to keep one
 * reference per wrapper. A call gets a clone from cloneEngineHandle, while the wrapper's own
 * reference goes back through the destructor; handle 0 marks a wrapper that holds nothing.
 */
#include "client/EngineObject.h"

#include "client/Call.h"
#include "client/Errors.h"
#include "ffi/include/corvel_ffi.h"

namespace CorvelCore {

namespace {

struct HandleFunctions {
    std::uint64_t (*clone)(std::uint64_t, BridgeCallStatus*);
    void (*release)(std::uint64_t, BridgeCallStatus*);
};

HandleFunctions functionsOf(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Catalog: return {&corvel_ffi_fn_clone_catalog, &corvel_ffi_fn_free_catalog};
        case ObjectKind::Scan: return {&corvel_ffi_fn_clone_scan, &corvel_ffi_fn_free_scan};
        case ObjectKind::FolderIndex: return {&corvel_ffi_fn_clone_folderindex, &corvel_ffi_fn_free_folderindex};
        case ObjectKind::ClipProbe: return {&corvel_ffi_fn_clone_clipprobe, &corvel_ffi_fn_free_clipprobe};
        case ObjectKind::None: break;
    }
    fatalError("An engine handle without an object type");
}

}  // namespace

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
        // Takes the current reference out first, so `old` releases it at the end of the block,
        // after the new one is in place. Without the self-check, a self-move would release the
        // wrapper's own reference.
        OwnedHandle old(std::move(*this));
        kind_ = other.kind_;
        handle_ = other.handOver();
    }
    return *this;
}

OwnedHandle::~OwnedHandle() {
    if (handle_ != 0) detail::housekeeping(functionsOf(kind_).release, handle_);
}

namespace detail {

std::uint64_t cloneEngineHandle(ObjectKind kind, std::uint64_t handle) {
    if (handle == 0) fatalError("An engine object without a handle was passed to the engine");
    return housekeeping(functionsOf(kind).clone, handle);
}

}  // namespace detail
}  // namespace CorvelCore
