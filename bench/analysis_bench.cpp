// The first stages of measuring a negative on the analysis proxy (long edge
// 2048): finding the film frame, trimming holder lines and finding the
// picture inside the rebate. Frame detection reads about 250,000 pixels;
// the picture search reads every pixel of the frame once (on the loop pool)
// and then works on the cell grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/analysis/frame.hpp"
#include "engine/analysis/picture.hpp"
#include "engine/image/image.hpp"

namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
namespace pic = corvel_engine::picture;
using corvel_engine::Rgb;

namespace {

constexpr std::uint32_t width = 2048;
constexpr std::uint32_t height = 1365;
constexpr Rgb base{0.8f, 0.5f, 0.3f};
constexpr an::FrameRect film{60, 50, 1990, 1315};
constexpr an::FrameRect picture{95, 80, 1955, 1285};

bool inside(const an::FrameRect& r, std::uint32_t x, std::uint32_t y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// Made once: dark holder, orange film base, a textured picture.
const img::Image& negative() {
    static const img::Image image = [] {
        img::Image im(width, height);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                float k = 0.005f;
                if (inside(picture, x, y)) {
                    const float d = 0.6f + 0.2f * std::sin(0.01f * static_cast<float>(x)) *
                                               std::cos(0.013f * static_cast<float>(y));
                    k = std::pow(10.0f, -d);
                } else if (inside(film, x, y)) {
                    k = 1.0f;
                }
                float* p = im.data.data() + (std::size_t{y} * width + x) * 3;
                p[0] = base.r * k;
                p[1] = base.g * k;
                p[2] = base.b * k;
            }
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

}  // namespace
