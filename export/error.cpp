/*
 * Turns an export error into the prefixed line the user reads, and an errno value into an Io
 * error.
 */
#include "export/error.hpp"

#include <system_error>

namespace corvel_engine::export_ {

std::string Error::text() const {
    switch (kind) {
        case ErrorKind::Io:
            return "io: " + message;
        case ErrorKind::Tiff:
            return "tiff: " + message;
        case ErrorKind::Encode:
            return "encode: " + message;
        case ErrorKind::Icc:
            return "ICC profile: " + message;
        case ErrorKind::Exists:
            return "exists: " + message;
    }
    // Reached only by a kind outside the enumerators; the message then stands without a prefix.
    return message;
}

Error io_error(int code) {
    return Error{ErrorKind::Io, std::generic_category().message(code)};
}

}  // namespace corvel_engine::export_
