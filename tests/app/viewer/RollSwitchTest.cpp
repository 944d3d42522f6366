// What the viewer shows while another roll's scan opens: nothing of the
// roll left (its picture, its before image), only the window's colour and
// the progress badge, until the new roll's frame is rendered.
#include <QTest>

#include "app/document/RollStore.h"
#include "app/viewer/PictureView.h"
#include "app/viewer/ViewerView.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// How many pixels of the image lie within a few levels of the grey.
int pixelsNear(const QImage& image, int grey) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - grey) <= 4 && std::abs(c.green() - grey) <= 4 && std::abs(c.blue() - grey) <= 4)
                ++count;
        }
    return count;
}

}  // namespace

class RollSwitchTest : public QObject {
    Q_OBJECT

  private slots:
    void anotherRollShowsNothingOfTheRollLeftWhileItsScanOpens_data() {
        QTest::addColumn<bool>("split");
        QTest::newRow("after") << false;
        QTest::newRow("split, with the before image") << true;
    }
    void anotherRollShowsNothingOfTheRollLeftWhileItsScanOpens() {
        QFETCH(bool, split);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString sheet = fixture.makeRoll(u"sheet"_s, {u"sheet.tif"_s});
        const QString next = fixture.makeRoll(u"next"_s, {u"raw.tif"_s});
        // A 154-megapixel sheet, rendered bright.
        fixture.engine.setScan(sheet + u"/sheet.tif"_s, FakeImageEngine::ScanSpec{15200, 10130});
        if (split)
            store.setViewMode(ViewMode::split);
        ViewerView viewer(store);
        viewer.resize(900, 650);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));

        store.openFolder(sheet);
        fixture.jobs.waitForIdle();
        store.update([](CorvelCore::ConversionSettings& settings) { settings.exposure = 1.0f; });
        fixture.jobs.waitForIdle();
        const int sheetGrey = FakeImageEngine::fillFor(1.0f);
        QCOMPARE(viewer.content(), ViewerView::Content::picture);
        QWidget* area = viewer.findChild<QWidget*>(u"imageArea"_s);
        QVERIFY(pixelsNear(area->grab().toImage(), sheetGrey) > 10000);
        QCOMPARE(store.before().isNull(), !split);

        // The next roll's scan takes its time to open.
        fixture.engine.openLatch().hold();
        store.openFolder(next);
        QTRY_VERIFY(store.roll() && store.roll()->folder().endsWith(u"/next"_s));
        QVERIFY(fixture.engine.openLatch().waitForWaiting(1));
        QCoreApplication::processEvents();
        QVERIFY(store.loading());
        QVERIFY(store.after().isNull());
        QVERIFY(store.before().isNull());
        QVERIFY(store.histogram().empty());
        QCOMPARE(viewer.content(), ViewerView::Content::nothing);
        QVERIFY(!viewer.picture()->isVisible());
        QVERIFY(viewer.findChild<QWidget*>(u"loading"_s)->isVisible());
        const QImage opening = area->grab().toImage();
        QCOMPARE(pixelsNear(opening, sheetGrey), 0);

        // Then the new roll's own picture.
        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
        QCOMPARE(viewer.content(), ViewerView::Content::picture);
        QVERIFY(!viewer.picture()->shownAfter().isNull());
        // (Its badges and split knob are white; the picture itself is the
        // new roll's grey.)
        QVERIFY(pixelsNear(area->grab().toImage(), FakeImageEngine::fillFor(0.0f)) > 10000);
        const QImage& picture = viewer.picture()->shownAfter();
        QCOMPARE(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)).red(),
                 int(FakeImageEngine::fillFor(0.0f)));
    }

    // Within a roll the frame left stays under the progress badge until the
    // next one is rendered, so stepping through a roll doesn't flash.
    void anotherFrameOfTheRollKeepsThePictureUntilItsOwn() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString roll = fixture.makeRoll(u"roll"_s, {u"a.tif"_s, u"b.tif"_s});
        fixture.engine.setScan(roll + u"/b.tif"_s, FakeImageEngine::ScanSpec{400, 300});
        ViewerView viewer(store);
        viewer.resize(900, 650);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        store.openFolder(roll);
        fixture.jobs.waitForIdle();
        const QImage shown = store.after();
        QVERIFY(!shown.isNull());
        fixture.engine.openLatch().hold();
        store.step(+1);
        QVERIFY(fixture.engine.openLatch().waitForWaiting(1));
        QCOMPARE(store.after().cacheKey(), shown.cacheKey());
        QCOMPARE(viewer.content(), ViewerView::Content::picture);
        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
        QVERIFY(store.after().cacheKey() != shown.cacheKey());
    }
};

#include "support/TestMain.h"
TEST_MAIN(RollSwitchTest)
#include "RollSwitchTest.moc"
