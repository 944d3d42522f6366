// A scan through the bridge's C entry points, as the application drives it:
// open, analyse and export a 24-megapixel frame (6000 x 4000) at full size,
// and re-render a 2560-pixel preview after a settings change.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"
#include "export/writer.hpp"
#include "ffi/convert/settings.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/records/analysis.hpp"
#include "ffi/records/settings.hpp"
#include "ffi/wire.hpp"

namespace {

namespace ffi = corvel_engine::ffi;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t width = 6000;
constexpr std::uint32_t height = 4000;

// A negative-looking 24-megapixel frame written once as a linear TIFF.
struct Frame {
    // Owns the scan file on disk: the destructor removes it, and the error_code overload keeps a
    // failed removal from throwing out of the destructor.
    std::string path;
    ~Frame() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

// The function-local static runs the lambda on the first call and later calls return the same
// path, so both benchmarks share one file. The string initialises the static Frame directly. A
// temporary Frame would delete the file when it was destroyed.
const std::string& frame_path() {
    static const Frame frame{[] {
        // The process id in the name keeps two runs at the same time from writing to, or removing,
        // each other's scan.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("orvane-scan-bench-" + std::to_string(::getpid()) + ".tif");
        corvel_engine::image::Image im(width, height);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const float u = static_cast<float>(x) / width;
                const float v = static_cast<float>(y) / height;
                // A cheap repeatable hash in place of a random generator: the unsigned products
                // wrap, the low byte is kept, and 0 to 255 divided by 2550 gives noise from 0 to
                // 0.1.
                const float noise = static_cast<float>((x * 2654435761u ^ y * 40503u) & 0xFF) / 2550.0f;
                // Runs from 0.1 in the top left corner to just under 0.8 in the bottom right: 0.1
                // + 0.6 + 0.1.
                const float scene = 0.1f + 0.6f * (u + v) * 0.5f + noise;
                float* p = im.data.data() + (std::size_t{y} * width + x) * 3;
                // Brighter scene values give lower samples, as on a negative. Red falls from 0.6 *
                // 0.93 = 0.558 at scene 0.1 to 0.6 * 0.44 = 0.264 at 0.8, and the smaller factors
                // for green and blue leave an orange cast.
                p[0] = 0.6f * (1.0f - 0.7f * scene);
                p[1] = 0.3f * (1.0f - 0.8f * scene);
                p[2] = 0.15f * (1.0f - 0.85f * scene);
            }
        }
        (void)corvel_engine::export_::write_linear_fixture(file, im);
        return file.string();
    }()};
    return frame.path;
}

template <class T>
BridgeBuffer arg(const T& value) {
    // release() gives up ownership of the lowered bytes, so the buffer belongs to the call it is
    // passed to and must not be dropped here as well.
    return ffi::lower(value).release();
}

BridgeBuffer text_arg(const std::string& text) {
    BridgeCallStatus st{0, {0, 0, nullptr}};
    return ffi_corvel_ffi_buffer_from_bytes(
        {static_cast<std::int32_t>(text.size()), reinterpret_cast<const std::uint8_t*>(text.data())}, &st);
}

void drop(BridgeBuffer b) {
    BridgeCallStatus st{0, {0, 0, nullptr}};
    ffi_corvel_ffi_buffer_free(b, &st);
}

// Returns true when the last call succeeded. Otherwise it marks the benchmark as skipped with the
// bridge's message and frees the error buffer, so the caller has only to leave its loop or
// function.
bool check(BridgeCallStatus& st, benchmark::State& state) {
    if (st.code == 0) return true;
    // The message is copied out first, because the buffer it points into is dropped below.
    const std::string message(reinterpret_cast<const char*>(st.error_buf.data), st.error_buf.len);
    state.SkipWithError(("a bridge call failed: " + message).c_str());
    drop(st.error_buf);
    return false;
}

// One more reference for a call, which takes one over (as the client does).
std::uint64_t use(std::uint64_t scan) {
    BridgeCallStatus st{0, {0, 0, nullptr}};
    return corvel_ffi_fn_clone_scan(scan, &st);
}

ffi::ConversionSettings settings() {
    return ffi::convert::to_bridge(corvel_engine::settings::default_settings());
}

void open_analyse_export(benchmark::State& state) {
    // Fetched ahead of the loop, so that writing the synthetic frame on first use is not timed.
    const std::string& source = frame_path();
    const std::string target = (std::filesystem::temp_directory_path() / "orvane-scan-bench-out.tif").string();
    for (auto _ : state) {
        BridgeCallStatus st{0, {0, 0, nullptr}};
        const std::uint64_t scan = corvel_ffi_fn_constructor_scan_open(text_arg(source), 0, &st);
        if (!check(st, state)) break;
        // use(scan) hands the call a reference of its own. The one from the constructor stays
        // valid until corvel_ffi_fn_free_scan at the end of the pass.
        const BridgeBuffer analysis = corvel_ffi_fn_method_scan_analyze(use(scan), arg(settings()), &st);
        if (!check(st, state)) break;
        // Lifting reads the buffer's memory, so it has to come before the drop.
        const auto lifted = ffi::lift<ffi::Analysis>({analysis.data, analysis.len});
        drop(analysis);
        corvel_ffi_fn_method_scan_export(use(scan), arg(settings()), arg(std::optional<ffi::Analysis>(lifted)),
                                         text_arg(target), arg(ffi::ExportFormat{ffi::ExportFormat::Tiff16{}}),
                                         arg(ffi::OutputSpace::Srgb), arg(std::optional<std::uint32_t>{}),
                                         arg(ffi::ExportMetadata{}), 1, &st);
        if (!check(st, state)) break;
        corvel_ffi_fn_free_scan(scan, &st);
    }
    std::filesystem::remove(target);
}
// Two fixed passes, as each one handles a full-size frame. Real time also counts work done on
// threads other than the one running the loop.
BENCHMARK(open_analyse_export)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void preview_after_change(benchmark::State& state) {
    BridgeCallStatus st{0, {0, 0, nullptr}};
    const std::uint64_t scan = corvel_ffi_fn_constructor_scan_open(text_arg(frame_path()), 0, &st);
    if (!check(st, state)) return;
    ffi::ConversionSettings s = settings();
    // Opening and analysing happen once, before the timed loop. Each pass then reuses this
    // analysis and pays only for lowering the arguments, rendering and freeing the view.
    const BridgeBuffer measured = corvel_ffi_fn_method_scan_analyze(use(scan), arg(s), &st);
    if (!check(st, state)) return;
    const auto analysis = ffi::lift<ffi::Analysis>({measured.data, measured.len});
    drop(measured);
    int step = 0;
    for (auto _ : state) {
        // Cycles through 0.1, 0.2 up to 0.9, then 0, so each pass asks for a different exposure
        // from the one before.
        s.exposure = 0.1f * static_cast<float>(++step % 10);  // a slider moved
        const BridgeBuffer view = corvel_ffi_fn_method_scan_render_view(
            use(scan), arg(s), arg(std::optional<ffi::Analysis>(analysis)), 2560, arg(std::optional<ffi::CropRect>{}),
            arg(ffi::OutputSpace::Srgb), &st);
        if (!check(st, state)) break;
        drop(view);
    }
    corvel_ffi_fn_free_scan(scan, &st);
}
BENCHMARK(preview_after_change)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
