/*
 * Turns failures into what a call status can carry: a code and an owned message buffer. Both forms
 * of fail end in set, and current_fault supplies the text when an exception ends a call.
 */
#include "ffi/frame.hpp"

namespace corvel_engine::ffi::frame {

namespace {

void set(BridgeCallStatus* status, std::int8_t code, OwnedBuffer message) noexcept {
    if (status == nullptr) return;
    status->code = code;
    status->error_buf = message.release();
}

}  // namespace

void fail(BridgeCallStatus* status, std::string_view message) noexcept {
    OwnedBuffer text;
    try {
        text = OwnedBuffer::copy_of({reinterpret_cast<const std::uint8_t*>(message.data()), message.size()});
    } catch (...) {
        // No memory for the text: the code alone still tells the caller.
    }
    set(status, 2, std::move(text));
}

void fail(BridgeCallStatus* status, const CorvelError& error) noexcept {
    // Lowering the error can throw before set runs, so the status is still unwritten when the
    // handler reports code 2 instead.
    try {
        set(status, 1, lower(error));
    } catch (...) {
        fail(status, std::string_view("out of memory while reporting an error"));
    }
}

// Call this only from inside a catch block: the bare throw with no exception in flight terminates
// the process.
std::string current_fault() noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc& e) {
            return std::string("out of memory (") + e.what() + ")";
        } catch (const std::exception& e) {
            // Building the text can itself run out of memory; the outer handler then returns an
            // empty string.
            const std::string_view text = e.what();
            return text.empty() ? "Unknown panic!" : std::string(text);
        } catch (...) {
            return "Unknown panic!";
        }
    } catch (...) {
        return {};
    }
}

}  // namespace corvel_engine::ffi::frame
