// The one error type that crosses the bridge (status code 1).
#pragma once

#include <cstdint>
#include <string>

#include "ffi/records/codec_macros.hpp"

namespace corvel_engine::ffi {

struct CorvelError {
    enum class Kind : std::uint8_t {
        Decode,       // a scan file that cannot be decoded: a whole sentence for the user
        Export,       // a failed export: the export writer's text
        Catalog,      // a catalogue failure: its text, beginning "catalog: "
        Calibration,  // a blank shot or stored flat field that cannot be used
        CatalogBusy,  // a catalogue failure because another connection held a lock the operation needed:
                      // its text, beginning "catalog: ", as for `Catalog`
    };
    Kind kind = Kind::Catalog;
    std::string message;
    friend bool operator==(const CorvelError&, const CorvelError&) = default;
};

// The kind's tag (1 Decode .. 4 Calibration, 5 CatalogBusy), then the message.
template <>
struct Codec<CorvelError> {
    static constexpr std::string_view name = "CorvelError";
    static void write(Writer& w, const CorvelError& v) {
        w.variant(static_cast<std::size_t>(v.kind));
        put(w, v.message);
    }
    static CorvelError read(Reader& r) {
        CorvelError v;
        v.kind = static_cast<CorvelError::Kind>(r.variant(name, 5));
        get(r, v.message);
        return v;
    }
};

}  // namespace corvel_engine::ffi
