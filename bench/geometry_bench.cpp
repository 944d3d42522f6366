// The resampling and finishing passes on a 24-megapixel picture (6000 x
// 4000): the geometry warp (straightening, with and without the lens's
// distortion and fringe correction), lens vignetting, sharpening at a small
// and at the largest kernel, and the finishing vignette with grain. The
// in-place passes start each run from a fresh copy of the picture, made
// outside the timed part.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "engine/effects/effects_op.hpp"
#include "engine/geometry/warp.hpp"
#include "engine/image/image.hpp"
#include "engine/lens/lens_op.hpp"
#include "engine/sharpen/sharpen_op.hpp"

namespace img = corvel_engine::image;
namespace geo = corvel_engine::geometry;
namespace lens = corvel_engine::lens;
namespace sh = corvel_engine::sharpen;
namespace fx = corvel_engine::effects;

namespace {

constexpr std::uint32_t width = 6000;
constexpr std::uint32_t height = 4000;

// Made once, shared by the benchmarks: smooth ramps with some fine texture.
const img::Image& picture() {
    static const img::Image image = [] {
        img::Image im(width, height);
        for (std::uint32_t y = 0; y < height; ++y) {
            float* row = im.data.data() + std::size_t{y} * width * 3;
            const float fy = static_cast<float>(y) / static_cast<float>(height);
            for (std::uint32_t x = 0; x < width; ++x) {
                const float fx = static_cast<float>(x) / static_cast<float>(width);
                const float texture = ((x ^ y) & 7u) == 0 ? 0.02f : 0.0f;
                row[3 * x] = 0.1f + 0.8f * fx + texture;
                row[3 * x + 1] = 0.1f + 0.8f * fy + texture;
                row[3 * x + 2] = 0.3f + texture;
            }
        }
        return im;
    }();
    return image;
}

void set_bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(picture().data.size() * sizeof(float)));
}

void BM_Warp(benchmark::State& state) {
    const img::Image& src = picture();
    lens::LensCorrection lc;
    if (state.range(0) != 0) {
        lc.distortion = 40.0f;
        lc.red_cyan = 30.0f;
        lc.blue_yellow = -20.0f;
    }
    const lens::LensOp op = lens::LensOp::make(lc, width, height);
    for (auto _ : state) {
        img::Image out = geo::warp(src, op, 2.5f);
        benchmark::DoNotOptimize(out.data.data());
    }
    set_bytes(state);
}
BENCHMARK(BM_Warp)->ArgName("lens")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs an in-place pass over a fresh copy of the picture each time.
template <class Pass>
void in_place(benchmark::State& state, Pass&& pass) {
    const img::Image& src = picture();
    img::Image work = src;
    for (auto _ : state) {
        state.PauseTiming();
        work.data.assign(src.data.begin(), src.data.end());
        state.ResumeTiming();
        pass(work);
        benchmark::DoNotOptimize(work.data.data());
    }
    set_bytes(state);
}

void BM_LensVignetting(benchmark::State& state) {
    lens::LensCorrection lc;
    lc.vignetting = 60.0f;
    const lens::LensOp op = lens::LensOp::make(lc, width, height);
    in_place(state, [&](img::Image& im) { lens::apply_vignetting(im, op); });
}
BENCHMARK(BM_LensVignetting)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sharpen(benchmark::State& state) {
    // Radius 1 (3 taps a side) and radius 5 (15 taps a side, the largest kernel).
    const auto op = sh::SharpenOp::make({100.0f, static_cast<float>(state.range(0)), 40.0f}, 1.0f);
    if (!op) {
        state.SkipWithError("no sharpening operation");
        return;
    }
    in_place(state, [&](img::Image& im) {
        if (!sh::sharpen(im, *op)) state.SkipWithError("sharpening failed");
    });
}
BENCHMARK(BM_Sharpen)->ArgName("radius")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Effects(benchmark::State& state) {
    const auto op = fx::EffectsOp::make({-40.0f, 50.0f, 20.0f, 50.0f, 30.0f}, {35.0f, 25.0f, 50.0f});
    if (!op) {
        state.SkipWithError("no effects operation");
        return;
    }
    in_place(state, [&](img::Image& im) { fx::apply(im, *op, 1.0f); });
}
BENCHMARK(BM_Effects)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
