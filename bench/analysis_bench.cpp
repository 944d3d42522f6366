// The first stages of measuring a negative on the analysis proxy (long edge
// 2048): finding the film frame, trimming holder lines, finding the picture
// inside the rebate and guessing the film; all of them together; the parts
// beside them (the film base, the bare light at the frame's edge, the black
// and white points); the whole analysis of the proxy; and the export's
// analysis step (a 24-megapixel scan reduced to the proxy, and analysed). Frame detection reads about 250,000
// pixels; the picture search works on a grid of a cell per pixel, filled
// as it reads it (along the frame's sides), and ranks the light of every
// second cell of the frame's middle. Everything runs on one core (the loop pool held to
// one thread), as the analysis of one frame runs beside the others'.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/analysis/base.hpp"
#include "engine/analysis/frame.hpp"
#include "engine/analysis/guess.hpp"
#include "engine/analysis/measure.hpp"
#include "engine/analysis/picture.hpp"
#include "engine/analysis/slope_stats.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"

namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
namespace pic = corvel_engine::picture;
using corvel_engine::Rgb;

namespace {

const tbb::global_control one_core(tbb::global_control::max_allowed_parallelism, 1);

constexpr std::uint32_t width = 2048;
constexpr std::uint32_t height = 1365;
constexpr Rgb base{0.8f, 0.5f, 0.3f};
constexpr an::FrameRect film{60, 50, 1990, 1315};
constexpr an::FrameRect picture{95, 80, 1955, 1285};

bool inside(const an::FrameRect& r, std::uint32_t x, std::uint32_t y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// Dark holder, orange film base, a textured picture, scaled from the
// proxy's layout to `scale` times its size.
img::Image made(std::uint32_t scale) {
    img::Image im(width * scale, height * scale);
    for (std::uint32_t y = 0; y < im.height; ++y) {
        for (std::uint32_t x = 0; x < im.width; ++x) {
            const std::uint32_t px = x / scale, py = y / scale;
            float k = 0.005f;
            if (inside(picture, px, py)) {
                const float d =
                    0.6f + 0.2f * std::sin(0.01f * static_cast<float>(px)) * std::cos(0.013f * static_cast<float>(py));
                k = std::pow(10.0f, -d);
            } else if (inside(film, px, py)) {
                k = 1.0f;
            }
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            p[0] = base.r * k;
            p[1] = base.g * k;
            p[2] = base.b * k;
        }
    }
    return im;
}

// Made once: the proxy.
const img::Image& negative() {
    static const img::Image image = made(1);
    return image;
}

// The proxy with film grain: each sample off by up to 3 % either way, the
// same on every run.
const img::Image& grainy_negative() {
    static const img::Image image = [] {
        img::Image im = made(1);
        std::uint32_t state = 12345u;
        for (float& v : im.data) {
            state = state * 1664525u + 1013904223u;
            const float u = static_cast<float>(state >> 8) / 16777216.0f;
            v *= 0.97f + 0.06f * u;
        }
        return im;
    }();
    return image;
}

void BM_DetectFrame(benchmark::State& state) {
    const img::Image& im = negative();
    for (auto _ : state) benchmark::DoNotOptimize(an::detect_frame(im));
}
BENCHMARK(BM_DetectFrame)->Unit(benchmark::kMillisecond);

// A negative's frame: the holder read from the scan's levels, the film it
// surrounds, film gaps and dense bands looked for.
void BM_DetectFrameNegative(benchmark::State& state) {
    const img::Image& im = negative();
    for (auto _ : state) benchmark::DoNotOptimize(an::detect_frame(im, an::FrameFilm::Negative));
}
BENCHMARK(BM_DetectFrameNegative)->Unit(benchmark::kMillisecond);

void BM_TrimHolderEdges(benchmark::State& state) {
    const img::Image& im = negative();
    const an::FrameRect loose{50, 40, 2000, 1325};
    for (auto _ : state) benchmark::DoNotOptimize(an::trim_holder_edges(im, loose, base));
}
BENCHMARK(BM_TrimHolderEdges)->Unit(benchmark::kMillisecond);

void BM_DetectPicture(benchmark::State& state) {
    const img::Image& im = negative();
    for (auto _ : state) benchmark::DoNotOptimize(pic::detect_picture(im, film, base));
}
BENCHMARK(BM_DetectPicture)->Unit(benchmark::kMillisecond);

void BM_GuessFilm(benchmark::State& state) {
    const img::Image& im = negative();
    for (auto _ : state) benchmark::DoNotOptimize(an::guess_film(im, false));
}
BENCHMARK(BM_GuessFilm)->Unit(benchmark::kMillisecond);

// The same on a scan with grain, whose cells' levels are no longer as
// smooth as the picture.
void BM_GuessFilmGrainy(benchmark::State& state) {
    const img::Image& im = grainy_negative();
    for (auto _ : state) benchmark::DoNotOptimize(an::guess_film(im, false));
}
BENCHMARK(BM_GuessFilmGrainy)->Unit(benchmark::kMillisecond);

void BM_DetectPictureGrainy(benchmark::State& state) {
    const img::Image& im = grainy_negative();
    for (auto _ : state) benchmark::DoNotOptimize(pic::detect_picture(im, film, base));
}
BENCHMARK(BM_DetectPictureGrainy)->Unit(benchmark::kMillisecond);

// The frame, the picture inside it and the film's type, one after the
// other as the analysis of a frame needs them.
void BM_FramePictureAndGuess(benchmark::State& state) {
    const img::Image& im = negative();
    for (auto _ : state) {
        const an::FrameRect frame = an::detect_frame(im, an::FrameFilm::Negative);
        benchmark::DoNotOptimize(pic::detect_picture(im, frame, base));
        benchmark::DoNotOptimize(an::guess_film(im, false));
    }
}
BENCHMARK(BM_FramePictureAndGuess)->Unit(benchmark::kMillisecond);

// The same, the guess reading the frame already found.
void BM_FramePictureAndGuessOnTheFrame(benchmark::State& state) {
    const img::Image& im = negative();
    for (auto _ : state) {
        const an::FrameRect frame = an::detect_frame(im, an::FrameFilm::Negative);
        benchmark::DoNotOptimize(pic::detect_picture(im, frame, base));
        benchmark::DoNotOptimize(an::guess_film(im, false, frame));
    }
}
BENCHMARK(BM_FramePictureAndGuessOnTheFrame)->Unit(benchmark::kMillisecond);

// The same, the guess reading the frame already found and the picture found
// in it, where it looks for that picture against a base of the same
// brightness sum (as it does here: its grey base).
void BM_FramePictureAndGuessKept(benchmark::State& state) {
    const img::Image& im = negative();
    for (auto _ : state) {
        pic::KeptPictures kept(im);
        const an::FrameRect frame = an::detect_frame(im, an::FrameFilm::Negative);
        benchmark::DoNotOptimize(pic::detect_picture(im, frame, base, kept));
        benchmark::DoNotOptimize(an::guess_film(im, false, frame, kept));
    }
}
BENCHMARK(BM_FramePictureAndGuessKept)->Unit(benchmark::kMillisecond);

// The whole analysis of the proxy as a colour negative with default
// settings: frame, base, picture, black and white points, slopes.
void BM_AnalyzeNegative(benchmark::State& state) {
    const img::Image& im = negative();
    const corvel_engine::settings::ConversionSettings settings;
    for (auto _ : state) benchmark::DoNotOptimize(an::analyze(im, settings));
}
BENCHMARK(BM_AnalyzeNegative)->Unit(benchmark::kMillisecond);

// The analysis of the proxy (as a colour negative, argument 0, or a
// black-and-white one, 1) and then the guess of its film, as the
// application asks for them, each apart; and the same with what the first
// found on the proxy (the frame, the pictures, the grey base) kept for the
// second, as the scan keeps it.
corvel_engine::settings::ConversionSettings analysed_as(std::int64_t black_and_white) {
    corvel_engine::settings::ConversionSettings settings;
    if (black_and_white != 0) settings.film_type = corvel_engine::settings::FilmType::BlackAndWhite;
    return settings;
}

void BM_AnalyzeThenGuess(benchmark::State& state) {
    const img::Image& im = negative();
    const corvel_engine::settings::ConversionSettings settings = analysed_as(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(an::analyze(im, settings));
        benchmark::DoNotOptimize(an::guess_film(im, false));
    }
}
BENCHMARK(BM_AnalyzeThenGuess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AnalyzeThenGuessKept(benchmark::State& state) {
    const img::Image& im = negative();
    const corvel_engine::settings::ConversionSettings settings = analysed_as(state.range(0));
    for (auto _ : state) {
        an::Findings found(im);
        benchmark::DoNotOptimize(an::analyze(im, settings, found));
        benchmark::DoNotOptimize(an::guess_film(im, false, found));
    }
}
BENCHMARK(BM_AnalyzeThenGuessKept)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The parts of that analysis beside the frame and the picture: the film
// base read inside the frame, and the black and white points and slopes
// from the densities of the picture's samples.
void BM_DetectBase(benchmark::State& state) {
    const img::Image& im = negative();
    const an::FrameRect frame = an::detect_frame(im, an::FrameFilm::Negative);
    const an::ClipLevel clip = an::ClipLevel::of_image(im);
    for (auto _ : state) benchmark::DoNotOptimize(an::detect_base_detailed(im, frame, false, clip, true));
}
BENCHMARK(BM_DetectBase)->Unit(benchmark::kMillisecond);

// The bare light at the frame's edge, which the frame and the base each
// look for: its brightest samples set in order.
void BM_NeutralLightAtEdge(benchmark::State& state) {
    const img::Image& im = negative();
    for (auto _ : state) benchmark::DoNotOptimize(an::neutral_light_at_edge(im, film, false));
}
BENCHMARK(BM_NeutralLightAtEdge)->Unit(benchmark::kMillisecond);

void BM_PointsAndSlopes(benchmark::State& state) {
    const img::Image& im = negative();
    const corvel_engine::settings::ConversionSettings settings;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            an::film_border_process2(im, settings, base, film, an::identity3, {}, std::nullopt));
    }
}
BENCHMARK(BM_PointsAndSlopes)->Unit(benchmark::kMillisecond);

// A 24-megapixel scan (the proxy's layout at three times its size).
const img::Image& large_scan() {
    static const img::Image scan = made(3);
    return scan;
}

// The analysis proxy made from it.
void BM_ProxyOfScan(benchmark::State& state) {
    const img::Image& scan = large_scan();
    for (auto _ : state) benchmark::DoNotOptimize(scan.downscale_to(2048));
}
BENCHMARK(BM_ProxyOfScan)->Unit(benchmark::kMillisecond);

// The export's analysis step: that scan reduced to the proxy, then analysed.
void BM_ExportAnalysisStep(benchmark::State& state) {
    const img::Image& scan = large_scan();
    const corvel_engine::settings::ConversionSettings settings;
    for (auto _ : state) benchmark::DoNotOptimize(an::analyze(scan.downscale_to(2048), settings));
}
BENCHMARK(BM_ExportAnalysisStep)->Unit(benchmark::kMillisecond);

}  // namespace
