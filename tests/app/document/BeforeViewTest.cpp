// The before image's currency, the viewer's pan requests and what setting
// the zoom factor leads to.
#include <functional>

#include <QTest>

#include "RecordingStore.h"
#include "StoreTestAccess.h"

using namespace Qt::StringLiterals;

using Change = std::function<void(RollStore&, CorvelCore::ConversionSettings&)>;
// Test data rows keep their values as QVariant, so the function type is declared to the meta-type
// system for `addColumn` and `QFETCH` to carry it.
Q_DECLARE_METATYPE(Change)

class BeforeViewTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row changes one thing, through the store or through a copy of the frame's settings.
    // What shapes the picture (crop, straighten, turn, lens, preview edge) has to outdate the
    // before image; exposure belongs to the conversion, which the before image does not show, so
    // it stays current.
    void whatMakesTheBeforeImageStale_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("current");
        QTest::newRow("crop") << Change([](RollStore&, CorvelCore::ConversionSettings& s) {
            s.crop = CorvelCore::CropRect{0.1f, 0.1f, 0.9f, 0.9f};
        }) << false;
        // Flipped rather than set, so the row is a real change whatever the default is.
        QTest::newRow("auto crop") << Change([](RollStore&, CorvelCore::ConversionSettings& s) {
            s.autoCrop = !s.autoCrop;
        }) << false;
        QTest::newRow("straighten") << Change([](RollStore&, CorvelCore::ConversionSettings& s) {
            s.straighten = 1.5f;
        }) << false;
        QTest::newRow("orientation") << Change([](RollStore&, CorvelCore::ConversionSettings& s) {
            s.orientation.quarterTurns = 1;
        }) << false;
        QTest::newRow("lens") << Change([](RollStore&, CorvelCore::ConversionSettings& s) {
            s.lens.vignetting = 0.4f;
        }) << false;
        // The edge belongs to the store, not to the frame's settings: this row leaves the settings
        // as they were and halves the edge, so that it differs from the one the image was rendered
        // at.
        QTest::newRow("preview edge") << Change([](RollStore& store, CorvelCore::ConversionSettings&) {
            store.setPreviewEdge(store.previewEdge() / 2);
        }) << false;
        QTest::newRow("exposure") << Change([](RollStore&, CorvelCore::ConversionSettings& s) {
            s.exposure = 1.0f;
        }) << true;
    }
    void whatMakesTheBeforeImageStale() {
        QFETCH(Change, change);
        QFETCH(bool, current);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // The split view has to be on before the frame is selected, since the after view renders
        // no before image and there would be nothing to outdate.
        store.setViewMode(ViewMode::split);
        store.setRoll(rollOf(fixture.path(u"roll"_s), 1));
        store.select(0);
        fixture.jobs.waitForIdle();
        QVERIFY(!store.before().isNull());
        QVERIFY(StoreTestAccess::beforeIsCurrent(store));

        CorvelCore::ConversionSettings settings = store.frame()->settings();
        change(store, settings);
        store.frame()->setSettings(settings);
        // Asked before the jobs are waited for: a new render could make the before image current
        // again and hide that the change had outdated it.
        QCOMPARE(StoreTestAccess::beforeIsCurrent(store), current);
        fixture.jobs.waitForIdle();
    }

    // The before image is the scan under the frame's own crop, straighten
    // and turn: it has the after image's shape, so the split lines up.
    void theBeforeImageHasTheAfterImagesShape() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setViewMode(ViewMode::split);
        store.setRoll(rollOf(fixture.path(u"roll"_s), 1));
        store.select(0);
        fixture.jobs.waitForIdle();
        CorvelCore::ConversionSettings settings = store.frame()->settings();
        // The quarter turn swaps width and height, so a before image that left out the turn or the
        // crop would normally differ in size from the after image.
        settings.crop = CorvelCore::CropRect{0.1f, 0.2f, 0.5f, 0.9f};
        settings.straighten = 3.0f;
        settings.orientation.quarterTurns = 1;
        store.frame()->setSettings(settings);
        fixture.jobs.waitForIdle();
        QVERIFY(!store.before().isNull());
        QVERIFY(!store.after().isNull());
        QCOMPARE(store.before().size(), store.after().size());
    }

    // Two ways to have nothing current: a store without a roll, and a selected frame whose before
    // image is null.
    void noFrameOrNoImageIsNeverCurrent() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QVERIFY(!StoreTestAccess::beforeIsCurrent(store));
        store.setRoll(rollOf(fixture.path(u"roll"_s), 1));
        store.select(0);
        fixture.jobs.waitForIdle();  // the after view renders no before image
        QVERIFY(store.before().isNull());
        QVERIFY(!StoreTestAccess::beforeIsCurrent(store));
    }

    // Each coordinate is held to 0...1, so (1.3, -0.2) becomes (1, 0). The number goes up by one
    // with each call.
    void panRequestsAreClampedAndNumbered() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QCOMPARE(store.panRequest(), std::nullopt);
        store.pan(QPointF(1.3, -0.2));
        QCOMPARE(store.panRequest(), std::optional(PanRequest{QPointF(1, 0), 1}));
        // The same point again: only the number, now 2, makes this request differ from the last,
        // so a repeated pan can still be told from one already handled.
        store.pan(QPointF(1.3, -0.2));
        QCOMPARE(store.panRequest(), std::optional(PanRequest{QPointF(1, 0), 2}));
        store.pan(QPointF(0.25, 0.75));
        QCOMPARE(store.panRequest(), std::optional(PanRequest{QPointF(0.25, 0.75), 3}));
    }

    // A render is due when the zoom goes from none to a factor or back, not when one factor
    // replaces another: 2.0 makes it one, 3.0 leaves it at one, and no zoom makes it two.
    void settingTheZoom() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        store.setZoom(2.0);
        QCOMPARE(store.renders, 1);
        QCOMPARE(store.zoomMagnification(), 2.0);
        // Set between two factors to show that the anchor outlives a change of factor and goes
        // only with the zoom itself.
        store.setZoomAnchor(ZoomAnchor{2, QPointF(0.5, 0.5), QPointF(10, 10)});
        store.setZoom(3.0);
        QCOMPARE(store.renders, 1);
        QCOMPARE(store.zoomMagnification(), 3.0);
        QVERIFY(store.zoomAnchor());
        store.setZoom(std::nullopt);
        QCOMPARE(store.renders, 2);
        QCOMPARE(store.zoomAnchor(), std::nullopt);
        // No zoom set over no zoom changes nothing, so the count stays at two.
        store.setZoom(std::nullopt);
        QCOMPARE(store.renders, 2);
    }
};

#include "support/TestMain.h"
TEST_MAIN(BeforeViewTest)
#include "BeforeViewTest.moc"
