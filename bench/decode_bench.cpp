// Camera RAW decoding of the largest real RAW sample (a Canon EOS 30D CR2,
// 3522 x 2348), full size, beside LibRaw's own development of the same file
// with the same parameters: decode time / LibRaw time is the figure to watch.
// What decode adds to LibRaw's work is the float conversion, the no-signal
// checks and the camera matrix.
#include <benchmark/benchmark.h>
#include <libraw/libraw.h>

#include <filesystem>
#include <string>

#include "raw/decode.hpp"

namespace raw = corvel_engine::raw;

namespace {

std::string sample() {
    return (std::filesystem::path(ORVANE_TESTDATA_DIR) / "raw/IMG_5952.CR2").string();
}

void BM_DecodeRaw(benchmark::State& state) {
    const std::string path = sample();
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("sample file missing");
        return;
    }
    for (auto _ : state) {
        auto d = raw::decode(path, false);
        if (!d) {
            state.SkipWithError(d.error().text().c_str());
            return;
        }
        benchmark::DoNotOptimize(d->image.data.data());
    }
}

void BM_LibRawOwn(benchmark::State& state) {
    const std::string path = sample();
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("sample file missing");
        return;
    }
    for (auto _ : state) {
        libraw_data_t* h = libraw_init(0);
        if (libraw_open_file(h, path.c_str()) != 0) {
            libraw_close(h);
            state.SkipWithError("LibRaw cannot open the sample");
            return;
        }
        libraw_output_params_t& p = h->params;
        p.gamm[0] = p.gamm[1] = 1.0;
        for (float& m : p.user_mul) m = 1.0f;
        p.use_auto_wb = p.use_camera_wb = p.half_size = p.highlight = p.output_color = p.user_flip = 0;
        p.output_bps = 16;
        p.user_qual = 3;
        p.adjust_maximum_thr = 0.0f;
        p.no_auto_bright = 1;
        int err = 0;
        libraw_processed_image_t* img = nullptr;
        if (libraw_unpack(h) == 0 && libraw_dcraw_process(h) == 0) img = libraw_dcraw_make_mem_image(h, &err);
        if (img != nullptr) {
            benchmark::DoNotOptimize(img->data);
            libraw_dcraw_clear_mem(img);
        }
        libraw_close(h);
    }
}

}  // namespace

BENCHMARK(BM_LibRawOwn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
