// Rolls: one folder of scans each. Registering a folder, the list of known
// rolls with their image counts and majority film type, and the roll's
// title, film stock, details, folder path and bookmark.
//
// Opening a roll is a local fact: it moves `opened_at` and may store a new
// bookmark but leaves the change stamp (`modified_at`, `device_id`) alone.
// Every other change stamps the row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"

namespace corvel_engine::catalog {

struct RollRecord {
    std::string id;
    std::string folder_path;
    std::optional<std::vector<std::byte>> folder_bookmark;  // opaque to the catalogue
    std::optional<std::string> title;                       // none: the application derives one from the folder name
    std::optional<std::string> stock;                       // none: derived from the folder name
    std::int64_t opened_at = 0;                             // ms since 1970
    std::int64_t image_count = 0;                           // images not marked missing
    std::optional<std::string> details_json;
    // The film type of more than half of the roll's typed images, as the
    // settings JSON spells it ("color_negative", …); none without such a majority.
    std::optional<std::string> film_type;

    friend bool operator==(const RollRecord&, const RollRecord&) = default;
};

// A row of the roll query: id, folder path, bookmark, title, stock,
// opened time, image count, details, film type.
std::expected<RollRecord, Error> roll_row(const Statement& stmt);

}  // namespace corvel_engine::catalog
