// The self check's All Photos timing over a catalogue of 5,000 photos: from
// showing the All Photos view until its collection has loaded, and from
// showing a five-frame roll again until the call returns. The store is the
// application's on the real engine over a temporary catalogue, with the
// library grid shown on the offscreen platform as in the window, so the
// hits are handed to the grid inside the first duration. Every photo has
// saved settings, a rating and a label (from legacy sidecars read when its
// roll was added).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/browser/LibraryGridView.h"
#include "app/document/RollStore.h"
#include "app/services/LegacySidecars.h"
#include "bench/support/real_store.hpp"
#include "client/Engine.h"

namespace {

constexpr int bigRolls = 9;
constexpr int framesPerBigRoll = 555;
constexpr int framesOfTheRoll = 5;  // 9 × 555 + 5 = 5,000 photos

struct Bench : RealStore {
    std::optional<LibraryGridView> grid;
    std::shared_ptr<Roll> roll;

    Bench() {
        const QByteArray scan(16 * 1024, '\x5a');
        const QByteArray settings =
            QByteArray::fromStdString(CorvelCore::settingsToJson(CorvelCore::defaultSettings()));
        const QByteArray sidecar = QByteArray(R"({"settings": )") + settings + R"(, "rating": 3, "label": "red"})";
        QStringList folders;
        for (int r = 0; r <= bigRolls; ++r) {
            const bool small = r == bigRolls;
            const QString name = small ? QStringLiteral("Roll under test")
                                       : QStringLiteral("2024-%1 Portra 400").arg(r + 1, 2, 10, QLatin1Char('0'));
            const QString folder = dir.filePath(name);
            QDir().mkpath(folder);
            for (int i = 1; i <= (small ? framesOfTheRoll : framesPerBigRoll); ++i) {
                const QString file = folder + QStringLiteral("/frame%1.tif").arg(i, 3, 10, QLatin1Char('0'));
                QFile out(file);
                if (out.open(QIODevice::WriteOnly))
                    out.write(scan);
                QFile side(Library::legacySidecarPath(file));
                if (side.open(QIODevice::WriteOnly))
                    side.write(sidecar);
            }
            folders << folder;
        }
        RollStore& made = make();
        grid.emplace(made, LibraryGridView::Actions{});
        grid->resize(1280, 800);
        grid->show();
        for (const QString& folder : folders) {
            made.openFolder(folder);
            settle();
        }
        roll = made.roll();
    }

    // Lets the store's background work finish and hand back its results.
    void settle() {
        jobs.waitForIdle();
        QCoreApplication::processEvents();
    }

    // Shows All Photos and waits until its collection has loaded.
    std::size_t showAllPhotos() {
        store->showCollection(RollStore::libraryViews().front());
        while (store->collectionLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return store->collectionHits().size();
    }
};

Bench* shared = nullptr;

void BM_AllPhotosShows(benchmark::State& state) {
    Bench& b = *shared;
    std::size_t photos = 0;
    for (auto _ : state) {
        photos = b.showAllPhotos();
        state.PauseTiming();
        b.store->show(b.roll, 0);
        b.settle();
        state.ResumeTiming();
    }
    if (photos != 5000)
        state.SkipWithError("All Photos did not show the catalogue's 5,000 photos");
    state.counters["photos"] = static_cast<double>(photos);
}
BENCHMARK(BM_AllPhotosShows)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_RollComesBack(benchmark::State& state) {
    Bench& b = *shared;
    for (auto _ : state) {
        state.PauseTiming();
        b.showAllPhotos();
        b.settle();
        state.ResumeTiming();
        b.store->show(b.roll, 0);
    }
    if (b.store->roll() != b.roll || b.roll->frames().size() != framesOfTheRoll)
        state.SkipWithError("the roll did not come back");
}
BENCHMARK(BM_RollComesBack)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench made;
    shared = &made;
    return run_benchmarks(argc, argv);
}
