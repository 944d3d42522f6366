// Smart-folder rules: what a smart folder or a library view shows, the JSON
// text in which a stored folder's rule is kept in the catalogue, and the
// application's five built-in smart folders.
//
// The rule JSON is a persisted format. It is written compactly with all six
// keys in a fixed order; reading takes the keys in any order, lets any of
// them be missing and skips keys it does not know. A text that is not such
// an object reads as the default rule, which matches every photo: a broken
// rule shows too much rather than failing the listing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/film.hpp"

namespace corvel_engine::ffi::library {

// An empty field does not filter; the default rule matches every photo.
struct SmartRule {
    // Every word must be found by library search; blank = no word filter.
    std::string query;
    // The photo's film type must be one of these; empty = any. Order and
    // repeats do not change the selection and are kept as given.
    std::vector<settings::FilmType> film_types;
    std::int32_t min_rating = 0;                     // 0 or less = any rating
    std::optional<std::string> label;                // compared byte for byte
    std::optional<bool> edited;                      // the user's own edit mark
    std::optional<std::uint32_t> added_within_days;  // of the roll's adding

    friend bool operator==(const SmartRule&, const SmartRule&) = default;
};

struct SmartFolder {
    std::string id;  // "builtin.<key>" for a built-in folder, else the caller's UUID
    std::string name;
    SmartRule rule;
    bool builtin = false;  // one of the application's own; never stored

    friend bool operator==(const SmartFolder&, const SmartFolder&) = default;
};

// The rule as stored JSON text. Text that is not valid UTF-8 is written with
// each bad sequence replaced by U+FFFD, so that the stored text always reads
// back.
std::string rule_to_json(const SmartRule& rule);

// The rule that stored text holds, or nothing when the text is unreadable.
std::optional<SmartRule> read_rule_json(std::string_view text);

// The rule that stored text holds; the default rule when it is unreadable.
SmartRule rule_from_json(std::string_view text);

// The five built-in folders, made afresh on every call, always in the same
// order: colour negatives, black and white, slides and positives, not yet
// edited, three stars and up.
std::vector<SmartFolder> builtin_smart_folders();

}  // namespace corvel_engine::ffi::library
