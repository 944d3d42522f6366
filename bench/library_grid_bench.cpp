// The library grid over a collection of 20,000 images: handing the hits to
// the grid's model (the results pseudo-roll replacing another of 20,000),
// and painting one 1280 × 800 screen of cells on the offscreen platform.
// The store is the test fixture's, over the fake engine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <string>

#include "app/browser/LibraryGridModel.h"
#include "app/browser/LibraryGridView.h"
#include "app/document/RollStore.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

namespace {

// Times replacing the grid's rows and painting them, on one Bench that main() builds and both
// benchmarks reach through `shared`. The two hit lists are built beforehand, and present() hands
// the store the one it did not hand over last, so the timed loop never pays for making hits. The
// lists repeat the same ids and file names; only the folder differs.
constexpr int hitCount = 20000;

HitList hitsIn(const QString& folder) {
    HitList hits;
    hits.reserve(hitCount);
    for (int number = 1; number <= hitCount; ++number) {
        CorvelCore::FoundImage found{};
        found.imageId = "id" + std::to_string(number);
        found.folderPath = folder.toStdString();
        found.fileName = "frame" + std::to_string(number) + ".tif";
        hits.push_back(SearchHit::of(found, CorvelCore::defaultSettings()));
    }
    return hits;
}

// Members initialise in this order: store comes from fixture, grid takes store, and the hit lists
// take their paths from dir.
struct Bench {
    StoreFixture fixture;
    QTemporaryDir dir;
    RollStore& store = fixture.store();
    LibraryGridView grid{store, {}};
    HitList first = hitsIn(dir.filePath(QStringLiteral("a")));
    HitList second = hitsIn(dir.filePath(QStringLiteral("b")));
    bool showsFirst = false;

    Bench() {
        grid.resize(1280, 800);
        grid.show();
        store.setCollection(Collection{QStringLiteral("library.all"), QStringLiteral("All Photos"), {}});
    }
    void present() {
        showsFirst = !showsFirst;
        store.presentResults(showsFirst ? first : second, QStringLiteral("All Photos"));
    }
};

Bench* shared = nullptr;

void BM_FillGrid20000(benchmark::State& state) {
    Bench& b = *shared;
    for (auto _ : state) {
        b.present();
        benchmark::DoNotOptimize(b.grid.model()->rowCount());
    }
    state.counters["rows"] = b.grid.model()->rowCount();
}
BENCHMARK(BM_FillGrid20000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PaintScreen(benchmark::State& state) {
    Bench& b = *shared;
    // Fills the grid here too, so that this benchmark also works when run alone. Layout and
    // pending events are dealt with before the loop, to keep them out of the first grab.
    b.present();
    b.grid.list()->doItemsLayout();
    QCoreApplication::processEvents();
    for (auto _ : state) benchmark::DoNotOptimize(b.grid.grab());
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform when constructed; a value already set
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench made;
    shared = &made;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Lets the jobs finish before `made` is destroyed on return.
    made.fixture.jobs.waitForIdle();
    return 0;
}
