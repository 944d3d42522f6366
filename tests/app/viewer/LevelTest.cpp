// The level line: a drag of at least 2 px straightens once along the line,
// a shorter press does nothing, the layer takes drags meant for the crop
// box, and the crosshair is put up once per hover entry and goes with the
// tool.
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <numbers>

#include "app/document/RollStore.h"
#include "app/viewer/CropOverlay.h"
#include "app/viewer/LevelLine.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

void sendToLevel(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void dragOnLevel(QWidget* widget, QPointF from, QPointF to) {
    sendToLevel(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendToLevel(widget, QEvent::MouseMove, to, Qt::LeftButton);
    sendToLevel(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void enter(QWidget* widget) {
    QEnterEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), widget->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// A store showing a decoded frame in crop mode with the level tool armed,
// and the crop overlay over a 400 × 300 picture.
struct Levelling {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    std::unique_ptr<CropOverlay> overlay;
    Levelling() {
        store.openFolder(fixture.makeRoll(u"film"_s, {u"a.tif"_s}));
        fixture.jobs.waitForIdle();
        store.setInspectorTab(2);
        fixture.jobs.waitForIdle();
        store.setCropBox(CorvelCore::CropRect{0.2f, 0.2f, 0.8f, 0.8f});
        overlay = std::make_unique<CropOverlay>(store);
        overlay->resize(400, 300);
        overlay->show();
        store.setLevelTool(true);
    }
    ~Levelling() {
        overlay.reset();
        fixture.jobs.waitForIdle();
    }
    float straighten() const { return store.frame()->settings().straighten; }
};

}  // namespace

class LevelTest : public QObject {
    Q_OBJECT

  private slots:
    void aPressUnder2PxDoesNothing() {
        Levelling level;
        LevelLine* layer = level.overlay->levelLine();
        QVERIFY(layer);
        QCOMPARE(layer->geometry(), level.overlay->rect());
        dragOnLevel(layer, {100, 100}, {101, 100.5});
        QVERIFY(level.store.levelTool());
        QCOMPARE(level.straighten(), 0.0f);
        QVERIFY(!layer->line());
    }

    void a2PxDragStraightensOnceAlongTheLine() {
        Levelling level;
        QSignalSpy ended(&level.store, &RollStore::levelToolChanged);
        dragOnLevel(level.overlay->levelLine(), {100, 100}, {102, 100});
        // The store got the line: it ended the tool, and a line this short
        // turns nothing.
        QCOMPARE(ended.count(), 1);
        QVERIFY(!level.store.levelTool());
        QCOMPARE(level.straighten(), 0.0f);
        QVERIFY(!level.overlay->levelLine());
    }

    void aLongerLineTurnsThePictureByItsAngleOnce() {
        Levelling level;
        LevelLine* layer = level.overlay->levelLine();
        // Over the crop box: the line, not a move of the box.
        sendToLevel(layer, QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton);
        sendToLevel(layer, QEvent::MouseMove, {165, 151.5}, Qt::LeftButton);
        sendToLevel(layer, QEvent::MouseMove, {180, 153}, Qt::LeftButton);
        QVERIFY(layer->line());
        QCOMPARE(layer->line()->first, QPointF(150, 150));
        QCOMPARE(layer->line()->second, QPointF(180, 153));
        const CorvelCore::CropRect box = level.overlay->shownBox();
        QCOMPARE(box.x0, 0.2f);
        QCOMPARE(box.x1, 0.8f);
        sendToLevel(layer, QEvent::MouseButtonRelease, {180, 153}, Qt::NoButton);
        const double angle = std::atan2(3.0, 30.0) * 180 / std::numbers::pi;
        QCOMPARE(level.straighten(), static_cast<float>(-angle));
        QVERIFY(!level.store.levelTool());
    }

    void theCrosshairIsSetOncePerEntryAndGoesWithTheTool() {
        Levelling level;
        LevelLine* layer = level.overlay->levelLine();
        enter(layer);
        enter(layer);
        QCOMPARE(layer->crosshairsShown(), 1);
        QCOMPARE(layer->cursor().shape(), Qt::CrossCursor);
        leave(layer);
        QVERIFY(!layer->crosshair());
        QCOMPARE(layer->cursor().shape(), Qt::ArrowCursor);
        enter(layer);
        QCOMPARE(layer->crosshairsShown(), 2);
        QVERIFY(layer->crosshair());

        // The tool ends while the pointer rests on the picture.
        QPointer<LevelLine> gone(layer);
        level.store.setLevelTool(false);
        QVERIFY(!level.overlay->levelLine());
        QVERIFY(!layer->crosshair());
        QVERIFY(layer->isHidden());
        QCOMPARE(level.overlay->cursor().shape(), Qt::ArrowCursor);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }
};

#include "support/TestMain.h"
TEST_MAIN(LevelTest)
#include "LevelTest.moc"
