// One redraw of the film-roll list over 1,000 rolls, as the scripted run
// times it: the rolls the filter shows with the place texts of all of them,
// and the two text lines of every row. Rolls of dated and undated folders,
// some sharing a name, some inside others, a few with a title of their own.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/document/Roll.h"
#include "app/document/RollDate.h"
#include "app/document/RollStore.h"
#include "app/scripted/RollListTiming.h"
#include "support/StoreFixture.h"

namespace {

constexpr int rollCount = 1000;

RollList syntheticRolls() {
    RollList rolls;
    rolls.reserve(rollCount);
    for (int i = 0; i < rollCount; ++i) {
        const int year = 1990 + i % 30;
        QString folder = QStringLiteral("/films/%1/%1-%2 Roll %3").arg(year).arg(1 + i % 12, 2, 10, QChar(u'0')).arg(i);
        if (i % 7 == 0)
            folder = QStringLiteral("/films/shared/%1/Holiday").arg(i);  // a name many rolls share
        else if (i % 11 == 0)
            folder = QStringLiteral("/films/%1/%1-01 Roll %2/inner").arg(year).arg(i - 1);  // inside another
        auto roll = std::make_shared<Roll>(folder);
        if (i % 13 == 0)
            roll->setCustomTitle(QStringLiteral("Titled %1").arg(i));
        if (i % 5 != 0)
            roll->setDate(RollDate{year, 1 + i % 12, true});
        roll->setKnownCount(36);
        rolls.push_back(std::move(roll));
    }
    return rolls;
}

struct Bench {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    Bench() { store.setRolls(syntheticRolls()); }
};

Bench* shared = nullptr;

void BM_RollsShownAndPlaces1000(benchmark::State& state) {
    for (auto _ : state)
        RollListTiming::shownAndPlaces(shared->store);
}
BENCHMARK(BM_RollsShownAndPlaces1000)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_RowLines1000(benchmark::State& state) {
    for (auto _ : state)
        RollListTiming::rowLines(shared->store.rolls());
}
BENCHMARK(BM_RowLines1000)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench made;
    shared = &made;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.fixture.jobs.waitForIdle();
    return 0;
}
