// Tags: short words or phrases the user attaches to images of any rolls.
//
// A tag's name is unique without regard to ASCII case ("Portra" and
// "portra" are one tag; "Ärger" and "ärger" are two) and keeps the spelling
// it was created with, or last renamed to. Names are trimmed of white space
// at both ends; their inner white space stays as typed. A tag lives while
// images carry it: `remove_tags` sweeps away every tag left without images,
// and renaming onto another tag's name merges the two.
//
// Searches match tags in their folded form (`folded_phrase`), read afresh
// for every search by `folded_tags`.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalog/catalog.hpp"

namespace corvel_engine::catalog {

// One tag in use and the number of images that carry it (missing ones too).
struct TagCount {
    std::string name;
    std::int64_t count = 0;

    friend bool operator==(const TagCount&, const TagCount&) = default;
};

// The tags of one image, ordered by name without regard to ASCII case.
struct ImageTags {
    std::string image_id;
    std::vector<std::string> names;

    friend bool operator==(const ImageTags&, const ImageTags&) = default;
};

// Image id → the folded names of its tags, for every tagged image (missing
// ones too), in no particular order.
using FoldedTags = std::unordered_map<std::string, std::vector<std::string>>;

// Reads the folded tags through a connection its caller has locked.
std::expected<FoldedTags, Error> folded_tags(Database& db);

}  // namespace corvel_engine::catalog
