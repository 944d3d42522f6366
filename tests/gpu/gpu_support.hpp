// Shared fixtures of the GPU tests: synthetic scans whose samples are exact
// half floats (so that GPU and CPU start from the same numbers), the CPU
// chain's rendering of the same view, and the comparison of two views.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/analysis/analysis.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"
#include "gpu/gpu.hpp"
#include "gpu/view.hpp"

namespace gpu_test {

namespace cg = corvel_engine::gpu;
namespace st = corvel_engine::settings;
namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;

// The options the GPU tests run with: software devices allowed, validation on.
cg::Options test_options();

// Every sample rounded to the nearest half float.
img::Image half_exact(img::Image image);

// A smooth scene with texture of width x height pixels for `film`: a
// negative on an orange base, or a positive; `matrix` attaches a camera matrix.
img::Image scan_for(st::FilmType film, std::uint32_t width, std::uint32_t height, bool matrix);

// An analysis that suits scan_for's pictures of that film type.
an::Analysis analysis_for(st::FilmType film);

// The CPU chain's view: `image` prepared with the settings, reduced by an
// exact factor when the request asks for it (box filter), converted,
// encoded for the output space and cut to the region.
cg::RenderedView cpu_view(const img::Image& image, const st::ConversionSettings& settings, const an::Analysis& analysis,
                          const cg::ViewRequest& request);

// What the engine bridge does with a view: the GPU render when a context is
// at hand, the scan fits, uploads and renders; otherwise the CPU view.
cg::RenderedView view_or_cpu(const cg::Gpu* gpu, const img::Image& image, const st::ConversionSettings& settings,
                             const an::Analysis& analysis, const cg::ViewRequest& request);

// How far two views of the same size differ, over R, G and B.
struct Difference {
    int max = 0;               // largest |a - b|
    double within_one = 1.0;   // share of samples with |a - b| <= 1
    bool alpha_opaque = true;  // every alpha of the first view is 255
    std::string first_far;     // where the largest difference lies
};
Difference compare(const cg::RenderedView& gpu, const cg::RenderedView& cpu);

}  // namespace gpu_test
