/*
 * Moves bytes between client values and engine-owned buffers. Arguments are copied into a new
 * engine buffer, while returned buffers are checked, decoded and released when their
 * `EngineBuffer` goes. Impossible sizes or missing value data stop the process; leftover bytes
 * throw.
 */
#include "client/Buffers.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "client/Call.h"
#include "client/Unicode.h"

namespace CorvelCore {

EngineBuffer& EngineBuffer::operator=(EngineBuffer&& other) noexcept {
    // Without this check, self-assignment would release the buffer and leave it empty.
    if (this != &other) {
        reset();
        buffer_ = other.handOver();
    }
    return *this;
}

EngineBuffer EngineBuffer::copyOf(std::span<const std::uint8_t> bytes) {
    // The bridge takes the length as a signed 32-bit number, so the cast below needs this limit.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        fatalError("A buffer argument is too large for the bridge (more than 2,147,483,647 bytes)");
    }
    const BorrowedBytes borrowed{static_cast<std::int32_t>(bytes.size()), bytes.data()};
    return EngineBuffer(detail::housekeeping(&ffi_corvel_ffi_buffer_from_bytes, borrowed));
}

void EngineBuffer::reset() {
    // Emptying the member first means a second `reset`, or the destructor, finds nothing to
    // release.
    const BridgeBuffer b = handOver();
    // Without a data pointer a buffer owns no storage: the empty buffer, or
    // a malformed error buffer that the engine would refuse to release.
    if (b.data == nullptr) return;
    detail::releaseBuffer(b);
}

EngineBuffer lowerText(std::string_view text) {
    return EngineBuffer::copyOf({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::string liftText(EngineBuffer buffer) {
    // `b` refers into the by-value parameter, which keeps the bytes alive until decoding is done.
    const BridgeBuffer& b = buffer.raw();
    if (b.data == nullptr) return {};
    if (b.len > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        fatalError("The engine returned a text buffer longer than a signed 64-bit count");
    }
    return decodeUtf8({b.data, static_cast<std::size_t>(b.len)});
}

namespace detail {

std::span<const std::uint8_t> valueBytes(const BridgeBuffer& buffer) {
    if (buffer.data == nullptr) fatalError("The engine returned a value buffer without data");
    if (buffer.len > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        fatalError("The engine returned a value buffer longer than a signed 64-bit count");
    }
    return {buffer.data, static_cast<std::size_t>(buffer.len)};
}

// Call this only after the whole value has been read.
void finishLift(const Reader& reader) {
    if (reader.remaining() != 0) throw BridgeInternalError(BridgeInternalError::Case::incompleteData);
}

}  // namespace detail
}  // namespace CorvelCore
