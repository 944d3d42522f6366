// Handles of the bridge's objects (`Scan`, `Catalog`, `FolderIndex`,
// `ClipProbe`).
//
// An object lives in one shared allocation; a handle is a number that names
// it to the caller and carries a count of references the caller holds. The
// engine keeps every live handle with its object type and count, so a handle
// of 0, one whose last reference was released, or one of another object type
// is refused instead of being followed. Handles are never reused within a
// process, so a released handle stays invalid even when a new object takes
// its memory.
//
// Taking a handle into a call hands one of the caller's references to the
// call: the call holds the object for its whole run and releases that
// reference at its end. The object is destroyed when the last reference goes,
// on the thread that released it, outside the table's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "ffi/interface.hpp"

namespace corvel_engine::ffi {

// A handle that names no live object of the expected type.
class HandleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace handles {

// Registers a new object with one reference for the caller; its handle.
std::uint64_t add(interface::Object type, std::shared_ptr<void> object);
// One more reference; the same handle.
std::uint64_t clone(interface::Object type, std::uint64_t handle);
// One reference fewer; the object is destroyed with the last.
void release(interface::Object type, std::uint64_t handle);
// Takes over one reference for a call: the object, kept alive by the result.
std::shared_ptr<void> take(interface::Object type, std::uint64_t handle);
// The number of references the caller side holds; 0 for an unknown handle.
std::uint64_t references(std::uint64_t handle);

}  // namespace handles

// Typed forms: `T::object` names the object type.
template <class T>
std::uint64_t add_object(std::shared_ptr<T> object) {
    return handles::add(T::object, std::static_pointer_cast<void>(std::move(object)));
}

template <class T>
std::shared_ptr<T> take_object(std::uint64_t handle) {
    return std::static_pointer_cast<T>(handles::take(T::object, handle));
}

}  // namespace corvel_engine::ffi
