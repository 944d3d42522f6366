// Contact sheets: one redraw of the sheet's 640-pixel preview of a full
// default page (48 frames from 360-pixel thumbnails), and one 48-frame page
// of 333-pixel pictures written as a 300-dpi JPEG and as a PDF.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <QColorSpace>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include "app/export/ContactSheetLayout.h"
#include "app/export/ContactSheetPage.h"
#include "app/export/ContactSheetWriter.h"

using namespace ContactSheet;

namespace {

std::vector<ContactSheetItem> frames(int count) {
    std::vector<ContactSheetItem> items;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("DSC_%1.NEF").arg(1000 + i);
        // The remainders vary the items: the fourth value runs 1 to 5 and then 0, and items 5, 10
        // and so on up to 45 of 48 are purple.
        items.push_back({QStringLiteral("/roll/") + name, i, name, i % 6, i % 5 == 0 ? std::optional(QStringLiteral("purple")) : std::nullopt, {}, std::nullopt});
    }
    return items;
}

// Pictures of a 3:2 frame with some structure, so that scaling and JPEG
// coding have work to do.
std::vector<QImage> pictures(int count, int longEdge) {
    std::vector<QImage> made;
    for (int i = 0; i < count; ++i) {
        // Multiplied before dividing, to stay exact in whole numbers: 360 gives 240 and 333 gives
        // 222.
        QImage image(longEdge, longEdge * 2 / 3, QImage::Format_RGBX8888);
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // The mask wraps the ramp at 256 (x = 40 in the first picture: 280 becomes 24),
                // and `i` shifts it by 13 so that neighbouring pictures differ.
                line[4 * x] = uchar((x * 7 + i * 13) & 255);
                line[4 * x + 1] = uchar((y * 5 + x) & 255);
                line[4 * x + 2] = uchar((x ^ y) & 255);
                // RGBX8888 requires its unused fourth byte to be 255.
                line[4 * x + 3] = 255;
            }
        }
        image.setColorSpace(QColorSpace::SRgb);
        made.push_back(image);
    }
    return made;
}

void BM_PreviewRedraw(benchmark::State& state) {
    const Options options;
    const std::vector<ContactSheetItem> items = frames(48);
    const std::vector<QImage> thumbnails = pictures(48, 360);
    // The cells are built from the items' addresses, so `items` must not grow or go away while
    // they are in use.
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < items.size(); ++i)
        cells.push_back({&items[i], thumbnails[i]});
    for (auto _ : state) {
        // The layout is worked out anew in each pass, so its cost counts as part of a redraw.
        const Layout layout(options);
        const double scale = 640 / layout.pageWidth;
        QImage image(640, int(layout.pageHeight * scale), QImage::Format_RGB32);
        QPainter painter(&image);
        // `draw` works in the page's own units; the painter fits the page's width to 640 pixels,
        // and the image height above follows the same scale, cut to whole pixels.
        painter.scale(scale, scale);
        draw(painter, cells, layout, options, QStringLiteral("Portra 400 \u2014 Roll"),
             QStringLiteral("48 frames \u00b7 Orvane"));
        // Painting has to be finished before the pixels are read.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PreviewRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void writePage(benchmark::State& state, Format format) {
    QTemporaryDir dir;
    Options options;
    options.format = format;
    const std::vector<ContactSheetItem> items = frames(48);
    const std::vector<QImage> made = pictures(48, 333);
    for (auto _ : state) {
        // Each pass writes under the same base name in the temporary folder, which is deleted with
        // its contents when the function returns.
        const auto written = writePages(items, made, QStringLiteral("Portra 400 \u2014 Roll"),
                                        QStringLiteral("48 frames \u00b7 Orvane"), options, dir.filePath(QStringLiteral("Sheet")));
        if (!written) {
            state.SkipWithError(written.error().toStdString().c_str());
            // SkipWithError only records the failure and doesn't leave the loop body, hence the
            // return.
            return;
        }
    }
}

void BM_JpegPage48(benchmark::State& state) {
    writePage(state, Format::jpeg);
}
// Wall-clock time also covers work done on other threads, which the main thread's CPU time would
// miss.
BENCHMARK(BM_JpegPage48)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PdfPage48(benchmark::State& state) {
    writePage(state, Format::pdf);
}
BENCHMARK(BM_PdfPage48)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is constructed, so this must come first; a
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before any benchmark runs, because drawing text needs the application's fonts.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
