// One live-view positive: a 1280 × 853 frame (the size the live view
// renders at) measured and mapped, with fresh tables and with reused ones.
#include <benchmark/benchmark.h>

#include <QImage>

#include "app/camera/LivePositive.h"

namespace {

QImage liveFrame() {
    QImage image(1280, 853, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(120 + (x * 7 + y) % 100, 80 + (x + y * 3) % 90, 40 + (x * y) % 70);
    }
    return image;
}

void positive(benchmark::State& state) {
    const QImage frame = liveFrame();
    for (auto _ : state) {
        auto made = LivePositive::render(frame, CorvelCore::FilmType::colorNegative, 1280);
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(positive)->Unit(benchmark::kMillisecond);

void positiveWithKeptTables(benchmark::State& state) {
    const QImage frame = liveFrame();
    const auto tables = LivePositive::render(frame, CorvelCore::FilmType::colorNegative, 1280)->tables;
    for (auto _ : state) {
        auto made = LivePositive::render(frame, CorvelCore::FilmType::colorNegative, 1280, tables);
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(positiveWithKeptTables)->Unit(benchmark::kMillisecond);

void positiveOfACameraFrame(benchmark::State& state) {
    // A Z 9 live-view frame is larger than the shown size: scaled down first.
    const QImage frame = liveFrame().scaled(1920, 1280);
    for (auto _ : state) {
        auto made = LivePositive::render(frame, CorvelCore::FilmType::colorNegative, 1280);
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(positiveOfACameraFrame)->Unit(benchmark::kMillisecond);

}  // namespace
