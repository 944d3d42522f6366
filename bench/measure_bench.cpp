// Measuring a colour negative at 24 megapixels (6000 x 4000): frame and base
// detection, holder trimming, picture area, clipping count and density
// sampling, each walk bounded by the analysis's grid of about 1.5 million
// samples. The bridge normally measures a 2048-pixel proxy; this is the
// upper bound when a caller hands over a full scan.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/analysis/measure.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"

namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
using corvel_engine::Rgb;

namespace {

constexpr std::uint32_t width = 6000;
constexpr std::uint32_t height = 4000;
constexpr Rgb base{0.8f, 0.5f, 0.3f};

const img::Image& negative() {
    static const img::Image image = [] {
        img::Image im(width, height);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const bool film = x >= 150 && x < 5850 && y >= 120 && y < 3880;
                const bool picture = x >= 420 && x < 5580 && y >= 340 && y < 3660;
                Rgb k{0.005f, 0.005f, 0.005f};
                if (picture) {
                    const float e = 0.3f + 0.6f * (1.0f + std::sin(0.003f * static_cast<float>(x)) *
                                                              std::cos(0.004f * static_cast<float>(y)));
                    k = {std::pow(10.0f, -0.9f * e), std::pow(10.0f, -e), std::pow(10.0f, -1.1f * e)};
                } else if (film) {
                    k = {1.0f, 1.0f, 1.0f};
                }
                float* p = im.data.data() + (std::size_t{y} * width + x) * 3;
                p[0] = base.r * k.r;
                p[1] = base.g * k.g;
                p[2] = base.b * k.b;
            }
        }
        return im;
    }();
    return image;
}

void BM_MeasureNegative24Mp(benchmark::State& state) {
    const img::Image& im = negative();
    const corvel_engine::settings::ConversionSettings settings;
    for (auto _ : state) benchmark::DoNotOptimize(an::measure(im, settings));
}
BENCHMARK(BM_MeasureNegative24Mp)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
