// Little-endian fields of PTP containers and datasets (and the few
// big-endian ones some cameras use), read from and appended to byte arrays.
// The reads expect the caller to have checked the length.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QByteArrayView>

namespace PtpBytes {

inline std::uint8_t byteAt(QByteArrayView bytes, qsizetype at) { return static_cast<std::uint8_t>(bytes[at]); }

inline std::uint16_t le16(QByteArrayView bytes, qsizetype at) {
    return static_cast<std::uint16_t>(byteAt(bytes, at) | byteAt(bytes, at + 1) << 8);
}

inline std::uint32_t le32(QByteArrayView bytes, qsizetype at) {
    return static_cast<std::uint32_t>(le16(bytes, at)) | static_cast<std::uint32_t>(le16(bytes, at + 2)) << 16;
}

inline std::uint16_t be16(QByteArrayView bytes, qsizetype at) {
    return static_cast<std::uint16_t>(byteAt(bytes, at) << 8 | byteAt(bytes, at + 1));
}

inline void put16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

inline void put32(QByteArray& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace PtpBytes
