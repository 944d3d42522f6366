// The develop presets as the bridge hands them out and takes them in.
//
// A `Preset` record's `json` is the preset: every function here reads the
// preset from that text and never from the record's other fields, and every
// record handed out is made by `preset_record`, so that its id, name and
// groups agree with its JSON. Text that does not read as a preset is never an
// error: the reader answers none and the functions that change or apply a
// preset give back their argument unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/presets/preset.hpp"
#include "ffi/records/settings.hpp"

namespace corvel_engine::ffi::functions {

// The bridge group of the same name; none for the engine's unknown group.
std::optional<PresetGroup> preset_group(presets::PresetGroup group);

// The record of an engine preset: id and name copied, its groups in stored
// order with unknown groups left out, and its JSON text.
Preset preset_record(const presets::Preset& preset);

// Every group, in display order.
std::vector<PresetGroup> preset_groups();
// The groups ticked when a new preset is saved: all but Conversion and Lens.
std::vector<PresetGroup> default_preset_groups();

// A preset of the named groups taken from a frame's settings; it carries no
// flat-field calibration, whatever the frame uses.
Preset make_preset(std::string id, std::string_view name, const ConversionSettings& settings,
                   const std::vector<PresetGroup>& groups);
// The preset under another id, taken as it comes.
Preset preset_copy(const Preset& preset, std::string id);
// The preset under `name` without white space at its ends; unchanged when
// nothing is left of the name.
Preset renamed_preset(const Preset& preset, std::string_view name);
std::optional<Preset> preset_from_json(std::string_view json);
// `settings` with the preset's groups applied, the frame's own flat-field
// calibration kept; exactly `settings` when the preset does not read.
ConversionSettings apply_preset(const Preset& preset, const ConversionSettings& settings);

}  // namespace corvel_engine::ffi::functions
