/*
 * Passes two optional settings texts to the history comparison and moves each change it finds into
 * a bridge record, in the same order.
 */
#include "ffi/functions/changes.hpp"

#include <string_view>

#include "ffi/history/settings_changes.hpp"

namespace corvel_engine::ffi::functions {

std::vector<SettingsChange> settings_changes(const std::optional<std::string>& before_json,
                                             const std::optional<std::string>& after_json) {
    // The views borrow the caller's strings, so no text is copied, and an absent text stays
    // distinct from an empty one.
    const auto view = [](const std::optional<std::string>& text) -> std::optional<std::string_view> {
        if (!text) return std::nullopt;
        return std::string_view(*text);
    };
    std::vector<SettingsChange> out;
    for (history::SettingsChange& c : history::settings_changes(view(before_json), view(after_json))) {
        out.push_back({.section = std::move(c.section),
                       .label = std::move(c.label),
                       .before = std::move(c.before),
                       .after = std::move(c.after)});
    }
    return out;
}

}  // namespace corvel_engine::ffi::functions
