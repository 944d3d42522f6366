// Points between the picture the viewer shows and the scan.
//
// The shown picture is the scan lens-corrected, straightened, cropped and
// turned upright. Dust spots and the neutral-point pick are stored on the
// scan as decoded, so the viewer maps a click through these functions to the
// scan, and a saved spot back to where it shows. Both use the crop rectangle
// the renderers cut (`shown_crop`), so a point lands on the pixel shown
// under it even when the stored crop is out of range or degenerate.
//
// All coordinates are fractions (0..1 across, origin top-left, y down);
// `width` and `height` are the pixel size of the scan the coordinates refer
// to (a size of 0 counts as 1).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/types.hpp"

namespace corvel_engine::settings {
struct ConversionSettings;
}
namespace corvel_engine::analysis {
struct Analysis;
}

namespace corvel_engine::geometry {

// A point of the shown picture to the scan. Points outside the picture are
// extrapolated by the same rule, not clamped.
Point display_to_scan(const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                      std::uint32_t width, std::uint32_t height, float x, float y);

// A point of the scan to the shown picture; nothing when the crop cuts it
// away (a point exactly on the crop's edge gives 0 or 1).
std::optional<Point> scan_to_display(const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                                     std::uint32_t width, std::uint32_t height, float x, float y);

}  // namespace corvel_engine::geometry
