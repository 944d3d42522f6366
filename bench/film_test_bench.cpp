// The raster reader's test of a 16-bit scan without a profile: does its
// film's brightest part carry a colour negative's orange (then its levels are
// linear) or not (then they are sRGB)? It runs on every such decode, so it
// must take little beside the decode itself. Scans of 12, 48 and 140
// megapixels: a colour negative in a plain holder (no bare light at all), the
// same on a light table (bare light round it, its rim blurred into the film),
// a slide on a light table (bright colour in the scan's outer band beside
// the light) and black-and-white film in a holder.
//
//   film_test_bench [--benchmark_filter=12]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "engine/core/samples.hpp"
#include "raw/raster.hpp"

namespace {

enum class Scene : int { HeldNegative, NegativeOnTable, SlideOnTable, HeldMono };

std::uint32_t hash(std::uint32_t x, std::uint32_t y) {
    std::uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A scan of `width` x `height`: the holder or light in the outer 3 %, the
// rebate to 8 %, then picture of a density that varies in blocks.
corvel_engine::core::Samples scan(Scene scene, std::uint32_t width, std::uint32_t height) {
    corvel_engine::core::Samples s(std::size_t{width} * height * 3);
    const bool lit = scene == Scene::NegativeOnTable || scene == Scene::SlideOnTable;
    const float base[3] = {scene == Scene::HeldMono ? 0.7f : 0.6f, scene == Scene::HeldMono ? 0.7f : 0.35f,
                           scene == Scene::HeldMono ? 0.7f : 0.25f};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t in = std::min({x, y, width - 1 - x, height - 1 - y});
            const float from_edge = static_cast<float>(in) / static_cast<float>(std::min(width, height));
            float* p = s.data() + (std::size_t{y} * width + x) * 3;
            const float grain = 1.0f + 0.02f * (static_cast<float>(hash(x, y) & 0xffff) / 65535.0f - 0.5f);
            if (from_edge < 0.03f) {
                const float v = (lit ? 0.95f : 0.004f) * grain;
                p[0] = p[1] = p[2] = v;
                continue;
            }
            if (scene == Scene::SlideOnTable) {
                // Bright colour up to the mount's edge.
                const std::uint32_t block = hash(x / 64, y / 64);
                p[0] = (0.3f + 0.6f * static_cast<float>(block & 0xff) / 255.0f) * grain;
                p[1] = (0.3f + 0.6f * static_cast<float>((block >> 8) & 0xff) / 255.0f) * grain;
                p[2] = (0.3f + 0.6f * static_cast<float>((block >> 16) & 0xff) / 255.0f) * grain;
                continue;
            }
            float k = 1.0f;
            if (from_edge >= 0.08f) k = 0.1f + 0.8f * static_cast<float>(hash(x / 64, y / 64) & 0xff) / 255.0f;
            // Light blurred over two pixels into the film's edge.
            if (lit && from_edge < 0.03f + 2.0f / static_cast<float>(std::min(width, height))) k = 1.2f;
            for (std::size_t c = 0; c < 3; ++c) p[c] = base[c] * k * grain;
        }
    }
    return s;
}

const corvel_engine::core::Samples& cached(Scene scene, std::uint32_t width, std::uint32_t height) {
    // One at a time: the 140-megapixel scans take 1.7 GB each.
    static std::pair<std::tuple<int, std::uint32_t, std::uint32_t>, corvel_engine::core::Samples> held;
    const auto key = std::tuple{static_cast<int>(scene), width, height};
    if (held.first != key || held.second.empty()) {
        held.second = corvel_engine::core::Samples();
        held = {key, scan(scene, width, height)};
    }
    return held.second;
}

void BM_ColourNegativeTest(benchmark::State& state) {
    const auto scene = static_cast<Scene>(state.range(0));
    const auto width = static_cast<std::uint32_t>(state.range(1));
    const auto height = static_cast<std::uint32_t>(state.range(2));
    const auto& samples = cached(scene, width, height);
    bool verdict = false;
    for (auto _ : state) {
        verdict = corvel_engine::raster::looks_like_color_negative(samples, width);
        benchmark::DoNotOptimize(verdict);
    }
    state.SetLabel(verdict ? "colour negative" : "not a colour negative");
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const auto& [w, h] : {std::pair{4000, 3000}, std::pair{8000, 6000}, std::pair{14000, 10000}}) {
        for (int scene = 0; scene < 4; ++scene) b->Args({scene, w, h});
    }
    b->ArgNames({"scene", "w", "h"});
}

BENCHMARK(BM_ColourNegativeTest)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace
