// The rising dust search on a 24-megapixel scan (6000 x 4000): reduced to a
// 3000 x 2000 working copy, then one detection per slider step from 50.
// Besides the time, `peak_MB` reports how far the process's resident memory
// rose above what it held before the search (the scan itself excluded).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "bench/support/hash.hpp"
#include "engine/dust/search.hpp"
#include "engine/image/image.hpp"

namespace img = corvel_engine::image;
namespace dust = corvel_engine::dust;

namespace {

constexpr std::uint32_t width = 6000;
constexpr std::uint32_t height = 4000;

using orvane_bench::hash01;

// Made once: a level grey with grain and 400 dark specks of a few pixels.
const img::Image& scan() {
    static const img::Image image = [] {
        img::Image im(width, height);
        for (std::size_t i = 0; i < im.pixel_count(); ++i) {
            const float v = 0.4f * (1.0f + 0.15f * (hash01(i) - 0.5f));
            im.data[3 * i] = v;
            im.data[3 * i + 1] = 0.9f * v;
            im.data[3 * i + 2] = 0.8f * v;
        }
        for (std::uint64_t k = 0; k < 400; ++k) {
            const auto cx = static_cast<std::uint32_t>(hash01(2 * k + 1) * (width - 40)) + 20;
            const auto cy = static_cast<std::uint32_t>(hash01(2 * k + 2) * (height - 40)) + 20;
            const int r = 3 + static_cast<int>(k % 6);
            const float depth = 0.35f + 0.1f * static_cast<float>(k % 5);
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    if (dx * dx + dy * dy > r * r) continue;
                    float* p = im.data.data() + ((cy + dy) * std::size_t{width} + cx + dx) * 3;
                    for (int c = 0; c < 3; ++c) p[c] *= depth;
                }
        }
        return im;
    }();
    return image;
}

// Resident and peak resident memory of this process, in kB.
long status_kb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return 0;
}

void BM_FindDustRising(benchmark::State& state) {
    const img::Image& src = scan();
    const auto sensitivity = static_cast<float>(state.range(0));
    // Memory freed by earlier runs goes back to the system first; resetting
    // the peak then makes it start from the current resident size.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kb("VmRSS");
    std::size_t found = 0;
    for (auto _ : state) {
        const auto candidates = dust::find_dust_rising(src, {0.025f, 0.025f, 0.975f, 0.975f}, dust::DustLooks::Dark,
                                                       true, {}, sensitivity, 1000);
        found = candidates.size();
        benchmark::DoNotOptimize(candidates.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["peak_MB"] = static_cast<double>(status_kb("VmHWM") - before) / 1024.0;
}
BENCHMARK(BM_FindDustRising)->ArgName("slider")->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
