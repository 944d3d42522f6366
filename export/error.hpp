// Why an export could not be written. The text form is what the user reads
// after "could not export: ".
#pragma once

#include <cstdint>
#include <string>

namespace corvel_engine::export_ {

enum class ErrorKind : std::uint8_t {
    Io,      // the file system refused: message is the system's error text
    Tiff,    // the TIFF encoder failed
    Encode,  // the PNG or JPEG encoder failed (or the request names no format)
    Icc,     // the colour profile could not be built (or names no output space)
    Exists,  // the target appeared while the file was written and was kept
};

struct Error {
    ErrorKind kind = ErrorKind::Io;
    std::string message;

    // "io: ...", "tiff: ...", "encode: ...", "ICC profile: ..." or "exists: ...".
    std::string text() const;
};

// An Io error from an errno value.
Error io_error(int code);

}  // namespace corvel_engine::export_
