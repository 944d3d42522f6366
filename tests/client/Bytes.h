// Byte helpers for the client tests: hexadecimal text both ways, and a
// value written into bytes or read back from all of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "client/Buffers.h"
#include "client/Value.h"
#include "client/Wire.h"

namespace ClientTest {

using CorvelCore::Bytes;

// "3E 80 00 00" (spaces optional) as bytes.
inline Bytes hex(std::string_view text) {
    Bytes out;
    int high = -1;
    for (const char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::string hexOf(const Bytes& bytes) {
    std::string out;
    char cell[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        out += cell;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

template <class T>
Bytes bytesOf(const T& value) {
    CorvelCore::Writer w;
    CorvelCore::writeValue(w, value);
    return {w.written().begin(), w.written().end()};
}

// Reads one value from all of `bytes`, as lifting a buffer does.
template <class T>
T readAll(const Bytes& bytes) {
    CorvelCore::Reader r(bytes);
    T value = CorvelCore::readValue<T>(r);
    CorvelCore::detail::finishLift(r);
    return value;
}

// The description of the error that reading `bytes` as a `T` raises, or
// "no error".
template <class T>
std::string readError(const Bytes& bytes) {
    try {
        (void)readAll<T>(bytes);
    } catch (const CorvelCore::BridgeInternalError& e) {
        return e.description();
    }
    return "no error";
}

inline const std::string overflow = "Reading the requested value would read past the end of the buffer";
inline const std::string leftover = "The buffer still has data after lifting its containing value";
inline const std::string badOptionalTag = "Unexpected optional tag; should be 0 or 1";
inline const std::string badEnumTag = "Raw enum value doesn't match any cases";

}  // namespace ClientTest
