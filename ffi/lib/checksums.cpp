// The build-consistency entry points: the contract version and one checksum
// per operation of the interface description.
#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"

namespace {

namespace iface = corvel_engine::ffi::interface;

// Op is a position in iface::operations, found from an object or a name before this template is
// instantiated. Because it is a template argument, the lookup has to be a constant expression, so
// no name is searched for when a checksum is requested at run time.
template <std::size_t Op>
constexpr std::uint16_t checksum_of() {
    // A lookup that finds nothing yields iface::not_found. This stops the build at the macro line
    // that used the unknown name; without it the marker would go on to serve as an index into the
    // table below.
    static_assert(Op != iface::not_found, "no such operation in the interface description");
    // The number is worked out from the description entry itself, so a changed entry changes its
    // checksum with no edit here.
    return iface::checksum(iface::operations[Op]);
}

}  // namespace

// The object name is pasted into the symbol and Type picks the enumerator, so both arguments must
// mean the same object. The _open ending is fixed, and the lookup takes the object alone, without
// a constructor name. For example, (scan, Scan) defines corvel_ffi_checksum_constructor_scan_open.
#define CORVEL_FFI_CONSTRUCTOR(object, Type)                                    \
    extern "C" uint16_t corvel_ffi_checksum_constructor_##object##_open(void) noexcept { \
        return checksum_of<iface::constructor(iface::Object::Type)>();          \
    }
// One argument serves as both symbol and lookup text, which keeps the two from drifting apart. For
// example, roll_base defines corvel_ffi_checksum_func_roll_base, which looks up "roll_base".
#define CORVEL_FFI_FUNCTION(name)                               \
    extern "C" uint16_t corvel_ffi_checksum_func_##name(void) noexcept { \
        return checksum_of<iface::function(#name)>();           \
    }
// A method is looked up by object and name together, so two objects can have methods of the same
// name. The name is just pasted or turned into text and never stands alone in the expansion, which
// is why a C++ keyword such as export works as an argument.
#define CORVEL_FFI_METHOD(object, Type, name)                                \
    extern "C" uint16_t corvel_ffi_checksum_method_##object##_##name(void) noexcept { \
        return checksum_of<iface::method(iface::Object::Type, #name)>();     \
    }

// This returns a constant and takes no status, so a caller can ask for it before it uses any other
// entry point.
extern "C" uint32_t ffi_corvel_ffi_contract_version(void) noexcept {
    return iface::contract_version;
}

// Each line below expands to a whole function definition, so it takes no semicolon. A misspelt
// operation fails the build, but one left out of these lists goes unnoticed here, so a new
// operation in the description needs its own line. ClipProbe has a method line but no constructor
// line, because a probe comes from Scan's clip_probe method.
CORVEL_FFI_CONSTRUCTOR(scan, Scan)
CORVEL_FFI_CONSTRUCTOR(catalog, Catalog)
CORVEL_FFI_CONSTRUCTOR(folderindex, FolderIndex)

CORVEL_FFI_FUNCTION(current_process_version)
CORVEL_FFI_FUNCTION(default_settings)
CORVEL_FFI_FUNCTION(settings_to_json)
CORVEL_FFI_FUNCTION(settings_from_json)
CORVEL_FFI_FUNCTION(analysis_key)
CORVEL_FFI_FUNCTION(look_to_json)
CORVEL_FFI_FUNCTION(look_from_json)
CORVEL_FFI_FUNCTION(builtin_looks)
CORVEL_FFI_FUNCTION(preset_groups)
CORVEL_FFI_FUNCTION(default_preset_groups)
CORVEL_FFI_FUNCTION(make_preset)
CORVEL_FFI_FUNCTION(preset_copy)
CORVEL_FFI_FUNCTION(renamed_preset)
CORVEL_FFI_FUNCTION(preset_from_json)
CORVEL_FFI_FUNCTION(apply_preset)
CORVEL_FFI_FUNCTION(roll_base)
CORVEL_FFI_FUNCTION(roll_range)
CORVEL_FFI_FUNCTION(roll_slopes)
CORVEL_FFI_FUNCTION(film_stock_name)
CORVEL_FFI_FUNCTION(film_stock_type)
CORVEL_FFI_FUNCTION(export_description)
CORVEL_FFI_FUNCTION(sample_curve)
CORVEL_FFI_FUNCTION(orient_point)
CORVEL_FFI_FUNCTION(read_metadata)
CORVEL_FFI_FUNCTION(gpu_name)
CORVEL_FFI_FUNCTION(settings_changes)
CORVEL_FFI_FUNCTION(flat_field_available)
CORVEL_FFI_FUNCTION(builtin_smart_folders)
CORVEL_FFI_FUNCTION(catalog_is_from_newer_version)
CORVEL_FFI_FUNCTION(file_fingerprint)

CORVEL_FFI_METHOD(scan, Scan, info)
CORVEL_FFI_METHOD(scan, Scan, analyze)
CORVEL_FFI_METHOD(scan, Scan, auto_tone)
CORVEL_FFI_METHOD(scan, Scan, guess_film)
CORVEL_FFI_METHOD(scan, Scan, guess_film_type)
CORVEL_FFI_METHOD(scan, Scan, base_swatch)
CORVEL_FFI_METHOD(scan, Scan, effective_crop)
CORVEL_FFI_METHOD(scan, Scan, display_to_scan)
CORVEL_FFI_METHOD(scan, Scan, scan_to_display)
CORVEL_FFI_METHOD(scan, Scan, view_size)
CORVEL_FFI_METHOD(scan, Scan, find_dust)
CORVEL_FFI_METHOD(scan, Scan, suggest_spot_source)
CORVEL_FFI_METHOD(scan, Scan, clip_probe)
CORVEL_FFI_METHOD(scan, Scan, render_preview)
CORVEL_FFI_METHOD(scan, Scan, render_dust_view)
CORVEL_FFI_METHOD(scan, Scan, render_view)
CORVEL_FFI_METHOD(scan, Scan, render_view_unhealed)
CORVEL_FFI_METHOD(scan, Scan, export)
CORVEL_FFI_METHOD(scan, Scan, spot_closeups)

CORVEL_FFI_METHOD(clipprobe, ClipProbe, white_share)

CORVEL_FFI_METHOD(folderindex, FolderIndex, covers)
CORVEL_FFI_METHOD(folderindex, FolderIndex, refresh)
CORVEL_FFI_METHOD(folderindex, FolderIndex, progress)
CORVEL_FFI_METHOD(folderindex, FolderIndex, cancel)

CORVEL_FFI_METHOD(catalog, Catalog, rolls)
CORVEL_FFI_METHOD(catalog, Catalog, open_roll)
CORVEL_FFI_METHOD(catalog, Catalog, mark_roll_opened)
CORVEL_FFI_METHOD(catalog, Catalog, relocate_roll)
CORVEL_FFI_METHOD(catalog, Catalog, remove_roll)
CORVEL_FFI_METHOD(catalog, Catalog, rename_roll)
CORVEL_FFI_METHOD(catalog, Catalog, roll_images)
CORVEL_FFI_METHOD(catalog, Catalog, sync_images)
CORVEL_FFI_METHOD(catalog, Catalog, rename_images)
CORVEL_FFI_METHOD(catalog, Catalog, save_image)
CORVEL_FFI_METHOD(catalog, Catalog, set_image_notes)
CORVEL_FFI_METHOD(catalog, Catalog, set_roll_details)
CORVEL_FFI_METHOD(catalog, Catalog, set_guessed_film_types)
CORVEL_FFI_METHOD(catalog, Catalog, history)
CORVEL_FFI_METHOD(catalog, Catalog, name_version)
CORVEL_FFI_METHOD(catalog, Catalog, tags)
CORVEL_FFI_METHOD(catalog, Catalog, add_tags)
CORVEL_FFI_METHOD(catalog, Catalog, remove_tags)
CORVEL_FFI_METHOD(catalog, Catalog, delete_tag)
CORVEL_FFI_METHOD(catalog, Catalog, rename_tag)
CORVEL_FFI_METHOD(catalog, Catalog, tags_for_images)
CORVEL_FFI_METHOD(catalog, Catalog, roll_tags)
CORVEL_FFI_METHOD(catalog, Catalog, checkpoint)
CORVEL_FFI_METHOD(catalog, Catalog, close)
CORVEL_FFI_METHOD(catalog, Catalog, identity)
CORVEL_FFI_METHOD(catalog, Catalog, begin_kept_change)
CORVEL_FFI_METHOD(catalog, Catalog, end_kept_change)
CORVEL_FFI_METHOD(catalog, Catalog, absent_images)
CORVEL_FFI_METHOD(catalog, Catalog, backup_if_due)
CORVEL_FFI_METHOD(catalog, Catalog, fill_content_hashes)
CORVEL_FFI_METHOD(catalog, Catalog, projects)
CORVEL_FFI_METHOD(catalog, Catalog, create_project)
CORVEL_FFI_METHOD(catalog, Catalog, rename_project)
CORVEL_FFI_METHOD(catalog, Catalog, remove_project)
CORVEL_FFI_METHOD(catalog, Catalog, add_to_project)
CORVEL_FFI_METHOD(catalog, Catalog, remove_from_project)
CORVEL_FFI_METHOD(catalog, Catalog, project_images)
CORVEL_FFI_METHOD(catalog, Catalog, presets)
CORVEL_FFI_METHOD(catalog, Catalog, save_preset)
CORVEL_FFI_METHOD(catalog, Catalog, remove_preset)
CORVEL_FFI_METHOD(catalog, Catalog, flat_fields)
CORVEL_FFI_METHOD(catalog, Catalog, add_flat_field)
CORVEL_FFI_METHOD(catalog, Catalog, remove_calibration)
CORVEL_FFI_METHOD(catalog, Catalog, rename_calibration)
CORVEL_FFI_METHOD(catalog, Catalog, smart_folders)
CORVEL_FFI_METHOD(catalog, Catalog, save_smart_folder)
CORVEL_FFI_METHOD(catalog, Catalog, remove_smart_folder)
CORVEL_FFI_METHOD(catalog, Catalog, smart_counts)
CORVEL_FFI_METHOD(catalog, Catalog, smart_images)
CORVEL_FFI_METHOD(catalog, Catalog, find_images)
CORVEL_FFI_METHOD(catalog, Catalog, find_tagged_images)
CORVEL_FFI_METHOD(catalog, Catalog, mixed_roll_ids)
CORVEL_FFI_METHOD(catalog, Catalog, find_in_folder)
