// Healing 100 spots on a 24-megapixel scan (6000 x 4000): each spot over a
// dark speck, half of them filled with matching grain, the other half
// cloned from a suggested source. Every iteration heals a fresh copy; the
// copy itself is timed apart as `copy_only`.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/support/hash.hpp"
#include "engine/dust/heal.hpp"
#include "engine/image/image.hpp"

namespace img = corvel_engine::image;
namespace dust = corvel_engine::dust;

namespace {

// Measures dust::heal on a synthetic scan. scan() darkens the discs that specks() lists and
// spots() turns the same list into heal requests, so specks() has to return identical values on
// every call or the spots would miss their specks. Both benchmarks fetch the shared image before
// their loops, which keeps its one-time construction out of the timings.
constexpr std::uint32_t width = 6000;
constexpr std::uint32_t height = 4000;
constexpr std::uint64_t spot_count = 100;

using orvane_bench::hash01;

struct Speck {
    std::uint32_t x, y;
    int r;
};

std::vector<Speck> specks() {
    std::vector<Speck> out;
    for (std::uint64_t k = 0; k < spot_count; ++k) {
        // For a hash01 value from 0 up to 1, x falls in 100 to 5899. The radius cycles from 3 to
        // 8, so the margin of 100 keeps each disc inside the image.
        out.push_back({static_cast<std::uint32_t>(hash01(2 * k + 1) * (width - 200)) + 100,
                       static_cast<std::uint32_t>(hash01(2 * k + 2) * (height - 200)) + 100,
                       3 + static_cast<int>(k % 6)});
    }
    return out;
}

// Made once: a level grey with grain and the specks.
const img::Image& scan() {
    static const img::Image image = [] {
        img::Image im(width, height);
        for (std::size_t i = 0; i < im.pixel_count(); ++i) {
            const float v = 0.4f * (1.0f + 0.15f * (hash01(i) - 0.5f));
            im.data[3 * i] = v;
            im.data[3 * i + 1] = 0.9f * v;
            im.data[3 * i + 2] = 0.8f * v;
        }
        for (const Speck& s : specks()) {
            for (int dy = -s.r; dy <= s.r; ++dy)
                for (int dx = -s.r; dx <= s.r; ++dx) {
                    if (dx * dx + dy * dy > s.r * s.r) continue;
                    // A negative dy wraps as unsigned and the sum wraps back: row 100 with dy -8
                    // gives 92.
                    float* p = im.data.data() + ((s.y + dy) * std::size_t{width} + s.x + dx) * 3;
                    for (int c = 0; c < 3; ++c) p[c] *= 0.4f;
                }
        }
        return im;
    }();
    return image;
}

std::vector<dust::Spot> spots() {
    std::vector<dust::Spot> out;
    bool fill = true;
    for (const Speck& s : specks()) {
        dust::Spot spot;
        spot.x = (static_cast<float>(s.x) + 0.5f) / width;
        spot.y = (static_cast<float>(s.y) + 0.5f) / height;
        // The radius is a fraction of the width, as x is. A speck of radius 3 gets 3 * 1.4 + 1.5 =
        // 5.7 pixels.
        spot.radius = (static_cast<float>(s.r) * 1.4f + 1.5f) / width;
        spot.fill = fill;
        // As radii run 3, 4, 5 and on, fill gets the odd ones and cloning the even ones.
        fill = !fill;
        out.push_back(spot);
    }
    return out;
}

void heal_100_spots(benchmark::State& state) {
    const img::Image& base = scan();
    const std::vector<dust::Spot> list = spots();
    for (auto _ : state) {
        img::Image im = base;
        dust::heal(im, list);
        benchmark::DoNotOptimize(im.data.data());
    }
    state.counters["spots"] = static_cast<double>(list.size());
}
BENCHMARK(heal_100_spots)->Unit(benchmark::kMillisecond);

void copy_only(benchmark::State& state) {
    const img::Image& base = scan();
    for (auto _ : state) {
        img::Image im = base;
        benchmark::DoNotOptimize(im.data.data());
    }
}
BENCHMARK(copy_only)->Unit(benchmark::kMillisecond);

}  // namespace
