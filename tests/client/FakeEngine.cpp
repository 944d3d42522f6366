/*
 * Implements the exported C entry points over one process-wide ledger of live buffers, reference
 * counts and call tallies. Buffers enter the ledger in `result` and leave it in `release`, which
 * serves both the exported free and `take`; references start at one in `newObject`, rise in the
 * clone functions and fall in `consume`. A test resets the ledger, runs its calls, lets its
 * wrappers go and then asks `allReleased`. The checksum entry points at the end answer from the
 * interface description, with one operation a test may choose to get wrong.
 */
#include "FakeEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/detail/ChecksumList.h"
#include "ffi/interface.hpp"

namespace iface = corvel_engine::ffi::interface;

namespace FakeEngine {

// Built on first use, so it doesn't depend on the order in which other files' statics are set up.
// There is no lock: keep calls on one thread.
State& state() {
    static State s;
    return s;
}

// Forgets live buffers without freeing them, so one made before a reset and released after it
// counts as a bad release.
void reset() { state() = State{}; }

BridgeBuffer result(std::span<const std::uint8_t> bytes) {
    // Never a null pointer, so that an empty buffer is counted like any other.
    auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.size() + 1));
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    state().liveBuffers[data] = bytes.size();
    ++state().buffersMade;
    return {bytes.size() + 1, bytes.size(), data};
}

BridgeBuffer result(std::string_view text) {
    return result(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

namespace {
// Address and length must both match the ledger. A second release finds no entry, so it is counted
// instead of freeing the memory twice.
bool release(const BridgeBuffer& b) {
    const auto it = state().liveBuffers.find(b.data);
    if (it == state().liveBuffers.end() || it->second != b.len) {
        ++state().badReleases;
        return false;
    }
    state().liveBuffers.erase(it);
    std::free(b.data);
    ++state().buffersReleased;
    return true;
}
}  // namespace

// Copies before releasing, because `release` frees the bytes. Don't pass a null buffer: it has no
// ledger entry and would count as a bad release.
std::vector<std::uint8_t> take(const BridgeBuffer& buffer) {
    std::vector<std::uint8_t> bytes(buffer.data, buffer.data + buffer.len);
    release(buffer);
    return bytes;
}

// Hands out 0x1010, then 0x1020 and so on. `reset` doesn't rewind the counter, so a handle from an
// earlier test isn't met again, and 0 stays free to mean no object.
std::uint64_t newObject() {
    static std::uint64_t next = 0x1000;
    next += 0x10;
    state().references[next] = 1;
    return next;
}

// The entry stays in the map at zero, so using a handle after its last reference is told apart and
// counted.
void consume(std::uint64_t handle) {
    auto it = state().references.find(handle);
    if (it == state().references.end() || it->second <= 0) {
        ++state().badHandles;
        return;
    }
    --it->second;
}

void fail(BridgeCallStatus* status, std::int8_t code, std::span<const std::uint8_t> bytes) {
    status->code = code;
    status->error_buf = result(bytes);
}

bool allReleased() {
    const State& s = state();
    if (!s.liveBuffers.empty() || s.badReleases != 0 || s.badHandles != 0) return false;
    for (const auto& [handle, count] : s.references) {
        if (count != 0) return false;
    }
    return s.buffersMade == s.buffersReleased;
}

}  // namespace FakeEngine

using FakeEngine::state;

extern "C" {

BridgeBuffer ffi_corvel_ffi_buffer_from_bytes(BorrowedBytes bytes, BridgeCallStatus* status) noexcept {
    state().log.emplace_back("from_bytes");
    // Comes before the argument check, so even a malformed request stops the process while buffers
    // are refused.
    if (state().refuseBuffers) {
        std::fputs("a buffer was made\n", stderr);
        std::abort();
    }
    // A null pointer with length 0 is accepted and gives an empty buffer. The error buffer made
    // here is on the ledger too, so the caller has to release it.
    if (bytes.len < 0 || (bytes.data == nullptr && bytes.len != 0)) {
        FakeEngine::fail(status, 2, std::span<const std::uint8_t>());
        return {0, 0, nullptr};
    }
    return FakeEngine::result(std::span(bytes.data, static_cast<std::size_t>(bytes.len)));
}

void ffi_corvel_ffi_buffer_free(BridgeBuffer buffer, BridgeCallStatus*) noexcept {
    state().log.emplace_back("free");
    // The all-zero buffer stands for no buffer: it is logged but touches no count. Null data with
    // a length still goes to `release` and counts as bad.
    if (buffer.data == nullptr && buffer.len == 0 && buffer.capacity == 0) return;
    (void)FakeEngine::release(buffer);
}

uint32_t ffi_corvel_ffi_contract_version(void) noexcept {
    ++state().versionCalls;
    return state().contractVersion;
}

// A clone is the same handle number with its count raised by one. Freeing an object is logged as
// "release", which keeps it apart from "free" for buffers.
#define FAKE_HANDLES(object)                                                      \
    uint64_t corvel_ffi_fn_clone_##object(uint64_t handle, BridgeCallStatus*) noexcept { \
        state().log.emplace_back("clone");                                        \
        auto it = state().references.find(handle);                                \
        if (it == state().references.end() || it->second <= 0) {                  \
            ++state().badHandles;                                                 \
        } else {                                                                  \
            ++it->second;                                                         \
        }                                                                         \
        ++state().clones;                                                         \
        return handle;                                                            \
    }                                                                             \
    void corvel_ffi_fn_free_##object(uint64_t handle, BridgeCallStatus*) noexcept { \
        state().log.emplace_back("release");                                      \
        ++state().frees;                                                          \
        FakeEngine::consume(handle);                                              \
    }
FAKE_HANDLES(catalog)
FAKE_HANDLES(scan)
FAKE_HANDLES(folderindex)
FAKE_HANDLES(clipprobe)

}  // extern "C"

// One checksum entry point per operation, right unless told otherwise.
namespace {
std::uint16_t checksum(std::size_t op) {
    ++state().checksumCalls;
    const std::uint16_t right = iface::checksum(iface::operations[op]);
    // Flipping the lowest bit is sure to give a different value, for example 0x1234 becomes
    // 0x1235. The default index is the largest size_t, which matches no operation.
    return op == state().wrongChecksum ? static_cast<std::uint16_t>(right ^ 1u) : right;
}
}  // namespace

#define FAKE_FUNCTION(name) \
    extern "C" uint16_t corvel_ffi_checksum_func_##name(void) noexcept { return checksum(iface::function(#name)); }
#define FAKE_METHOD(object, Type, name)                                      \
    extern "C" uint16_t corvel_ffi_checksum_method_##object##_##name(void) noexcept { \
        return checksum(iface::method(iface::Object::Type, #name));          \
    }
#define FAKE_CONSTRUCTOR(object, Type)                                          \
    extern "C" uint16_t corvel_ffi_checksum_constructor_##object##_open(void) noexcept { \
        return checksum(iface::constructor(iface::Object::Type));               \
    }
CORVEL_CORE_CHECKSUMS(FAKE_FUNCTION, FAKE_METHOD, FAKE_CONSTRUCTOR)
