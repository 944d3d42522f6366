// One view of a scan rendered on the GPU: the whole converted picture or a
// region of it, at a requested long edge, as 8-bit RGBA display pixels.
//
// The render mirrors the CPU chain — straighten, lens, crop, orientation
// and reduction, inversion and print, Look, levels/curves/HSL/grading,
// sharpening, vignette and grain, output encoding — with the same constants
// and per-pixel maths, in one compute pass (four with sharpening), one
// submission and one read-back. Dust spots are not healed here: the Source
// is uploaded from the healed image.
//
// A render that meets any GPU failure, or ends after the device was lost,
// yields nothing; the caller then renders the same view on the CPU.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "gpu/view.hpp"

namespace corvel_engine::settings {
struct ConversionSettings;
}
namespace corvel_engine::analysis {
struct Analysis;
}

namespace corvel_engine::gpu {

class Gpu;
class Source;

std::optional<RenderedView> try_render(const Gpu& gpu, const Source& source,
                                       const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                                       const ViewRequest& request);

// try_render for callers without a fallback: an absent result is the
// error "GPU render failed".
std::expected<RenderedView, std::string> render(const Gpu& gpu, const Source& source,
                                                const settings::ConversionSettings& settings,
                                                const analysis::Analysis& analysis, const ViewRequest& request);

// Bytes of one read-back row of a region `width` pixels wide: 4 * width
// rounded up to a multiple of 256.
std::uint32_t padded_row_bytes(std::uint32_t width);

}  // namespace corvel_engine::gpu
