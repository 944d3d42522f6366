// The built-in ICC profiles: sRGB (the colour library's own) and Display P3,
// Adobe RGB (1998), ProPhoto RGB and BT.2020, built from the same primaries,
// whites and transfer curves that output encoding uses, so that a file
// tagged with one of these profiles means exactly what the encoder wrote.
#pragma once

#include <cstdint>
#include <vector>

#include "raw/cms.hpp"

namespace corvel_engine::profiles {

enum class Builtin : std::uint8_t { Srgb, DisplayP3, AdobeRgb, ProPhotoRgb, Bt2020 };

// A fresh parsed copy of the built-in profile (callers may change it).
cms::Profile make(Builtin which);

// The built-in profile serialised as ICC bytes.
std::vector<std::uint8_t> icc_bytes(Builtin which);

}  // namespace corvel_engine::profiles
