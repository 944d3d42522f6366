/*
 * Wraps the engine's free functions, which need no catalogue or other object handle, as plain C++
 * functions. Each one expands `ENGINE_CALL`, which builds the interface entry and the C entry
 * point from one name and passes both to `call` with the arguments in order. Inputs are taken by
 * value or const reference and results come back as new values, so a caller changes settings or
 * presets by using what is returned.
 */
#include "client/Engine.h"

#include "client/Call.h"

namespace CorvelCore {

namespace {

namespace iface = corvel_engine::ffi::interface;

}  // namespace

// One function: its interface entry and its entry point named once.
#define ENGINE_CALL(Result, name, ...) \
    call<iface::function(#name), Result>(&corvel_ffi_fn_func_##name __VA_OPT__(, ) __VA_ARGS__)

ConversionSettings defaultSettings() { return ENGINE_CALL(ConversionSettings, default_settings); }

std::uint32_t currentProcessVersion() { return ENGINE_CALL(std::uint32_t, current_process_version); }

// The macro expands `settings_to_json` to `iface::function("settings_to_json")` and
// `&corvel_ffi_fn_func_settings_to_json`, so a rename on the engine side has to reach this one
// token.
std::string settingsToJson(const ConversionSettings& settings) {
    return ENGINE_CALL(std::string, settings_to_json, settings);
}

std::optional<ConversionSettings> settingsFromJson(std::string_view json) {
    return ENGINE_CALL(std::optional<ConversionSettings>, settings_from_json, json);
}

// Both sides have the same type, so the compiler will not notice if before and after are swapped.
std::vector<SettingsChange> settingsChanges(const std::optional<std::string>& beforeJson,
                                            const std::optional<std::string>& afterJson) {
    return ENGINE_CALL(std::vector<SettingsChange>, settings_changes, beforeJson, afterJson);
}

std::string analysisKey(const ConversionSettings& settings) {
    return ENGINE_CALL(std::string, analysis_key, settings);
}

std::vector<float> sampleCurve(const std::vector<Point>& points, std::uint32_t count) {
    return ENGINE_CALL(std::vector<float>, sample_curve, points, count);
}

Point orientPoint(const Orientation& orientation, float x, float y, bool inverse) {
    return ENGINE_CALL(Point, orient_point, orientation, x, y, inverse);
}

std::vector<Look> builtinLooks() { return ENGINE_CALL(std::vector<Look>, builtin_looks); }

std::string lookToJson(const Look& look) { return ENGINE_CALL(std::string, look_to_json, look); }

std::optional<Look> lookFromJson(std::string_view json) {
    return ENGINE_CALL(std::optional<Look>, look_from_json, json);
}

std::vector<PresetGroup> presetGroups() { return ENGINE_CALL(std::vector<PresetGroup>, preset_groups); }

std::vector<PresetGroup> defaultPresetGroups() {
    return ENGINE_CALL(std::vector<PresetGroup>, default_preset_groups);
}

// Only builds the preset; it reaches the catalogue when the caller hands it to
// `Catalog::savePreset`.
Preset makePreset(std::string_view id, std::string_view name, const ConversionSettings& settings,
                  const std::vector<PresetGroup>& groups) {
    return ENGINE_CALL(Preset, make_preset, id, name, settings, groups);
}

ConversionSettings applyPreset(const Preset& preset, const ConversionSettings& settings) {
    return ENGINE_CALL(ConversionSettings, apply_preset, preset, settings);
}

// The copy needs an id of its own, since `Catalog::savePreset` replaces the preset that already
// has the same id.
Preset presetCopy(const Preset& preset, std::string_view id) { return ENGINE_CALL(Preset, preset_copy, preset, id); }

Preset renamedPreset(const Preset& preset, std::string_view name) {
    return ENGINE_CALL(Preset, renamed_preset, preset, name);
}

std::optional<Preset> presetFromJson(std::string_view json) {
    return ENGINE_CALL(std::optional<Preset>, preset_from_json, json);
}

std::optional<Rgb> rollBase(const std::vector<Analysis>& analyses) {
    return ENGINE_CALL(std::optional<Rgb>, roll_base, analyses);
}

// Test the optional itself, not the number: an absent result is different from a range of 0.
std::optional<float> rollRange(const std::vector<Analysis>& analyses) {
    return ENGINE_CALL(std::optional<float>, roll_range, analyses);
}

std::optional<Rgb> rollSlopes(const std::vector<Analysis>& analyses) {
    return ENGINE_CALL(std::optional<Rgb>, roll_slopes, analyses);
}

std::optional<std::string> filmStockName(std::string_view name) {
    return ENGINE_CALL(std::optional<std::string>, film_stock_name, name);
}

std::optional<FilmType> filmStockType(std::string_view name) {
    return ENGINE_CALL(std::optional<FilmType>, film_stock_type, name);
}

std::string exportDescription(std::string_view roll, const std::optional<std::uint32_t>& frame) {
    return ENGINE_CALL(std::string, export_description, roll, frame);
}

// `Catalog::smartFolders` leaves these out, so a full list has to join both results.
std::vector<SmartFolder> builtinSmartFolders() {
    return ENGINE_CALL(std::vector<SmartFolder>, builtin_smart_folders);
}

// Takes a path, so it can be asked without an open catalogue. `Catalog::open` throws the same kind
// of error for a newer format as for an unreadable file, and this call tells the two apart.
bool catalogIsFromNewerVersion(std::string_view path) {
    return ENGINE_CALL(bool, catalog_is_from_newer_version, path);
}

std::optional<std::string> fileFingerprint(std::string_view path) {
    return ENGINE_CALL(std::optional<std::string>, file_fingerprint, path);
}

PhotoMetadata readMetadata(std::string_view path) { return ENGINE_CALL(PhotoMetadata, read_metadata, path); }

// Takes only an id because availability is held by the engine, not by a `Catalog` object;
// `Catalog::open`, `addFlatField` and `flatFields` are what make calibrations available.
bool flatFieldAvailable(std::string_view id) { return ENGINE_CALL(bool, flat_field_available, id); }

std::optional<std::string> gpuName() { return ENGINE_CALL(std::optional<std::string>, gpu_name); }

#undef ENGINE_CALL

}  // namespace CorvelCore
