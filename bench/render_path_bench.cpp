// The road of a slider move: from an exposure change on the current frame to
// the new after image, through `RollStore` and the real engine on the CPU,
// on a synthetic 24-megapixel negative at the viewer's edge of 1600 pixels;
// and, zoomed in at 100 %, from the change to the new sharp tile. Sliders lag
// when these are slow.
#include <benchmark/benchmark.h>

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/document/RollStore.h"
#include "bench/support/real_store.hpp"
#include "support/StoreFixture.h"

namespace {

struct Bench : RealStore {
    Bench() {
        const QString folder = dir.filePath(QStringLiteral("roll"));
        QDir().mkpath(folder);
        StoreFixture::writeTinyTiff(folder + QStringLiteral("/negative.tif"), 6000, 4000);
        make();
        store->openFolder(folder);
        jobs.waitForIdle();
    }

    void nudgeExposure() {
        const std::shared_ptr<Frame> frame = store->frame();
        CorvelCore::ConversionSettings settings = frame->settings();
        settings.exposure = settings.exposure > 0 ? 0.0f : 0.25f;
        frame->setSettings(settings);
        store->settingsChanged(false);
        jobs.waitForIdle();
    }
};

Bench* shared = nullptr;

void BM_ExposureToAfterImage(benchmark::State& state) {
    Bench& b = *shared;
    b.store->setZoom(std::nullopt);
    b.jobs.waitForIdle();
    for (auto _ : state) {
        b.nudgeExposure();
        benchmark::DoNotOptimize(b.store->after().constBits());
    }
}
BENCHMARK(BM_ExposureToAfterImage)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_ExposureToZoomTile(benchmark::State& state) {
    Bench& b = *shared;
    b.store->setZoom(1.0);
    b.store->zoomViewChanged(QRectF(0.4, 0.4, 0.2, 0.2), 1.0);
    b.jobs.waitForIdle();
    for (auto _ : state) {
        b.nudgeExposure();
        benchmark::DoNotOptimize(b.store->zoomTile());
    }
    b.store->setZoom(std::nullopt);
    b.jobs.waitForIdle();
}
BENCHMARK(BM_ExposureToZoomTile)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bench made;
    if (!made.store->frame() || made.store->after().isNull()) {
        std::fprintf(stderr, "the synthetic negative did not render\n");
        return 1;
    }
    shared = &made;
    return run_benchmarks(argc, argv);
}
