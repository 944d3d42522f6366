#include "catalog/found_image.hpp"

#include <algorithm>

#include "catalog/fold.hpp"

namespace corvel_engine::catalog {

bool listed_before(std::int64_t opened_a, std::string_view roll_a, std::string_view name_a, std::int64_t opened_b,
                   std::string_view roll_b, std::string_view name_b) {
    if (opened_a != opened_b) return opened_a > opened_b;
    if (roll_a != roll_b) return roll_a < roll_b;
    return natural_cmp(name_a, name_b) < 0;
}

std::vector<FoundImage> newest_rolls_first(std::vector<std::pair<std::int64_t, FoundImage>> hits, std::size_t limit) {
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        return listed_before(a.first, a.second.roll_id, a.second.file_name, b.first, b.second.roll_id,
                             b.second.file_name);
    });
    if (hits.size() > limit) hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(limit), hits.end());
    std::vector<FoundImage> found;
    found.reserve(hits.size());
    for (auto& hit : hits) found.push_back(std::move(hit.second));
    return found;
}

}  // namespace corvel_engine::catalog
