/*
 * Builds the text of both error types at construction, so that what() only returns a stored
 * string. A CorvelError's debug form joins its kind name and its escaped message; a
 * BridgeInternalError takes a fixed sentence for its case or the engine's own message. fatalError
 * stands apart: it prints and aborts instead of throwing.
 */
#include "client/Errors.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "client/Unicode.h"
#include "client/Value.h"

namespace CorvelCore {

void fatalError(std::string_view message) {
    // The precision bounds the read, because a string_view need not end in a null character.
    std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    // abort() need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

namespace {

constexpr std::string_view kindName(CorvelError::Kind kind) {
    switch (kind) {
        case CorvelError::Kind::Decode: return "Decode";
        case CorvelError::Kind::Export: return "Export";
        case CorvelError::Kind::Catalog: return "Catalog";
        case CorvelError::Kind::Calibration: return "Calibration";
        case CorvelError::Kind::CatalogBusy: return "CatalogBusy";
    }
    return "";
}

// The text between double quotes, as a debug form writes it.
std::string quoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Unsigned, because a plain char may be negative from 0x80 up and would then pass the `<
        // 0x20` test; as it is, the bytes of multi-byte UTF-8 are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\'': out += "\\'"; break;
            case '\0': out += "\\0"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    out += "\\u{";
                    // Leaves out a leading zero: byte 0x1B puts 1b between the braces, 0x07 just
                    // 7.
                    if (u >= 0x10) out += hex[u >> 4];
                    out += hex[u & 0xF];
                    out += '}';
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

constexpr std::string_view fixedDescription(BridgeInternalError::Case c) {
    using Case = BridgeInternalError::Case;
    switch (c) {
        case Case::bufferOverflow: return "Reading the requested value would read past the end of the buffer";
        case Case::incompleteData: return "The buffer still has data after lifting its containing value";
        case Case::unexpectedOptionalTag: return "Unexpected optional tag; should be 0 or 1";
        case Case::unexpectedEnumCase: return "Raw enum value doesn't match any cases";
        case Case::unexpectedCallStatusCode: return "The engine returned a call status code that is not 0, 1, 2 or 3";
        case Case::unexpectedCallError: return "CALL_ERROR but no errorClass specified";
        case Case::enginePanic: return engineFailedWithoutMessage;
    }
    return "";
}

}  // namespace

// Members initialise in declaration order, so the description can read `kind_` and `message_`; the
// `message` parameter has been moved from by then.
CorvelError::CorvelError(Kind kind, std::string message)
    : kind_(kind),
      message_(std::move(message)),
      description_("CorvelCore.CorvelError." + std::string(kindName(kind_)) + "(message: " + quoted(message_) + ")") {}

bool operator==(const CorvelError& a, const CorvelError& b) {
    return a.kind_ == b.kind_ && canonicallyEqual(a.message_, b.message_);
}

// Has to agree with operator==: errors with canonically equivalent messages are equal, so they
// must also hash alike, which hashing the raw bytes would break.
std::size_t hashValue(const CorvelError& error) {
    Hasher h;
    h.feed(static_cast<std::uint64_t>(error.kind()));
    feedHash(h, error.message());
    return h.value();
}

BridgeInternalError::BridgeInternalError(Case errorCase) : BridgeInternalError(errorCase, std::string(fixedDescription(errorCase))) {}

BridgeInternalError::BridgeInternalError(Case errorCase, std::string description)
    : case_(errorCase), description_(std::move(description)) {}

BridgeInternalError BridgeInternalError::enginePanic(std::string message) {
    return BridgeInternalError(Case::enginePanic, std::move(message));
}

}  // namespace CorvelCore
