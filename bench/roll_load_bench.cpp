// Opening a folder of 500 scan files, each with a legacy sidecar, as a roll:
// the first time (the catalogue adds the roll and its images, taking the
// sidecars' edits) and again (the catalogue knows them). The user waits on
// the GUI thread for both, so they are timed whole, through
// `RollStore::openFolder`, on a temporary catalogue.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/document/RollStore.h"
#include "bench/support/real_store.hpp"
#include "app/services/LegacySidecars.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "client/Engine.h"

namespace {

constexpr int files = 500;

// The process's one catalogue and store, on a temporary folder.
struct Bench : RealStore {
    QString folder;

    Bench() {
        folder = dir.filePath(QStringLiteral("2024-05 Portra 400"));
        QDir().mkpath(folder);
        const QByteArray scan(16 * 1024, '\x5a');
        const QByteArray sidecar = QByteArray(R"({"settings": )") +
                                   QByteArray::fromStdString(CorvelCore::settingsToJson(CorvelCore::defaultSettings())) +
                                   R"(, "rating": 3, "label": "red"})";
        for (int i = 1; i <= files; ++i) {
            const QString name = i % 2 ? QString::asprintf("frame%d.tif", i) : QString::asprintf("Frame%d.NEF", i);
            QFile out(folder + u'/' + name);
            if (out.open(QIODevice::WriteOnly))
                out.write(scan);
            QFile side(Library::legacySidecarPath(folder + u'/' + name));
            if (side.open(QIODevice::WriteOnly))
                side.write(sidecar);
        }
        make();
    }

    // Forgets the roll, so that the next opening adds it anew.
    void forgetRoll() {
        const CorvelCore::Catalog* catalog = Library::catalog();
        for (const CorvelCore::RollRecord& record : catalog->rolls())
            if (QString::fromStdString(record.folderPath) == folder)
                catalog->removeRoll(record.id);
    }
};

// Made in `main`, after the application object.
Bench* shared = nullptr;

Bench& bench() {
    return *shared;
}

void checkLoaded(benchmark::State& state, RollStore& store) {
    const std::shared_ptr<Roll> roll = store.roll();
    if (!roll || roll->frames().size() != files || !roll->catalogID() || !roll->frames().front()->catalogID() ||
        roll->frames().front()->rating() != 3)
        state.SkipWithError("the roll did not load with its catalogue data");
}

void BM_OpenNewRoll(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        b.forgetRoll();
        state.ResumeTiming();
        b.store->openFolder(b.folder);
    }
    checkLoaded(state, *b.store);
    state.counters["frames"] = files;
}
BENCHMARK(BM_OpenNewRoll)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

void BM_OpenKnownRoll(benchmark::State& state) {
    Bench& b = bench();
    b.store->openFolder(b.folder);
    for (auto _ : state)
        b.store->openFolder(b.folder);
    checkLoaded(state, *b.store);
    state.counters["frames"] = files;
}
BENCHMARK(BM_OpenKnownRoll)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// For comparison: the frames of the folder as a browsed folder gets them
// (listing, order, frames; no catalogue, no sidecars), and its sidecars
// read alone.
void BM_ListFrames(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(RollStore::loadFrames(b.folder, std::nullopt));
    state.counters["frames"] = files;
}
BENCHMARK(BM_ListFrames)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_ReadSidecars(benchmark::State& state) {
    Bench& b = bench();
    const FrameList frames = RollStore::loadFrames(b.folder, std::nullopt);
    for (auto _ : state)
        for (const auto& frame : frames)
            benchmark::DoNotOptimize(Library::legacySidecar(frame->file()));
}
BENCHMARK(BM_ReadSidecars)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bench made;
    shared = &made;
    return run_benchmarks(argc, argv);
}
