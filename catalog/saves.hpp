// What the user does to one image: its settings JSON, rating and colour
// label with the edited mark, a history row for every save, names given to
// saved versions, free-text notes, and the film types the application
// guessed for images without saved settings.
//
// Saved settings alone do not make an image edited: the application also
// saves settings the user never touched. `edited_at` is set by `Edited`
// saves only, and only moves when the stored settings change; ratings and
// labels are never edits. The settings JSON is stored as opaque text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalog/catalog.hpp"

namespace corvel_engine::catalog {

// What a save says about the edited state.
enum class EditMark : std::uint8_t {
    Keep,      // leave it (a rating or label change, or the application's own save)
    Edited,    // the user changed the settings: edited from now, unless they are unchanged
    Unedited,  // back to never edited (the user undid their change)
};

// One saved state of an image.
struct HistoryEntry {
    std::string id;
    std::int64_t at = 0;    // ms since 1970
    std::string device_id;  // the computer that saved it
    std::optional<std::string> settings_json;
    std::int32_t rating = 0;
    std::optional<std::string> label;
    std::optional<std::string> name;  // the version name

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// A film type guessed for an image, by its JSON name ("color_negative",
// "black_and_white", "slide" or "positive").
struct GuessedFilmType {
    std::string image_id;
    std::string film_type;

    friend bool operator==(const GuessedFilmType&, const GuessedFilmType&) = default;
};

}  // namespace corvel_engine::catalog
