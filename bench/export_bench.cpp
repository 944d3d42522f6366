// Writing a 24-megapixel frame (6000 x 4000) as 16-bit TIFF, 16-bit PNG and
// JPEG, through the temporary file, sync and rename of a real export.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "export/writer.hpp"

namespace {

using namespace corvel_engine;

constexpr std::uint32_t width = 6000;
constexpr std::uint32_t height = 4000;

// A smooth gradient with some fine texture, like a photograph.
const std::vector<std::uint16_t>& frame() {
    // Built on the first call and then shared by the three benchmarks: 6000 x 4000 x 3 =
    // 72,000,000 interleaved samples, 144 MB held until the process ends.
    static const std::vector<std::uint16_t> samples = [] {
        std::vector<std::uint16_t> s(std::size_t{width} * height * 3);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::size_t i = (std::size_t{y} * width + x) * 3;
                // Unsigned products wrap harmlessly; the mask keeps the low 8 bits, so the texture
                // adds 0 to 255.
                const std::uint32_t noise = (x * 2654435761u ^ y * 40503u) & 0xFF;
                // The factors keep each channel inside 16 bits, so no cast wraps into a hard edge:
                // at most 5999 * 10 + 255 = 60245 here, 3999 * 16 + 255 = 64239 in green and 9998
                // * 6 + 255 = 60243 in blue.
                s[i] = static_cast<std::uint16_t>(x * 10 + noise);
                s[i + 1] = static_cast<std::uint16_t>(y * 16 + noise);
                s[i + 2] = static_cast<std::uint16_t>((x + y) * 6 + noise);
            }
        }
        return s;
    }();
    return samples;
}

void write_frame(benchmark::State& state, export_::Format format, const char* name) {
    // Fetched before the loop so that building the frame is not timed.
    const auto& samples = frame();
    const std::filesystem::path path = std::filesystem::current_path() / name;
    export_::Metadata metadata;
    metadata.description = "Benchmark frame";
    metadata.date_taken = "2024-05-17 09:03:41";
    for (auto _ : state) {
        const auto r = export_::write_encoded(path, width, height, samples, settings::OutputSpace::DisplayP3, format,
                                              90, metadata);
        if (!r) state.SkipWithError(r.error().text().c_str());
    }
    // Counts the uncompressed samples at two bytes each, not the file's size, so the rates of the
    // three formats compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples.size() * 2));
    std::filesystem::remove(path);
}

void BM_write_tiff16_24mp(benchmark::State& state) {
    write_frame(state, export_::Format::Tiff16, "export_bench.tif");
}
void BM_write_png16_24mp(benchmark::State& state) {
    write_frame(state, export_::Format::Png16, "export_bench.png");
}
void BM_write_jpeg_24mp(benchmark::State& state) {
    write_frame(state, export_::Format::Jpeg, "export_bench.jpg");
}

// One write per run; otherwise the library would repeat it until its minimum time is reached.
BENCHMARK(BM_write_tiff16_24mp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_write_png16_24mp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_write_jpeg_24mp)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
