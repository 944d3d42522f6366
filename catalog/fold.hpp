// Text as a person compares it: folded text for searching, the composed
// form for identity, trimming, the natural order of file names and the year
// a roll folder's name begins with.
//
// Texts are UTF-8. File names on Linux are bytes and need not be valid
// UTF-8: bytes that are not part of a valid sequence pass through every
// function here unchanged and never make one fail.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel_engine::catalog {

// The folded form: canonical decomposition, the full lower-case mapping of
// each character (no context rules: capital sigma is always "σ"), the
// combining marks U+0300 to U+036F dropped, then canonical composition.
// Compatibility forms (ligatures, full-width letters) stay; white space is
// kept as it is. Pure ASCII takes a fast path that only lower-cases A to Z.
std::string fold(std::string_view text);

// The full lower-case mapping of each character and nothing else (no
// decomposition, no marks dropped): how scan-file extensions are compared.
std::string lower(std::string_view text);

// The canonical composed form (NFC), nothing else. A text that is not valid
// UTF-8 comes back unchanged.
std::string nfc(std::string_view text);

// `text` without Unicode white space at either end.
std::string_view trim(std::string_view text);

// The words of `text`: the pieces between runs of Unicode white space, none
// of them empty ("  New   York " gives "New", "York").
std::vector<std::string_view> split_words(std::string_view text);

// The folded words of `text` joined by single spaces: how searches compare
// a query or a tag name ("  New   York " gives "new york").
std::string folded_phrase(std::string_view text);

// The natural order of names: runs of ASCII digits compare as whole
// numbers of any length (leading zeros ignored), other characters by the
// values of their full lower-case mappings; texts that tie compare as bytes,
// so only identical texts are equal. "IMG_2" < "IMG_10", "file" > "File".
std::strong_ordering natural_cmp(std::string_view a, std::string_view b);

// The four-digit year a folder name begins with: "1987 Summer" and
// "2023-05-12" give "1987" and "2023"; "87-05 Kodak" gives "1987" and
// "23-11" gives "2023" (two-digit years up to 50 are this century).
std::optional<std::string> folder_year(std::string_view name);

}  // namespace corvel_engine::catalog
