/*
 * Stores chosen groups of conversion settings as a named preset and puts them onto other frames.
 * Preset::make and Preset::apply both work through copy_group, so a group covers the same fields
 * in both directions. The CopyContext tells it whether a preset is being made or, when applied,
 * what source was recorded; balance and auto colour depend on that. The remaining functions carry
 * presets to and from JSON, where a group name that is not in the table becomes Unknown and copies
 * nothing.
 */
#include "engine/presets/preset.hpp"

#include <algorithm>
#include <exception>

namespace corvel_engine::presets {

namespace {

using settings::BalanceMode;
using settings::FilmType;

// Indexed by the enum's value, so the order must follow PresetGroup. The same words are the group
// names in the JSON, so changing one alters how stored presets read.
constexpr std::array<std::string_view, 12> group_names = {
    "conversion", "tone",    "color",      "look", "levels",  "curves",
    "hsl",        "grading", "sharpening", "lens", "effects", "unknown",
};

// The white space a name loses at its ends: the Unicode White_Space
// characters, as UTF-8. A name typed with a no-break space is as empty as one
// typed with a plain space.
constexpr std::array<std::string_view, 25> white_space = {
    "\t",           "\n",           "\v",           "\f",           "\r",
    " ",            "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80",
    "\xe2\x80\x81", "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85",
    "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89", "\xe2\x80\x8a",
    "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80",
};

// Removes whole UTF-8 sequences, one per pass, so no character is cut in half. Text made only of
// white space comes back empty. The result is a view into the caller's bytes and must not outlive
// them.
std::string_view trim(std::string_view text) {
    const auto strip_front = [&] {
        for (const std::string_view ws : white_space) {
            if (text.starts_with(ws)) {
                text.remove_prefix(ws.size());
                return true;
            }
        }
        return false;
    };
    const auto strip_back = [&] {
        for (const std::string_view ws : white_space) {
            if (text.ends_with(ws)) {
                text.remove_suffix(ws.size());
                return true;
            }
        }
        return false;
    };
    // The condition does the work; the loop ends once no entry matches, which includes an empty
    // text.
    while (strip_front()) {
    }
    while (strip_back()) {
    }
    return text;
}

// The balance travels when the preset is being made, when it records no
// source, or onto a frame of the film type it was made on.
bool copies_balance(const CopyContext& context, const ConversionSettings& into) {
    // Making has to be ruled out first, since std::get throws when the variant holds the other
    // alternative.
    if (std::holds_alternative<Making>(context)) return true;
    const auto& source = std::get<std::optional<PresetSource>>(context);
    // A preset made on a colour negative thus leaves a positive frame's balance as it was.
    return !source || source->film_type == into.film_type;
}

// Auto colour travels when the preset is being made, or from a colour
// negative balanced on its border at process version 2 or later.
bool copies_auto_color(const CopyContext& context) {
    if (std::holds_alternative<Making>(context)) return true;
    const auto& source = std::get<std::optional<PresetSource>>(context);
    // Unlike the balance, auto colour stays behind when no source is recorded, and the target's
    // film type plays no part.
    return source && source->process_version >= 2 && source->film_type == FilmType::ColorNegative &&
           source->balance == BalanceMode::FilmBorder;
}

}  // namespace

std::string_view trim_name(std::string_view name) { return trim(name); }

std::string_view group_name(PresetGroup group) { return group_names[static_cast<std::size_t>(group)]; }

// The match is exact, so "Tone" does not find "tone". An unmatched name is no error: the preset
// still reads, and group_name later gives "unknown" for that entry.
PresetGroup group_from_name(std::string_view name) {
    for (std::size_t i = 0; i < group_names.size(); ++i) {
        if (group_names[i] == name) return static_cast<PresetGroup>(i);
    }
    return PresetGroup::Unknown;
}

// Overwrites the group's fields in `into` and leaves the others alone. No group copies film_type
// or process_version, so a frame keeps its own, and the film type that copies_balance compares
// cannot change between groups.
void copy_group(PresetGroup group, const ConversionSettings& from, ConversionSettings& into,
                const CopyContext& context) {
    switch (group) {
        case PresetGroup::Conversion:
            if (copies_balance(context, into)) into.balance = from.balance;
            into.analysis_margin = from.analysis_margin;
            into.black_percentile = from.black_percentile;
            into.white_percentile = from.white_percentile;
            into.auto_exposure = from.auto_exposure;
            into.density_matrix = from.density_matrix;
            into.profile = from.profile;
            return;
        case PresetGroup::Tone:
            into.exposure = from.exposure;
            into.contrast = from.contrast;
            into.highlights = from.highlights;
            into.shadows = from.shadows;
            into.whites = from.whites;
            into.blacks = from.blacks;
            return;
        case PresetGroup::Color:
            into.cyan_red = from.cyan_red;
            into.magenta_green = from.magenta_green;
            into.yellow_blue = from.yellow_blue;
            into.saturation = from.saturation;
            if (copies_auto_color(context)) into.auto_color = from.auto_color;
            return;
        case PresetGroup::Look:
            into.look = from.look;
            into.look_amount = from.look_amount;
            return;
        // Four groups share `adjustments`, so each assigns just its own member; assigning the
        // whole struct would overwrite the other three.
        case PresetGroup::Levels: into.adjustments.levels = from.adjustments.levels; return;
        case PresetGroup::Curves: into.adjustments.curves = from.adjustments.curves; return;
        case PresetGroup::Hsl: into.adjustments.hsl = from.adjustments.hsl; return;
        case PresetGroup::Grading: into.adjustments.grading = from.adjustments.grading; return;
        case PresetGroup::Sharpening: into.sharpening = from.sharpening; return;
        case PresetGroup::Lens: into.lens = from.lens; return;
        case PresetGroup::Effects:
            into.vignette = from.vignette;
            into.grain = from.grain;
            return;
        case PresetGroup::Unknown: return;
    }
}

// Settings outside the chosen groups keep their defaults in the preset; apply never copies them,
// because it walks only the stored groups.
Preset Preset::make(std::string id, std::string_view name, const ConversionSettings& from,
                    std::span<const PresetGroup> groups) {
    Preset p;
    p.id = std::move(id);
    p.name = std::string(trim_name(name));
    // Walking all_groups instead of the argument gives the stored list a fixed order, and a group
    // named twice in `groups` adds nothing.
    for (const PresetGroup g : all_groups) {
        if (std::ranges::find(groups, g) == groups.end()) continue;
        p.groups.push_back(g);
        copy_group(g, from, p.settings, Making{});
    }
    // Taken straight from `from`, because p.settings does not receive the film type or process
    // version, and the balance arrives there only with the Conversion group.
    p.source = PresetSource{from.film_type, from.process_version, from.balance};
    return p;
}

ConversionSettings Preset::apply(const ConversionSettings& frame) const {
    ConversionSettings out = frame;
    // An empty source still selects the optional alternative, so applying is never mistaken for
    // Making; copy_group then sees a preset without a recorded source.
    const CopyContext context = source;
    for (const PresetGroup g : groups) copy_group(g, settings, out, context);
    return out;
}

std::string Preset::to_json() const {
    try {
        return json::to_pretty(presets::to_json(*this));
    } catch (const std::exception&) {
        // Only running out of memory can stop the writer; the text is then empty.
        return {};
    }
}

std::optional<Preset> Preset::from_json(std::string_view text) {
    auto preset = json::read_document<Preset>(text);
    // The read result is checked before its members are touched. Versions 0 and 1 pass; 2 and
    // above are refused whole instead of being applied in part.
    if (!preset || preset->format_version >= 2 || preset->name.empty()) return std::nullopt;
    return std::move(*preset);
}

json::Value to_json(PresetGroup group) { return json::Value::text(group_name(group)); }

json::Value to_json(const PresetSource& source) {
    return json::ObjectBuilder()
        .add("film_type", settings::to_json(source.film_type))
        .add("process_version", json::Value::uint(source.process_version))
        .add("balance", settings::to_json(source.balance))
        .done();
}

json::Value to_json(const Preset& preset) {
    json::Elements groups;
    groups.reserve(preset.groups.size());
    for (const PresetGroup g : preset.groups) groups.push_back(to_json(g));

    json::ObjectBuilder o;
    o.add("id", json::Value::text(preset.id))
        .add("name", json::Value::text(preset.name))
        .add("format_version", json::Value::uint(preset.format_version))
        .add("groups", json::Value::array(std::move(groups)))
        .add("settings", settings::to_json(preset.settings));
    // Without a source the key is left out, not written as null. done() moves the members out of
    // the builder, so this must come before it.
    if (preset.source) o.add("source", to_json(*preset.source));
    return o.done();
}

json::Status read_json(const json::Node& n, PresetGroup& out) {
    // A name, or the name as the only key of an object whose value is null.
    if (n.kind == json::Kind::String) {
        out = group_from_name(n.text);
        return {};
    }
    if (n.kind != json::Kind::Object) return json::invalid_type(n, "enum PresetGroup");
    // The size check must precede the indexing below. An object such as {"tone": null} passes and
    // reads as the Tone group.
    if (n.items.size() != 1) return json::invalid_value(n, "enum PresetGroup");
    if (!n.items[0].is_null()) return json::invalid_type(n.items[0], "unit variant");
    out = group_from_name(n.keys[0]);
    return {};
}

// All three members are required, since the copy rules weigh them together and a defaulted one
// could decide wrongly.
json::Status read_json(const json::Node& n, PresetSource& out) {
    // Filled locally first, so a failed read leaves `out` as it was.
    PresetSource s;
    auto status = json::read_record(n, "struct PresetSource",
                                    {json::required("film_type", s.film_type),
                                     json::required("process_version", s.process_version),
                                     json::required("balance", s.balance)});
    if (!status) return status;
    out = s;
    return {};
}

json::Status read_json(const json::Node& n, Preset& out) {
    // Starting from a fresh Preset means that nothing of an earlier `out` survives a successful
    // read, and a failed one does not touch it.
    Preset p;
    auto status = json::read_record(
        n, "struct Preset",
        {json::field("id", p.id), json::field("name", p.name), json::field("format_version", p.format_version),
         json::field("groups", p.groups), json::field("settings", p.settings), json::field("source", p.source)});
    if (!status) return status;
    out = std::move(p);
    return {};
}

}  // namespace corvel_engine::presets
