/*
 * Carries tag and upkeep requests from the bridge to the catalogue and turns the outcomes into
 * bridge results. Lists of tag rows go through `each` with a converter, and calls without a value
 * go through `done`. The calls that return some other value test the outcome themselves and hand
 * its error to `failed`. Nothing is held here between calls, so any state, such as a kept change
 * that has begun, lives behind the `Catalog` reference.
 */
#include "ffi/catalog/tags_upkeep.hpp"

#include <string_view>
#include <utility>

#include "catalog/catalog.hpp"
#include "catalog/clock.hpp"
#include "catalog/tags.hpp"
#include "ffi/library/library_queries.hpp"
#include "raw/text.hpp"

namespace corvel_engine::ffi::catalog_methods {

Result<std::vector<TagCount>> tags(catalog::Catalog& c) {
    return each(c.tags(), convert::tag_count);
}

Result<void> add_tags(catalog::Catalog& c, const std::vector<std::string>& image_ids,
                      const std::vector<std::string>& names) {
    return done(c.add_tags(image_ids, names));
}

Result<void> remove_tags(catalog::Catalog& c, const std::vector<std::string>& image_ids,
                         const std::vector<std::string>& names) {
    return done(c.remove_tags(image_ids, names));
}

Result<void> delete_tag(catalog::Catalog& c, const std::string& name) {
    return done(c.delete_tag(name));
}

Result<void> rename_tag(catalog::Catalog& c, const std::string& old_name, const std::string& new_name) {
    return done(c.rename_tag(old_name, new_name));
}

Result<std::vector<ImageTags>> tags_for_images(catalog::Catalog& c, const std::vector<std::string>& image_ids) {
    return each(c.tags_for_images(image_ids), convert::image_tags);
}

Result<std::vector<ImageTags>> roll_tags(catalog::Catalog& c, const std::string& roll_id) {
    return each(c.roll_tags(roll_id), convert::image_tags);
}

Result<void> checkpoint(catalog::Catalog& c) {
    return done(c.checkpoint());
}

Result<void> close(catalog::Catalog& c) {
    // The result is success once this returns; no error is read from it.
    c.close();
    return {};
}

Result<std::string> identity(catalog::Catalog& c) {
    auto found = c.identity();
    if (!found) return failed(found.error());
    return std::move(*found);
}

Result<bool> begin_kept_change(catalog::Catalog& c, const std::string& change_id, std::uint64_t legacy_sequence) {
    auto begun = c.begin_kept_change(change_id, legacy_sequence);
    if (!begun) return failed(begun.error());
    // The flag is the catalogue's own answer, apart from failure: false is still a successful
    // call.
    return *begun;
}

Result<void> end_kept_change(catalog::Catalog& c, bool keep) {
    return done(c.end_kept_change(keep));
}

Result<std::vector<std::string>> absent_images(catalog::Catalog& c, const std::vector<std::string>& image_ids) {
    auto found = c.absent_images(image_ids);
    if (!found) return failed(found.error());
    return std::move(*found);
}

bool backup_is_recent(std::optional<std::int64_t> last, std::int64_t now, std::uint32_t min_age_hours) {
    if (!last) return false;
    const std::int64_t age = now - *last;
    // An age equal to the limit is no longer recent: with 24 hours the limit is 86,400,000 ms, so
    // 86,399,999 is recent and 86,400,000 is not. A backup dated after `now` has a negative age
    // and is not recent either, so a clock set back cannot hold backups off.
    return age >= 0 && age < static_cast<std::int64_t>(min_age_hours) * hour_ms;
}

Result<std::optional<std::string>> backup_if_due(catalog::Catalog& c, const std::string& dir, std::uint32_t keep,
                                                 std::uint32_t min_age_hours) {
    if (backup_is_recent(catalog::Catalog::last_backup(dir), catalog::now(), min_age_hours)) {
        // Success with nothing in it, which a caller can tell from an error. `keep` is not applied
        // on this path.
        return std::optional<std::string>{};
    }
    auto written = c.backup(dir, keep);
    if (!written) return failed(written.error());
    return std::optional<std::string>{raw::utf8_lossy(written->string())};
}

Result<std::uint32_t> fill_content_hashes(catalog::Catalog& c, const std::optional<std::string>& roll_id) {
    std::optional<std::string_view> roll;
    // The view borrows the characters of `roll_id`, which outlives the call below.
    if (roll_id) roll = *roll_id;
    auto filled = c.fill_content_hashes(roll);
    if (!filled) return failed(filled.error());
    return library::saturated_count(*filled);
}

}  // namespace corvel_engine::ffi::catalog_methods
