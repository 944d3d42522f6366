// Develop presets and the groups of settings they carry.
//
// A preset keeps a whole settings record together with the groups it stands
// for; applying it copies only those groups into a frame's settings and leaves
// everything else of the frame as it was. Film type, film base, crop,
// straightening, spots, orientation, the roll locks and the process version
// belong to no group: they describe the frame, not a style.
//
// Two fields travel only where they mean the same thing:
//   - the balance mode, only onto a frame of the film type the preset was
//     made on (a black-and-white preset must not change how a colour
//     negative is balanced);
//   - the auto-colour strength, only from a preset made on a colour negative
//     with film-border balance at process version 2 or later, where the value
//     is in use.
// A preset that records no source copies the balance but never auto colour.
//
// The `.orvpreset` file is the preset's JSON in the pretty layout. A group name
// the reader does not know (from a later version) reads as `Unknown`, which
// changes nothing and is written back as "unknown".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"
#include "engine/settings/settings.hpp"

namespace corvel_engine::presets {

using ConversionSettings = settings::ConversionSettings;

// In display order, which is also the order a new preset lists its groups in.
enum class PresetGroup : std::uint8_t {
    Conversion,  // "conversion": balance (conditional), analysis limits, auto exposure, density matrix, profile
    Tone,        // "tone": exposure, contrast, highlights, shadows, whites, blacks
    Color,       // "color": colour balance sliders, saturation, auto colour (conditional)
    Look,        // "look": the Look and its amount
    Levels,      // "levels"
    Curves,      // "curves"
    Hsl,         // "hsl"
    Grading,     // "grading"
    Sharpening,  // "sharpening"
    Lens,        // "lens": every lens field, the flat-field calibration included
    Effects,     // "effects": vignette and grain
    Unknown,     // "unknown": a name this version does not know; carries nothing
};

// The eleven groups a preset can be made of, in display order.
inline constexpr std::array<PresetGroup, 11> all_groups = {
    PresetGroup::Conversion, PresetGroup::Tone,   PresetGroup::Color,   PresetGroup::Look,
    PresetGroup::Levels,     PresetGroup::Curves, PresetGroup::Hsl,     PresetGroup::Grading,
    PresetGroup::Sharpening, PresetGroup::Lens,   PresetGroup::Effects,
};

std::string_view group_name(PresetGroup group);

// A preset's name as it is kept: without Unicode white space at either end.
std::string_view trim_name(std::string_view name);
// `Unknown` for any name but the twelve.
PresetGroup group_from_name(std::string_view name);

// The frame a preset was made from, as far as the conditional copies need it.
struct PresetSource {
    settings::FilmType film_type = settings::FilmType::ColorNegative;
    std::uint32_t process_version = settings::current_process_version;
    settings::BalanceMode balance = settings::BalanceMode::FilmBorder;
    friend bool operator==(const PresetSource&, const PresetSource&) = default;
};

// What a group is copied for: making a preset (both conditional fields always
// travel), or applying one, with the preset's source if it has one.
struct Making {
    friend bool operator==(const Making&, const Making&) = default;
};
using CopyContext = std::variant<Making, std::optional<PresetSource>>;

// Copies the fields of `group` from `from` into `into`; `Unknown` copies nothing.
void copy_group(PresetGroup group, const ConversionSettings& from, ConversionSettings& into,
                const CopyContext& context);

struct Preset {
    std::string id;                      // a new preset gets a new UUID from the application
    std::string name;                    // shown to the user; a preset file needs one
    std::uint32_t format_version = 1;    // 1 is the only version written; 2 and later are refused
    std::vector<PresetGroup> groups;     // applied in this order
    ConversionSettings settings;         // only the fields of `groups` matter
    std::optional<PresetSource> source;  // the frame it was made from, if recorded

    // A preset of the named groups (in display order, each once, never
    // `Unknown`) taken from a frame's settings; every other field keeps its
    // default. The name loses white space at both ends.
    static Preset make(std::string id, std::string_view name, const ConversionSettings& from,
                       std::span<const PresetGroup> groups);

    // `frame` with the preset's groups applied in list order.
    ConversionSettings apply(const ConversionSettings& frame) const;

    // The `.orvpreset` text: pretty JSON, two spaces per level, no final line break.
    std::string to_json() const;

    // A preset from preset-file text; none when the text does not read, when
    // `format_version` is 2 or more, or when the name is empty.
    static std::optional<Preset> from_json(std::string_view text);
};

// Empty id and name, format version 1, no groups, default settings, no source.
inline Preset default_preset() { return {}; }

json::Value to_json(PresetGroup group);
json::Value to_json(const PresetSource& source);
json::Value to_json(const Preset& preset);
json::Status read_json(const json::Node& n, PresetGroup& out);
json::Status read_json(const json::Node& n, PresetSource& out);
json::Status read_json(const json::Node& n, Preset& out);

}  // namespace corvel_engine::presets
