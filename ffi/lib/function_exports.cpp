// The exported free functions: settings text, analysis keys, Looks and
// presets; roll statistics, film stocks, captions, curves, orientation,
// metadata and the GPU's name; and the History panel's changes. Each runs in
// the call frame; the bodies are in ffi/functions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/adjust/curve.hpp"
#include "engine/analysis/key.hpp"
#include "ffi/convert/settings.hpp"
#include "ffi/frame.hpp"
#include "export/temp_file.hpp"
#include "raw/decode_budget.hpp"
#include "raw/raster.hpp"
#include "ffi/functions/changes.hpp"
#include "ffi/functions/gpu.hpp"
#include "ffi/functions/looks.hpp"
#include "ffi/functions/metadata.hpp"
#include "ffi/functions/orientation.hpp"
#include "ffi/functions/presets.hpp"
#include "ffi/functions/roll.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"
#include "ffi/records/analysis.hpp"
#include "ffi/records/catalog.hpp"
#include "ffi/records/settings.hpp"

namespace ffi = corvel_engine::ffi;
namespace fn = corvel_engine::ffi::functions;
namespace iface = corvel_engine::ffi::interface;
namespace frame = corvel_engine::ffi::frame;
namespace convert = corvel_engine::ffi::convert;
namespace raw = corvel_engine::raw;
namespace raster = corvel_engine::raster;
namespace export_ = corvel_engine::export_;

// ---- Settings, Looks and presets ---------------------------------------------

extern "C" BridgeBuffer corvel_ffi_fn_func_analysis_key(BridgeBuffer settings, BridgeCallStatus* status) noexcept {
    // The record is converted first because the analysis code works on the engine's settings type,
    // not on the bridge's.
    return frame::call<iface::function("analysis_key")>(
        status, [](ffi::ConversionSettings s) { return corvel_engine::analysis::analysis_key(convert::to_engine(s)); },
        settings);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_look_to_json(BridgeBuffer look, BridgeCallStatus* status) noexcept {
    // The lambda's parameter type names what the buffer is lifted to. All compound arguments share
    // the C type BridgeBuffer, so the C signature alone does not tell a Look from a string.
    return frame::call<iface::function("look_to_json")>(
        status, [](ffi::Look l) { return fn::look_to_json(l); }, look);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_look_from_json(BridgeBuffer json, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("look_from_json")>(
        status, [](std::string text) { return fn::look_from_json(text); }, json);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_builtin_looks(BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("builtin_looks")>(status, [] { return fn::builtin_looks(); });
}

extern "C" BridgeBuffer corvel_ffi_fn_func_preset_groups(BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("preset_groups")>(status, [] { return fn::preset_groups(); });
}

extern "C" BridgeBuffer corvel_ffi_fn_func_default_preset_groups(BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("default_preset_groups")>(status, [] { return fn::default_preset_groups(); });
}

extern "C" BridgeBuffer corvel_ffi_fn_func_make_preset(BridgeBuffer id, BridgeBuffer name, BridgeBuffer settings,
                                                       BridgeBuffer groups, BridgeCallStatus* status) noexcept {
    // The arguments after the body must stand in the order of the lambda's parameters. The
    // identifier and the name are both strings, so swapping those two would still compile and give
    // a preset with its fields exchanged.
    return frame::call<iface::function("make_preset")>(
        status,
        [](std::string i, std::string n, ffi::ConversionSettings s, std::vector<ffi::PresetGroup> g) {
            // The identifier is moved because the lambda owns its lifted copy and has no further
            // use for it.
            return fn::make_preset(std::move(i), n, s, g);
        },
        id, name, settings, groups);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_preset_copy(BridgeBuffer preset, BridgeBuffer id,
                                                       BridgeCallStatus* status) noexcept {
    // The new identifier comes from the caller; none is made up here. The preset is the lambda's
    // own lifted value, so the caller's encoded buffer is not the thing being changed.
    return frame::call<iface::function("preset_copy")>(
        status, [](ffi::Preset p, std::string i) { return fn::preset_copy(p, std::move(i)); }, preset, id);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_renamed_preset(BridgeBuffer preset, BridgeBuffer name,
                                                          BridgeCallStatus* status) noexcept {
    // Unlike preset_copy, this takes no identifier, just the preset and a new name, and returns
    // the result as a fresh record.
    return frame::call<iface::function("renamed_preset")>(
        status, [](ffi::Preset p, std::string n) { return fn::renamed_preset(p, n); }, preset, name);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_preset_from_json(BridgeBuffer json, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("preset_from_json")>(
        status, [](std::string text) { return fn::preset_from_json(text); }, json);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_apply_preset(BridgeBuffer preset, BridgeBuffer settings,
                                                        BridgeCallStatus* status) noexcept {
    // Nothing is applied in place: the caller gets back a new buffer and must use that as the
    // settings. The preset comes first and the settings second, in the C signature and in the
    // lambda alike.
    return frame::call<iface::function("apply_preset")>(
        status, [](ffi::Preset p, ffi::ConversionSettings s) { return fn::apply_preset(p, s); }, preset, settings);
}

// ---- Rolls, stocks, captions, curves, orientation, metadata, GPU -----------------

extern "C" BridgeBuffer corvel_ffi_fn_func_roll_base(BridgeBuffer analyses, BridgeCallStatus* status) noexcept {
    // The whole roll arrives as one encoded list, and the three roll functions take the same kind
    // of list. An empty list is passed on as it is, so what it means is decided in the roll code
    // and not here.
    return frame::call<iface::function("roll_base")>(
        status, [](std::vector<ffi::Analysis> list) { return fn::roll_base(list); }, analyses);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_roll_range(BridgeBuffer analyses, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("roll_range")>(
        status, [](std::vector<ffi::Analysis> list) { return fn::roll_range(list); }, analyses);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_roll_slopes(BridgeBuffer analyses, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("roll_slopes")>(
        status, [](std::vector<ffi::Analysis> list) { return fn::roll_slopes(list); }, analyses);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_film_stock_name(BridgeBuffer name, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("film_stock_name")>(
        status, [](std::string text) { return fn::film_stock_name(text); }, name);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_film_stock_type(BridgeBuffer name, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("film_stock_type")>(
        status, [](std::string text) { return fn::film_stock_type(text); }, name);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_export_description(BridgeBuffer roll, BridgeBuffer frame,
                                                              BridgeCallStatus* status) noexcept {
    // The parameter called frame does not hide the namespace alias in frame::call, because a name
    // before :: is looked up among namespaces, types and templates, not variables. The frame
    // number is optional, so a missing number stays distinct from frame 0.
    return frame::call<iface::function("export_description")>(
        status, [](std::string r, std::optional<std::uint32_t> number) { return fn::export_description(r, number); },
        roll, frame);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_sample_curve(BridgeBuffer points, uint32_t count,
                                                        BridgeCallStatus* status) noexcept {
    // The points travel as an encoded list, while the count is a plain number and crosses the C
    // boundary directly.
    return frame::call<iface::function("sample_curve")>(
        status,
        [](std::vector<ffi::Point> p, std::uint32_t n) {
            // The curve code takes coordinate pairs and not bridge records, hence the conversion.
            // The count goes through without a range check at this level.
            return corvel_engine::adjust::sample_curve(convert::pairs(p), n);
        },
        points, count);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_orient_point(BridgeBuffer orientation, float x, float y, int8_t inverse,
                                                        BridgeCallStatus* status) noexcept {
    // The flag crosses the C boundary as int8_t and is lifted to bool. One entry point serves both
    // directions, so a caller who turns a point and wants it back must pass the same orientation
    // with the flag reversed.
    return frame::call<iface::function("orient_point")>(
        status, [](ffi::Orientation o, float px, float py, bool back) { return fn::orient_point(o, px, py, back); },
        orientation, x, y, inverse);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_read_metadata(BridgeBuffer path, BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("read_metadata")>(
        status, [](std::string file) { return fn::read_metadata(file); }, path);
}

extern "C" BridgeBuffer corvel_ffi_fn_func_gpu_name(BridgeCallStatus* status) noexcept {
    return frame::call<iface::function("gpu_name")>(status, [] { return fn::gpu_name(); });
}

// ---- History ---------------------------------------------------------------------

extern "C" BridgeBuffer corvel_ffi_fn_func_settings_changes(BridgeBuffer before_json, BridgeBuffer after_json,
                                                            BridgeCallStatus* status) noexcept {
    // Either side may be absent, and absence is kept apart from an empty string. That lets a
    // caller ask about a version that has nothing before it without inventing settings text for
    // it.
    return frame::call<iface::function("settings_changes")>(
        status,
        [](std::optional<std::string> before, std::optional<std::string> after) {
            return fn::settings_changes(before, after);
        },
        before_json, after_json);
}

// ---- Decodes of the calling thread -----------------------------------------------

extern "C" void corvel_ffi_watch_decodes(std::uint8_t use, const std::int32_t* stop) noexcept {
    // The code selects two things at once: 0 gives background priority with the last flag false, 1
    // gives foreground with the flag false, and 2 gives background with the flag true. Any other
    // value acts like 0. The stop pointer is handed on without being read here. There is no status
    // argument, so this and the functions below run outside the call frame.
    raw::watch_decodes(use == 1 ? raw::DecodePriority::Foreground : raw::DecodePriority::Background, stop, use == 2);
}

extern "C" std::uint8_t corvel_ffi_screen_decode_waits(void) noexcept {
    // The answer comes from the one budget shared by the process, so it can concern a decode
    // requested by another thread. It describes the moment of the call and may be out of date by
    // the time the caller acts on it.
    return raw::DecodeBudget::process().foreground_waiting() ? 1 : 0;
}

extern "C" std::uint8_t corvel_ffi_decode_waits(const std::int32_t* stop) noexcept {
    // This passes the pointer itself and not the value behind it, so the question is tied to one
    // stop flag, where the function above asks about foreground work in general.
    return raw::DecodeBudget::process().waiting_for(stop) ? 1 : 0;
}

extern "C" void corvel_ffi_set_decode_budget(std::uint64_t bytes) noexcept {
    // Zero is a request for the default, which is derived from the machine's physical memory. Any
    // other value is taken literally with no lower limit here, so passing 1 sets a total of a
    // single byte.
    raw::DecodeBudget::process().set_total(bytes != 0 ? bytes : raw::budget_for(raster::physical_memory()));
}

extern "C" void corvel_ffi_quit(void) noexcept {
    // The budget is already closed when the exports are abandoned. Both steps act on the whole
    // process, not on one scan or one thread. Neither has a status to report through, and since
    // the function is noexcept an exception from either would end the process.
    raw::DecodeBudget::process().close();
    export_::abandon_exports();
}
