/*
 * Makes, copies, renames, reads and applies presets for the bridge. A bridge preset carries its
 * whole content as JSON, and the functions that take one parse that text, work on the engine's
 * preset and build a fresh record from it. When the text does not parse, they give their input
 * back unchanged.
 */
#include "ffi/functions/presets.hpp"

#include <utility>

#include "ffi/convert/settings.hpp"

namespace corvel_engine::ffi::functions {

std::optional<PresetGroup> preset_group(presets::PresetGroup group) {
    return convert::to_bridge(group);
}

// The id, name and groups repeat what the JSON holds. Changing them in a record alone has no
// effect on later calls, which read the JSON.
Preset preset_record(const presets::Preset& preset) {
    Preset record{.id = preset.id, .name = preset.name, .groups = {}, .json = preset.to_json()};
    for (const presets::PresetGroup g : preset.groups) {
        // A group with no bridge counterpart is left out of the list, while the JSON is still
        // written from the full engine preset.
        if (auto group = preset_group(g)) record.groups.push_back(*group);
    }
    return record;
}

std::vector<PresetGroup> preset_groups() {
    std::vector<PresetGroup> out;
    for (const presets::PresetGroup g : presets::all_groups) {
        if (auto group = preset_group(g)) out.push_back(*group);
    }
    return out;
}

std::vector<PresetGroup> default_preset_groups() {
    std::vector<PresetGroup> out = preset_groups();
    // Conversion and Lens are offered by preset_groups but not chosen by default; the rest keep
    // their order.
    std::erase_if(out, [](PresetGroup g) { return g == PresetGroup::Conversion || g == PresetGroup::Lens; });
    return out;
}

Preset make_preset(std::string id, std::string_view name, const ConversionSettings& settings,
                   const std::vector<PresetGroup>& groups) {
    std::vector<presets::PresetGroup> chosen;
    chosen.reserve(groups.size());
    for (const PresetGroup g : groups) chosen.push_back(convert::to_engine(g));
    presets::Preset preset = presets::Preset::make(std::move(id), name, convert::to_engine(settings), chosen);
    // A flat-field calibration belongs to the frame's scanning set-up, not to
    // a style: a new preset carries none.
    preset.settings.lens.flat_field = corvel_engine::settings::default_settings().lens.flat_field;
    // The record is built last because its JSON is a snapshot: a change made to the preset
    // afterwards would not reach it.
    return preset_record(preset);
}

Preset preset_copy(const Preset& preset, std::string id) {
    auto engine = presets::Preset::from_json(preset.json);
    if (!engine) return preset;
    engine->id = std::move(id);
    return preset_record(*engine);
}

Preset renamed_preset(const Preset& preset, std::string_view name) {
    auto engine = presets::Preset::from_json(preset.json);
    const std::string_view trimmed = presets::trim_name(name);
    // A name with nothing left after trimming is refused, and the preset keeps its old one.
    if (!engine || trimmed.empty()) return preset;
    engine->name = std::string(trimmed);
    return preset_record(*engine);
}

std::optional<Preset> preset_from_json(std::string_view json) {
    auto engine = presets::Preset::from_json(json);
    if (!engine) return std::nullopt;
    return preset_record(*engine);
}

ConversionSettings apply_preset(const Preset& preset, const ConversionSettings& settings) {
    const auto engine = presets::Preset::from_json(preset.json);
    if (!engine) return settings;
    // The converted frame is kept beside the result, since its calibration is copied back once the
    // preset has been applied.
    const corvel_engine::settings::ConversionSettings frame = convert::to_engine(settings);
    corvel_engine::settings::ConversionSettings applied = engine->apply(frame);
    // The Lens group moves the lens sliders; the frame keeps its own calibration.
    applied.lens.flat_field = frame.lens.flat_field;
    return convert::to_bridge(applied);
}

}  // namespace corvel_engine::ffi::functions
