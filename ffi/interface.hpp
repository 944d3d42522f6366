// The interface description of the engine bridge: every operation the engine
// exports, with its argument names and wire types, its result type and
// whether it can fail with a `CorvelError`. The engine's exports and the
// bridge client are both built from this one table; each operation's 16-bit
// checksum is computed from its entry, so a client built from another table
// finds out at its first call.
//
// Wire types are written as: u8 i8 u16 i16 u32 i32 u64 i64 f32 f64 bool
// String Bytes, `Option<T>`, `Vec<T>`, a record or enumeration name, or an
// object name (Scan, Catalog, FolderIndex, ClipProbe) for a handle. An empty
// result is no result.
//
// This header depends on nothing but the standard library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvel_engine::ffi::interface {

// The version of the call convention (buffers, status, handles, naming).
inline constexpr std::uint32_t contract_version = 30;

// The enumerators' numeric values reach neither checksum nor symbol, which both pick a word by
// comparison, so reordering them changes no checksum and no entry point name. A further kind would
// need its own branch in both places, because anything that is neither Constructor nor Function is
// spelled as a method there.
enum class Kind : std::uint8_t { Constructor, Function, Method };
// A new object needs a case in both object_symbol and object_type. Without one it falls through to
// the empty string, and its entry points and checksums would carry no object name.
enum class Object : std::uint8_t { None, Scan, Catalog, FolderIndex, ClipProbe };

// The table fills this aggregate by position, so the order of the fields must match the order of
// the values in each entry. The views point at string literals, which live for the whole program,
// so copies of an entry stay valid.
struct Operation {
    Kind kind;
    // For a constructor this is the object being made, for a method the type of the receiver. The
    // receiver is implied by this field and is not listed in args.
    Object object;            // None for a free function
    // Goes unchanged into the entry point name and the checksum, so renaming an operation changes
    // both. It has to be unique just within one kind and object, since find compares all three.
    std::string_view name;    // "open" for a constructor
    // arg_count and arg split this text at every comma and each item at its first colon, with no
    // regard for angle brackets. A type spelled with a comma inside it would therefore be cut in
    // two, and a trailing comma would count as one more, empty argument.
    std::string_view args;    // "name: Type, name: Type", in call order
    std::string_view result;  // empty: no result
    // Part of the checksum: flipping it changes the value even if the names and types stay the
    // same.
    bool fails;               // may return a CorvelError (status code 1)
};

// Both views point into the args text of the operation they were cut from, so an Arg is valid as
// long as that text is. The defaulted comparison is constexpr, which lets the compile-time checks
// at the end compare a parsed argument with an expected one.
struct Arg {
    std::string_view name;
    std::string_view type;
    friend constexpr bool operator==(const Arg&, const Arg&) = default;
};

// The object's name as entry points spell it ("scan", "folderindex").
constexpr std::string_view object_symbol(Object o) {
    // These spellings are part of the entry point names and are hashed into the checksums.
    // Changing one renames every entry point of that object and alters all of its checksums.
    switch (o) {
        case Object::Scan:
            return "scan";
        case Object::Catalog:
            return "catalog";
        case Object::FolderIndex:
            return "folderindex";
        case Object::ClipProbe:
            return "clipprobe";
        // A free function has no object, so it gets the empty string. detail::symbol tests for
        // None itself and leaves the part out, while checksum still feeds the empty text as a
        // field.
        case Object::None:
            break;
    }
    return "";
}

// The object's name as a wire type ("FolderIndex").
constexpr std::string_view object_type(Object o) {
    // Same spelling as the type names used in the args and result texts, for example the "Scan"
    // result of the Scan constructor. Unlike object_symbol, this text is not fed to the checksum.
    switch (o) {
        case Object::Scan:
            return "Scan";
        case Object::Catalog:
            return "Catalog";
        case Object::FolderIndex:
            return "FolderIndex";
        case Object::ClipProbe:
            return "ClipProbe";
        case Object::None:
            break;
    }
    return "";
}

// clang-format off
inline constexpr std::array operations{
    // Constructors.
    Operation{Kind::Constructor, Object::Scan, "open", "path: String, half_size: bool", "Scan", true},
    Operation{Kind::Constructor, Object::Catalog, "open", "path: String, device: String", "Catalog", true},
    Operation{Kind::Constructor, Object::FolderIndex, "open", "path: String, extensions: Vec<String>", "FolderIndex", true},

    // Free functions: settings, Looks and presets.
    Operation{Kind::Function, Object::None, "current_process_version", "", "u32", false},
    Operation{Kind::Function, Object::None, "default_settings", "", "ConversionSettings", false},
    Operation{Kind::Function, Object::None, "settings_to_json", "settings: ConversionSettings", "String", false},
    Operation{Kind::Function, Object::None, "settings_from_json", "json: String", "Option<ConversionSettings>", false},
    Operation{Kind::Function, Object::None, "analysis_key", "settings: ConversionSettings", "String", false},
    Operation{Kind::Function, Object::None, "look_to_json", "look: Look", "String", false},
    Operation{Kind::Function, Object::None, "look_from_json", "json: String", "Option<Look>", false},
    Operation{Kind::Function, Object::None, "builtin_looks", "", "Vec<Look>", false},
    Operation{Kind::Function, Object::None, "preset_groups", "", "Vec<PresetGroup>", false},
    Operation{Kind::Function, Object::None, "default_preset_groups", "", "Vec<PresetGroup>", false},
    Operation{Kind::Function, Object::None, "make_preset", "id: String, name: String, settings: ConversionSettings, groups: Vec<PresetGroup>", "Preset", false},
    Operation{Kind::Function, Object::None, "preset_copy", "preset: Preset, id: String", "Preset", false},
    Operation{Kind::Function, Object::None, "renamed_preset", "preset: Preset, name: String", "Preset", false},
    Operation{Kind::Function, Object::None, "preset_from_json", "json: String", "Option<Preset>", false},
    Operation{Kind::Function, Object::None, "apply_preset", "preset: Preset, settings: ConversionSettings", "ConversionSettings", false},
    // Rolls, stocks, captions, curves, orientation, metadata, GPU.
    Operation{Kind::Function, Object::None, "roll_base", "analyses: Vec<Analysis>", "Option<Rgb>", false},
    Operation{Kind::Function, Object::None, "roll_range", "analyses: Vec<Analysis>", "Option<f32>", false},
    Operation{Kind::Function, Object::None, "roll_slopes", "analyses: Vec<Analysis>", "Option<Rgb>", false},
    Operation{Kind::Function, Object::None, "film_stock_name", "name: String", "Option<String>", false},
    Operation{Kind::Function, Object::None, "film_stock_type", "name: String", "Option<FilmType>", false},
    Operation{Kind::Function, Object::None, "export_description", "roll: String, frame: Option<u32>", "String", false},
    Operation{Kind::Function, Object::None, "sample_curve", "points: Vec<Point>, count: u32", "Vec<f32>", false},
    Operation{Kind::Function, Object::None, "orient_point", "orientation: Orientation, x: f32, y: f32, inverse: bool", "Point", false},
    Operation{Kind::Function, Object::None, "read_metadata", "path: String", "PhotoMetadata", false},
    Operation{Kind::Function, Object::None, "gpu_name", "", "Option<String>", false},
    // History, flat fields, smart folders, catalogue files.
    Operation{Kind::Function, Object::None, "settings_changes", "before_json: Option<String>, after_json: Option<String>", "Vec<SettingsChange>", false},
    Operation{Kind::Function, Object::None, "flat_field_available", "id: String", "bool", false},
    Operation{Kind::Function, Object::None, "builtin_smart_folders", "", "Vec<SmartFolder>", false},
    Operation{Kind::Function, Object::None, "catalog_is_from_newer_version", "path: String", "bool", false},
    Operation{Kind::Function, Object::None, "file_fingerprint", "path: String", "Option<String>", false},

    // Scan.
    Operation{Kind::Method, Object::Scan, "info", "", "ScanInfo", false},
    Operation{Kind::Method, Object::Scan, "analyze", "settings: ConversionSettings", "Analysis", false},
    Operation{Kind::Method, Object::Scan, "auto_tone", "settings: ConversionSettings, analysis: Analysis", "AutoTone", false},
    Operation{Kind::Method, Object::Scan, "guess_film", "", "FilmGuess", false},
    Operation{Kind::Method, Object::Scan, "guess_film_type", "", "FilmType", false},
    Operation{Kind::Method, Object::Scan, "base_swatch", "settings: ConversionSettings, base: Rgb", "Rgb", false},
    Operation{Kind::Method, Object::Scan, "effective_crop", "settings: ConversionSettings, analysis: Analysis", "Option<CropRect>", false},
    Operation{Kind::Method, Object::Scan, "display_to_scan", "settings: ConversionSettings, analysis: Analysis, x: f32, y: f32", "Point", false},
    Operation{Kind::Method, Object::Scan, "scan_to_display", "settings: ConversionSettings, analysis: Analysis, x: f32, y: f32", "Option<Point>", false},
    Operation{Kind::Method, Object::Scan, "view_size", "settings: ConversionSettings, analysis: Analysis, max_edge: u32", "Size", false},
    Operation{Kind::Method, Object::Scan, "find_dust", "settings: ConversionSettings, analysis: Option<Analysis>, sensitivity: f32, limit: u32", "Vec<DustCandidate>", false},
    Operation{Kind::Method, Object::Scan, "suggest_spot_source", "x: f32, y: f32, radius: f32", "Point", false},
    Operation{Kind::Method, Object::Scan, "clip_probe", "settings: ConversionSettings", "ClipProbe", false},
    Operation{Kind::Method, Object::Scan, "render_preview", "settings: ConversionSettings, analysis: Option<Analysis>, max_edge: u32, space: OutputSpace", "PreviewImage", false},
    Operation{Kind::Method, Object::Scan, "render_dust_view", "settings: ConversionSettings, analysis: Option<Analysis>, max_edge: u32, sensitivity: f32", "PreviewImage", false},
    Operation{Kind::Method, Object::Scan, "render_view", "settings: ConversionSettings, analysis: Option<Analysis>, max_edge: u32, region: Option<CropRect>, space: OutputSpace", "PreviewImage", false},
    Operation{Kind::Method, Object::Scan, "render_view_unhealed", "settings: ConversionSettings, analysis: Option<Analysis>, max_edge: u32, space: OutputSpace", "PreviewImage", false},
    Operation{Kind::Method, Object::Scan, "export", "settings: ConversionSettings, analysis: Option<Analysis>, path: String, format: ExportFormat, space: OutputSpace, max_edge: Option<u32>, metadata: ExportMetadata, replace: bool", "", true},
    Operation{Kind::Method, Object::Scan, "spot_closeups", "settings: ConversionSettings, analysis: Analysis, spots: Vec<Spot>, size: u32, space: OutputSpace", "Vec<PreviewImage>", false},

    // ClipProbe.
    Operation{Kind::Method, Object::ClipProbe, "white_share", "settings: ConversionSettings", "f32", false},

    // FolderIndex.
    Operation{Kind::Method, Object::FolderIndex, "covers", "root: String", "bool", false},
    Operation{Kind::Method, Object::FolderIndex, "refresh", "root: String", "IndexRefresh", true},
    Operation{Kind::Method, Object::FolderIndex, "progress", "", "u64", false},
    Operation{Kind::Method, Object::FolderIndex, "cancel", "", "", false},

    // Catalog: rolls.
    Operation{Kind::Method, Object::Catalog, "rolls", "", "Vec<RollRecord>", true},
    Operation{Kind::Method, Object::Catalog, "open_roll", "folder_path: String, bookmark: Option<Bytes>", "RollRecord", true},
    Operation{Kind::Method, Object::Catalog, "mark_roll_opened", "id: String", "", true},
    Operation{Kind::Method, Object::Catalog, "relocate_roll", "id: String, folder_path: String, bookmark: Option<Bytes>", "", true},
    Operation{Kind::Method, Object::Catalog, "remove_roll", "id: String", "", true},
    Operation{Kind::Method, Object::Catalog, "rename_roll", "id: String, title: Option<String>, stock: Option<String>", "", true},
    // Catalog: images, history and versions.
    Operation{Kind::Method, Object::Catalog, "roll_images", "roll_id: String", "Vec<ImageRecord>", true},
    Operation{Kind::Method, Object::Catalog, "sync_images", "roll_id: String, files: Vec<String>, imported: Vec<ImportedEdits>", "Vec<ImageRecord>", true},
    Operation{Kind::Method, Object::Catalog, "rename_images", "renames: Vec<ImageRename>", "", true},
    Operation{Kind::Method, Object::Catalog, "save_image", "id: String, settings_json: Option<String>, rating: i32, label: Option<String>, edited: EditMark", "", true},
    Operation{Kind::Method, Object::Catalog, "set_image_notes", "id: String, notes: Option<String>", "", true},
    Operation{Kind::Method, Object::Catalog, "set_roll_details", "id: String, details_json: Option<String>", "", true},
    Operation{Kind::Method, Object::Catalog, "set_guessed_film_types", "image_ids: Vec<String>, film_types: Vec<FilmType>", "", true},
    Operation{Kind::Method, Object::Catalog, "history", "image_id: String", "Vec<HistoryEntry>", true},
    Operation{Kind::Method, Object::Catalog, "name_version", "history_id: String, name: Option<String>", "", true},
    // Catalog: tags and upkeep.
    Operation{Kind::Method, Object::Catalog, "tags", "", "Vec<TagCount>", true},
    Operation{Kind::Method, Object::Catalog, "add_tags", "image_ids: Vec<String>, names: Vec<String>", "", true},
    Operation{Kind::Method, Object::Catalog, "remove_tags", "image_ids: Vec<String>, names: Vec<String>", "", true},
    Operation{Kind::Method, Object::Catalog, "delete_tag", "name: String", "", true},
    Operation{Kind::Method, Object::Catalog, "rename_tag", "old: String, new: String", "", true},
    Operation{Kind::Method, Object::Catalog, "tags_for_images", "image_ids: Vec<String>", "Vec<ImageTags>", true},
    Operation{Kind::Method, Object::Catalog, "roll_tags", "roll_id: String", "Vec<ImageTags>", true},
    Operation{Kind::Method, Object::Catalog, "checkpoint", "", "", true},
    Operation{Kind::Method, Object::Catalog, "close", "", "", true},
    // Catalog: changes kept while another program held it.
    Operation{Kind::Method, Object::Catalog, "identity", "", "String", true},
    Operation{Kind::Method, Object::Catalog, "begin_kept_change", "change_id: String, legacy_sequence: u64", "bool", true},
    Operation{Kind::Method, Object::Catalog, "end_kept_change", "keep: bool", "", true},
    Operation{Kind::Method, Object::Catalog, "absent_images", "image_ids: Vec<String>", "Vec<String>", true},
    Operation{Kind::Method, Object::Catalog, "backup_if_due", "dir: String, keep: u32, min_age_hours: u32", "Option<String>", true},
    Operation{Kind::Method, Object::Catalog, "fill_content_hashes", "roll_id: Option<String>", "u32", true},
    // Catalog: projects.
    Operation{Kind::Method, Object::Catalog, "projects", "", "Vec<ProjectRecord>", true},
    Operation{Kind::Method, Object::Catalog, "create_project", "name: String", "ProjectRecord", true},
    Operation{Kind::Method, Object::Catalog, "rename_project", "id: String, name: String", "", true},
    Operation{Kind::Method, Object::Catalog, "remove_project", "id: String", "", true},
    Operation{Kind::Method, Object::Catalog, "add_to_project", "project_id: String, image_ids: Vec<String>", "", true},
    Operation{Kind::Method, Object::Catalog, "remove_from_project", "project_id: String, image_ids: Vec<String>", "", true},
    Operation{Kind::Method, Object::Catalog, "project_images", "project_id: String", "Vec<FoundImage>", true},
    // Catalog: presets.
    Operation{Kind::Method, Object::Catalog, "presets", "", "Vec<Preset>", true},
    Operation{Kind::Method, Object::Catalog, "save_preset", "preset: Preset", "", true},
    Operation{Kind::Method, Object::Catalog, "remove_preset", "id: String", "", true},
    // Catalog: flat-field calibrations.
    Operation{Kind::Method, Object::Catalog, "flat_fields", "", "Vec<Calibration>", true},
    Operation{Kind::Method, Object::Catalog, "add_flat_field", "path: String, name: String", "Calibration", true},
    Operation{Kind::Method, Object::Catalog, "remove_calibration", "id: String", "", true},
    Operation{Kind::Method, Object::Catalog, "rename_calibration", "id: String, name: String", "", true},
    // Catalog: smart folders, library queries, folder search.
    Operation{Kind::Method, Object::Catalog, "smart_folders", "", "Vec<SmartFolder>", true},
    Operation{Kind::Method, Object::Catalog, "save_smart_folder", "folder: SmartFolder", "", true},
    Operation{Kind::Method, Object::Catalog, "remove_smart_folder", "id: String", "", true},
    Operation{Kind::Method, Object::Catalog, "smart_counts", "rules: Vec<SmartRule>", "Vec<u32>", true},
    Operation{Kind::Method, Object::Catalog, "smart_images", "rule: SmartRule, limit: u32", "Vec<FoundImage>", true},
    Operation{Kind::Method, Object::Catalog, "find_images", "query: String, limit: u32", "Vec<FoundImage>", true},
    Operation{Kind::Method, Object::Catalog, "find_tagged_images", "tag: String, limit: u32", "Vec<FoundImage>", true},
    Operation{Kind::Method, Object::Catalog, "mixed_roll_ids", "", "Vec<String>", true},
    Operation{Kind::Method, Object::Catalog, "find_in_folder", "index: FolderIndex, root: String, query: String, limit: u32", "Vec<FoundImage>", true},
};
// clang-format on

inline constexpr std::size_t not_found = static_cast<std::size_t>(-1);

// The index of an operation in `operations`, or `not_found`.
constexpr std::size_t find(Kind kind, Object object, std::string_view name) {
    // A linear scan that stops at the first match, so a second entry with the same kind, object
    // and name would never be reached. The result is a position in the table and shifts when
    // entries are inserted before it, so look it up by name and do not store the number.
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const Operation& op = operations[i];
        // The name alone is not enough: "open" occurs three times, once each for Scan, Catalog and
        // FolderIndex, and just the object tells them apart. Names are compared exactly, including
        // case.
        if (op.kind == kind && op.object == object && op.name == name) return i;
    }
    // This value is far beyond the end of the table, so compare the result with not_found before
    // indexing with it. In a constant expression such an index does not compile, which turns a
    // misspelled name into a build error.
    return not_found;
}

// Requires Object::None, so a method that happens to share the name is not found here.
constexpr std::size_t function(std::string_view name) {
    return find(Kind::Function, Object::None, name);
}
// Passing Object::None gives not_found, because each method entry in the table names an object.
constexpr std::size_t method(Object object, std::string_view name) {
    return find(Kind::Method, object, name);
}
constexpr std::size_t constructor(Object object) {
    // ClipProbe has no constructor entry and gives not_found here; its handle is the result of the
    // Scan method "clip_probe".
    return find(Kind::Constructor, object, "open");
}

namespace detail {
// Strips plain spaces only, not tabs or line breaks, and returns a narrower view of the same
// characters without copying. Text made up of nothing but spaces becomes empty in the first loop,
// and the emptiness tests keep front and back from being called on it.
constexpr std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
}  // namespace detail

// The number of arguments of an operation (the receiver not counted).
constexpr std::size_t arg_count(const Operation& op) {
    // Has to come before the counting: an empty list has no commas, and the rule of commas plus
    // one would report one argument.
    if (detail::trim(op.args).empty()) return 0;
    // One more argument than there are commas. "x: f32, y: f32, radius: f32" has two commas and
    // gives 3.
    std::size_t n = 1;
    for (const char c : op.args) n += c == ',' ? 1 : 0;
    return n;
}

// Argument `i` of an operation (the receiver not counted).
constexpr Arg arg(const Operation& op, std::size_t i) {
    // Expects i to be below arg_count(op). Once no comma is left, find returns npos and adding 1
    // wraps to 0, so nothing more is removed and a larger i yields the last argument again.
    std::string_view rest = op.args;
    // Each pass drops one argument together with its comma. With "x: f32, y: f32, radius: f32" and
    // i = 1, the comma is at 6, so 7 characters go and " y: f32, radius: f32" remains.
    for (std::size_t k = 0; k < i; ++k) rest.remove_prefix(rest.find(',') + 1);
    // For the last argument find returns npos, and substr then takes everything that is left.
    const std::string_view item = rest.substr(0, rest.find(','));
    const std::size_t colon = item.find(':');
    // Trimming removes the space after the comma and the one after the colon. The item " y: f32"
    // has its colon at 2, which splits it into " y" and " f32" and gives "y" and "f32".
    return {detail::trim(item.substr(0, colon)), detail::trim(item.substr(colon + 1))};
}

// The operation's checksum: FNV-1a over its kind, object, name, arguments,
// result and error type, folded to 16 bits.
constexpr std::uint16_t checksum(const Operation& op) {
    // The standard 64-bit FNV-1a starting value; the multiplier below is the matching prime. The
    // products are meant to wrap modulo 2^64, which is well defined for unsigned integers.
    // Changing either constant changes the checksums of the whole table.
    std::uint64_t h = 0xcbf29ce484222325u;
    const auto feed = [&h](std::string_view s) {
        for (const char c : s) {
            // The cast matters where char is signed: a byte of 0x80 or above would otherwise be
            // sign-extended and flip the upper bits of h too, giving different checksums on
            // different platforms. FNV-1a mixes the byte in first and multiplies afterwards.
            h ^= static_cast<std::uint8_t>(c);
            h *= 0x100000001b3u;
        }
        // Without a separator, "ab" followed by "c" would hash like "a" followed by "bc". The byte
        // 0xff does not occur in UTF-8 text, so it cannot be mistaken for part of a field. It is
        // mixed in after an empty field as well, so an absent result still holds its place.
        h ^= 0xffu;  // field separator
        h *= 0x100000001b3u;
    };
    // The order of the feeds from here on is part of the checksum, as are these three words. They
    // match the words in the entry point names, without the underscore.
    feed(op.kind == Kind::Constructor ? "constructor" : op.kind == Kind::Function ? "func" : "method");
    feed(object_symbol(op.object));
    feed(op.name);
    // Arguments are hashed as parsed and trimmed, not as raw text, so the spacing around commas
    // and colons has no effect. Renaming an argument, changing its type or moving it does alter
    // the checksum.
    for (std::size_t i = 0; i < arg_count(op); ++i) {
        const Arg a = arg(op, i);
        feed(a.name);
        feed(a.type);
    }
    feed(op.result);
    // An operation that cannot fail still feeds an empty field, so each entry ends with the same
    // two fields, result and error.
    feed(op.fails ? "CorvelError" : "");
    // XORs the four 16-bit quarters of h together, and the cast keeps the low one, so every bit of
    // the hash takes part. For h = 0x1234000000ff0001 the quarters 0x1234, 0x0000, 0x00ff and
    // 0x0001 give 0x12ca.
    return static_cast<std::uint16_t>(h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48));
}

namespace detail {
// Joins the prefix, the kind, the object if there is one, and the name. With the prefix
// "corvel_ffi_fn_", the Catalog constructor becomes "corvel_ffi_fn_constructor_catalog_open" and
// the free function gpu_name becomes "corvel_ffi_fn_func_gpu_name".
inline std::string symbol(std::string_view prefix, const Operation& op) {
    std::string name(prefix);
    name += op.kind == Kind::Constructor ? "constructor_" : op.kind == Kind::Function ? "func_" : "method_";
    // Skips the underscore along with the object; otherwise a free function would come out with a
    // doubled one, as in "func__gpu_name".
    if (op.object != Object::None) {
        name += object_symbol(op.object);
        name += '_';
    }
    name += op.name;
    return name;
}
}  // namespace detail

// The operation's entry point ("corvel_ffi_fn_method_scan_render_preview").
inline std::string entry_point(const Operation& op) {
    // Differs from checksum_entry_point in the prefix alone, so the two names of one operation
    // stay in step when its kind, object or name changes.
    return detail::symbol("corvel_ffi_fn_", op);
}
// Its checksum's entry point ("corvel_ffi_checksum_method_scan_render_preview").
inline std::string checksum_entry_point(const Operation& op) {
    return detail::symbol("corvel_ffi_checksum_", op);
}

// Adding or removing an entry stops the build here until the number is changed to match. The
// checks below run the lookup and the argument parser at compile time on real entries.
static_assert(operations.size() == 110);
// The longest argument list in the table: seven commas, so eight arguments. Renaming or removing
// "export" also breaks the build, because the lookup would then index with not_found.
static_assert(arg_count(operations[method(Object::Scan, "export")]) == 8);
// Argument 0 is the FolderIndex handle and not the Catalog, which shows that the receiver is left
// out of the numbering. It also checks that name and type come back without surrounding spaces.
static_assert(arg(operations[method(Object::Catalog, "find_in_folder")], 0) == Arg{"index", "FolderIndex"});

}  // namespace corvel_engine::ffi::interface
