// Engine buffers on the client side: one owner each, released exactly once.
//
// A buffer the engine returned (a result or a status's error buffer) is held
// in an `EngineBuffer` and released when it goes, whether reading it
// succeeded or not. A buffer made for an argument is held the same way until
// the call takes it (`handOver`). Only the engine allocates and releases
// buffers; the client makes one by handing bytes to the engine to copy.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "client/Errors.h"
#include "client/Value.h"
#include "client/Wire.h"
#include "ffi/include/corvel_ffi.h"

namespace CorvelCore {

class EngineBuffer {
  public:
    EngineBuffer() = default;
    explicit EngineBuffer(const BridgeBuffer& buffer) : buffer_(buffer) {}
    EngineBuffer(EngineBuffer&& other) noexcept : buffer_(other.handOver()) {}
    EngineBuffer& operator=(EngineBuffer&& other) noexcept;
    EngineBuffer(const EngineBuffer&) = delete;
    EngineBuffer& operator=(const EngineBuffer&) = delete;
    ~EngineBuffer() { reset(); }

    // A new engine buffer holding a copy of `bytes`.
    static EngineBuffer copyOf(std::span<const std::uint8_t> bytes);

    const BridgeBuffer& raw() const { return buffer_; }
    // Releases the buffer now (nothing for one without data).
    void reset();
    // Gives the buffer up, to a call that takes it over.
    BridgeBuffer handOver() {
        const BridgeBuffer b = buffer_;
        buffer_ = BridgeBuffer{0, 0, nullptr};
        return b;
    }

  private:
    BridgeBuffer buffer_{0, 0, nullptr};
};

namespace detail {

// The bytes of a returned value buffer; a null data pointer or a length
// beyond the signed 64-bit range stops the process.
std::span<const std::uint8_t> valueBytes(const BridgeBuffer& buffer);
// After a top-level value: leftover bytes are `incompleteData`.
void finishLift(const Reader& reader);

}  // namespace detail

// A value in a new engine buffer, for a call argument.
template <class T>
EngineBuffer lowerValue(const T& value) {
    Writer w;
    writeValue(w, value);
    return EngineBuffer::copyOf(w.written());
}

// A top-level string: its UTF-8 bytes alone.
EngineBuffer lowerText(std::string_view text);

// Reads one value from a returned value buffer, which is released in every
// case. Throws `BridgeInternalError` when the bytes do not hold exactly one
// value of `T`.
template <class T>
T liftValue(EngineBuffer buffer) {
    Reader r(detail::valueBytes(buffer.raw()));
    T value = readValue<T>(r);
    detail::finishLift(r);
    return value;
}

// A returned text buffer: its bytes as UTF-8 (a null pointer is the empty
// string); released in every case.
std::string liftText(EngineBuffer buffer);

}  // namespace CorvelCore
