// The engine's exported entry points: buffers, object handles and the
// operations. Each operation is one entry of the interface description run
// in the call frame; its body works on lifted values and returns plain ones.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings/settings.hpp"
#include "ffi/buffer.hpp"
#include "ffi/convert/settings.hpp"
#include "ffi/frame.hpp"
#include "ffi/handles.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"
#include "ffi/records/settings.hpp"

namespace ffi = corvel_engine::ffi;
namespace iface = corvel_engine::ffi::interface;
namespace frame = corvel_engine::ffi::frame;
namespace convert = corvel_engine::ffi::convert;

// ---- Buffers ---------------------------------------------------------------

extern "C" BridgeBuffer ffi_corvel_ffi_buffer_alloc(uint64_t size, BridgeCallStatus* status) noexcept {
    // The work sits inside the guard because the entry point is noexcept: an exception that got
    // out of it would end the process instead of reaching the caller through status.
    return frame::guard(status, [&] {
        // The full 64-bit size is compared before the cast to size_t, which could cut off high
        // bits where size_t is narrower.
        if (size > ffi::max_buffer_size) {
            throw std::length_error("cannot allocate a buffer of " + std::to_string(size) + " bytes");
        }
        // release() gives up ownership, so the memory outlives this call and the caller must hand
        // it back through the free entry point.
        return ffi::OwnedBuffer::zeroed(static_cast<std::size_t>(size)).release();
    });
}

extern "C" BridgeBuffer ffi_corvel_ffi_buffer_from_bytes(BorrowedBytes bytes, BridgeCallStatus* status) noexcept {
    return frame::guard(status, [&] {
        // The length is signed. Without this check, a length of -1 would become the largest size_t
        // in the cast below.
        if (bytes.len < 0) throw std::invalid_argument("negative byte count " + std::to_string(bytes.len));
        // A null pointer with length 0 passes and stands for an empty range.
        if (bytes.data == nullptr && bytes.len != 0) {
            throw std::invalid_argument(std::to_string(bytes.len) + " bytes at a null pointer");
        }
        return ffi::OwnedBuffer::copy_of({bytes.data, static_cast<std::size_t>(bytes.len)}).release();
    });
}

extern "C" void ffi_corvel_ffi_buffer_free(BridgeBuffer buffer, BridgeCallStatus* status) noexcept {
    frame::guard(status, [&] {
        // The check has to come before adopt, since the temporary owner is destroyed at the end of
        // the next statement and takes the memory with it.
        if (auto fault = ffi::buffer_fault(buffer)) throw std::invalid_argument(*fault);
        (void)ffi::OwnedBuffer::adopt(buffer);
    });
}

// A failed reserve leaves the buffer as it was, with the caller.
extern "C" BridgeBuffer ffi_corvel_ffi_buffer_reserve(BridgeBuffer buffer, uint64_t additional,
                                                      BridgeCallStatus* status) noexcept {
    return frame::guard(status, [&] {
        if (auto fault = ffi::buffer_fault(buffer)) throw std::invalid_argument(*fault);
        // The limit is tested by subtraction because a sum could wrap: with 100 bytes in use and
        // 2^64 - 50 more requested, a 64-bit sum would come to 50 and pass. The subtraction itself
        // holds as long as buffer.len is within the maximum.
        if (additional > ffi::max_buffer_size - buffer.len) {
            throw std::length_error("a buffer cannot grow past " + std::to_string(ffi::max_buffer_size) + " bytes");
        }
        // From here the local owner would free the memory on any exit, so both the normal and the
        // failing path must release it.
        ffi::OwnedBuffer owned = ffi::OwnedBuffer::adopt(buffer);
        try {
            owned.reserve(static_cast<std::size_t>(additional));
        } catch (...) {
            (void)owned.release();
            // The exception goes on to the guard once ownership has been given up; unwinding would
            // otherwise free memory that the caller still holds.
            throw;
        }
        // The caller must go on with this returned buffer and drop the value it passed in.
        return owned.release();
    });
}

// ---- Object handles ----------------------------------------------------------

#define CORVEL_FFI_HANDLES(object, Type)                                                                   \
    extern "C" uint64_t corvel_ffi_fn_clone_##object(uint64_t handle, BridgeCallStatus* status) noexcept { \
        return frame::guard(status, [&] { return ffi::handles::clone(iface::Object::Type, handle); });     \
    }                                                                                                      \
    extern "C" void corvel_ffi_fn_free_##object(uint64_t handle, BridgeCallStatus* status) noexcept {      \
        frame::guard(status, [&] { ffi::handles::release(iface::Object::Type, handle); });                 \
    }

// Each line defines a clone and a free function for one object type, such as
// corvel_ffi_fn_clone_scan and corvel_ffi_fn_free_scan. The object type travels with the handle
// into both calls.
CORVEL_FFI_HANDLES(scan, Scan)
CORVEL_FFI_HANDLES(catalog, Catalog)
CORVEL_FFI_HANDLES(folderindex, FolderIndex)
CORVEL_FFI_HANDLES(clipprobe, ClipProbe)

// ---- Settings ------------------------------------------------------------------

extern "C" uint32_t corvel_ffi_fn_func_current_process_version(BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("current_process_version")>(
        status, []() -> std::uint32_t { return corvel_engine::settings::current_process_version; });
}

extern "C" BridgeBuffer corvel_ffi_fn_func_default_settings(BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("default_settings")>(
        status, [] { return convert::to_bridge(corvel_engine::settings::default_settings()); });
}

extern "C" BridgeBuffer corvel_ffi_fn_func_settings_to_json(BridgeBuffer settings, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("settings_to_json")>(
        status,
        [](ffi::ConversionSettings s) { return corvel_engine::settings::settings_to_json(convert::to_engine(s)); },
        settings);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_settings_from_json(BridgeBuffer json, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("settings_from_json")>(
        status,
        [](std::string text) -> std::optional<ffi::ConversionSettings> {
            auto read = corvel_engine::settings::settings_from_json(text);
            // Text that yields no settings comes back as an absent value, not as a thrown error.
            // The lambda spells out its return type because nullopt and a settings record would
            // not deduce to one type.
            if (!read) return std::nullopt;
            return convert::to_bridge(*read);
        },
        json);
}
