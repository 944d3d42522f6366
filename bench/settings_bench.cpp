// Reading and writing a frame's settings JSON: done for every catalogue row
// listed, every history entry compared and every save.
#include <benchmark/benchmark.h>

#include "engine/settings/settings.hpp"

namespace st = corvel_engine::settings;

namespace {

// A deliberately heavy settings value: 40 dust spots and a four-point curve make the JSON much
// longer than default settings would.
st::ConversionSettings busy_settings() {
    st::ConversionSettings s;
    s.exposure = 0.37f;
    s.film_stock = "Kodak Portra 400";
    for (int i = 0; i < 40; ++i) {
        corvel_engine::dust::Spot spot;
        // Spreads the spots from 0 to 0.39, so their x values differ.
        spot.x = 0.01f * static_cast<float>(i);
        spot.y = 0.5f;
        spot.radius = 0.003f;
        spot.source = corvel_engine::Point{0.2f, 0.3f};
        spot.fill = true;
        s.spots.push_back(spot);
    }
    s.adjustments.curves.rgb = {{0.0f, 0.0f}, {0.25f, 0.3f}, {0.75f, 0.8f}, {1.0f, 1.0f}};
    return s;
}

void BM_SettingsToJson(benchmark::State& state) {
    const auto s = busy_settings();
    // DoNotOptimize keeps the compiler from discarding the otherwise unused result.
    for (auto _ : state) benchmark::DoNotOptimize(st::settings_to_json(s));
}
BENCHMARK(BM_SettingsToJson);

void BM_SettingsFromJson(benchmark::State& state) {
    // The text is made once, outside the loop, so only the parsing is timed.
    const std::string text = st::settings_to_json(busy_settings());
    for (auto _ : state) benchmark::DoNotOptimize(st::settings_from_json(text));
}
BENCHMARK(BM_SettingsFromJson);

}  // namespace
