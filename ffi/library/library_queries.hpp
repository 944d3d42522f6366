// Finding photos across the whole library: the photos of a smart-folder
// rule and how many photos each of several rules matches, library search
// by words, the photos of one tag, and the rolls of mixed film types.
//
// Rule matching reads the catalogue's library listing once per call and
// tests every photo in the engine; the word filter of a rule is one library
// search without a limit. Nothing is written and nothing is kept between
// calls; a failure of any catalogue step is the failure of the call.
#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/found_image.hpp"
#include "ffi/library/rule_matching.hpp"
#include "ffi/library/smart_rules.hpp"

namespace corvel_engine::ffi::library {

// The name of the film stock that a roll folder's name (or any text)
// names: what library search makes of folder names.
std::optional<std::string> stock_of_folder(std::string_view text);

// The word hits of a query: nothing for a blank query (the catalogue is not
// asked), else the ids of every photo library search finds.
std::expected<WordHits, catalog::Error> query_ids(catalog::Catalog& catalog, std::string_view query);

// A number of photos as the 32 bits a count crosses in: the largest value
// stands for that many or more.
constexpr std::uint32_t saturated_count(std::uint64_t n) {
    constexpr std::uint64_t most = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(n < most ? n : most);
}

// For each rule, in order, how many photos it matches, all from one listing.
// One rule whose search fails fails the whole call.
std::expected<std::vector<std::uint32_t>, catalog::Error> smart_counts(catalog::Catalog& catalog,
                                                                       std::span<const SmartRule> rules);

// The photos the rule matches in listing order (most recently opened rolls
// first, then roll id, then natural order of file names), at most `limit`.
std::expected<std::vector<catalog::FoundImage>, catalog::Error> smart_images(catalog::Catalog& catalog,
                                                                             const SmartRule& rule,
                                                                             std::uint32_t limit);

// Library search by words, newest rolls first, at most `limit`.
std::expected<std::vector<catalog::FoundImage>, catalog::Error> find_images(catalog::Catalog& catalog,
                                                                            std::string_view query,
                                                                            std::uint32_t limit);

// The photos carrying this tag (not the word elsewhere), at most `limit`.
std::expected<std::vector<catalog::FoundImage>, catalog::Error> find_tagged_images(catalog::Catalog& catalog,
                                                                                   std::string_view tag,
                                                                                   std::uint32_t limit);

// The ids of the rolls whose photos hold several film types, none of them
// a majority.
std::expected<std::vector<std::string>, catalog::Error> mixed_roll_ids(catalog::Catalog& catalog);

}  // namespace corvel_engine::ffi::library
