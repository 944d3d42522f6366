// Engine objects (`Scan`, `Catalog`, `FolderIndex`, `ClipProbe`) as the
// client holds them (the wrappers are in their own headers): a UInt64 handle that carries one engine reference,
// given back when the wrapper goes. Every call on an object passes a fresh
// clone of the handle, which the engine consumes; the wrapper's own
// reference is never passed.
#pragma once

#include <cstdint>

#include "ffi/interface.hpp"

namespace CorvelCore {

using ObjectKind = corvel_engine::ffi::interface::Object;

// One engine reference to an object, released when it goes unless handed
// over to a call. A handle of 0 stands for no object and releases nothing.
class OwnedHandle {
  public:
    OwnedHandle(ObjectKind kind, std::uint64_t handle) noexcept : kind_(kind), handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : kind_(other.kind_), handle_(other.handOver()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept;
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle();

    std::uint64_t handle() const { return handle_; }
    // Gives the reference up, to a call that consumes it.
    std::uint64_t handOver() {
        const std::uint64_t h = handle_;
        handle_ = 0;
        return h;
    }

  private:
    ObjectKind kind_;
    std::uint64_t handle_;
};

namespace detail {
// The object's clone function in non-throwing mode; a wrapper without a
// handle stops the process instead of reaching the engine.
std::uint64_t cloneEngineHandle(ObjectKind kind, std::uint64_t handle);
}  // namespace detail

// The part every wrapper shares. Wrappers are move-only: a moved-from
// wrapper has no handle.
template <ObjectKind Kind>
class EngineObject {
  public:
    static constexpr ObjectKind objectKind = Kind;

    // Marks a wrapper made for no engine object.
    struct NoHandle {};
    // Marks a wrapper made from a handle that a call returned: the wrapper
    // takes over the reference the handle carries, without cloning.
    struct UnsafeFromHandle {};

    EngineObject(UnsafeFromHandle, std::uint64_t handle) noexcept : reference_(Kind, handle) {}
    explicit EngineObject(NoHandle) noexcept : reference_(Kind, 0) {}

    std::uint64_t handle() const { return reference_.handle(); }
    // A new handle with one more reference to the same object.
    std::uint64_t cloneHandle() const { return detail::cloneEngineHandle(Kind, reference_.handle()); }

  private:
    OwnedHandle reference_;
};

}  // namespace CorvelCore
