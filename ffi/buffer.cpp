/*
 * Checks buffers that arrive over the bridge and gives their malloc storage a single owner.
 * Incoming counts go through buffer_fault first, and adopt then takes the pointer without checking
 * it again. Growth happens in reserve, which append and push_back call when the spare room runs
 * out, and release hands the storage back out. Throughout, size_ stays at or below capacity_, and
 * a capacity of 0 means there is nothing to free.
 */
#include "ffi/buffer.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace corvel_engine::ffi {

std::optional<std::string> buffer_fault(const BridgeBuffer& b) {
    if (b.len > b.capacity) {
        return "invalid buffer: " + std::to_string(b.len) + " bytes in use but " + std::to_string(b.capacity) +
               " allocated";
    }
    if (b.data == nullptr && b.capacity != 0) {
        return "invalid buffer: no storage but a capacity of " + std::to_string(b.capacity) + " bytes";
    }
    if (b.capacity > max_buffer_size) return "invalid buffer: capacity " + std::to_string(b.capacity) + " too large";
    return std::nullopt;
}

OwnedBuffer::OwnedBuffer(OwnedBuffer&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)),
      size_(std::exchange(o.size_, 0)),
      capacity_(std::exchange(o.capacity_, 0)) {}

OwnedBuffer& OwnedBuffer::operator=(OwnedBuffer&& o) noexcept {
    // Without this test, assigning a buffer to itself would free the storage and then keep the
    // dangling pointer.
    if (this != &o) {
        std::free(data_);
        data_ = std::exchange(o.data_, nullptr);
        size_ = std::exchange(o.size_, 0);
        capacity_ = std::exchange(o.capacity_, 0);
    }
    return *this;
}

OwnedBuffer::~OwnedBuffer() {
    std::free(data_);
}

OwnedBuffer OwnedBuffer::adopt(const BridgeBuffer& b) noexcept {
    OwnedBuffer out;
    if (b.capacity == 0) return out;
    out.data_ = b.data;
    out.size_ = static_cast<std::size_t>(b.len);
    out.capacity_ = static_cast<std::size_t>(b.capacity);
    return out;
}

OwnedBuffer OwnedBuffer::zeroed(std::size_t size) {
    OwnedBuffer out;
    // calloc may return null for zero bytes, which the check below would take for a failed
    // allocation.
    if (size == 0) return out;
    out.data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (out.data_ == nullptr) throw std::bad_alloc();
    out.size_ = size;
    out.capacity_ = size;
    return out;
}

OwnedBuffer OwnedBuffer::copy_of(std::span<const std::uint8_t> bytes) {
    OwnedBuffer out;
    if (bytes.empty()) return out;
    out.data_ = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
    if (out.data_ == nullptr) throw std::bad_alloc();
    std::memcpy(out.data_, bytes.data(), bytes.size());
    out.size_ = bytes.size();
    out.capacity_ = bytes.size();
    return out;
}

BridgeBuffer OwnedBuffer::release() noexcept {
    BridgeBuffer b{capacity_, size_, data_};
    if (capacity_ == 0) b = BridgeBuffer{0, 0, nullptr};
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    return b;
}

void OwnedBuffer::reserve(std::size_t additional) {
    if (capacity_ - size_ >= additional) return;
    // Subtracting from the limit cannot wrap, whereas size_ + additional could.
    if (additional > max_buffer_size - size_) {
        throw std::length_error("a buffer cannot grow past " + std::to_string(max_buffer_size) + " bytes");
    }
    const std::size_t needed = size_ + additional;
    // Doubling keeps repeated small appends cheap, and the cap keeps it from passing the limit.
    // With 64 bytes full, one more byte gives a target of 128, while 500 more give 564.
    const std::size_t grown = capacity_ > max_buffer_size / 2 ? max_buffer_size : capacity_ * 2;
    const std::size_t target = std::max({needed, grown, std::size_t{64}});
    auto* p = static_cast<std::uint8_t*>(std::realloc(data_, target));
    // A failed realloc leaves the old block alive and data_ still pointing at it, so the buffer
    // keeps its contents when this throws.
    if (p == nullptr) throw std::bad_alloc();
    data_ = p;
    capacity_ = target;
}

}  // namespace corvel_engine::ffi
