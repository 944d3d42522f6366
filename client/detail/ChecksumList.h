// Every operation whose checksum the engine exports, in the order the
// interface check asks for them: the free functions, the operations of
// Catalog, ClipProbe, FolderIndex and Scan, and the constructors. Each entry
// names only the exported function; its expected value comes from the
// interface description, and InterfaceCheck.cpp refuses to compile unless
// the list names every operation of the description exactly once.
//
//   FUNCTION(name)  METHOD(object, Type, name)  CONSTRUCTOR(object, Type)
#pragma once

// The caller passes three macros, and each entry expands through the one for its kind. Nothing
// separates the entries, so those macros must supply any comma or semicolon themselves; one that
// expands to nothing skips its kind. The object is given twice, in lower case and as the type,
// because the preprocessor cannot change case. `export` is a C++ keyword, so a macro should paste
// or stringize the name, not use it alone as an identifier. Every line but the last needs its
// backslash, and a `//` comment inside would swallow the entries after it.
#define CORVEL_CORE_CHECKSUMS(FUNCTION, METHOD, CONSTRUCTOR)                                              \
    FUNCTION(analysis_key)                                                                                \
    FUNCTION(apply_preset)                                                                                \
    FUNCTION(builtin_looks)                                                                               \
    FUNCTION(current_process_version)                                                                     \
    FUNCTION(default_preset_groups)                                                                       \
    FUNCTION(default_settings)                                                                            \
    FUNCTION(export_description)                                                                          \
    FUNCTION(film_stock_name)                                                                             \
    FUNCTION(film_stock_type)                                                                             \
    FUNCTION(flat_field_available)                                                                        \
    FUNCTION(gpu_name)                                                                                    \
    FUNCTION(look_from_json)                                                                              \
    FUNCTION(look_to_json)                                                                                \
    FUNCTION(make_preset)                                                                                 \
    FUNCTION(orient_point)                                                                                \
    FUNCTION(preset_copy)                                                                                 \
    FUNCTION(preset_from_json)                                                                            \
    FUNCTION(preset_groups)                                                                               \
    FUNCTION(read_metadata)                                                                               \
    FUNCTION(renamed_preset)                                                                              \
    FUNCTION(roll_base)                                                                                   \
    FUNCTION(roll_range)                                                                                  \
    FUNCTION(roll_slopes)                                                                                 \
    FUNCTION(sample_curve)                                                                                \
    FUNCTION(settings_from_json)                                                                          \
    FUNCTION(settings_to_json)                                                                            \
    FUNCTION(settings_changes)                                                                            \
    FUNCTION(builtin_smart_folders)                                                                       \
    FUNCTION(catalog_is_from_newer_version)                                                               \
    FUNCTION(file_fingerprint)                                                                            \
    METHOD(catalog, Catalog, add_flat_field)                                                              \
    METHOD(catalog, Catalog, add_tags)                                                                    \
    METHOD(catalog, Catalog, add_to_project)                                                              \
    METHOD(catalog, Catalog, backup_if_due)                                                               \
    METHOD(catalog, Catalog, checkpoint)                                                                  \
    METHOD(catalog, Catalog, close)                                                                       \
    METHOD(catalog, Catalog, identity)                                                                    \
    METHOD(catalog, Catalog, begin_kept_change)                                                           \
    METHOD(catalog, Catalog, end_kept_change)                                                             \
    METHOD(catalog, Catalog, absent_images)                                                               \
    METHOD(catalog, Catalog, create_project)                                                              \
    METHOD(catalog, Catalog, delete_tag)                                                                  \
    METHOD(catalog, Catalog, fill_content_hashes)                                                         \
    METHOD(catalog, Catalog, find_images)                                                                 \
    METHOD(catalog, Catalog, find_in_folder)                                                              \
    METHOD(catalog, Catalog, flat_fields)                                                                 \
    METHOD(catalog, Catalog, history)                                                                     \
    METHOD(catalog, Catalog, mark_roll_opened)                                                            \
    METHOD(catalog, Catalog, name_version)                                                                \
    METHOD(catalog, Catalog, open_roll)                                                                   \
    METHOD(catalog, Catalog, presets)                                                                     \
    METHOD(catalog, Catalog, project_images)                                                              \
    METHOD(catalog, Catalog, projects)                                                                    \
    METHOD(catalog, Catalog, relocate_roll)                                                               \
    METHOD(catalog, Catalog, remove_calibration)                                                          \
    METHOD(catalog, Catalog, remove_from_project)                                                         \
    METHOD(catalog, Catalog, remove_preset)                                                               \
    METHOD(catalog, Catalog, remove_project)                                                              \
    METHOD(catalog, Catalog, remove_roll)                                                                 \
    METHOD(catalog, Catalog, remove_tags)                                                                 \
    METHOD(catalog, Catalog, rename_calibration)                                                          \
    METHOD(catalog, Catalog, rename_images)                                                               \
    METHOD(catalog, Catalog, rename_project)                                                              \
    METHOD(catalog, Catalog, rename_roll)                                                                 \
    METHOD(catalog, Catalog, rename_tag)                                                                  \
    METHOD(catalog, Catalog, roll_images)                                                                 \
    METHOD(catalog, Catalog, roll_tags)                                                                   \
    METHOD(catalog, Catalog, rolls)                                                                       \
    METHOD(catalog, Catalog, save_image)                                                                  \
    METHOD(catalog, Catalog, save_preset)                                                                 \
    METHOD(catalog, Catalog, set_guessed_film_types)                                                      \
    METHOD(catalog, Catalog, set_image_notes)                                                             \
    METHOD(catalog, Catalog, set_roll_details)                                                            \
    METHOD(catalog, Catalog, sync_images)                                                                 \
    METHOD(catalog, Catalog, tags)                                                                        \
    METHOD(catalog, Catalog, tags_for_images)                                                             \
    METHOD(catalog, Catalog, find_tagged_images)                                                          \
    METHOD(catalog, Catalog, mixed_roll_ids)                                                              \
    METHOD(catalog, Catalog, remove_smart_folder)                                                         \
    METHOD(catalog, Catalog, save_smart_folder)                                                           \
    METHOD(catalog, Catalog, smart_counts)                                                                \
    METHOD(catalog, Catalog, smart_folders)                                                               \
    METHOD(catalog, Catalog, smart_images)                                                                \
    METHOD(clipprobe, ClipProbe, white_share)                                                             \
    METHOD(folderindex, FolderIndex, cancel)                                                              \
    METHOD(folderindex, FolderIndex, covers)                                                              \
    METHOD(folderindex, FolderIndex, progress)                                                            \
    METHOD(folderindex, FolderIndex, refresh)                                                             \
    METHOD(scan, Scan, analyze)                                                                           \
    METHOD(scan, Scan, auto_tone)                                                                         \
    METHOD(scan, Scan, base_swatch)                                                                       \
    METHOD(scan, Scan, clip_probe)                                                                        \
    METHOD(scan, Scan, display_to_scan)                                                                   \
    METHOD(scan, Scan, effective_crop)                                                                    \
    METHOD(scan, Scan, export)                                                                            \
    METHOD(scan, Scan, find_dust)                                                                         \
    METHOD(scan, Scan, guess_film)                                                                        \
    METHOD(scan, Scan, guess_film_type)                                                                   \
    METHOD(scan, Scan, info)                                                                              \
    METHOD(scan, Scan, render_dust_view)                                                                  \
    METHOD(scan, Scan, render_preview)                                                                    \
    METHOD(scan, Scan, render_view)                                                                       \
    METHOD(scan, Scan, render_view_unhealed)                                                              \
    METHOD(scan, Scan, scan_to_display)                                                                   \
    METHOD(scan, Scan, spot_closeups)                                                                     \
    METHOD(scan, Scan, suggest_spot_source)                                                               \
    METHOD(scan, Scan, view_size)                                                                         \
    CONSTRUCTOR(catalog, Catalog)                                                                         \
    CONSTRUCTOR(folderindex, FolderIndex)                                                                 \
    CONSTRUCTOR(scan, Scan)
