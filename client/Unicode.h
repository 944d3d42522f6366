// Text as the bridge client treats it: UTF-8 read leniently, and strings
// compared by canonical equivalence.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace CorvelCore {

// The bytes as UTF-8 text, each ill-formed sequence (a maximal subpart of
// one) replaced by U+FFFD; never fails.
std::string decodeUtf8(std::span<const std::uint8_t> bytes);

// A form that is the same for canonically equivalent texts: the text in
// normalisation form C (the text itself when it is ASCII or not UTF-8).
std::string canonicalForm(std::string_view text);

// Whether two texts are canonically equivalent, so that a precomposed
// accented letter equals the base letter followed by its combining mark.
bool canonicallyEqual(std::string_view a, std::string_view b);

}  // namespace CorvelCore
