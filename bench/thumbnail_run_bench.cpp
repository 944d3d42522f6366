// How quickly the filmstrip fills: a whole-roll thumbnail run over a roll of
// 36 synthetic 24-megapixel TIFF scans through `RollStore` and the real
// engine on the CPU, once with an empty thumbnail cache (every frame opened
// and rendered at 360 pixels) and once with every thumbnail cached (nothing
// opened). The 36 files are hard links of one scan, so the benchmark needs
// one scan's room on disk, yet every frame is decoded on its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "app/document/RollStore.h"
#include "app/document/StoreTestAccess.h"
#include "app/services/ThumbnailCache.h"
#include "bench/support/real_store.hpp"
#include "support/StoreFixture.h"

namespace {

constexpr int frameCount = 36;

struct Bench : RealStore {
    std::shared_ptr<Roll> roll;

    Bench() {
        const QString folder = dir.filePath(QStringLiteral("roll"));
        QDir().mkpath(folder);
        const QString first = folder + QStringLiteral("/frame01.tif");
        StoreFixture::writeTinyTiff(first, 6000, 4000);
        for (int i = 2; i <= frameCount; ++i) {
            const QString name = folder + QStringLiteral("/frame%1.tif").arg(i, 2, 10, QLatin1Char('0'));
            if (::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) != 0)
                QFile::copy(first, name);
        }
        make();
        store->openFolder(folder);
        jobs.waitForIdle();
        roll = store->roll();
    }

    void forgetThumbnails() {
        std::vector<QString> ids;
        for (const std::shared_ptr<Frame>& frame : roll->frames()) {
            ids.push_back(frame->catalogID().value_or(ThumbnailCache::pathID(frame->file())));
            frame->setThumbnail({});
        }
        ThumbnailCache::remove(ids);
    }

    void run() {
        StoreTestAccess::makeThumbnails(*store, roll, std::nullopt);
        jobs.waitForIdle();
    }
};

Bench* shared = nullptr;

void BM_ThumbnailRunCold(benchmark::State& state) {
    Bench& b = *shared;
    for (auto _ : state) {
        state.PauseTiming();
        b.forgetThumbnails();
        state.ResumeTiming();
        b.run();
    }
    state.counters["frames"] = frameCount;
}
BENCHMARK(BM_ThumbnailRunCold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ThumbnailRunCached(benchmark::State& state) {
    Bench& b = *shared;
    // Settled: the guessed film types are in the frames and their
    // thumbnails are cached under the keys the next run asks for.
    b.run();
    b.run();
    for (auto _ : state)
        b.run();
    state.counters["frames"] = frameCount;
}
BENCHMARK(BM_ThumbnailRunCached)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bench made;
    if (!made.roll || made.roll->frames().size() != frameCount) {
        std::fprintf(stderr, "the synthetic roll did not open\n");
        return 1;
    }
    shared = &made;
    return run_benchmarks(argc, argv);
}
