/*
 * Answers questions about one scan: its tone, film type, dust, crop and view size. Work on pixels
 * picks the smallest image that serves: a reduced prepared copy for tone, the proxy for film
 * guesses and spot sources, the full corrected image for the dust search. The geometry methods
 * need just the scan's recorded size and an analysis. Failures of the steps that return an error
 * value leave here as exceptions.
 */
#include "ffi/scan/methods.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/analysis/measure.hpp"
#include "engine/color/color.hpp"
#include "engine/convert/chain.hpp"
#include "engine/dust/search.hpp"
#include "engine/dust/source.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/geometry/display_map.hpp"
#include "ffi/scan/render.hpp"
#include "ffi/scan/scan.hpp"
#include "gpu/geometry.hpp"

namespace corvel_engine::ffi {

// The nested blocks let go of each source as soon as it has been used: the corrected state once
// the proxy is taken, the proxy once it is reduced. The result owns its pixels.
SmallCopy small_copy(Scan& scan, const settings::ConversionSettings& settings) {
    image::Image small;
    {
        SharedImage proxy;
        {
            HeldCorrected held = value_or_throw(corrected_for(scan, settings));
            proxy = proxy_of(*held);
        }
        small = proxy->downscale_to(small_edge);
    }
    // Relative to the full scan, not to the proxy: a copy 600 wide of a scan 6000 wide has scale
    // 0.1. Tone measurements on the copy need it.
    const float scale = scale_of(small.width, scan.info.width);
    return SmallCopy{corvel_engine::convert::prepare(std::move(small), settings), scale};
}

analysis::Analysis analyze(Scan& scan, const settings::ConversionSettings& settings) {
    return value_or_throw(measure(scan, settings));
}

auto_tone::AutoTone auto_tone(Scan& scan, const settings::ConversionSettings& settings,
                              const analysis::Analysis& analysis) {
    const SmallCopy copy = small_copy(scan, settings);
    auto tone = auto_tone::auto_tone(copy.image, settings, analysis, copy.scale);
    if (!tone) throw ScanFault(tone.error().message);
    return *tone;
}

analysis::FilmGuess guess_film(Scan& scan) {
    const SharedImage proxy = value_or_throw(current_proxy(scan));
    // The frame, the pictures and the grey base the analysis found on this
    // proxy are read, not found again, and what the guess finds is kept for
    // the analysis.
    const std::unique_ptr<analysis::Findings> found = findings_for(scan, proxy);
    const analysis::FilmGuess guess = analysis::guess_film(*proxy, scan.info.is_camera_raw, *found);
    // Must come after the guess, which adds to the findings, and must name the same proxy they
    // were made for.
    keep_findings(scan, proxy, *found);
    return guess;
}

settings::FilmType guess_film_type(Scan& scan) { return guess_film(scan).film_type; }

corvel_engine::Rgb base_swatch(const Scan& scan, const settings::ConversionSettings& settings, corvel_engine::Rgb base) {
    // The matrix is used for colour negatives only. From process version 2 on it applies whenever
    // the scan has one; in earlier versions a set `image_flag` turns it off, and the swatch is
    // then made from the base without a matrix.
    const bool matrix_applies = scan.camera_matrix && settings.film_type == settings::FilmType::ColorNegative &&
                                (settings.process_version >= 2 || !scan.image_flag);
    return color::base_swatch(base, matrix_applies ? scan.camera_matrix : std::nullopt);
}

std::optional<settings::CropRect> effective_crop(const Scan& scan, const settings::ConversionSettings& settings,
                                                 const analysis::Analysis& analysis) {
    return geometry::effective_crop(settings, analysis, scan.info.width, scan.info.height);
}

corvel_engine::Point display_to_scan(const Scan& scan, const settings::ConversionSettings& settings,
                      const analysis::Analysis& analysis, float x, float y) {
    return geometry::display_to_scan(settings, analysis, scan.info.width, scan.info.height, x, y);
}

// Unlike the opposite direction, this can return nothing, so callers must handle a scan point
// without a display position.
std::optional<corvel_engine::Point> scan_to_display(const Scan& scan, const settings::ConversionSettings& settings,
                                     const analysis::Analysis& analysis, float x, float y) {
    return geometry::scan_to_display(settings, analysis, scan.info.width, scan.info.height, x, y);
}

std::pair<std::uint32_t, std::uint32_t> view_size(const Scan& scan, const settings::ConversionSettings& settings,
                                                  const analysis::Analysis& analysis, std::uint32_t max_edge) {
    // A request for 0 pixels is treated as 1.
    max_edge = std::max(max_edge, 1u);
    const std::uint32_t width = scan.info.width, height = scan.info.height;
    // The size of the view the same request renders: both the GPU and the
    // CPU bring the picture's long edge to `max_edge` (the CPU by resizing
    // the scan it converts).
    if (will_render_on_gpu(scan)) return gpu::output_size(width, height, settings, analysis, max_edge);
    // The CPU path takes two steps: first the size the scan is reduced to, then the output size
    // computed from that. Working from the full scan size here could disagree with the rendered
    // picture.
    const auto [w, h] = cpu_view_scan_size(scan, settings, analysis, max_edge);
    return convert::output_size(w, h, settings, analysis);
}

// The inset is a fraction of the scan, not of the frame: a frame from 0.1 to 0.9 is searched from
// 0.125 to 0.875. A frame narrower than 0.05 gives inverted bounds, which `find_dust` answers with
// an empty list.
dust::SearchRect dust_search_rect(const std::optional<settings::CropRect>& frame) {
    constexpr float inset = 0.025f;
    if (!frame) return dust::SearchRect{inset, inset, 1.0f - inset, 1.0f - inset};
    return dust::SearchRect{frame->x0 + inset, frame->y0 + inset, frame->x1 - inset, frame->y1 - inset};
}

std::vector<dust::DustCandidate> find_dust(Scan& scan, const settings::ConversionSettings& settings,
                                           const std::optional<analysis::Analysis>& given, float sensitivity,
                                           std::uint32_t limit) {
    const analysis::Analysis analysis = given ? *given : value_or_throw(measure(scan, settings));
    const dust::SearchRect rect = dust_search_rect(analysis.frame);
    // A frame too small to search (or NaN) leaves nothing to search.
    if (!(rect.x0 < rect.x1) || !(rect.y0 < rect.y1)) return {};

    SharedImage image;
    {
        HeldCorrected held = value_or_throw(corrected_for(scan, settings));
        image = lease_image(*held);
    }
    // A view into the caller's settings, not a copy; they have to stay alive during the search.
    const std::span<const dust::Spot> spots = settings.spots;
    // Slides have a search of their own; the other types share one and differ in its arguments.
    // Colour negatives leave the switch for the final return.
    switch (settings.film_type) {
        case settings::FilmType::Slide:
            return dust::find_dust_film(*image, rect, dust::FilmKind::Slide, spots, sensitivity, limit);
        case settings::FilmType::BlackAndWhite:
            return dust::find_dust_rising(*image, rect, dust::DustLooks::Dark, false, spots, sensitivity, limit);
        case settings::FilmType::Positive:
            return dust::find_dust_rising(*image, rect, dust::DustLooks::Either, true, spots, sensitivity, limit);
        case settings::FilmType::ColorNegative:
            break;
    }
    return dust::find_dust_rising(*image, rect, dust::DustLooks::Dark, true, spots, sensitivity, limit);
}

// Searches the proxy, not the full image that `find_dust` uses; the position and radius are passed
// on unchanged.
corvel_engine::Point suggest_spot_source(Scan& scan, float x, float y, float radius) {
    const SharedImage proxy = value_or_throw(current_proxy(scan));
    return dust::suggest_source(*proxy, x, y, radius);
}

}  // namespace corvel_engine::ffi
