// Byte buffers that cross the bridge: storage the engine allocates and frees
// with malloc and free, so that a buffer handed out can come back through
// `ffi_corvel_ffi_buffer_free` whichever thread or call made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "ffi/include/corvel_ffi.h"

namespace corvel_engine::ffi {

// The largest byte count a buffer may hold (a signed 64-bit count).
inline constexpr std::uint64_t max_buffer_size = 0x7fffffffffffffffu;

// Why a buffer handed in cannot be used (its counts contradict each other),
// or nothing when it is well formed.
std::optional<std::string> buffer_fault(const BridgeBuffer& b);

// One owned buffer: frees its storage when it goes, unless released.
class OwnedBuffer {
  public:
    OwnedBuffer() = default;
    OwnedBuffer(const OwnedBuffer&) = delete;
    OwnedBuffer& operator=(const OwnedBuffer&) = delete;
    OwnedBuffer(OwnedBuffer&& o) noexcept;
    OwnedBuffer& operator=(OwnedBuffer&& o) noexcept;
    ~OwnedBuffer();

    // Takes over a well-formed buffer (see `buffer_fault`). A buffer of
    // capacity 0 owns nothing, whatever its `data` holds.
    static OwnedBuffer adopt(const BridgeBuffer& b) noexcept;
    // `size` zero bytes. Throws std::bad_alloc when they cannot be had.
    static OwnedBuffer zeroed(std::size_t size);
    // A copy of `bytes`.
    static OwnedBuffer copy_of(std::span<const std::uint8_t> bytes);

    // Hands the storage over; this buffer is empty afterwards.
    BridgeBuffer release() noexcept;

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }

    // Makes room for at least `additional` more bytes (capacity - size).
    void reserve(std::size_t additional);
    void append(const std::uint8_t* p, std::size_t n) {
        if (n == 0) return;
        if (capacity_ - size_ < n) reserve(n);
        std::memcpy(data_ + size_, p, n);
        size_ += n;
    }
    void push_back(std::uint8_t v) {
        if (size_ == capacity_) reserve(1);
        data_[size_++] = v;
    }

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace corvel_engine::ffi
