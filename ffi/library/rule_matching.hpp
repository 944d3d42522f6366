// Whether one photo of the library listing matches a smart-folder rule, and
// the film type a photo is taken to have for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/settings/film.hpp"
#include "ffi/library/smart_rules.hpp"

namespace corvel_engine::catalog {
struct LibraryImage;  // search.hpp
}

namespace corvel_engine::ffi::library {

// The image ids that library search found for a rule's words; nothing when
// the rule has no word filter. An empty set matches no photo.
using WordHits = std::optional<std::unordered_set<std::string>>;

// The film type that the roll's stock, else its title, else its folder's
// name names (the first of them that names a known film stock).
std::optional<settings::FilmType> stock_type(const catalog::LibraryImage& entry);

// The photo's film type: from its saved settings, else its guessed type,
// else its roll's majority type, else (for a camera RAW file) the type of
// the roll's film stock. Nothing while none of them is known, as for a scan
// just added whose guess is still to come: such a photo is in no folder of
// film types until its type is known.
std::optional<settings::FilmType> film_type_of(const catalog::LibraryImage& entry);

// Whether the rule picks the photo; `now` is in ms since 1970. The cheap
// tests run first; the settings are read only when the rule names film
// types. A positive taken on black-and-white film (by its roll's stock)
// counts as black and white too.
bool matches(const SmartRule& rule, const catalog::LibraryImage& entry, const WordHits& hits, std::int64_t now);

}  // namespace corvel_engine::ffi::library
