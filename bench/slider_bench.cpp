// The slider benchmark's figure outside the application: exposure changes
// of the current frame through `RollStore::update`, the change a slider
// makes, each timed until the store is idle again (no render running or
// queued, nothing loading), on a synthetic 24-megapixel negative with the
// real engine on the CPU. At fit the viewer's picture is rendered at its
// edge of 1600 pixels; at 100 % the sharp tile of the visible area.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include "app/document/RollStore.h"
#include "app/harness/Bench.h"
#include "bench/support/real_store.hpp"
#include "support/StoreFixture.h"

namespace {

struct Slider : RealStore {
    int change = 0;

    Slider() {
        const QString folder = dir.filePath(QStringLiteral("roll"));
        QDir().mkpath(folder);
        StoreFixture::writeTinyTiff(folder + QStringLiteral("/negative.tif"), 6000, 4000);
        make();
        store->openFolder(folder);
        jobs.waitForIdle();
    }

    // One slider change, as the developer benchmark makes them, and the wait
    // for the store to settle.
    void move() {
        const float exposure = Bench::exposureOf(change++);
        store->update([exposure](CorvelCore::ConversionSettings& settings) { settings.exposure = exposure; });
        jobs.waitForIdle();
    }

    void zoomTo(std::optional<double> zoom) {
        store->setZoom(zoom);
        jobs.waitForIdle();
        // The first two changes of a level are left out, as in the run.
        move();
        move();
    }
};

Slider* shared = nullptr;

void BM_SliderChangeAtFit(benchmark::State& state) {
    Slider& s = *shared;
    s.zoomTo(std::nullopt);
    for (auto _ : state) {
        s.move();
        benchmark::DoNotOptimize(s.store->after().constBits());
    }
    state.counters["width"] = s.store->after().width();
    state.counters["height"] = s.store->after().height();
}
BENCHMARK(BM_SliderChangeAtFit)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The same at the edges the viewer asks for: its picture area's longer side
// at a scale of 1 (852) and 2 (1704), and the cap without a GPU (2400).
void BM_SliderChangeAtFitEdge(benchmark::State& state) {
    Slider& s = *shared;
    s.zoomTo(std::nullopt);
    s.store->setPreviewEdge(static_cast<std::uint32_t>(state.range(0)));
    s.store->settingsChanged(false);
    s.jobs.waitForIdle();
    s.move();
    for (auto _ : state) {
        s.move();
        benchmark::DoNotOptimize(s.store->after().constBits());
    }
    state.counters["width"] = s.store->after().width();
    state.counters["height"] = s.store->after().height();
    s.store->setPreviewEdge(1600);
    s.store->settingsChanged(false);
    s.jobs.waitForIdle();
}
BENCHMARK(BM_SliderChangeAtFitEdge)->Arg(852)->Arg(1704)->Arg(2400)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Slider changes at fit while the thumbnail lane turns other 24-megapixel
// scans into thumbnails, as many at once as a new roll's run does: each
// change timed until its after image is shown (the thumbnails go on).
void BM_SliderChangeAtFitDuringThumbnails(benchmark::State& state) {
    Slider& s = *shared;
    s.zoomTo(std::nullopt);
    const QString file = s.dir.filePath(QStringLiteral("roll/negative.tif"));
    const CorvelCore::ConversionSettings settings = s.store->frame()->settings();
    bool stop = false;
    std::function<void()> feed = [&] {
        s.jobs.run(
            Lane::thumbnails, &*s.store,
            [&engine = s.engine, file, settings] { return RollStore::thumbnail(engine, file, settings, false); },
            [&](const auto&) {
                if (!stop)
                    feed();
            });
    };
    for (int i = 0; i < Jobs::renderWorkers(QThread::idealThreadCount()); ++i)
        feed();
    for (auto _ : state) {
        const float exposure = Bench::exposureOf(s.change++);
        s.store->update([exposure](CorvelCore::ConversionSettings& changed) { changed.exposure = exposure; });
        while (s.store->renderTask() || s.store->renderAgain())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(s.store->after().constBits());
    }
    stop = true;
    s.jobs.waitForIdle();
}
BENCHMARK(BM_SliderChangeAtFitDuringThumbnails)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_SliderChangeAt100Percent(benchmark::State& state) {
    Slider& s = *shared;
    s.zoomTo(1.0);
    for (auto _ : state) {
        s.move();
        benchmark::DoNotOptimize(s.store->zoomTile());
    }
    if (const std::optional<ZoomTile>& tile = s.store->zoomTile()) {
        state.counters["width"] = tile->image.width();
        state.counters["height"] = tile->image.height();
    }
    s.store->setZoom(std::nullopt);
    s.jobs.waitForIdle();
}
BENCHMARK(BM_SliderChangeAt100Percent)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Slider made;
    if (!made.store->frame() || made.store->after().isNull()) {
        std::fprintf(stderr, "the synthetic negative did not render\n");
        return 1;
    }
    shared = &made;
    return run_benchmarks(argc, argv);
}
