// The CPU conversion chain on a synthetic 24-megapixel colour negative (6000
// x 4000), at full size (an export) and on a copy reduced to 2560 pixels on
// its long edge (a preview), with default settings (only the inversion) and
// with a typical edit (crop, straightening, Look, levels and HSL,
// sharpening, a quarter turn, vignette and grain).
// Besides the time, `peak_MB` reports how far the process's resident memory
// rose above what it held before the runs (the scan itself excluded); `MP/s`
// is megapixels of input converted per second, and `cpu_s` the processor
// time of all threads per conversion (the work, whatever else the machine
// is doing).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <ctime>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "bench/support/hash.hpp"
#include "engine/convert/chain.hpp"
#include "engine/image/image.hpp"
#include "engine/looks/builtin.hpp"

namespace img = corvel_engine::image;
namespace cv = corvel_engine::convert;
namespace st = corvel_engine::settings;
namespace an = corvel_engine::analysis;

namespace {

constexpr std::uint32_t width = 6000;
constexpr std::uint32_t height = 4000;
constexpr std::uint32_t preview_edge = 2560;

using orvane_bench::hash01;

// Made once: an orange film base darkened by a smooth scene with grain, in
// the camera's own RGB with its matrix, prepared as a colour negative.
const img::Image& scan() {
    static const img::Image image = [] {
        img::Image im(width, height);
        for (std::uint32_t y = 0; y < height; ++y) {
            float* row = im.data.data() + std::size_t{y} * width * 3;
            for (std::uint32_t x = 0; x < width; ++x) {
                const float scene = 0.15f + 0.7f * static_cast<float>(x) / width * static_cast<float>(y) / height +
                                    0.05f * hash01(std::uint64_t{y} * width + x);
                row[3 * x] = 0.62f * (1.0f - 0.75f * scene);
                row[3 * x + 1] = 0.31f * (1.0f - 0.85f * scene);
                row[3 * x + 2] = 0.17f * (1.0f - 0.9f * scene);
            }
        }
        im.matrix = corvel_engine::Mat3f{{{1.6f, -0.5f, -0.1f}, {-0.2f, 1.4f, -0.2f}, {0.0f, -0.4f, 1.4f}}};
        return cv::prepare(std::move(im), st::ConversionSettings{});
    }();
    return image;
}

const img::Image& preview() {
    static const img::Image image = scan().downscale_to(preview_edge);
    return image;
}

an::Analysis analysis() {
    an::Analysis a;
    a.base = {0.62f, 0.31f, 0.17f};
    a.black = {0.05f, 0.06f, 0.07f};
    a.white = {1.0f, 1.1f, 1.2f};
    a.auto_exposure = 0.2f;
    return a;
}

st::ConversionSettings edited() {
    st::ConversionSettings s;
    s.crop = st::CropRect{0.04f, 0.05f, 0.96f, 0.95f};
    s.straighten = 1.2f;
    s.look = corvel_engine::looks::builtin_looks().at(2);
    s.adjustments.levels.rgb.gamma = 1.1f;
    s.adjustments.hsl.saturation[3] = 20.0f;
    s.sharpening.amount = 60.0f;
    s.sharpening.radius = 1.0f;
    s.orientation.quarter_turns = 1;
    s.vignette.amount = -20.0f;
    s.grain.amount = 25.0f;
    return s;
}

// Processor time of the whole process, all threads, in seconds.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Resident and peak resident memory of this process, in kB.
long status_kb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return 0;
}

void BM_ConvertAt(benchmark::State& state) {
    const bool full = state.range(0) == 0;
    const img::Image& input = full ? scan() : preview();
    const float scale = static_cast<float>(input.width) / static_cast<float>(width);
    const st::ConversionSettings settings = state.range(1) == 0 ? st::ConversionSettings{} : edited();
    const an::Analysis a = analysis();
    // Memory freed by earlier runs goes back to the system first; resetting
    // the peak then makes it start from the current resident size.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kb("VmRSS");
    const double cpu_before = process_cpu_seconds();
    for (auto _ : state) {
        auto out = cv::convert_at(input, settings, a, scale);
        if (!out) {
            state.SkipWithError(out.error().message.c_str());
            break;
        }
        benchmark::DoNotOptimize(out->data.data());
    }
    state.counters["cpu_s"] = (process_cpu_seconds() - cpu_before) / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = static_cast<double>(status_kb("VmHWM") - before) / 1024.0;
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(input.pixel_count()) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConvertAt)
    ->ArgNames({"preview", "edited"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
