/*
 * Builds images from result rows and puts search hits into listing order. `found_row` serves
 * queries that sort in SQL, while `newest_rolls_first` takes hits paired with a time, sorts them
 * through `listed_before` and then drops the times.
 */
#include "catalog/found_image.hpp"

#include <algorithm>

#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/sqlite.hpp"

namespace corvel_engine::catalog {

// Reads the row the statement stands on and does not step it. The first column that fails ends the
// read with its error.
std::expected<FoundImage, Error> found_row(const Statement& stmt) {
    auto image = text_column(stmt, 0);
    if (!image) return std::unexpected(std::move(image.error()));
    auto roll = text_column(stmt, 1);
    if (!roll) return std::unexpected(std::move(roll.error()));
    auto folder = text_column(stmt, 2);
    if (!folder) return std::unexpected(std::move(folder.error()));
    auto name = text_column(stmt, 3);
    if (!name) return std::unexpected(std::move(name.error()));
    auto settings = optional_text_column(stmt, 4);
    if (!settings) return std::unexpected(std::move(settings.error()));
    auto rating = int32_column(stmt, 5);
    if (!rating) return std::unexpected(std::move(rating.error()));
    auto label = optional_text_column(stmt, 6);
    if (!label) return std::unexpected(std::move(label.error()));
    auto notes = optional_text_column(stmt, 7);
    if (!notes) return std::unexpected(std::move(notes.error()));
    auto edited = bool_column(stmt, 8);
    if (!edited) return std::unexpected(std::move(edited.error()));
    return FoundImage{std::move(*image), std::move(*roll),  std::move(*folder), std::move(*name), std::move(*settings),
                      *rating,           std::move(*label), std::move(*notes),  *edited};
}

bool listed_before(std::int64_t opened_a, std::string_view roll_a, std::string_view name_a, std::int64_t opened_b,
                   std::string_view roll_b, std::string_view name_b) {
    // A roll opened at 200 comes before one opened at 100. Comparing roll ids before names keeps
    // rolls with equal times from mixing. Equal images give false, as sorting requires.
    if (opened_a != opened_b) return opened_a > opened_b;
    if (roll_a != roll_b) return roll_a < roll_b;
    return natural_cmp(name_a, name_b) < 0;
}

std::vector<FoundImage> newest_rolls_first(std::vector<std::pair<std::int64_t, FoundImage>> hits, std::size_t limit) {
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        return listed_before(a.first, a.second.roll_id, a.second.file_name, b.first, b.second.roll_id,
                             b.second.file_name);
    });
    // The cast is reached just when `limit` is below the size, so a huge limit is never turned
    // into a negative offset.
    if (hits.size() > limit) hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(limit), hits.end());
    std::vector<FoundImage> found;
    found.reserve(hits.size());
    for (auto& hit : hits) found.push_back(std::move(hit.second));
    return found;
}

}  // namespace corvel_engine::catalog
