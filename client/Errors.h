// The two error types of the bridge client, and the stop of the process for
// a broken bridge.
//
// `CorvelError` is the one error the engine reports for an operation that
// declares it (status code 1): a kind and the engine's sentence.
// `BridgeInternalError` is the client's own error for a call or a buffer
// that breaks the bridge contract: an unreadable buffer, an unexpected
// status, an internal engine failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace CorvelCore {

// Writes "Fatal error: <message>" to standard error and aborts.
[[noreturn]] void fatalError(std::string_view message);

class CorvelError : public std::exception {
  public:
    // In wire order: tags 1 to 5. `CatalogBusy` is a catalogue failure
    // because another connection held a lock the operation needed (another
    // program writing to the catalogue); its message is the catalogue's, as
    // for `Catalog`.
    enum class Kind : std::uint8_t { Decode, Export, Catalog, Calibration, CatalogBusy };

    CorvelError(Kind kind, std::string message);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }

    // The value's debug form, not the bare message:
    //   CorvelCore.CorvelError.Catalog(message: "database is \"locked\"")
    // with backslashes, quotes and control characters escaped inside the
    // quotes. The sentence users see is made from `message()` elsewhere.
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // Same kind and canonically equivalent messages.
    friend bool operator==(const CorvelError& a, const CorvelError& b);

  private:
    Kind kind_;
    std::string message_;
    std::string description_;
};

// The kind's position first, then the message.
std::size_t hashValue(const CorvelError& error);

class BridgeInternalError : public std::exception {
  public:
    enum class Case : std::uint8_t {
        bufferOverflow,
        incompleteData,
        unexpectedOptionalTag,
        unexpectedEnumCase,
        unexpectedCallStatusCode,
        unexpectedCallError,
        enginePanic,
    };

    // Any case but `enginePanic`, with its fixed description.
    explicit BridgeInternalError(Case errorCase);
    // An internal engine failure with the engine's message.
    static BridgeInternalError enginePanic(std::string message);

    Case errorCase() const { return case_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const BridgeInternalError& a, const BridgeInternalError& b) {
        return a.case_ == b.case_ && a.description_ == b.description_;
    }

  private:
    BridgeInternalError(Case errorCase, std::string description);

    Case case_;
    std::string description_;
};

// What `enginePanic` says when the engine sent no message.
inline constexpr std::string_view engineFailedWithoutMessage = "The engine failed without saying why";

}  // namespace CorvelCore
