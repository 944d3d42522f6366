// An image as the catalogue's searches and collections return it, and the
// order in which they list their results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/error.hpp"

namespace corvel_engine::catalog {

class Statement;

struct FoundImage {
    std::string image_id;
    std::string roll_id;
    std::string folder_path;                   // the roll's folder
    std::string file_name;                     // inside that folder
    std::optional<std::string> settings_json;  // none when never saved
    std::int32_t rating = 0;
    std::optional<std::string> label;
    std::optional<std::string> notes;
    bool edited = false;  // the user has changed the settings

    friend bool operator==(const FoundImage&, const FoundImage&) = default;
};

// An image from a result row whose first nine columns are, in order: image
// id, roll id, folder path, file name, settings, rating, label, notes and
// whether it is edited. A column of another type is a `Database` error.
std::expected<FoundImage, Error> found_row(const Statement& stmt);

// The listing order: images of the most recently opened rolls first
// (`opened_at` greater first), then by roll id in byte order, then by file
// name in natural order. True when (a…) comes strictly before (b…).
bool listed_before(std::int64_t opened_a, std::string_view roll_a, std::string_view name_a, std::int64_t opened_b,
                   std::string_view roll_b, std::string_view name_b);

// Sorts the hits, each paired with its roll's opened time, into the listing
// order (stably) and keeps the first `limit`.
std::vector<FoundImage> newest_rolls_first(std::vector<std::pair<std::int64_t, FoundImage>> hits, std::size_t limit);

}  // namespace corvel_engine::catalog
