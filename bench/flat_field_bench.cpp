// Flat-field reapplication on a 45-megapixel scan (8256 x 5504), the pass
// that runs whenever a frame's calibration changes: switching between two
// calibrations (two lookups per pixel) and applying or removing one (one
// lookup; the other side is a gain of 1). Each iteration is one pass; the
// iterations alternate direction so the values stay where they started.
//
// Beside it, measuring a blank shot decoded at half size from a 24-megapixel
// camera (3000 x 2000): one parallel pass over the pixels plus the work on
// the 96 x 64 cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/flat_field/flat_field.hpp"
#include "engine/flat_field/reapply.hpp"
#include "engine/image/image.hpp"

namespace ff = corvel_engine::flat_field;
namespace img = corvel_engine::image;

namespace {

constexpr std::uint32_t width = 8256;
constexpr std::uint32_t height = 5504;

// A calibration of the usual 96 x 64 cells, rising from the centre; `tilt`
// makes the two calibrations differ.
ff::FlatField calibration(float tilt) {
    ff::FlatField f;
    f.source_width = 3000;
    f.source_height = 2000;
    f.grid_width = 96;
    f.grid_height = 64;
    for (std::uint32_t j = 0; j < 64; ++j) {
        for (std::uint32_t i = 0; i < 96; ++i) {
            const float u = (static_cast<float>(i) + 0.5f) / 96.0f - 0.5f;
            const float v = (static_cast<float>(j) + 0.5f) / 64.0f - 0.5f;
            const float g = 1.0f + 2.0f * (u * u + v * v) + tilt * (u + 0.5f);
            f.gains.insert(f.gains.end(), {g, g * 1.05f, g * 1.1f});
        }
    }
    return f;
}

img::Image& scan() {
    static img::Image image = [] {
        img::Image im(width, height);
        for (std::size_t i = 0; i < im.data.size(); ++i) im.data[i] = static_cast<float>(i % 997) / 1000.0f;
        return im;
    }();
    return image;
}

void set_pixels(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::size_t{width} * height));
}

void BM_ReapplySwitch(benchmark::State& state) {
    const ff::FlatField a = calibration(0.0f);
    const ff::FlatField b = calibration(0.5f);
    img::Image& im = scan();
    bool forth = true;
    for (auto _ : state) {
        ff::reapply(im, forth ? &a : &b, forth ? &b : &a);
        forth = !forth;
        benchmark::DoNotOptimize(im.data.data());
    }
    set_pixels(state);
}
BENCHMARK(BM_ReapplySwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReapplyApplyOrRemove(benchmark::State& state) {
    const ff::FlatField a = calibration(0.0f);
    img::Image& im = scan();
    bool apply = true;
    for (auto _ : state) {
        ff::reapply(im, apply ? nullptr : &a, apply ? &a : nullptr);
        apply = !apply;
        benchmark::DoNotOptimize(im.data.data());
    }
    set_pixels(state);
}
BENCHMARK(BM_ReapplyApplyOrRemove)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromBlank(benchmark::State& state) {
    img::Image shot(3000, 2000);
    for (std::uint32_t y = 0; y < 2000; ++y) {
        for (std::uint32_t x = 0; x < 3000; ++x) {
            const float u = static_cast<float>(x) / 3000.0f - 0.5f;
            const float v = static_cast<float>(y) / 2000.0f - 0.5f;
            const float level = 0.7f * std::exp2(-1.2f * (u * u + v * v));
            float* p = shot.data.data() + (std::size_t{y} * 3000 + x) * 3;
            p[0] = level;
            p[1] = 0.9f * level;
            p[2] = 0.8f * level;
        }
    }
    for (auto _ : state) {
        auto f = ff::FlatField::from_blank(shot);
        if (!f) state.SkipWithError("blank shot refused");
        benchmark::DoNotOptimize(f);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 3000 * 2000);
}
BENCHMARK(BM_FromBlank)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
