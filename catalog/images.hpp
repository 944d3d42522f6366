// A roll's images as the catalogue returns them, and the missing mark.
//
// An image is tied to its file by the roll folder and `file_name`. What this
// computer last saw of the file (size, modification time, whether it was
// found gone) lives in `image_files`: local facts that never stamp the image.
// An image is marked missing while that row's `missing_since` is set;
// missing images keep all their data but are left out of counts, searches
// and listings.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.hpp"

namespace corvel_engine::catalog {

struct ImageRecord {
    std::string id;
    std::string file_name;  // inside the roll folder, in composed form
    std::optional<std::string> content_hash;
    std::optional<std::string> settings_json;  // none: never saved
    std::int32_t rating = 0;
    std::optional<std::string> label;
    std::optional<std::string> notes;
    bool edited = false;  // the user changed the settings

    friend bool operator==(const ImageRecord&, const ImageRecord&) = default;
};

// The columns an `ImageRecord` is read from, in its field order.
inline constexpr std::string_view image_columns =
    "id, file_name, content_hash, settings, rating, label, notes, edited_at IS NOT NULL";

// A row of exactly the `image_columns`, by position.
std::expected<ImageRecord, Error> image_row(const Statement& stmt);

// Marks an image missing at `time` (ms). An earlier mark keeps its time.
std::expected<void, Error> mark_missing(Database& db, std::string_view image_id, std::int64_t time);

}  // namespace corvel_engine::catalog
