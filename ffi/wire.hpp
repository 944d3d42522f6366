// The wire form of values inside a bridge buffer.
//
// Values follow one another with no padding; every multi-byte number is
// big-endian (floats as their IEEE 754 bits, so every value, NaN payloads
// included, travels unchanged); a bool is one byte 0 or 1; a string or byte
// string an i32 count and the bytes; an optional value a tag byte and the
// value; a sequence an i32 count and the items; a record its fields in order;
// an enumeration an i32 tag (declaration index plus one) and its variant's
// fields.
//
// `Codec<T>` writes and reads one type. The reader checks every count against
// the bytes that remain before it reads or allocates anything, so no input can
// make it read past the end or allocate more than the input could hold, and it
// throws `WireError` with the failure's exact text at the first bad byte.
// Offsets and counts are size_t throughout.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ffi/buffer.hpp"

namespace corvel_engine::ffi {

// A value that cannot be read from its bytes; `what()` is the text the caller
// sees after "Failed to convert arg '…':\n".
class WireError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text of the first UTF-8 fault in `bytes`, or nothing when they are
// valid UTF-8.
std::optional<std::string> utf8_fault(std::span<const std::uint8_t> bytes);

class Writer {
  public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) { be(v); }
    void u32(std::uint32_t v) { be(v); }
    void u64(std::uint64_t v) { be(v); }
    void f32(float v) { be(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { be(std::bit_cast<std::uint64_t>(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    // An i32 count; a count above 2^31 - 1 cannot be written (std::length_error).
    void count(std::size_t n);
    // The raw bytes, no count.
    void raw(std::span<const std::uint8_t> bytes) { out_.append(bytes.data(), bytes.size()); }
    void raw(std::string_view s) { out_.append(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
    // An enumeration's tag for the variant at declaration index `index`.
    void variant(std::size_t index) { u32(static_cast<std::uint32_t>(index + 1)); }

    std::size_t size() const { return out_.size(); }
    OwnedBuffer take() { return std::move(out_); }

  private:
    template <class U>
    void be(U v) {
        std::uint8_t b[sizeof(U)];
        for (std::size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * (sizeof(U) - 1 - i)));
        out_.append(b, sizeof(U));
    }

    OwnedBuffer out_;
};

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() {
        need(1);
        return bytes_[pos_++];
    }
    std::uint16_t u16() { return be<std::uint16_t>(); }
    std::uint32_t u32() { return be<std::uint32_t>(); }
    std::uint64_t u64() { return be<std::uint64_t>(); }
    float f32() { return std::bit_cast<float>(be<std::uint32_t>()); }
    double f64() { return std::bit_cast<double>(be<std::uint64_t>()); }
    bool boolean();
    // An optional value's tag: whether a value follows.
    bool present();
    // An i32 count, refused when negative.
    std::size_t count();
    // A counted string, UTF-8 checked.
    std::string string();
    // A counted byte string.
    std::vector<std::uint8_t> bytes();
    // An enumeration tag, as the declaration index of a variant of `name`'s
    // `variants`.
    std::size_t variant(std::string_view name, std::size_t variants);

    std::size_t remaining() const { return bytes_.size() - pos_; }
    // Refuses bytes left over after a whole value.
    void finish() const;

  private:
    void need(std::size_t n) const;
    template <class U>
    U be() {
        need(sizeof(U));
        U v = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>((v << 8) | bytes_[pos_ + i]);
        pos_ += sizeof(U);
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// How one type crosses: `write`, `read` and its wire type `name` as the
// interface description spells it. Records and enumerations specialise it
// next to their definitions.
template <class T, class = void>
struct Codec;

template <>
struct Codec<bool> {
    static constexpr std::string_view name = "bool";
    static void write(Writer& w, bool v) { w.boolean(v); }
    static bool read(Reader& r) { return r.boolean(); }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static_assert(sizeof(T) <= 8);
    using U = std::make_unsigned_t<T>;
    static constexpr std::string_view name = std::is_signed_v<T> ? (sizeof(T) == 1   ? "i8"
                                                                    : sizeof(T) == 2 ? "i16"
                                                                    : sizeof(T) == 4 ? "i32"
                                                                                     : "i64")
                                                                 : (sizeof(T) == 1   ? "u8"
                                                                    : sizeof(T) == 2 ? "u16"
                                                                    : sizeof(T) == 4 ? "u32"
                                                                                     : "u64");
    static void write(Writer& w, T v) {
        const auto u = static_cast<U>(v);
        if constexpr (sizeof(T) == 1) w.u8(u);
        if constexpr (sizeof(T) == 2) w.u16(u);
        if constexpr (sizeof(T) == 4) w.u32(u);
        if constexpr (sizeof(T) == 8) w.u64(u);
    }
    static T read(Reader& r) {
        if constexpr (sizeof(T) == 1) return static_cast<T>(r.u8());
        if constexpr (sizeof(T) == 2) return static_cast<T>(r.u16());
        if constexpr (sizeof(T) == 4) return static_cast<T>(r.u32());
        if constexpr (sizeof(T) == 8) return static_cast<T>(r.u64());
    }
};

template <>
struct Codec<float> {
    static constexpr std::string_view name = "f32";
    static void write(Writer& w, float v) { w.f32(v); }
    static float read(Reader& r) { return r.f32(); }
};

template <>
struct Codec<double> {
    static constexpr std::string_view name = "f64";
    static void write(Writer& w, double v) { w.f64(v); }
    static double read(Reader& r) { return r.f64(); }
};

template <>
struct Codec<std::string> {
    static constexpr std::string_view name = "String";
    static void write(Writer& w, std::string_view v) {
        w.count(v.size());
        w.raw(v);
    }
    static std::string read(Reader& r) { return r.string(); }
};

// Bytes and a sequence of u8 have the same form.
template <>
struct Codec<std::vector<std::uint8_t>> {
    static constexpr std::string_view name = "Bytes";
    static void write(Writer& w, std::span<const std::uint8_t> v) {
        w.count(v.size());
        w.raw(v);
    }
    static std::vector<std::uint8_t> read(Reader& r) { return r.bytes(); }
};

template <class T>
struct Codec<std::optional<T>> {
    static void write(Writer& w, const std::optional<T>& v) {
        w.boolean(v.has_value());
        if (v) Codec<T>::write(w, *v);
    }
    static std::optional<T> read(Reader& r) {
        if (!r.present()) return std::nullopt;
        return Codec<T>::read(r);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static void write(Writer& w, const std::vector<T>& v) {
        w.count(v.size());
        for (const T& item : v) Codec<T>::write(w, item);
    }
    static std::vector<T> read(Reader& r) {
        const std::size_t n = r.count();
        std::vector<T> out;
        // Every item takes at least one byte, so the bytes left bound the count.
        if constexpr (std::is_arithmetic_v<T>) out.reserve(std::min(n, r.remaining()));
        for (std::size_t i = 0; i < n; ++i) out.push_back(Codec<T>::read(r));
        return out;
    }
};

// A plain enumeration (no fields) whose variants are 0 .. Count - 1.
template <class E, std::size_t Count>
struct EnumCodec {
    static void write(Writer& w, E v) { w.variant(static_cast<std::size_t>(v)); }
    static E read(Reader& r, std::string_view enum_name) { return static_cast<E>(r.variant(enum_name, Count)); }
};

// Shorthands for record codecs: one field written or read.
template <class T>
void put(Writer& w, const T& v) {
    Codec<T>::write(w, v);
}
template <class T>
void get(Reader& r, T& v) {
    v = Codec<T>::read(r);
}

// Whether `T` crosses as the wire type `type` of the interface description.
template <class T>
constexpr bool wire_type_is(std::string_view type);

namespace wire_detail {
template <class T>
struct Shape {
    static constexpr bool match(std::string_view type) { return type == Codec<T>::name; }
};
template <class T>
struct Shape<std::optional<T>> {
    static constexpr bool match(std::string_view type) {
        return type.starts_with("Option<") && type.ends_with(">") && wire_type_is<T>(type.substr(7, type.size() - 8));
    }
};
template <class T>
struct Shape<std::vector<T>> {
    static constexpr bool match(std::string_view type) {
        if constexpr (std::is_same_v<T, std::uint8_t>) {
            if (type == "Bytes") return true;
        }
        return type.starts_with("Vec<") && type.ends_with(">") && wire_type_is<T>(type.substr(4, type.size() - 5));
    }
};
}  // namespace wire_detail

template <class T>
constexpr bool wire_type_is(std::string_view type) {
    return wire_detail::Shape<T>::match(type);
}

// Writes one value into a new buffer.
template <class T>
OwnedBuffer lower(const T& v) {
    Writer w;
    Codec<T>::write(w, v);
    return w.take();
}

// Reads exactly one value from `bytes`; bytes left over are refused.
template <class T>
T lift(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    T v = Codec<T>::read(r);
    r.finish();
    return v;
}

}  // namespace corvel_engine::ffi
