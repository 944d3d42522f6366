/*
 * Answers library-wide photo queries from two catalogue reads: a word search reduced to a set of
 * image ids, and the full listing, whose entries matches() tests one by one against a rule. The
 * smart-folder functions combine both reads and filter in memory, while the plain searches pass
 * straight on to the catalogue. Failures travel up as std::expected, and the first failed read
 * ends the call without a partial result.
 */
#include "ffi/library/library_queries.hpp"

#include <utility>

#include "catalog/clock.hpp"
#include "catalog/fold.hpp"
#include "catalog/search.hpp"
#include "engine/stock/stock.hpp"

namespace corvel_engine::ffi::library {

std::optional<std::string> stock_of_folder(std::string_view text) {
    return stock::film_stock_name(text);
}

std::expected<WordHits, catalog::Error> query_ids(catalog::Catalog& catalog, std::string_view query) {
    // The empty optional lets every photo past the word test in matches(), whereas a search that
    // finds nothing gives a present but empty set, which rejects them all.
    if (catalog::trim(query).empty()) return WordHits{};
    // A capped search would make matches() reject photos that do hold the words, so the limit is
    // the largest size_t.
    auto found = catalog.find_images(query, std::numeric_limits<std::size_t>::max(), stock_of_folder);
    if (!found) return std::unexpected(std::move(found.error()));
    std::unordered_set<std::string> ids;
    ids.reserve(found->size());
    for (auto& image : *found) ids.insert(std::move(image.image_id));
    return WordHits{std::move(ids)};
}

std::expected<std::vector<std::uint32_t>, catalog::Error> smart_counts(catalog::Catalog& catalog,
                                                                       std::span<const SmartRule> rules) {
    const auto listing = catalog.library_images();
    if (!listing) return std::unexpected(listing.error());
    // One clock reading serves all rules, so equal added_within_days values cut the listing at the
    // same moment.
    const std::int64_t now = catalog::now();
    std::vector<std::uint32_t> counts;
    counts.reserve(rules.size());
    for (const SmartRule& rule : rules) {
        const auto hits = query_ids(catalog, rule.query);
        if (!hits) return std::unexpected(hits.error());
        std::uint64_t count = 0;
        for (const auto& entry : *listing) {
            if (matches(rule, entry, *hits, now)) ++count;
        }
        counts.push_back(saturated_count(count));
    }
    return counts;
}

std::expected<std::vector<catalog::FoundImage>, catalog::Error> smart_images(catalog::Catalog& catalog,
                                                                             const SmartRule& rule,
                                                                             std::uint32_t limit) {
    const auto hits = query_ids(catalog, rule.query);
    if (!hits) return std::unexpected(hits.error());
    const std::int64_t now = catalog::now();
    auto listing = catalog.library_images();
    if (!listing) return std::unexpected(std::move(listing.error()));
    std::vector<catalog::FoundImage> kept;
    for (auto& entry : *listing) {
        // Tested before the match, so a limit of 0 keeps nothing.
        if (kept.size() >= limit) break;
        // Moving the image out of the listing works because each entry is tested once here;
        // smart_counts reads its listing again for every rule and must leave it intact.
        if (matches(rule, entry, *hits, now)) kept.push_back(std::move(entry.image));
    }
    return kept;
}

std::expected<std::vector<catalog::FoundImage>, catalog::Error> find_images(catalog::Catalog& catalog,
                                                                            std::string_view query,
                                                                            std::uint32_t limit) {
    return catalog.find_images(query, limit, stock_of_folder);
}

std::expected<std::vector<catalog::FoundImage>, catalog::Error> find_tagged_images(catalog::Catalog& catalog,
                                                                                   std::string_view tag,
                                                                                   std::uint32_t limit) {
    return catalog.find_tagged(tag, limit);
}

std::expected<std::vector<std::string>, catalog::Error> mixed_roll_ids(catalog::Catalog& catalog) {
    return catalog.mixed_rolls();
}

}  // namespace corvel_engine::ffi::library
