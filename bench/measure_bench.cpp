// Measuring a colour negative at 24 megapixels (6000 x 4000): frame and base
// detection, holder trimming, picture area, clipping count and density
// sampling, each walk bounded by the analysis's grid of about 1.5 million
// samples. The bridge normally measures a 2048-pixel proxy; this is the
// upper bound when a caller hands over a full scan.
//
// Then the bridge's own path for the same frame: the 2048-pixel analysis
// proxy made, prepared and analysed; and automatic tone and one white share
// on the 400-pixel copy of that proxy, as Auto and the clipping probe use it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/analysis/auto_tone.hpp"
#include "engine/analysis/measure.hpp"
#include "engine/convert/chain.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"

namespace an = corvel_engine::analysis;
namespace at = corvel_engine::auto_tone;
namespace cv = corvel_engine::convert;
namespace st = corvel_engine::settings;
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

// Proxy, prepare and analyse, as the bridge measures a frame.
void BM_AnalyzeProxyOf24Mp(benchmark::State& state) {
    const img::Image& im = negative();
    const st::ConversionSettings settings;
    for (auto _ : state) {
        const img::Image proxy = cv::prepare(im.downscale_to(2048), settings);
        benchmark::DoNotOptimize(an::analyze(proxy, settings));
    }
}
BENCHMARK(BM_AnalyzeProxyOf24Mp)->Unit(benchmark::kMillisecond);

// The 400-pixel copy of the proxy and the proxy's analysis, for one film type.
struct ToneInput {
    st::ConversionSettings settings;
    img::Image copy;
    an::Analysis analysis;
    float scale;
};

ToneInput tone_input(st::FilmType film) {
    ToneInput in;
    in.settings.film_type = film;
    const img::Image proxy = negative().downscale_to(2048);
    in.analysis = an::analyze(cv::prepare(proxy, in.settings), in.settings);
    in.copy = cv::prepare(proxy.downscale_to(400), in.settings);
    in.scale = static_cast<float>(in.copy.width) / static_cast<float>(width);
    return in;
}

// Automatic tone: 6 to 91 full trial renders of the copy, by film type.
void BM_AutoTone400(benchmark::State& state) {
    const ToneInput in = tone_input(static_cast<st::FilmType>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(at::auto_tone(in.copy, in.settings, in.analysis, in.scale));
}
BENCHMARK(BM_AutoTone400)
    ->Arg(static_cast<int>(st::FilmType::ColorNegative))
    ->Arg(static_cast<int>(st::FilmType::Positive))
    ->Unit(benchmark::kMillisecond);

// One clipping probe: analyse and render the copy once.
void BM_WhiteShare400(benchmark::State& state) {
    const ToneInput in = tone_input(st::FilmType::ColorNegative);
    for (auto _ : state) benchmark::DoNotOptimize(at::white_share(in.copy, in.settings, in.scale));
}
BENCHMARK(BM_WhiteShare400)->Unit(benchmark::kMillisecond);

}  // namespace
