// Finding images across all rolls: the library search by words, the images
// that carry one tag, the listing that smart folders filter, and the rolls
// whose images are of mixed film types.
//
// Words are compared in folded form, so case and accents do not matter. A
// word matches anywhere in an image's file name, its roll folder's name and
// the year that name begins with, the roll's title, film stock and details,
// and the image's notes; in its tags it matches only at the start of a word
// ("port" finds a tag "Portrait", "trait" does not). An image is found when
// every word matches; a tag equal to the whole query finds it at once.
// Results come newest roll first (`newest_rolls_first`). Images marked
// missing are never found or listed. Nothing is cached between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalog/catalog.hpp"
#include "catalog/found_image.hpp"

namespace corvel_engine::catalog {

// One image of the library listing, with the facts about it and its roll
// that smart folders filter on.
struct LibraryImage {
    FoundImage image;
    std::optional<std::string> title;  // the roll's title as the user set it
    std::optional<std::string> stock;  // the roll's film stock as the user set it
    std::int64_t added_at = 0;         // when the roll was added (ms since 1970)
    // The film type held by more than half of the roll's typed images.
    std::optional<std::string> roll_film_type;
    std::optional<std::string> guessed_film_type;  // the image's guessed film type

    friend bool operator==(const LibraryImage&, const LibraryImage&) = default;
};

}  // namespace corvel_engine::catalog
