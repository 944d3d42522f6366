// What changed between two saved versions of a frame's settings, as the
// History panel lists it: one line per changed setting, in the order of the
// inspector, with its section, label and old and new value as short texts,
// then one "Other" line for each further top-level setting that changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace corvel_engine::ffi::history {

struct SettingsChange {
    std::string section;  // the inspector section ("Tone", "Crop", ...)
    std::string label;    // what changed ("Exposure")
    std::string before;   // the old value as shown ("+0.00"); empty when it has no short form
    std::string after;    // the new value, shown the same way

    friend bool operator==(const SettingsChange&, const SettingsChange&) = default;
};

// The changes from `before_json` to `after_json`, two settings JSON texts.
// An absent text is a frame that was never edited, and a text that cannot be
// read (empty, malformed, of the wrong shape) counts as the default settings
// too; so this never fails.
std::vector<SettingsChange> settings_changes(std::optional<std::string_view> before_json,
                                             std::optional<std::string_view> after_json);

// The same comparison on settings value trees (json::to_tree of a written
// record), with `defaults` the tree of the default settings.
std::vector<SettingsChange> changes_between(const nlohmann::json& before, const nlohmann::json& after,
                                            const nlohmann::json& defaults);

}  // namespace corvel_engine::ffi::history
