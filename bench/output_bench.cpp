// Output encoding of a 24-megapixel image (6000 x 4000), beside a plain copy
// of the same image: a copy into a new image pays what any pass making a new
// buffer pays (allocation, first touch of its pages, memory traffic), so
// encode time / copy time is the figure to watch. The copy into an existing
// image shows the memory traffic alone.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/image/image.hpp"
#include "engine/output/encode.hpp"

namespace img = corvel_engine::image;
namespace out = corvel_engine::output;
using corvel_engine::settings::OutputSpace;

namespace {

constexpr std::uint32_t width = 6000;
constexpr std::uint32_t height = 4000;

// Made once, shared by the benchmarks: smooth ramps with some colours out of
// gamut and some negatives, like a converted scan.
const img::Image& scan() {
    static const img::Image image = [] {
        img::Image im(width, height);
        for (std::uint32_t y = 0; y < height; ++y) {
            float* row = im.data.data() + std::size_t{y} * width * 3;
            const float fy = static_cast<float>(y) / static_cast<float>(height);
            for (std::uint32_t x = 0; x < width; ++x) {
                const float fx = static_cast<float>(x) / static_cast<float>(width);
                row[3 * x] = 1.4f * fx - 0.1f;
                row[3 * x + 1] = fy;
                row[3 * x + 2] = 0.5f * (fx + fy);
            }
        }
        return im;
    }();
    return image;
}

const corvel_engine::core::Buffer<std::uint16_t>& encoded() {
    static const corvel_engine::core::Buffer<std::uint16_t> samples = out::encode_u16(scan(), OutputSpace::Srgb);
    return samples;
}

void BM_CopyImage(benchmark::State& state) {
    const img::Image& src = scan();
    for (auto _ : state) {
        img::Image copy = src;
        benchmark::DoNotOptimize(copy.data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(src.data.size() * sizeof(float)));
}
BENCHMARK(BM_CopyImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyImageInto(benchmark::State& state) {
    const img::Image& src = scan();
    img::Image dst = src;
    for (auto _ : state) {
        dst.data.assign(src.data.begin(), src.data.end());
        benchmark::DoNotOptimize(dst.data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(src.data.size() * sizeof(float)));
}
BENCHMARK(BM_CopyImageInto)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeU16For(benchmark::State& state) {
    const img::Image& src = scan();
    const auto space = static_cast<OutputSpace>(state.range(0));
    const auto gamut = static_cast<out::Gamut>(state.range(1));
    for (auto _ : state) {
        auto samples = out::encode_u16_for(src, space, gamut);
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(src.data.size() * sizeof(float)));
}
BENCHMARK(BM_EncodeU16For)
    ->ArgNames({"space", "keep"})
    ->Args({0, 0})  // sRGB, compressed: previews and most exports
    ->Args({3, 1})  // ProPhoto, kept
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_To8bit(benchmark::State& state) {
    const corvel_engine::core::Buffer<std::uint16_t>& samples = encoded();
    for (auto _ : state) {
        auto bytes = out::to_8bit(samples);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(samples.size() * sizeof(std::uint16_t)));
}
BENCHMARK(BM_To8bit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
