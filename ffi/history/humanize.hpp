// A settings name as a label: "auto_levels" gives "Auto levels".
#pragma once

#include <string>
#include <string_view>

namespace corvel_engine::ffi::history {

// Every "_" becomes a blank and the first character is upper-cased, in full
// (a character may become several: "ß" gives "SS"); the rest is kept as it
// is. A text that does not begin with valid UTF-8 keeps its first byte.
std::string humanize(std::string_view text);

}  // namespace corvel_engine::ffi::history
