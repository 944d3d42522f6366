// Calling the bridge's C entry points from tests as the client does: argument
// buffers made by the engine, results read and freed, statuses checked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "bytes.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/records/error.hpp"
#include "ffi/wire.hpp"

namespace ffi_test {

// A status as the client prepares it; frees what the engine put into it.
struct Status {
    BridgeCallStatus s{0, {0, 0, nullptr}};
    Status() = default;
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    ~Status() { clear(); }
    BridgeCallStatus* operator&() { return &s; }
    std::int8_t code() const { return s.code; }
    Bytes error_bytes() const { return Bytes(s.error_buf.data, s.error_buf.data + s.error_buf.len); }
    // The error buffer as text (a fault's message).
    std::string message() const {
        const Bytes bytes = error_bytes();
        return std::string(bytes.begin(), bytes.end());
    }
    std::string text() const { return message(); }
    corvel_engine::ffi::CorvelError error() const {
        return corvel_engine::ffi::lift<corvel_engine::ffi::CorvelError>(error_bytes());
    }
    void clear() {
        BridgeCallStatus ignored{0, {0, 0, nullptr}};
        ffi_corvel_ffi_buffer_free(s.error_buf, &ignored);
        s = BridgeCallStatus{0, {0, 0, nullptr}};
    }
};

// A buffer argument holding `bytes`.
inline BridgeBuffer arg(const Bytes& bytes) {
    BridgeCallStatus st{0, {0, 0, nullptr}};
    const BridgeBuffer b =
        ffi_corvel_ffi_buffer_from_bytes({static_cast<std::int32_t>(bytes.size()), bytes.data()}, &st);
    EXPECT_EQ(st.code, 0);
    return b;
}

// A string argument: its raw UTF-8 bytes.
inline BridgeBuffer str(std::string_view s) {
    return arg(text(s));
}

// A serialised value argument.
template <class T>
BridgeBuffer val(const T& v) {
    return arg(encode(v));
}

// The bytes of a returned buffer, which is freed.
inline Bytes take(BridgeBuffer b) {
    Bytes out(b.data, b.data + b.len);
    BridgeCallStatus st{0, {0, 0, nullptr}};
    ffi_corvel_ffi_buffer_free(b, &st);
    EXPECT_EQ(st.code, 0);
    return out;
}

// A returned buffer read as a `T`.
template <class T>
T read(BridgeBuffer b) {
    return corvel_engine::ffi::lift<T>(take(b));
}

// A returned string buffer.
inline std::string read_text(BridgeBuffer b) {
    const Bytes bytes = take(b);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace ffi_test
