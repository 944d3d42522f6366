// Pictures of a scan for the screen: previews and dust views on the CPU, and
// the viewer's views on the GPU when the machine has a usable one, with the
// CPU as the fallback. Also the scan's GPU upload (healed with the frame's
// spots) and the region cache that lets a zoomed CPU view pan without
// converting again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/dust/spot.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/records/analysis.hpp"
#include "gpu/source.hpp"

namespace corvel_engine::ffi {

struct Scan;

// The scan's pixels on the GPU: the corrected image of calibration
// `calibration_id`, healed with `spots`. `healed` (present exactly when
// `spots` is not empty) is the CPU copy the upload was made from, kept so that
// later spots can be added without starting over.
struct GpuScan {
    std::vector<dust::Spot> spots;
    std::optional<std::string> calibration_id;
    std::shared_ptr<image::Image> healed;
    gpu::Source source;
};

// The converted picture at a long edge of at most `max_edge` (0 counts as
// 1), always on the CPU. The analysis is measured when absent.
PreviewImage render_preview(Scan& scan, const settings::ConversionSettings& settings,
                            const std::optional<analysis::Analysis>& analysis, std::uint32_t max_edge,
                            settings::OutputSpace space);

// The grey dust-spotting map of the converted picture; no histogram.
PreviewImage render_dust_view(Scan& scan, const settings::ConversionSettings& settings,
                              const std::optional<analysis::Analysis>& analysis, std::uint32_t max_edge,
                              float sensitivity);

// Whether a view of this scan renders on the GPU now: there is a usable
// device, the scan has not failed on it, and the scan fits its textures.
bool will_render_on_gpu(const Scan& scan);

// The size of the scan a CPU view at `max_edge` (0 counts as 1) converts:
// the scan resized in proportion so that the converted picture's long edge
// is `max_edge`, or the scan itself when its picture is no longer; the size
// a GPU view gets for the same request, within a pixel.
std::pair<std::uint32_t, std::uint32_t> cpu_view_scan_size(const Scan& scan,
                                                           const settings::ConversionSettings& settings,
                                                           const analysis::Analysis& analysis, std::uint32_t max_edge);

// The viewer's picture (`healed`) or the Before view (not `healed`, whole
// picture only): on the GPU when possible, else on the CPU.
PreviewImage render_view_as(Scan& scan, const settings::ConversionSettings& settings,
                            const std::optional<analysis::Analysis>& analysis, std::uint32_t max_edge,
                            const std::optional<settings::CropRect>& region, settings::OutputSpace space, bool healed);

// The region cache's key: the request's bridge records in their wire form,
// so that only requests that would render the same picture share a key.
std::string region_key(const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                       std::uint32_t max_edge, settings::OutputSpace space);

// The part of a whole render inside `region` (fractions; NaN counts as 0),
// at least one pixel each way, with the histogram of that part.
PreviewImage crop_region(const PreviewImage& whole, const settings::CropRect& region);

// The part `region` of the whole CPU view's picture (`render_view_as`
// without a region, as `crop_region` cuts it) converted alone: the same
// bytes and histogram as the crop of the whole render, at a fraction of its
// cost. `full_width` and
// `full_height` are the whole picture's.
PreviewImage render_region(Scan& scan, const settings::ConversionSettings& settings,
                           const std::optional<analysis::Analysis>& analysis, std::uint32_t max_edge,
                           const settings::CropRect& region, settings::OutputSpace space);

// The converted picture as RGBA bytes in `space`, alpha 255.
std::vector<std::uint8_t> encode_rgba(const image::Image& converted, settings::OutputSpace space,
                                      const settings::ConversionSettings& settings);

}  // namespace corvel_engine::ffi
