// A stand-in for libcorvel_ffi in tests: the buffer, handle, version and
// checksum entry points, keeping count of every buffer and reference it
// hands out and takes back. Test operations are plain functions with the
// exported C signatures that use the helpers below as the engine would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"

namespace FakeEngine {

struct State {
    // What the engine reports: the contract version, and the operation (its
    // index in the interface description) whose checksum is made wrong.
    std::uint32_t contractVersion = corvel_engine::ffi::interface::contract_version;
    std::size_t wrongChecksum = static_cast<std::size_t>(-1);
    int versionCalls = 0;
    int checksumCalls = 0;

    // When set, making a buffer stops the process with "a buffer was made".
    bool refuseBuffers = false;

    // Buffers: the live ones with their lengths, and the counts.
    std::map<const std::uint8_t*, std::uint64_t> liveBuffers;
    int buffersMade = 0;     // by buffer_from_bytes and `result`
    int buffersReleased = 0; // by buffer_free and `take`
    int badReleases = 0;     // unknown or already released

    // Object references by handle, and the counts.
    std::map<std::uint64_t, int> references;
    int clones = 0;
    int frees = 0;
    int badHandles = 0;

    // The calls in order: "from_bytes", "free", "clone", "release", and
    // whatever test operations note.
    std::vector<std::string> log;
};

State& state();
// Starts afresh: no buffers, no objects, the matching version.
void reset();

// A new engine buffer holding `bytes`, as a result or an error buffer.
BridgeBuffer result(std::span<const std::uint8_t> bytes);
BridgeBuffer result(std::string_view text);
// Takes over an argument buffer: its bytes, the buffer released.
std::vector<std::uint8_t> take(const BridgeBuffer& buffer);
// A new object with one reference for the caller.
std::uint64_t newObject();
// Drops the reference a call was given.
void consume(std::uint64_t handle);
// Fails a call with `code` and an error buffer holding `bytes`.
void fail(BridgeCallStatus* status, std::int8_t code, std::span<const std::uint8_t> bytes);

// Whether everything handed out was given back exactly once.
bool allReleased();

}  // namespace FakeEngine
