// The byte form of values inside a bridge buffer, as the client writes and
// reads it.
//
// Every number is big-endian (floats as their IEEE 754 bits); a Bool is one
// byte, written 0 or 1 and read as true when non-zero; a string or byte
// string is an Int32 count and the bytes; an optional a tag byte (0 absent,
// 1 present) and the value; a sequence an Int32 count and the elements; a
// record its fields in declaration order; an enumeration an Int32 tag (the
// case's position plus one) and the case's fields.
//
// The reader works on a view of the engine's bytes without copying them and
// checks every read against the bytes left: a short read throws
// `BridgeInternalError::Case::bufferOverflow` and leaves the position where
// it was. A negative count or length is a broken contract and stops the
// process.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CorvelCore {

class Writer {
  public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) { bigEndian(v); }
    void u32(std::uint32_t v) { bigEndian(v); }
    void u64(std::uint64_t v) { bigEndian(v); }
    void f32(float v) { bigEndian(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { bigEndian(std::bit_cast<std::uint64_t>(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    // An Int32 count or length; one above 2,147,483,647 stops the process.
    void count(std::size_t n);
    void string(std::string_view text);
    void bytes(std::span<const std::uint8_t> data);
    // The tag of the enumeration case at position `index`.
    void tag(std::size_t index) { count(index + 1); }

    std::span<const std::uint8_t> written() const { return out_; }
    std::size_t size() const { return out_.size(); }

  private:
    template <class U>
    void bigEndian(U v) {
        for (std::size_t i = sizeof(U); i-- > 0;) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    std::vector<std::uint8_t> out_;
};

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() { return bigEndian<std::uint8_t>(); }
    std::uint16_t u16() { return bigEndian<std::uint16_t>(); }
    std::uint32_t u32() { return bigEndian<std::uint32_t>(); }
    std::uint64_t u64() { return bigEndian<std::uint64_t>(); }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }
    bool boolean() { return u8() != 0; }
    // An Int32 count or length.
    std::size_t count();
    // A counted string; ill-formed UTF-8 is replaced, never refused.
    std::string string();
    std::vector<std::uint8_t> bytes();
    // An optional's tag: whether a value follows (0 or 1, else
    // `unexpectedOptionalTag`).
    bool present();
    // An enumeration tag from 1 to `cases`, as the case's position (else
    // `unexpectedEnumCase`).
    std::size_t tag(std::size_t cases);

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }

  private:
    // Throws `bufferOverflow` unless `n` bytes are left.
    void need(std::size_t n) const;

    template <class U>
    U bigEndian() {
        need(sizeof(U));
        U v = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>((v << 8) | bytes_[pos_ + i]);
        pos_ += sizeof(U);
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace CorvelCore
