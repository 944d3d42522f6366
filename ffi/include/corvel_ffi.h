/* The engine's exported interface: plain C entry points of libcorvel_ffi.
 *
 * Every compound value crosses as bytes in an engine-allocated buffer. Inside
 * a buffer, values follow one another with no padding; every multi-byte
 * number is big-endian; a string or a byte string is an i32 byte count and
 * the bytes; a sequence an i32 item count and the items; an optional value a
 * tag byte (0 absent, 1 present) and the value; an enumeration an i32 tag
 * (declaration index plus one) and the variant's fields. At the top level a
 * string argument or result is a buffer of its UTF-8 bytes alone.
 *
 * Ownership: a buffer passed as an argument is consumed by the call, whatever
 * its outcome; a buffer returned (a result or `error_buf`) belongs to the
 * caller, who releases it once with ffi_corvel_ffi_buffer_free. An object
 * handle passed to a call hands one reference to the engine, which releases
 * it when the call ends; clone before every call that passes a handle.
 *
 * Status: set `code` to 0 and `error_buf` to the empty buffer before each
 * call. The engine writes the status only on failure:
 *   1  the operation failed: `error_buf` holds the error (i32 kind tag:
 *      1 Decode, 2 Export, 3 Catalog, 4 Calibration, 5 CatalogBusy (a
 *      catalogue failure because another connection held its lock); then
 *      the message as a counted string);
 *   2  an argument could not be read, or the engine faulted: `error_buf`
 *      holds the message as bare UTF-8 bytes;
 *   3  cancelled: reserved, never written.
 * After a failure the result is 0, false, the handle 0 or the empty buffer.
 *
 * Every entry point may be called from any thread. */
#ifndef CORVEL_FFI_H
#define CORVEL_FFI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define CORVEL_FFI_API __attribute__((visibility("default")))
#else
#define CORVEL_FFI_API
#endif

/* No entry point lets an exception out: a fault ends the call with code 2. */
#ifdef __cplusplus
#define CORVEL_FFI_NOEXCEPT noexcept
#else
#define CORVEL_FFI_NOEXCEPT
#endif

/* An engine-owned byte buffer; the all-zero buffer is the empty buffer. */
typedef struct BridgeBuffer {
    uint64_t capacity; /* bytes allocated at `data` */
    uint64_t len;      /* bytes in use */
    uint8_t* data;     /* null when nothing is allocated */
} BridgeBuffer;

/* Bytes the caller owns, copied by ffi_corvel_ffi_buffer_from_bytes. */
typedef struct BorrowedBytes {
    int32_t len;
    const uint8_t* data;
} BorrowedBytes;

/* The status every entry point but the version checks takes last. */
typedef struct BridgeCallStatus {
    int8_t code;
    BridgeBuffer error_buf;
} BridgeCallStatus;

/* ---- Buffers ---------------------------------------------------------- */

/* `size` zero bytes, len = capacity = size. */
CORVEL_FFI_API BridgeBuffer ffi_corvel_ffi_buffer_alloc(uint64_t size, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A copy of the bytes; zero bytes give the empty buffer. */
CORVEL_FFI_API BridgeBuffer ffi_corvel_ffi_buffer_from_bytes(BorrowedBytes bytes, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* Releases the buffer's storage; the empty buffer does nothing. */
CORVEL_FFI_API void ffi_corvel_ffi_buffer_free(BridgeBuffer buffer, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The same bytes with at least `additional` unused bytes after them; the
 * buffer passed in must no longer be used. */
CORVEL_FFI_API BridgeBuffer ffi_corvel_ffi_buffer_reserve(BridgeBuffer buffer, uint64_t additional,
                                                          BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;

/* ---- Decodes of the calling thread ------------------------------------ */

/* What the scans the calling thread opens from now on are for (1: the frame
 * on screen; 0: background work; 2: background work that converts the whole
 * image after, an export, whose decode then also takes the converted
 * picture's share of the decode memory, so that it never waits for memory
 * while it holds its image) and the stop flag they watch; a null flag for
 * none. The caller owns the flag, keeps it alive while the thread decodes,
 * and sets it (atomically) to non-zero when the image is no longer wanted:
 * the decode then ends between its strips or rows with a Decode error.
 * Outside the interface description: it passes no values, only this
 * thread's state. */
CORVEL_FFI_API void corvel_ffi_watch_decodes(uint8_t use, const int32_t* stop) CORVEL_FFI_NOEXCEPT;

/* 1 while a scan of the frame on screen (priority 1 above) waits for decode
 * memory that other decodes, or the scan shown before it, still hold; 0
 * otherwise. Any thread may ask. */
CORVEL_FFI_API uint8_t corvel_ffi_screen_decode_waits(void) CORVEL_FFI_NOEXCEPT;

/* 1 while a decode watching the stop flag `stop` (set for its thread with
 * corvel_ffi_watch_decodes) waits for decode memory that other decodes
 * hold; 0 otherwise, and for a null flag. Any thread may ask. */
CORVEL_FFI_API uint8_t corvel_ffi_decode_waits(const int32_t* stop) CORVEL_FFI_NOEXCEPT;

/* The size in bytes of the process's decode memory budget from now on, for
 * a developer's run that tries a machine with less memory; 0 for the size
 * that follows this machine's memory. */
CORVEL_FFI_API void corvel_ffi_set_decode_budget(uint64_t bytes) CORVEL_FFI_NOEXCEPT;

/* The application is quitting: every decode, waiting for memory or running,
 * ends at once (a running one at its next strip or row) with a Decode error,
 * and later ones fail alike; every export being written is abandoned, its
 * temporary file removed and its target left as it was, and later exports
 * fail. For good. */
CORVEL_FFI_API void corvel_ffi_quit(void) CORVEL_FFI_NOEXCEPT;

/* ---- Build consistency ------------------------------------------------ */

/* The version of this call convention. */
CORVEL_FFI_API uint32_t ffi_corvel_ffi_contract_version(void) CORVEL_FFI_NOEXCEPT;

/* One checksum per operation, computed from its interface description (name,
 * argument names and types, result and error types). */
CORVEL_FFI_API uint16_t corvel_ffi_checksum_constructor_scan_open(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_constructor_catalog_open(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_constructor_folderindex_open(void) CORVEL_FFI_NOEXCEPT;

CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_current_process_version(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_default_settings(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_settings_to_json(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_settings_from_json(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_analysis_key(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_look_to_json(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_look_from_json(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_builtin_looks(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_preset_groups(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_default_preset_groups(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_make_preset(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_preset_copy(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_renamed_preset(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_preset_from_json(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_apply_preset(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_roll_base(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_roll_range(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_roll_slopes(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_film_stock_name(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_film_stock_type(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_export_description(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_sample_curve(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_orient_point(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_read_metadata(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_gpu_name(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_settings_changes(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_flat_field_available(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_builtin_smart_folders(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_catalog_is_from_newer_version(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_func_file_fingerprint(void) CORVEL_FFI_NOEXCEPT;

CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_info(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_analyze(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_auto_tone(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_guess_film(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_guess_film_type(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_base_swatch(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_effective_crop(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_display_to_scan(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_scan_to_display(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_view_size(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_find_dust(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_suggest_spot_source(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_clip_probe(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_render_preview(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_render_dust_view(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_render_view(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_render_view_unhealed(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_export(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_scan_spot_closeups(void) CORVEL_FFI_NOEXCEPT;

CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_clipprobe_white_share(void) CORVEL_FFI_NOEXCEPT;

CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_folderindex_covers(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_folderindex_refresh(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_folderindex_progress(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_folderindex_cancel(void) CORVEL_FFI_NOEXCEPT;

CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_rolls(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_open_roll(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_mark_roll_opened(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_relocate_roll(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_remove_roll(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_rename_roll(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_roll_images(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_sync_images(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_rename_images(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_save_image(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_set_image_notes(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_set_roll_details(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_set_guessed_film_types(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_history(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_name_version(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_tags(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_add_tags(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_remove_tags(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_delete_tag(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_rename_tag(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_tags_for_images(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_roll_tags(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_checkpoint(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_close(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_identity(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_begin_kept_change(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_end_kept_change(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_absent_images(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_backup_if_due(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_fill_content_hashes(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_projects(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_create_project(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_rename_project(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_remove_project(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_add_to_project(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_remove_from_project(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_project_images(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_presets(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_save_preset(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_remove_preset(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_flat_fields(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_add_flat_field(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_remove_calibration(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_rename_calibration(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_smart_folders(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_save_smart_folder(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_remove_smart_folder(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_smart_counts(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_smart_images(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_find_images(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_find_tagged_images(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_mixed_roll_ids(void) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint16_t corvel_ffi_checksum_method_catalog_find_in_folder(void) CORVEL_FFI_NOEXCEPT;

/* ---- Object handles ----------------------------------------------------
 * Clone adds one reference and returns the same handle; free releases one
 * and destroys the object with the last. A handle of 0, one already
 * released, or one of another object type ends the call with code 2. */

CORVEL_FFI_API uint64_t corvel_ffi_fn_clone_scan(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_free_scan(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint64_t corvel_ffi_fn_clone_catalog(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_free_catalog(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint64_t corvel_ffi_fn_clone_folderindex(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_free_folderindex(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API uint64_t corvel_ffi_fn_clone_clipprobe(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_free_clipprobe(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;

/* ---- Operations --------------------------------------------------------
 * Settings: `settings` buffers hold one ConversionSettings record. */

/* The rendering model new settings are made with. */
CORVEL_FFI_API uint32_t corvel_ffi_fn_func_current_process_version(BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The settings a new frame starts with (one ConversionSettings record). */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_default_settings(BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The settings as compact JSON text. Settings holding a number that is not
 * finite are refused (code 2): such text would not read back. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_settings_to_json(BridgeBuffer settings, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* An optional ConversionSettings: absent when the text is not settings JSON. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_settings_from_json(BridgeBuffer json, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;

/* ---- Catalog and FolderIndex ---------------------------------------------
 * Strings cross as UTF-8 buffers; records, optional values and sequences as
 * serialised buffers. A catalogue failure ends the call with code 1 and a
 * CorvelError of kind Catalog whose message begins "catalog: ". */

/* Opens or creates the catalogue file at `path` (its folder made when missing) and registers
 * its flat-field calibrations; `device` names this computer in the rows it writes.
 * A catalogue written by a newer version is refused (code 1) and left unchanged. */
CORVEL_FFI_API uint64_t corvel_ffi_fn_constructor_catalog_open(BridgeBuffer path, BridgeBuffer device, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of RollRecord, most recently opened first. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_rolls(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The RollRecord of the folder's roll, added when new; `bookmark` is an optional Bytes
 * (absent keeps the stored one). */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_open_roll(uint64_t handle, BridgeBuffer folder_path, BridgeBuffer bookmark, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_mark_roll_opened(uint64_t handle, BridgeBuffer id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_relocate_roll(uint64_t handle, BridgeBuffer id, BridgeBuffer folder_path, BridgeBuffer bookmark, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_remove_roll(uint64_t handle, BridgeBuffer id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* `title` and `stock` are optional strings; blank or absent clears them. */
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_rename_roll(uint64_t handle, BridgeBuffer id, BridgeBuffer title, BridgeBuffer stock, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of ImageRecord by file name, missing files included. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_roll_images(uint64_t handle, BridgeBuffer roll_id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* One ImageRecord per distinct name of `files`, in their order; a new file takes
 * the first `imported` entry (ImportedEdits) of exactly its name. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_sync_images(uint64_t handle, BridgeBuffer roll_id, BridgeBuffer files, BridgeBuffer imported, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* All or nothing. */
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_rename_images(uint64_t handle, BridgeBuffer renames, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* Stores settings, rating and label with one history entry; `edited` is an EditMark. */
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_save_image(uint64_t handle, BridgeBuffer id, BridgeBuffer settings_json, int32_t rating, BridgeBuffer label, BridgeBuffer edited, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_set_image_notes(uint64_t handle, BridgeBuffer id, BridgeBuffer notes, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_set_roll_details(uint64_t handle, BridgeBuffer id, BridgeBuffer details_json, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* Ids and film types paired by position. */
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_set_guessed_film_types(uint64_t handle, BridgeBuffer image_ids, BridgeBuffer film_types, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of HistoryEntry, newest first. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_history(uint64_t handle, BridgeBuffer image_id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A blank or absent name removes the version's name. */
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_name_version(uint64_t handle, BridgeBuffer history_id, BridgeBuffer name, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of TagCount by name. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_tags(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_add_tags(uint64_t handle, BridgeBuffer image_ids, BridgeBuffer names, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_remove_tags(uint64_t handle, BridgeBuffer image_ids, BridgeBuffer names, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_delete_tag(uint64_t handle, BridgeBuffer name, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_rename_tag(uint64_t handle, BridgeBuffer old_name, BridgeBuffer new_name, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of ImageTags. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_tags_for_images(uint64_t handle, BridgeBuffer image_ids, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of ImageTags. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_roll_tags(uint64_t handle, BridgeBuffer roll_id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_checkpoint(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* Closes the catalogue's connection now, whoever else holds the object: a
 * statement running elsewhere is interrupted, and every later call fails. */
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_close(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_identity(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API int8_t corvel_ffi_fn_method_catalog_begin_kept_change(uint64_t handle, BridgeBuffer change_id, uint64_t legacy_sequence, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_end_kept_change(uint64_t handle, int8_t keep, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_absent_images(uint64_t handle, BridgeBuffer image_ids, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* An optional String: the new backup's path, absent when the newest backup
 * in `dir` is younger than `min_age_hours`. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_backup_if_due(uint64_t handle, BridgeBuffer dir, uint32_t keep, uint32_t min_age_hours, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* How many images got their fingerprints; `roll_id` absent means every roll. */
CORVEL_FFI_API uint32_t corvel_ffi_fn_method_catalog_fill_content_hashes(uint64_t handle, BridgeBuffer roll_id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of ProjectRecord by name. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_projects(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The new ProjectRecord. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_create_project(uint64_t handle, BridgeBuffer name, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_rename_project(uint64_t handle, BridgeBuffer id, BridgeBuffer name, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_remove_project(uint64_t handle, BridgeBuffer id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_add_to_project(uint64_t handle, BridgeBuffer project_id, BridgeBuffer image_ids, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_remove_from_project(uint64_t handle, BridgeBuffer project_id, BridgeBuffer image_ids, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of FoundImage in the order added. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_project_images(uint64_t handle, BridgeBuffer project_id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of Preset, each read from its stored JSON. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_presets(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A Preset whose JSON does not read, or holds another id, is refused (code 1). */
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_save_preset(uint64_t handle, BridgeBuffer preset, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_remove_preset(uint64_t handle, BridgeBuffer id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of Calibration, oldest first; each is registered for scans. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_flat_fields(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The Calibration measured from the blank shot at `path`. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_add_flat_field(uint64_t handle, BridgeBuffer path, BridgeBuffer name, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_remove_calibration(uint64_t handle, BridgeBuffer id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_rename_calibration(uint64_t handle, BridgeBuffer id, BridgeBuffer name, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of SmartFolder: the stored ones, by name. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_smart_folders(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_save_smart_folder(uint64_t handle, BridgeBuffer folder, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API void corvel_ffi_fn_method_catalog_remove_smart_folder(uint64_t handle, BridgeBuffer id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of u32: for each SmartRule, how many photos it matches. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_smart_counts(uint64_t handle, BridgeBuffer rules, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of FoundImage. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_smart_images(uint64_t handle, BridgeBuffer rule, uint32_t limit, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of FoundImage. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_find_images(uint64_t handle, BridgeBuffer query, uint32_t limit, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of FoundImage. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_find_tagged_images(uint64_t handle, BridgeBuffer tag, uint32_t limit, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of String. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_mixed_roll_ids(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of FoundImage under `root`; `index` is a FolderIndex handle
 * (one of its references is handed over, as for the Catalog handle). */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_catalog_find_in_folder(uint64_t handle, uint64_t index, BridgeBuffer root, BridgeBuffer query, uint32_t limit, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The five built-in SmartFolder records, always in the same order. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_builtin_smart_folders(BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* Whether the catalogue file was written by a newer version; only reads it. */
CORVEL_FFI_API int8_t corvel_ffi_fn_func_catalog_is_from_newer_version(BridgeBuffer path, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* An optional String: the file's content fingerprint as the catalogue records
 * it, absent when the file can't be read. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_file_fingerprint(BridgeBuffer path, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A folder index: `extensions` holds a sequence of strings. A file at `path`
 * that is not an SQLite database is refused (code 1) and left untouched. */
CORVEL_FFI_API uint64_t corvel_ffi_fn_constructor_folderindex_open(BridgeBuffer path, BridgeBuffer extensions, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* Whether `root` has been read at least once. */
CORVEL_FFI_API int8_t corvel_ffi_fn_method_folderindex_covers(uint64_t handle, BridgeBuffer root, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* One IndexRefresh. May run while other threads read progress or cancel. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_folderindex_refresh(uint64_t handle, BridgeBuffer root, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* Folders looked at so far by the refresh running now. */
CORVEL_FFI_API uint64_t corvel_ffi_fn_method_folderindex_progress(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* Stops every refresh running now before its next folder. */
CORVEL_FFI_API void corvel_ffi_fn_method_folderindex_cancel(uint64_t handle, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;

/* ---- Free functions ----------------------------------------------------
 * None of these reports an error of its own (code 1); an argument that cannot
 * be read ends the call with code 2 naming the argument. Text that does not
 * read as settings, a Look or a preset is no error: readers give an absent
 * value, and functions that change or apply a preset give back their
 * argument unchanged. `settings` buffers hold one ConversionSettings record,
 * `look` one Look, `preset` one Preset (whose `json` is the preset itself:
 * every Preset handed out has its id, name and groups taken from it);
 * `json`, `id`, `name`, `roll` and `path` are bare UTF-8 text. */

/* The analysis key of the settings (compact JSON text): an analysis made for
 * settings of one key serves every settings of that key. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_analysis_key(BridgeBuffer settings, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The Look as compact `.orvlook` text. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_look_to_json(BridgeBuffer look, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* An optional Look: absent when the text is not a Look or its name is empty. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_look_from_json(BridgeBuffer json, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of the seven starter Looks. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_builtin_looks(BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of PresetGroup: all eleven, and the nine a new preset starts
 * with (all but Conversion and Lens). */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_preset_groups(BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_default_preset_groups(BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A Preset of the named groups (a sequence of PresetGroup; listed in display
 * order, each once) taken from the settings; the name loses white space at
 * its ends. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_make_preset(BridgeBuffer id, BridgeBuffer name, BridgeBuffer settings,
                                                           BridgeBuffer groups, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The Preset under the new id. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_preset_copy(BridgeBuffer preset, BridgeBuffer id,
                                                           BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The Preset under the name without white space at its ends; unchanged when
 * nothing is left of the name. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_renamed_preset(BridgeBuffer preset, BridgeBuffer name,
                                                              BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* An optional Preset read from `.orvpreset` text. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_preset_from_json(BridgeBuffer json, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The settings with the preset's groups applied (ConversionSettings). */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_apply_preset(BridgeBuffer preset, BridgeBuffer settings,
                                                            BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;

/* Roll statistics from a sequence of Analysis: the film base (optional Rgb),
 * the density range (optional f32) and the dye-layer slopes (optional Rgb);
 * absent for an empty sequence. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_roll_base(BridgeBuffer analyses, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_roll_range(BridgeBuffer analyses, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_roll_slopes(BridgeBuffer analyses, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The film stock a folder or file name names: its display name (optional
 * string) and its film type (optional FilmType). */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_film_stock_name(BridgeBuffer name, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_film_stock_type(BridgeBuffer name, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The caption of an exported frame (bare text); `frame` is an optional u32. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_export_description(BridgeBuffer roll, BridgeBuffer frame,
                                                                  BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* `count` samples (a sequence of f32) of the tone curve through `points` (a
 * sequence of Point), at x = i / max(count - 1, 1). */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_sample_curve(BridgeBuffer points, uint32_t count,
                                                            BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A normalised point (one Point) through an Orientation: forward, from the
 * unturned picture to the turned and flipped one; with `inverse` 1, back.
 * `inverse` is 0 or 1; any other byte ends the call with code 2. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_orient_point(BridgeBuffer orientation, float x, float y, int8_t inverse,
                                                            BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The file's PhotoMetadata; a file that cannot be read gives every text
 * absent and no fields. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_read_metadata(BridgeBuffer path, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* The name of the GPU that renders previews (optional string); absent without
 * a usable GPU. The first call may set the GPU up and take a while. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_gpu_name(BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;

/* What changed between two saved settings texts (each an optional string;
 * absent or unreadable text counts as the default settings), as a sequence
 * of SettingsChange: section, label, old and new value as shown. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_func_settings_changes(BridgeBuffer before_json, BridgeBuffer after_json,
                                                                BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;

/* ---- Scan and ClipProbe -----------------------------------------------
 * `settings` buffers hold one ConversionSettings record, `analysis` one
 * Analysis (an optional Analysis where the operation takes it as optional),
 * `space` one OutputSpace, `region` an optional CropRect. Renders return one
 * PreviewImage. Operations that cannot re-read a scan file whose image had
 * been handed to an export end with code 2 and the decoder's sentence
 * (export: code 1, a Decode error). */

/* Decodes the file once; a file that cannot be decoded ends with code 1 (a
 * Decode error with the sentence for the user). */
CORVEL_FFI_API uint64_t corvel_ffi_fn_constructor_scan_open(BridgeBuffer path, int8_t half_size,
                                                            BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_info(uint64_t self, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_analyze(uint64_t self, BridgeBuffer settings,
                                                              BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_auto_tone(uint64_t self, BridgeBuffer settings, BridgeBuffer analysis,
                                                                BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_guess_film(uint64_t self, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* One FilmType. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_guess_film_type(uint64_t self,
                                                                      BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* `base` and the result hold one Rgb. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_base_swatch(uint64_t self, BridgeBuffer settings, BridgeBuffer base,
                                                                  BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* An optional CropRect. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_effective_crop(uint64_t self, BridgeBuffer settings,
                                                                     BridgeBuffer analysis,
                                                                     BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A Point. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_display_to_scan(uint64_t self, BridgeBuffer settings,
                                                                      BridgeBuffer analysis, float x, float y,
                                                                      BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* An optional Point: absent outside the crop. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_scan_to_display(uint64_t self, BridgeBuffer settings,
                                                                      BridgeBuffer analysis, float x, float y,
                                                                      BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A Size. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_view_size(uint64_t self, BridgeBuffer settings, BridgeBuffer analysis,
                                                                uint32_t max_edge,
                                                                BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A sequence of DustCandidate, strongest first. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_find_dust(uint64_t self, BridgeBuffer settings, BridgeBuffer analysis,
                                                                float sensitivity, uint32_t limit,
                                                                BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A Point. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_suggest_spot_source(uint64_t self, float x, float y, float radius,
                                                                          BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* A new ClipProbe handle. */
CORVEL_FFI_API uint64_t corvel_ffi_fn_method_scan_clip_probe(uint64_t self, BridgeBuffer settings,
                                                             BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_render_preview(uint64_t self, BridgeBuffer settings,
                                                                     BridgeBuffer analysis, uint32_t max_edge,
                                                                     BridgeBuffer space,
                                                                     BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_render_dust_view(uint64_t self, BridgeBuffer settings,
                                                                       BridgeBuffer analysis, uint32_t max_edge,
                                                                       float sensitivity,
                                                                       BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_render_view(uint64_t self, BridgeBuffer settings,
                                                                  BridgeBuffer analysis, uint32_t max_edge,
                                                                  BridgeBuffer region, BridgeBuffer space,
                                                                  BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_render_view_unhealed(uint64_t self, BridgeBuffer settings,
                                                                           BridgeBuffer analysis, uint32_t max_edge,
                                                                           BridgeBuffer space,
                                                                           BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* `format` holds an ExportFormat, `max_edge` an optional u32, `metadata` an
 * ExportMetadata; `replace` 0 keeps a file found at `path`, and
 * the export then fails with an Export error whose text begins "exists: ".
 * A failed write ends with code 1 (an Export error). */
CORVEL_FFI_API void corvel_ffi_fn_method_scan_export(uint64_t self, BridgeBuffer settings, BridgeBuffer analysis,
                                                     BridgeBuffer path, BridgeBuffer format, BridgeBuffer space,
                                                     BridgeBuffer max_edge, BridgeBuffer metadata, int8_t replace,
                                                     BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* `spots` holds a sequence of Spot; the result a sequence of PreviewImage. */
CORVEL_FFI_API BridgeBuffer corvel_ffi_fn_method_scan_spot_closeups(uint64_t self, BridgeBuffer settings,
                                                                    BridgeBuffer analysis, BridgeBuffer spots,
                                                                    uint32_t size, BridgeBuffer space,
                                                                    BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
CORVEL_FFI_API float corvel_ffi_fn_method_clipprobe_white_share(uint64_t self, BridgeBuffer settings,
                                                                BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;
/* 1 when a flat-field calibration of this id is loaded, else 0. */
CORVEL_FFI_API int8_t corvel_ffi_fn_func_flat_field_available(BridgeBuffer id, BridgeCallStatus* status) CORVEL_FFI_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* CORVEL_FFI_H */
