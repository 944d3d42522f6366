/*
 * Compares two settings versions in two passes over complete value trees. The first follows the
 * change table and writes a line for each row whose two values differ; the second flattens both
 * trees and gathers the top-level names of changed leaves that the table does not cover. Both
 * passes use the same tolerant comparison, so a tiny float difference is a change in neither.
 */
#include "ffi/history/settings_changes.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/json/tree.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/history/change_table.hpp"
#include "ffi/history/humanize.hpp"
#include "ffi/history/value_tree.hpp"

namespace corvel_engine::ffi::history {

namespace {

// A side as the tree of the record it reads as. Going through the record
// drops members it does not know and fills in missing ones, so both sides
// are compared in the same complete shape.
nlohmann::json normalized(std::optional<std::string_view> text) {
    // Starting from the defaults lets absent and unreadable text share one path: the record is
    // replaced only after a successful read.
    settings::ConversionSettings s = settings::default_settings();
    if (text) {
        if (auto read = settings::settings_from_json(*text)) s = std::move(*read);
    }
    return json::to_tree(settings::to_json(s));
}

std::string row_text(const ChangeRow& row, const nlohmann::json& value, const nlohmann::json& defaults) {
    return std::visit(
        [&](const auto& kind) -> std::string {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Show::Number>) {
                return show::number(value, kind);
            } else if constexpr (std::is_same_v<K, Show::Edited>) {
                // Each side is compared with the defaults, not with the other side, so going from
                // one custom curve to another reads "Edited" on both.
                return same(value, walk(defaults, row.key)) ? "Off" : "Edited";
            } else {
                return kind.show(value);
            }
        },
        row.show.kind);
}

bool covered(std::string_view path) {
    const auto table = change_table();
    return std::any_of(table.begin(), table.end(), [path](const ChangeRow& row) {
        // The path must end where the key ends or go on with a dot. "base.mode" is under "base",
        // but "crop_ratio" is not under "crop", since the character after the key is "_".
        return path.starts_with(row.key) && (path.size() == row.key.size() || path[row.key.size()] == '.');
    });
}

// The top-level names, outside the table, under which something changed: the
// before side's paths first, then the after side's, each in byte order.
std::vector<std::string> other_names(const nlohmann::json& before, const nlohmann::json& after) {
    const Leaves b = flatten(before);
    const Leaves a = flatten(after);
    // Static, so that the lambda can return a reference to it for a path missing on one side.
    static const nlohmann::json none;
    const auto leaf = [](const Leaves& leaves, const std::string& path) -> const nlohmann::json& {
        const auto found = leaves.find(path);
        return found == leaves.end() ? none : *found->second;
    };

    std::vector<std::string> names;
    for (const Leaves* side : {&b, &a}) {
        for (const auto& [path, value] : *side) {
            // A leaf found on one side alone is compared with null, so a null member and a missing
            // one count as the same.
            if (covered(path) || same(leaf(b, path), leaf(a, path))) continue;
            std::string name = path.substr(0, path.find('.'));
            // The linear search keeps the names in the order found while listing each once.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
        }
    }
    return names;
}

}  // namespace

std::vector<SettingsChange> changes_between(const nlohmann::json& before, const nlohmann::json& after,
                                            const nlohmann::json& defaults) {
    std::vector<SettingsChange> changes;
    for (const ChangeRow& row : change_table()) {
        const nlohmann::json& b = walk(before, row.key);
        const nlohmann::json& a = walk(after, row.key);
        if (same(b, a)) continue;
        changes.push_back({std::string(row.section), std::string(row.label), row_text(row, b, defaults),
                           row_text(row, a, defaults)});
    }
    for (const std::string& name : other_names(before, after)) {
        changes.push_back({"Other", humanize(name), {}, {}});
    }
    return changes;
}

std::vector<SettingsChange> settings_changes(std::optional<std::string_view> before_json,
                                             std::optional<std::string_view> after_json) {
    return changes_between(normalized(before_json), normalized(after_json), normalized(std::nullopt));
}

}  // namespace corvel_engine::ffi::history
