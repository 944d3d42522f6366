// Byte strings for the bridge tests, written as hex ("00 00 00 01").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ffi/wire.hpp"

namespace ffi_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes hex(std::string_view text) {
    Bytes out;
    int hi = -1;
    for (const char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
            hi = -1;
        }
    }
    return out;
}

inline Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <class T>
Bytes encode(const T& v) {
    const auto buffer = corvel_engine::ffi::lower(v);
    return Bytes(buffer.bytes().begin(), buffer.bytes().end());
}

// The text a read of `bytes` as a whole `T` fails with, or "" when it reads.
template <class T>
std::string read_failure(const Bytes& bytes) {
    try {
        (void)corvel_engine::ffi::lift<T>(bytes);
        return "";
    } catch (const corvel_engine::ffi::WireError& e) {
        return e.what();
    }
}

}  // namespace ffi_test
