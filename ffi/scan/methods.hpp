// The scan's measuring and geometry methods: analysis, automatic tone,
// film-type guesses, the base swatch, the display <-> scan mapping, the view
// size, dust finding and healing sources. Arguments and results are the
// engine's own types; the exported entry points convert.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/analysis/auto_tone.hpp"
#include "engine/analysis/guess.hpp"
#include "engine/core/types.hpp"
#include "engine/dust/specks.hpp"
#include "engine/settings/settings.hpp"

namespace corvel_engine::ffi {

struct Scan;

// The copy automatic tone and clip probes work on: the proxy reduced to a
// long edge of `small_edge`, prepared for the settings, and its scale
// against the scan's width.
struct SmallCopy {
    image::Image image;
    float scale = 1.0f;
};
SmallCopy small_copy(Scan& scan, const settings::ConversionSettings& settings);

analysis::Analysis analyze(Scan& scan, const settings::ConversionSettings& settings);
auto_tone::AutoTone auto_tone(Scan& scan, const settings::ConversionSettings& settings,
                              const analysis::Analysis& analysis);
analysis::FilmGuess guess_film(Scan& scan);
settings::FilmType guess_film_type(Scan& scan);
// Reads no pixels.
corvel_engine::Rgb base_swatch(const Scan& scan, const settings::ConversionSettings& settings, corvel_engine::Rgb base);

// Read no pixels and take no lock.
std::optional<settings::CropRect> effective_crop(const Scan& scan, const settings::ConversionSettings& settings,
                                                 const analysis::Analysis& analysis);
corvel_engine::Point display_to_scan(const Scan& scan, const settings::ConversionSettings& settings,
                      const analysis::Analysis& analysis, float x, float y);
std::optional<corvel_engine::Point> scan_to_display(const Scan& scan, const settings::ConversionSettings& settings,
                                     const analysis::Analysis& analysis, float x, float y);
// The size of the whole view render_view makes for `max_edge`, on the GPU or
// the CPU as it would render now; nothing is rendered.
std::pair<std::uint32_t, std::uint32_t> view_size(const Scan& scan, const settings::ConversionSettings& settings,
                                                  const analysis::Analysis& analysis, std::uint32_t max_edge);

// The dust search's rectangle: the frame moved in by 0.025 on each side, or
// 0.025..0.975 without a frame.
dust::SearchRect dust_search_rect(const std::optional<settings::CropRect>& frame);

// Likely dust inside the frame, strongest first, at most `limit`, on the
// corrected full image; none for a rectangle that is empty or inverted.
std::vector<dust::DustCandidate> find_dust(Scan& scan, const settings::ConversionSettings& settings,
                                           const std::optional<analysis::Analysis>& analysis, float sensitivity,
                                           std::uint32_t limit);

corvel_engine::Point suggest_spot_source(Scan& scan, float x, float y, float radius);

}  // namespace corvel_engine::ffi
