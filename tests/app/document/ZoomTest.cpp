// The store's zoom state: zooming in from fit, the change rules of `zoom`,
// and whether a reported view needs a new tile.
#include <QTest>

#include "RecordingStore.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the store's zoom through a fake image engine, so the number of view renders shows whether
// a change of zoom or view cost a new tile. Each test sets the zoom or reports a view, lets the
// job queue run dry, then compares the render count with one taken earlier. State that changes at
// once is checked before that wait. The count only grows, so tests compare differences and not
// totals.
struct ZoomShown {
    StoreFixture fixture;
    // Bound from the fixture, so it must stay declared after it: members are initialised in
    // declaration order.
    RollStore& store = fixture.store();

    explicit ZoomShown(std::uint32_t width = 600) {
        FakeImageEngine::ScanSpec spec;
        spec.width = width;
        fixture.engine.setDefaultScan(spec);
        store.setRoll(rollOf(fixture.path(u"roll"_s), 1));
        store.select(0);
        // Renders started by selecting the frame must finish here, or they would be counted
        // against the test's first change.
        fixture.jobs.waitForIdle();
    }
    int renders() const { return fixture.engine.calls().renderView; }
};

}  // namespace

class ZoomTest : public QObject {
    Q_OBJECT

  private slots:
    void zoomingInFromFit() {
        ZoomShown shown(6000);
        const ZoomAnchor anchor{2, QPointF(0.5, 0.5), QPointF(10, 10)};
        // The factor is relative to fit: 2 times a 1200 px fit width over a 6000 px scan gives
        // 0.4.
        shown.store.zoomFromFit(anchor, QRectF(), 1200);
        QVERIFY(shown.store.zoom());
        QCOMPARE(*shown.store.zoom(), 0.4);
        QCOMPARE(shown.store.zoomAnchor(), anchor);
        QCOMPARE(shown.store.zoomMagnification(), 0.4);

        const ZoomAnchor again{3, QPointF(0.2, 0.2), QPointF(1, 1)};
        // Already zoomed, so factor 3 does not make it 0.6; only the anchor and the visible part
        // are taken over.
        shown.store.zoomFromFit(again, QRectF(0.1, 0.1, 0.2, 0.2), 1200);
        QCOMPARE(*shown.store.zoom(), 0.4);
        QCOMPARE(shown.store.zoomAnchor(), again);
        QCOMPARE(shown.store.zoomVisible(), QRectF(0.1, 0.1, 0.2, 0.2));
        shown.fixture.jobs.waitForIdle();
    }

    void withoutScanInformationTheFactorIsTheZoom() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.zoomFromFit(ZoomAnchor{2, {}, {}}, QRectF(), 1200);
        QCOMPARE(store.zoom(), std::optional(2.0));
    }

    void betweenFactorsNothingIsRendered() {
        ZoomShown shown;
        shown.store.setZoom(1.0);
        shown.fixture.jobs.waitForIdle();
        QVERIFY(shown.store.zoomTile());
        const int renders = shown.renders();
        shown.store.setZoom(2.0);
        shown.fixture.jobs.waitForIdle();
        QVERIFY(shown.store.zoomTile());
        QCOMPARE(shown.renders(), renders);

        shown.store.setZoomAnchor(ZoomAnchor{2, {}, {}});
        shown.store.setZoom(std::nullopt);
        QVERIFY(!shown.store.zoomAnchor());
        // Checked before the wait: leaving zoom drops the tile at once, and the single render
        // counted below follows.
        QVERIFY(!shown.store.zoomTile());
        QVERIFY(!shown.store.zoomSize());
        QVERIFY(!shown.store.tileRendered());
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.renders(), renders + 1);
    }

    void aViewInsideTheTileRendersNothing() {
        ZoomShown shown;
        shown.store.setZoom(1.0);
        shown.fixture.jobs.waitForIdle();
        const QRectF tile = shown.store.zoomTile()->rect;
        const int renders = shown.renders();
        // Overhanging the tile by 0.0005 on each side still counts as inside it.
        shown.store.zoomViewChanged(tile.adjusted(-0.0005, -0.0005, 0.0005, 0.0005), 1.0);
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.renders(), renders);
        shown.store.zoomViewChanged(tile.translated(tile.width() / 2, 0), 1.0);
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.renders(), renders + 1);
        const int later = shown.renders();
        shown.store.setZoom(0.5);
        // Reporting the unchanged view after the zoom change must not add a second render.
        shown.store.zoomViewChanged(shown.store.zoomVisible(), 0.5);
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.renders(), later + 1);
    }

    void aViewChangeWhileFittedOnlyStoresIt() {
        ZoomShown shown;
        const int renders = shown.renders();
        shown.store.zoomViewChanged(QRectF(0, 0, 0.5, 0.5), 0.7);
        QCOMPARE(shown.store.zoomVisible(), QRectF(0, 0, 0.5, 0.5));
        QCOMPARE(shown.store.zoomMagnification(), 0.7);
        // Without this wait, a render queued by mistake could escape the count.
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.renders(), renders);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ZoomTest)
#include "ZoomTest.moc"
