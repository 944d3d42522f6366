// The document store on the real engine, as the application makes it, over a
// catalogue of its own in a temporary folder (developer mode). Benchmarks
// that time the store make one per process: the catalogue is the process's
// one catalogue. The store itself is made by `make()`, once the benchmark has
// laid out its files.
#pragma once

#include <optional>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/document/RollStore.h"
#include "app/document/StoreServices.h"
#include "app/services/Clock.h"
#include "app/services/Dialogs.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/Opener.h"

struct RealStore {
    QTemporaryDir dir;
    ClientImageEngine engine;
    SystemClock clock;
    Jobs jobs;
    QtDialogs dialogs;
    DesktopOpener opener;
    std::optional<RollStore> store;

    RealStore() {
        qputenv("CORVEL_DEV", "1");
        qputenv("CORVEL_CATALOG_DIR", QFile::encodeName(dir.filePath(QStringLiteral("catalog"))));
    }

    RollStore& make() {
        store.emplace(StoreServices{engine, clock, jobs, dialogs, opener});
        return *store;
    }
};

// The benchmarks' main after the Qt application object and the store are
// made: runs what the command line asks for.
inline int run_benchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
