// A point of a frame's overlay carried through the frame's orientation.
#pragma once

#include "ffi/records/settings.hpp"

namespace corvel_engine::ffi::functions {

// Forward, a normalised point of the unturned picture as it shows once the
// picture is turned `quarter_turns` clockwise (only its two lowest bits
// count) and then flipped; with `inverse`, the point of the unturned picture
// that shows at (x, y). Points outside 0..1 map by the same rule.
Point orient_point(const Orientation& orientation, float x, float y, bool inverse);

}  // namespace corvel_engine::ffi::functions
