/*
 * Maps handle numbers to shared objects in one process-wide table, whose mutex every operation
 * takes before touching an entry. An entry begins with one reference; cloning raises the count,
 * taking lowers it, and releasing is a take whose result is dropped.
 */
#include "ffi/handles.hpp"

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace corvel_engine::ffi::handles {

namespace {

struct Entry {
    interface::Object type;
    std::shared_ptr<void> object;
    std::uint64_t references;
};

// The live handles of the process.
struct Table {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, Entry> entries;
    // Starts at 1, so 0 never names an object, and only counts up under the lock.
    std::uint64_t next = 1;
};

Table& table() {
    static Table t;
    return t;
}

std::string type_name(interface::Object type) {
    return std::string(interface::object_type(type));
}

// The entry of `handle`, checked against `type`; the table is locked.
Entry& entry(Table& t, interface::Object type, std::uint64_t handle) {
    const auto it = t.entries.find(handle);
    if (it == t.entries.end()) {
        throw HandleError("invalid " + type_name(type) + " handle " + std::to_string(handle) +
                          ": no such object (never made, or already released)");
    }
    if (it->second.type != type) {
        throw HandleError("invalid " + type_name(type) + " handle " + std::to_string(handle) + ": it names a " +
                          type_name(it->second.type));
    }
    return it->second;
}

}  // namespace

std::uint64_t add(interface::Object type, std::shared_ptr<void> object) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    const std::uint64_t handle = t.next++;
    t.entries.emplace(handle, Entry{type, std::move(object), 1});
    return handle;
}

std::uint64_t clone(interface::Object type, std::uint64_t handle) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    // A refused handle throws before the increment, so no count changes.
    ++entry(t, type, handle).references;
    return handle;
}

void release(interface::Object type, std::uint64_t handle) {
    (void)take(type, handle);  // the object goes here when that was the last reference
}

std::shared_ptr<void> take(interface::Object type, std::uint64_t handle) {
    Table& t = table();
    // Declared outside the locked block so that the last owner is destroyed after the mutex is
    // free; a destructor that used this table would otherwise lock it twice.
    std::shared_ptr<void> object;
    {
        const std::lock_guard lock(t.mutex);
        Entry& e = entry(t, type, handle);
        // Copied rather than moved, because the entry must keep its object while other references
        // remain.
        object = e.object;
        // With a count of 2 the entry stays at 1; with 1 it is erased, and `e` must not be used
        // afterwards.
        if (--e.references == 0) t.entries.erase(handle);
    }
    return object;
}

std::uint64_t references(std::uint64_t handle) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    const auto it = t.entries.find(handle);
    return it == t.entries.end() ? 0 : it->second.references;
}

}  // namespace corvel_engine::ffi::handles
