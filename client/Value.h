// What every value that crosses the bridge can do: compare, hash, and be
// written into and read from the byte form of Wire.h.
//
// Numbers, Bool, String (std::string holding UTF-8), byte strings
// (`Bytes`), optionals and sequences (std::vector) are handled here. A
// record lists its fields once, as member pointers in declaration order
// (`static constexpr auto layout()`), and names its wire type (`wireName`);
// its header declares its operations with `CORVEL_CORE_VALUE`, and one
// source file defines them from the field list with
// `CORVEL_CORE_DEFINE_VALUE` (ValueImpl.h). An enumeration with payloads
// holds a std::variant of its cases (`value`) in the same way. A plain
// enumeration names itself through `enumInfo`.
//
// Equality is field by field: numbers as numbers (+0 equals -0, NaN equals
// nothing), strings by canonical equivalence. Hashing agrees with it: every
// field in order, a number by its bit pattern with -0 taken as +0, a string
// by its canonical form, an optional's presence before its value, a
// sequence's count before its elements, an enumeration's case position from
// 0 before its payload.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "client/Unicode.h"
#include "client/Wire.h"
#include "ffi/interface.hpp"

namespace CorvelCore {

using Bytes = std::vector<std::uint8_t>;

// A hash fed word by word (not stable from one build to the next).
class Hasher {
  public:
    void feed(std::uint64_t v) {
        state_ = (state_ ^ v) * 0x9E3779B97F4A7C15u;
        state_ ^= state_ >> 29;
    }
    void feed(std::string_view text) {
        feed(text.size());
        std::uint64_t word = 0;
        std::size_t n = 0;
        for (const char c : text) {
            word = (word << 8) | static_cast<unsigned char>(c);
            if (++n == 8) {
                feed(word);
                word = 0;
                n = 0;
            }
        }
        if (n != 0) feed(word);
    }
    std::size_t value() const { return static_cast<std::size_t>(state_ ^ (state_ >> 32)); }

  private:
    std::uint64_t state_ = 0x84222325CBF29CE4u;
};

// The wire name and the number of cases of a plain enumeration.
struct EnumInfo {
    std::string_view wireName;
    std::size_t cases;
};

template <class T>
concept PlainEnum = std::is_enum_v<T> && requires(T v) {
    { enumInfo(v) } -> std::same_as<EnumInfo>;
};

// A record or an enumeration with payloads: a type with declared operations.
template <class T>
concept Composite = requires(const T& v, Hasher& h, Writer& w) {
    T::wireName;
    hashInto(h, v);
    writeInto(w, v);
};

// An engine object wrapper (EngineObject.h).
template <class T>
concept ObjectWrapper = requires { T::objectKind; };

// Declares the operations of a record or enumeration with payloads.
#define CORVEL_CORE_VALUE(Type)                       \
    bool operator==(const Type& a, const Type& b);     \
    void hashInto(Hasher& h, const Type& v);           \
    void writeInto(Writer& w, const Type& v);          \
    void readInto(Reader& r, Type& v)

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
bool equalValues(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, std::string>) {
        return canonicallyEqual(a, b);
    } else if constexpr (IsOptional<T>::value) {
        return a.has_value() == b.has_value() && (!a || equalValues(*a, *b));
    } else if constexpr (IsVector<T>::value) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!equalValues(a[i], b[i])) return false;
        }
        return true;
    } else {
        return a == b;  // numbers, Bool, enumerations, composites
    }
}

template <class T>
void feedHash(Hasher& h, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        h.feed(v ? 1u : 0u);
    } else if constexpr (std::is_integral_v<T>) {
        h.feed(static_cast<std::uint64_t>(v));
    } else if constexpr (std::is_same_v<T, float>) {
        h.feed(v == 0.0f ? 0u : std::bit_cast<std::uint32_t>(v));
    } else if constexpr (std::is_same_v<T, double>) {
        h.feed(v == 0.0 ? 0u : std::bit_cast<std::uint64_t>(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
        h.feed(canonicalForm(v));
    } else if constexpr (IsOptional<T>::value) {
        h.feed(v ? 1u : 0u);
        if (v) feedHash(h, *v);
    } else if constexpr (IsVector<T>::value) {
        h.feed(v.size());
        for (const auto& item : v) feedHash(h, item);
    } else if constexpr (PlainEnum<T>) {
        h.feed(static_cast<std::uint64_t>(v));
    } else {
        hashInto(h, v);
    }
}

// The hash of any bridge value, consistent with `equalValues`.
template <class T>
std::size_t hashValue(const T& v) {
    Hasher h;
    feedHash(h, v);
    return h.value();
}

template <class T>
void writeValue(Writer& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.boolean(v);
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
        using U = std::make_unsigned_t<T>;
        if constexpr (sizeof(T) == 1) w.u8(static_cast<U>(v));
        if constexpr (sizeof(T) == 2) w.u16(static_cast<U>(v));
        if constexpr (sizeof(T) == 4) w.u32(static_cast<U>(v));
        if constexpr (sizeof(T) == 8) w.u64(static_cast<U>(v));
    } else if constexpr (std::is_same_v<T, float>) {
        w.f32(v);
    } else if constexpr (std::is_same_v<T, double>) {
        w.f64(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.string(v);
    } else if constexpr (std::is_same_v<T, Bytes>) {
        w.bytes(v);
    } else if constexpr (IsOptional<T>::value) {
        w.boolean(v.has_value());
        if (v) writeValue(w, *v);
    } else if constexpr (IsVector<T>::value) {
        w.count(v.size());
        for (const auto& item : v) writeValue(w, item);
    } else if constexpr (PlainEnum<T>) {
        w.tag(static_cast<std::size_t>(v));
    } else {
        writeInto(w, v);
    }
}

template <class T>
T readValue(Reader& r) {
    if constexpr (std::is_same_v<T, bool>) {
        return r.boolean();
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (sizeof(T) == 1) return static_cast<T>(r.u8());
        if constexpr (sizeof(T) == 2) return static_cast<T>(r.u16());
        if constexpr (sizeof(T) == 4) return static_cast<T>(r.u32());
        if constexpr (sizeof(T) == 8) return static_cast<T>(r.u64());
    } else if constexpr (std::is_same_v<T, float>) {
        return r.f32();
    } else if constexpr (std::is_same_v<T, double>) {
        return r.f64();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return r.string();
    } else if constexpr (std::is_same_v<T, Bytes>) {
        return r.bytes();
    } else if constexpr (IsOptional<T>::value) {
        if (!r.present()) return std::nullopt;
        return readValue<typename T::value_type>(r);
    } else if constexpr (IsVector<T>::value) {
        const std::size_t n = r.count();
        T out;
        // Every element takes at least one byte, so a count beyond the bytes
        // left cannot be read anyway and reserves no more than they could hold.
        out.reserve(n <= r.remaining() ? n : r.remaining());
        for (std::size_t i = 0; i < n; ++i) out.push_back(readValue<typename T::value_type>(r));
        return out;
    } else if constexpr (PlainEnum<T>) {
        return static_cast<T>(r.tag(enumInfo(T{}).cases));
    } else {
        T v{};
        readInto(r, v);
        return v;
    }
}

// Whether `T` crosses as the wire type `type` of the interface description.
template <class T>
constexpr bool wireTypeIs(std::string_view type) {
    const auto inner = [type](std::string_view open) {
        return type.starts_with(open) && type.ends_with(">") ? type.substr(open.size(), type.size() - open.size() - 1)
                                                             : std::string_view{};
    };
    if constexpr (std::is_same_v<T, bool>) {
        return type == "bool";
    } else if constexpr (std::is_integral_v<T>) {
        constexpr std::string_view names[2][4] = {{"u8", "u16", "u32", "u64"}, {"i8", "i16", "i32", "i64"}};
        return type == names[std::is_signed_v<T>][std::countr_zero(sizeof(T))];
    } else if constexpr (std::is_same_v<T, float>) {
        return type == "f32";
    } else if constexpr (std::is_same_v<T, double>) {
        return type == "f64";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return type == "String";
    } else if constexpr (IsOptional<T>::value) {
        return wireTypeIs<typename T::value_type>(inner("Option<"));
    } else if constexpr (IsVector<T>::value) {
        return (std::is_same_v<T, Bytes> && type == "Bytes") || wireTypeIs<typename T::value_type>(inner("Vec<"));
    } else if constexpr (PlainEnum<T>) {
        return type == enumInfo(T{}).wireName;
    } else if constexpr (ObjectWrapper<T>) {
        return type == corvel_engine::ffi::interface::object_type(T::objectKind);
    } else {
        return type == T::wireName;
    }
}

// For unordered containers: `std::unordered_set<Preset, CorvelCore::Hash>`.
struct Hash {
    template <class T>
    std::size_t operator()(const T& v) const {
        return hashValue(v);
    }
};

}  // namespace CorvelCore

template <CorvelCore::Composite T>
struct std::hash<T> {
    std::size_t operator()(const T& v) const { return CorvelCore::hashValue(v); }
};
