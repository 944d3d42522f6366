#include "client/Call.h"

#include <cstdint>
#include <string>

#include "client/Unicode.h"

namespace CorvelCore::detail {

namespace {

// The text of an internal engine failure: the fixed text for an empty
// buffer, the message (ill-formed UTF-8 replaced) when there is one, and
// nothing for a null pointer with a length.
std::string panicMessage(const BridgeBuffer& b) {
    if (b.len == 0) return std::string(engineFailedWithoutMessage);
    if (b.data == nullptr) return {};
    return decodeUtf8({b.data, static_cast<std::size_t>(b.len)});
}

CorvelError readCorvelError(Reader& r) {
    const auto kind = static_cast<CorvelError::Kind>(r.tag(5));
    return CorvelError(kind, r.string());
}

}  // namespace

void examineStatus(BridgeCallStatus& status, bool throwing) {
    switch (status.code) {
        case 0: return;
        case 1: {
            EngineBuffer error(status.error_buf);
            if (!throwing) {
                error.reset();
                throw BridgeInternalError(BridgeInternalError::Case::unexpectedCallError);
            }
            Reader r(valueBytes(error.raw()));
            CorvelError lifted = readCorvelError(r);
            finishLift(r);
            error.reset();
            throw lifted;
        }
        case 2: {
            EngineBuffer error(status.error_buf);
            std::string message = panicMessage(error.raw());
            error.reset();
            throw BridgeInternalError::enginePanic(std::move(message));
        }
        case 3: fatalError("Cancellation not supported yet");
        default:
            // What the error buffer holds is not defined for this code: it is
            // neither read nor released.
            throw BridgeInternalError(BridgeInternalError::Case::unexpectedCallStatusCode);
    }
}

void releaseBuffer(const BridgeBuffer& buffer) {
    ensureBridgeInitialized();
    BridgeCallStatus status{0, {0, 0, nullptr}};
    ffi_corvel_ffi_buffer_free(buffer, &status);
    // A release that fails stops the process. Its own error buffer is read
    // for the message but not released: a second failing release would only
    // start this again.
    switch (status.code) {
        case 0: return;
        case 1: fatalError(BridgeInternalError(BridgeInternalError::Case::unexpectedCallError).description());
        case 2: fatalError(panicMessage(status.error_buf));
        case 3: fatalError("Cancellation not supported yet");
        default: fatalError(BridgeInternalError(BridgeInternalError::Case::unexpectedCallStatusCode).description());
    }
}

}  // namespace CorvelCore::detail
