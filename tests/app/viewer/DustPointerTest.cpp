// The dust pointer: what a press means, clicks and strokes, the clone
// source, moving and resizing the selected spot, thresholds that follow the
// zoom, and the heal cursor over the fitted picture.
#include <QEnterEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QTest>

#include "DustSetup.h"

using namespace Qt::StringLiterals;
using Kind = PointerFeed::Event::Kind;

class DustPointerTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void aClickAddsASpot() {
        DustSetup setup;
        setup.gesture(DustSetup::at(0.5, 0.25), {});
        QCOMPARE(setup.spots().size(), 1u);
        QCOMPARE(setup.spots()[0].x, 0.5f);
        QCOMPARE(setup.spots()[0].y, 0.25f);
        QVERIFY(setup.spots()[0].fill);
        QVERIFY(!setup.pointer().drag().has_value());
        QVERIFY(!setup.pointer().pressed().has_value());
    }

    // A click within a mark's ring heals that mark; of two, the nearer.
    void aClickInsideARingHealsTheNearerMark_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<float>("healed");
        QTest::newRow("nearer the first") << 0.504 << 0.5f;
        QTest::newRow("nearer the second") << 0.516 << 0.52f;
    }

    void aClickInsideARingHealsTheNearerMark() {
        QFETCH(double, x);
        QFETCH(float, healed);
        DustSetup setup;
        // 3 points across each, so both rings reach 8 points.
        setup.store.setDustCandidates(
            {{0.5f, 0.5f, 0.01f, 1, std::nullopt}, {0.52f, 0.5f, 0.01f, 1, std::nullopt}});
        setup.gesture(DustSetup::at(x, 0.5), {});
        QCOMPARE(setup.spots().size(), 1u);
        QCOMPARE(setup.spots()[0].x, healed);
        QCOMPARE(setup.store.dustCandidates().size(), 1u);
        QVERIFY(setup.store.dustCandidates()[0].x != healed);
    }

    void aCtrlOrAltPressSetsTheCloneSource_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl") << int(Qt::ControlModifier);
        QTest::newRow("Alt") << int(Qt::AltModifier);
    }

    void aCtrlOrAltPressSetsTheCloneSource() {
        QFETCH(int, modifiers);
        DustSetup setup;
        setup.gesture(DustSetup::at(0.2, 0.4), {DustSetup::at(0.2, 0.4), DustSetup::at(0.25, 0.4)},
                      Qt::KeyboardModifiers(modifiers));
        QVERIFY(setup.spots().empty());
        QCOMPARE(setup.store.dustTool(), DustTool::clone);
        QVERIFY(setup.store.cloneSource().has_value());
        QCOMPARE(setup.store.cloneSource()->x, 0.25f);
        QCOMPARE(setup.store.cloneSource()->y, 0.4f);
    }

    // A stroke shorter than 4 ÷ zoom in all is a click at the press; points
    // closer than 2 ÷ zoom to the last are dropped. Both halve at zoom 2.
    void clicksAndStrokes_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("stroke");
        QTest::newRow("zoom 1, 3.5 points") << 1.0 << 3.5 << false;
        QTest::newRow("zoom 1, 4.5 points") << 1.0 << 4.5 << true;
        QTest::newRow("zoom 2, 1.75 points") << 2.0 << 1.75 << false;
        QTest::newRow("zoom 2, 2.25 points") << 2.0 << 2.25 << true;
    }

    void clicksAndStrokes() {
        QFETCH(double, zoom);
        QFETCH(double, step);
        QFETCH(bool, stroke);
        DustSetup setup(zoom);
        const QPointF press = DustSetup::at(0.5, 0.5);
        setup.feed.send({Kind::down, press});
        setup.feed.send({Kind::drag, press});
        setup.feed.send({Kind::drag, press + QPointF(step, 0)});
        const auto* paint = std::get_if<DustDrag::Paint>(&*setup.pointer().drag());
        QVERIFY(paint);
        QCOMPARE(paint->points.size(), 2u);
        setup.feed.send({Kind::up, press + QPointF(step, 0)});
        QCOMPARE(setup.spots().size(), 1u);
        QCOMPARE(setup.spots()[0].x, 0.5f);
        // The store keeps a stroke's points a quarter brush apart: a short
        // stroke still has its path.
        QCOMPARE(setup.spots()[0].path.empty(), !stroke);
    }

    void strokePointsTooCloseAreDropped_data() {
        QTest::addColumn<double>("zoom");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }

    void strokePointsTooCloseAreDropped() {
        QFETCH(double, zoom);
        DustSetup setup(zoom);
        const QPointF press(100, 100);
        setup.feed.send({Kind::down, press});
        for (double x : {0.0, 1.5, 2.5, 3.5, 4.6, 8.0})
            setup.feed.send({Kind::drag, press + QPointF(x / zoom, 0)});
        const auto* paint = std::get_if<DustDrag::Paint>(&*setup.pointer().drag());
        QVERIFY(paint);
        std::vector<double> kept;
        for (const QPointF& point : paint->points)
            kept.push_back((point.x() - press.x()) * zoom);
        QCOMPARE(kept.size(), 4u);
        QCOMPARE(kept[1], 2.5);
        QCOMPARE(kept[2], 4.6);
        QCOMPARE(kept[3], 8.0);
        setup.feed.send({Kind::up, press + QPointF(8 / zoom, 0)});
        QCOMPARE(setup.spots().size(), 1u);
    }

    // A press on a spot selects it; a move under 3 ÷ zoom changes nothing
    // else, a longer one moves it.
    void aPressOnASpotSelectsAndMovesIt_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("dx");
        QTest::addColumn<bool>("moved");
        QTest::newRow("zoom 1, 2.5") << 1.0 << 2.5 << false;
        QTest::newRow("zoom 1, 30") << 1.0 << 30.0 << true;
        QTest::newRow("zoom 2, 1.25") << 2.0 << 1.25 << false;
        QTest::newRow("zoom 2, 1.75") << 2.0 << 1.75 << true;
    }

    void aPressOnASpotSelectsAndMovesIt() {
        QFETCH(double, zoom);
        QFETCH(double, dx);
        QFETCH(bool, moved);
        DustSetup setup(zoom);
        setup.setSpots({dustSpot(0.2f, 0.2f, 10), dustSpot(0.5f, 0.5f, 10)});
        const QPointF press = DustSetup::at(0.5, 0.5);
        setup.gesture(press, {press, press + QPointF(dx, 0)});
        QCOMPARE(setup.store.selectedSpot(), std::optional<int>(1));
        QCOMPARE(setup.spots().size(), 2u);
        if (moved)
            QCOMPARE(setup.spots()[1].x, static_cast<float>(0.5 + dx / 300));
        else
            QCOMPARE(setup.spots()[1].x, 0.5f);
        QCOMPARE(setup.spots()[0].x, 0.2f);
    }

    // With a spot selected, a press within 8 ÷ zoom of its handle resizes it
    // even over another spot; the resize is an undo step of its own.
    void theHandleWinsOverAnotherSpot() {
        DustSetup setup(2);
        // 30 pixels: 15 points; the handle is at (165, 100).
        setup.setSpots({dustSpot(0.5f, 0.5f, 30), dustSpot(0.55f, 0.5f, 10)});
        setup.store.setSelectedSpot(0);
        const QPointF handle(165, 100);
        // Past the handle's reach the other spot is pressed.
        setup.gesture(handle + QPointF(0, 4.5), {});
        QCOMPARE(setup.store.selectedSpot(), std::optional<int>(1));
        setup.store.setSelectedSpot(0);
        const int steps = setup.editing.undo.undoCount();
        setup.feed.send({Kind::down, handle + QPointF(0, 3.5)});
        setup.feed.send({Kind::drag, handle + QPointF(0, 3.5)});
        QVERIFY(std::holds_alternative<DustDrag::Resize>(*setup.pointer().drag()));
        setup.feed.send({Kind::drag, QPointF(180, 100)});
        QCOMPARE(std::get<DustDrag::Resize>(*setup.pointer().drag()).radius, 30.0);
        setup.feed.send({Kind::up, QPointF(180, 100)});
        QCOMPARE(setup.store.selectedSpot(), std::optional<int>(0));
        QCOMPARE(setup.spots()[0].radius * 600, 60.0f);
        QCOMPARE(setup.spots()[1].radius * 600, 10.0f);
        QCOMPARE(setup.editing.undo.undoCount(), steps + 1);
    }

    // A bare click inside the selected spot's source ring moves the source
    // there.
    void aClickOnTheSourceMovesIt() {
        DustSetup setup;
        CorvelCore::Spot spot = dustSpot(0.5f, 0.5f, 10);
        spot.source = CorvelCore::Point{0.2f, 0.5f};
        setup.setSpots({spot});
        setup.store.setSelectedSpot(0);
        setup.gesture(DustSetup::at(0.21, 0.5), {});
        QVERIFY(setup.spots()[0].source.has_value());
        QCOMPARE(setup.spots()[0].source->x, 0.21f);
    }

    // Over the fitted picture the layer takes the pointer itself: it pushes
    // the invisible cursor once, pops only what it pushed, and a press and
    // release there adds a spot.
    void theFittedPictureTakesThePointerItself() {
        DustSetup setup(1, false);
        // Someone else's cursor, under whatever the layer pushes.
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        setup.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setup.host));
        DustPointer& pointer = setup.pointer();
        QCOMPARE(pointer.geometry(), QRect(0, 0, 300, 200));

        QEnterEvent enter(QPointF(30, 40), QPointF(30, 40), QPointF(30, 40));
        QCoreApplication::sendEvent(&pointer, &enter);
        QVERIFY(pointer.crosshair());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        const auto send = [&pointer](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, at, pointer.mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(&pointer, &event);
        };
        send(QEvent::MouseMove, QPointF(40, 40), Qt::NoButton);
        QCOMPARE(setup.store.dustPointer(), std::optional<QPointF>(QPointF(40, 40)));
        send(QEvent::MouseButtonPress, QPointF(150, 50), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(150, 50), Qt::NoButton);
        QCOMPARE(setup.spots().size(), 1u);
        QCOMPARE(setup.spots()[0].y, 0.25f);
        // A drag paints a stroke.
        send(QEvent::MouseButtonPress, QPointF(50, 150), Qt::LeftButton);
        send(QEvent::MouseMove, QPointF(60, 150), Qt::LeftButton);
        send(QEvent::MouseMove, QPointF(80, 150), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(80, 150), Qt::NoButton);
        QCOMPARE(setup.spots().size(), 2u);
        QCOMPARE(setup.spots()[1].path.size(), 3u);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&pointer, &leave);
        QVERIFY(!pointer.crosshair());
        QVERIFY(!setup.store.dustPointer().has_value());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QCoreApplication::sendEvent(&pointer, &leave);
        pointer.hide();
        delete setup.overlay;
        setup.overlay = nullptr;
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

#include "support/TestMain.h"
TEST_MAIN(DustPointerTest)
#include "DustPointerTest.moc"
