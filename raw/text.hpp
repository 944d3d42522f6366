// Text helpers of the scan-reading package: bytes that claim to be UTF-8
// (LibRaw's fixed-size fields, EXIF strings, path extensions) made safe to
// show, and trimmed.
#pragma once

#include <string>
#include <string_view>

namespace corvel_engine::raw {

// True when `bytes` is well-formed UTF-8.
bool valid_utf8(std::string_view bytes);

// `bytes` as UTF-8, every ill-formed sequence (each maximal invalid part)
// replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// `text` without white space (ASCII and Unicode spaces) at either end.
std::string_view trim(std::string_view text);

// `text` with the ASCII letters A-Z lowered; other bytes unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace corvel_engine::raw
