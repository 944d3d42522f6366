// The zoom hand-over: from a pinch over the fitted picture, and the store's
// first tile telling the picture's size, to the zoomed view shown with its
// anchor applied and its first report in the store, through the viewer of a
// 1036 × 686 window over a 2400 × 1600 preview of a 6000 × 4000 picture.
// The tile's render itself is not counted. A pinch that stutters is felt; the goal is under
// 8 ms. Its own main makes the application object on the offscreen
// platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>

#include "app/document/RollStore.h"
#include "app/viewer/ViewerGestures.h"
#include "app/viewer/ViewerView.h"
#include "app/viewer/ZoomableImageView.h"
#include "support/StoreFixture.h"

namespace {

struct Scene {
    Scene() : store(fixture.store()), viewer(store) {
        QImage preview(2400, 1600, QImage::Format_RGB32);
        preview.fill(Qt::gray);
        store.setAfter(preview);
        viewer.resize(1036, 686);
        viewer.show();
        viewer.activateWindow();
        ready = QTest::qWaitForWindowExposed(&viewer);
    }
    StoreFixture fixture;
    RollStore& store;
    ViewerView viewer;
    bool ready = false;
};

Scene* shared = nullptr;

void BM_PinchToZoomedView(benchmark::State& state) {
    Scene& scene = *shared;
    const QPointF centre = scene.viewer.gestures()->mapTo(&scene.viewer, QPointF(518, 318));
    for (auto _ : state) {
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, centre, centre,
                                  centre, 0.5, QPointF());
        scene.viewer.gestures()->handle(&pinch);
        scene.store.setZoomSize(QSize(6000, 4000));
        QCoreApplication::processEvents();
        if (!scene.viewer.zoomed() || scene.store.zoomAnchor()) {
            state.SkipWithError("the zoomed view did not take the anchor");
            break;
        }
        state.PauseTiming();
        scene.store.setZoom(std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PinchToZoomedView)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Scene made;
    if (!made.ready) {
        std::fprintf(stderr, "the viewer's window was not shown\n");
        return 1;
    }
    shared = &made;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
