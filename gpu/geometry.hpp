// How the pixels of one GPU render map onto the scan, worked out on the CPU.
//
// The GPU path does not warp, crop or reduce the scan into images of its
// own: every output pixel is resampled straight from the uploaded scan. The
// record made here gives the shaders every per-render quantity ready — the
// crop on the straightened canvas, the output size for the requested long
// edge, the orientation, the rendered region, the straighten rotation, the
// resampling step and taps, the camera matrix and the lens coefficients.
// The crop and lens come from the same functions the CPU chain uses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/core/types.hpp"
#include "engine/lens/lens_op.hpp"
#include "gpu/view.hpp"

namespace corvel_engine::settings {
struct ConversionSettings;
}
namespace corvel_engine::analysis {
struct Analysis;
}

namespace corvel_engine::gpu {

// Largest number of samples per axis over one output pixel's footprint.
inline constexpr std::uint32_t max_taps = 8;

struct Geometry {
    std::optional<Mat3f> matrix;  // camera -> working, applied per sample when present
    // The crop on the straightened canvas, whole scan pixels.
    float crop_x0 = 0.0f, crop_y0 = 0.0f, crop_x1 = 0.0f, crop_y1 = 0.0f;
    // The cropped picture at the requested long edge, before and after orientation.
    float out_width = 1.0f, out_height = 1.0f;
    float oriented_width = 1.0f, oriented_height = 1.0f;
    // The part of the oriented picture rendered, whole pixels.
    float region_x = 0.0f, region_y = 0.0f, region_width = 1.0f, region_height = 1.0f;
    // Straightening: turned about the scan's centre.
    float cos = 1.0f, sin = 0.0f, center_x = 0.0f, center_y = 0.0f;
    float quarter_turns = 0.0f, flip_h = 0.0f, flip_v = 0.0f;
    float taps = 1.0f;                   // samples per axis, 1..8
    float step_x = 1.0f, step_y = 1.0f;  // scan pixels per output pixel
    float scan_width = 0.0f, scan_height = 0.0f;
    lens::LensOp lens;

    // The shaders' geometry record: 12 four-vectors (48 floats).
    std::array<float, 48> pack() const;
};

// The geometry of a render of a width x height scan.
Geometry geometry(std::uint32_t width, std::uint32_t height, const std::optional<Mat3f>& matrix,
                  const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                  const ViewRequest& request);

// Samples per axis for a step of scan pixels per output pixel: the ceiling
// of the larger step less 0.001, held within 1..8; a step y that is not a
// number leaves step x alone to count.
std::uint32_t taps_for(float step_x, float step_y);

// The whole oriented picture's size a render of a width x height scan gets
// for `max_edge`, without a GPU.
std::pair<std::uint32_t, std::uint32_t> output_size(std::uint32_t width, std::uint32_t height,
                                                    const settings::ConversionSettings& settings,
                                                    const analysis::Analysis& analysis, std::uint32_t max_edge);

}  // namespace corvel_engine::gpu
