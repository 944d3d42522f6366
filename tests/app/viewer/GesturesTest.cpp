// The viewer's zoom and pan gestures, driven with constructed events on a
// window at scale 2: wheel and trackpad zoom factors, pinches from the fitted
// picture and their anchors, crop mode, Space and drag panning of the zoomed
// picture, double clicks, the eyedropper's click, and a window losing
// activation mid-drag.
#include <QApplication>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "app/document/RollStore.h"
#include "app/viewer/ViewerGestures.h"
#include "app/viewer/ZoomScrollView.h"
#include "support/StoreFixture.h"

namespace {

// The bound is inclusive and absolute, not relative to the values. A NaN on either side compares
// false and so fails the check.
bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// One point serves as both the local and the global position, so a test can't tell which of the
// two was read. The phase defaults to none, as for an ordinary wheel; trackpad scrolls pass
// theirs.
QWheelEvent wheel(QPointF at, QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers = {},
                  Qt::ScrollPhase phase = Qt::NoScrollPhase, bool inverted = false) {
    return QWheelEvent(at, at, pixels, angle, Qt::NoButton, modifiers, phase, inverted);
}

QWheelEvent notches(QPointF at, double lines, Qt::KeyboardModifiers modifiers = {}) {
    return wheel(at, {}, QPoint(0, int(lines * 120)), modifiers);
}

// The 2 is the number of fingers. For a zoom the value is the step's change in scale, so 0.5 means
// half as large again; the smart zoom tests pass 0.
QNativeGestureEvent gesture(Qt::NativeGestureType type, QPointF at, double value) {
    return QNativeGestureEvent(type, QPointingDevice::primaryPointingDevice(), 2, at, at, at, value, QPointF());
}

// "button" is the one that caused the event and "buttons" those still down after it. A press has
// Left in both, a drag's move has NoButton and Left, and a release has Left and NoButton.
QMouseEvent mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    return QMouseEvent(type, at, at, button, buttons, Qt::NoModifier);
}

// A key event carries no position, so whether Space falls on the picture depends on where the
// cursor is, which zoomIn and the tests set.
QKeyEvent key(QEvent::Type type, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
    return QKeyEvent(type, Qt::Key_Space, modifiers, QStringLiteral(" "), repeat);
}

// A window of 1100 × 900 points whose image area (the gestures) is the
// 1036 × 836 at its top left, over a store whose picture is 6000 × 4000
// pixels. `zoomIn` adds the zoomed view over the area.
struct Scene {
    Scene() : store(fixture.store()) {
        QImage picture(6000, 4000, QImage::Format_Grayscale8);
        picture.fill(128);
        store.setAfter(picture);
        window.resize(1100, 900);
        // The window owns the gestures as a child widget, so the raw pointer needs no delete.
        gestures = new ViewerGestures(store, &window);
        gestures->setGeometry(0, 0, 1036, 836);
        window.show();
        window.activateWindow();
        // Kept in a field because a failing QVERIFY here would only leave the constructor and let
        // the test go on. That is why the tests check it first.
        ready = QTest::qWaitForWindowActive(&window);
    }

    // Lets a test pass an event built in the call itself. The event lives only until the call
    // ends. The result tells whether the gestures took the event or let it pass.
    bool handle(QEvent&& event) { return gestures->handle(&event); }
    bool handle(QEvent& event) { return gestures->handle(&event); }

    // The zoomed view of a 3000 × 2000-point document at magnification 1,
    // the pointer resting at the area's centre.
    ZoomScrollView& zoomIn() {
        scroll = new ZoomScrollView(&window);
        scroll->setGeometry(0, 0, 1036, 836);
        // At scale 2 these 3000 × 2000 points are the picture's 6000 × 4000 pixels, so
        // magnification 1 shows one image pixel per screen pixel.
        scroll->setDocumentSize(QSizeF(3000, 2000));
        scroll->setDragPans(true);
        // These two callbacks carry the view's changes back to the store: nullopt stands for the
        // fitted picture, a number for a magnification.
        scroll->onFit = [this] { store.setZoom(std::nullopt); };
        scroll->onMagnify = [this](double m) { store.setZoom(m); };
        scroll->show();
        store.setZoom(1.0);
        // Leaves room to move on every side. The origin can reach 3000 − 1036 = 1964 across and
        // 2000 − 836 = 1164 down, so a drag of 100 by 50 isn't cut off at an edge.
        scroll->scrollTo(QPointF(1000, 600));
        // The Space tests depend on this: with the real cursor elsewhere, the key wouldn't count
        // as pressed over the picture.
        QCursor::setPos(window.mapToGlobal(centre.toPoint()));
        return *scroll;
    }

    // The order of these fields matters. The fixture comes before the store reference because the
    // constructor takes the store from it, and before the window so that the window and its
    // gestures are destroyed while the store still exists.
    StoreFixture fixture;
    RollStore& store;
    QWidget window;
    ViewerGestures* gestures = nullptr;
    ZoomScrollView* scroll = nullptr;
    bool ready = false;
    // Half of the image area's 1036 × 836, not the middle of the window.
    const QPointF centre{518, 418};
};

}  // namespace

class GesturesTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test finds this by its _data suffix and runs the test below once for each row.
    void scrollEventsGiveZoomFactors_data() {
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<double>("factor");  // 0: none
        QTest::newRow("one notch") << QPoint() << QPoint(0, 120) << 0 << false << 1.2;
        // Each notch multiplies by 1.2, so three give 1.2³ = 1.728. Five would give about 2.49 and
        // are held at 2; five back would give about 0.40 and are held at 0.5.
        QTest::newRow("three notches") << QPoint() << QPoint(0, 360) << 0 << false << 1.728;
        QTest::newRow("five notches, clamped") << QPoint() << QPoint(0, 600) << 0 << false << 2.0;
        QTest::newRow("five back, clamped") << QPoint() << QPoint(0, -600) << 0 << false << 0.5;
        // Pixels win over the angle, which alone would give 1.2. The factor is e^(50 × 0.004) =
        // e^0.2, and an inverted scroll turns it into its reciprocal.
        QTest::newRow("precise 50") << QPoint(0, 50) << QPoint(0, 120) << 0 << false << 1.2214027581601699;
        QTest::newRow("precise 50, natural") << QPoint(0, 50) << QPoint(0, 120) << 0 << true
                                             << 1 / 1.2214027581601699;
        QTest::newRow("mostly horizontal") << QPoint() << QPoint(240, 120) << 0 << false << 0.0;
        // A tie counts as horizontal: the vertical part must be strictly larger to zoom.
        QTest::newRow("as much across as down") << QPoint() << QPoint(120, 120) << 0 << false << 0.0;
        // With Alt held the wheel's movement arrives on the horizontal axis, so x = 120 is read as
        // one vertical notch.
        QTest::newRow("Alt turns it back to vertical") << QPoint() << QPoint(120, 0) << int(Qt::AltModifier) << false
                                                       << 1.2;
    }
    void scrollEventsGiveZoomFactors() {
        QFETCH(QPoint, pixels);
        QFETCH(QPoint, angle);
        QFETCH(int, modifiers);
        QFETCH(bool, inverted);
        QFETCH(double, factor);
        const QWheelEvent event = wheel({}, pixels, angle, Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase,
                                        inverted);
        const std::optional<double> got = ViewerGestures::zoomFactor(event);
        if (factor == 0) {
            QVERIFY(!got);
        } else {
            // Must come before the comparison, which dereferences the value.
            QVERIFY(got);
            // Seventeen digits are enough to show a double exactly, so a failure reveals even a
            // tiny difference.
            QVERIFY2(near(*got, factor, 1e-12), qPrintable(QString::number(*got, 'g', 17)));
        }
    }

    void aPinchOverTheFittedPictureAnchorsTheZoom() {
        Scene scene;
        QVERIFY(scene.ready);
        // The numbers below hold only at scale 2. QT_SCALE_FACTOR multiplies the screen's own
        // scale, so a high-density display fails here rather than in the sums that follow.
        QCOMPARE(scene.window.windowHandle()->devicePixelRatio(), 2.0);
        CorvelCore::ScanInfo info{};
        info.width = 6000;
        info.height = 4000;
        scene.store.setInfo(info);
        // A zoom step of 0.5 becomes the factor 1 + 0.5 = 1.5 on the fitted picture.
        QVERIFY(scene.handle(gesture(Qt::ZoomNativeGesture, scene.centre, 0.5)));
        const std::optional<ZoomAnchor> anchor = scene.store.zoomAnchor();
        QVERIFY(anchor);
        QCOMPARE(anchor->factor, 1.5);
        // Both anchor points are fractions, one of the picture and one of the image area. The
        // area's centre lies on the picture's centre, so both are one half.
        QCOMPARE(anchor->image, QPointF(0.5, 0.5));
        QCOMPARE(anchor->view, QPointF(0.5, 0.5));
        // The visible part, as fractions of the picture. The fitted 1000 × 666.67 points grow to
        // 1500 × 1000, so the area shows 1036 / 1500 = 0.6907 across and 836 / 1000 = 0.836 down,
        // with the rest split evenly on both sides.
        const QRectF visible = scene.store.zoomVisible();
        QVERIFY(near(visible.x(), 0.1547, 1e-4));
        QVERIFY(near(visible.y(), 0.0820, 1e-4));
        QVERIFY(near(visible.width(), 0.6907, 1e-4));
        QVERIFY(near(visible.height(), 0.8360, 1e-4));
        // The fitted picture is 1000 points, 2000 pixels at scale 2, of 6000.
        QVERIFY(scene.store.zoom());
        QVERIFY(near(*scene.store.zoom(), 2000.0 / 6000 * 1.5, 1e-12));
    }

    void stepsBeforeTheZoomedViewIsShownAccumulate() {
        Scene scene;
        QVERIFY(scene.ready);
        // A pinch out of the fitted picture does nothing.
        QVERIFY(scene.handle(gesture(Qt::ZoomNativeGesture, scene.centre, -0.2)));
        QVERIFY(!scene.store.zoom());
        QVERIFY(scene.handle(gesture(Qt::ZoomNativeGesture, scene.centre, 0.25)));
        // Steps multiply rather than add: 1.25 × 1.2 = 1.5, where adding would give 1.45. No
        // zoomed view exists in this scene, so the anchor carries the running factor.
        QVERIFY(scene.handle(gesture(Qt::ZoomNativeGesture, scene.centre, 0.2)));
        QVERIFY(scene.store.zoomAnchor());
        QVERIFY(near(scene.store.zoomAnchor()->factor, 1.5, 1e-12));
        // A wheel notch joins in too.
        QVERIFY(scene.handle(notches(scene.centre, 1)));
        QVERIFY(near(scene.store.zoomAnchor()->factor, 1.8, 1e-12));
        // 1.8 × 0.5 = 0.9 falls below the fitted size, so the zoom and its anchor are both
        // dropped.
        QVERIFY(scene.handle(gesture(Qt::ZoomNativeGesture, scene.centre, -0.5)));
        QVERIFY(!scene.store.zoom());
        QVERIFY(!scene.store.zoomAnchor());
    }

    void scrollsZoomOnlyWhereAndWhenTheyMay() {
        Scene scene;
        QVERIFY(scene.ready);
        // Inside the 1100 × 900 window but beyond the 1036 × 836 image area.
        const QPointF outside(1070, 880);
        // Mostly horizontal inside: swallowed, nothing zooms.
        QVERIFY(scene.handle(wheel(scene.centre, {}, QPoint(240, 120))));
        QVERIFY(!scene.store.zoom());
        // Alt-scroll and scrolls outside the area pass.
        QVERIFY(!scene.handle(notches(scene.centre, 1, Qt::AltModifier)));
        QVERIFY(!scene.handle(notches(outside, 1)));
        QVERIFY(!scene.handle(gesture(Qt::ZoomNativeGesture, outside, 0.5)));
        // A trackpad scroll begun outside passes even once it moves inside,
        // momentum included.
        QVERIFY(!scene.handle(wheel(outside, QPoint(0, 10), {}, {}, Qt::ScrollBegin)));
        // The pointer is over the picture by now, but the place where the scroll began decides for
        // all of it.
        QVERIFY(!scene.handle(wheel(scene.centre, QPoint(0, 10), {}, {}, Qt::ScrollUpdate)));
        QVERIFY(!scene.handle(wheel(scene.centre, QPoint(0, 10), {}, {}, Qt::ScrollMomentum)));
        QVERIFY(!scene.store.zoom());
        // One begun inside zooms through its changes and swallows its
        // momentum.
        QVERIFY(scene.handle(wheel(scene.centre, QPoint(0, 50), {}, {}, Qt::ScrollBegin)));
        QVERIFY(scene.gestures->scrollZooms());
        QVERIFY(scene.store.zoomAnchor());
        QVERIFY(near(scene.store.zoomAnchor()->factor, 1.2214027581601699, 1e-12));
        QVERIFY(scene.handle(wheel(scene.centre, QPoint(0, 0), {}, {}, Qt::ScrollMomentum)));

        // Crop mode: pinches and smart zoom are swallowed, scrolls pass,
        // nothing zooms.
        Scene crop;
        // This scene has a store of its own, so crop mode doesn't reach the first one. Its window
        // also takes the activation from the first scene, which isn't used after this.
        QVERIFY(crop.ready);
        crop.store.setCropMode(true);
        QVERIFY(crop.handle(gesture(Qt::ZoomNativeGesture, crop.centre, 0.5)));
        QVERIFY(crop.handle(gesture(Qt::SmartZoomNativeGesture, crop.centre, 0)));
        QVERIFY(!crop.handle(notches(crop.centre, 1)));
        QVERIFY(!crop.handle(wheel(crop.centre, QPoint(0, 50), {}, {}, Qt::ScrollBegin)));
        QVERIFY(!crop.store.zoom());
    }

    void smartZoomGoesTo100AndBack() {
        Scene scene;
        QVERIFY(scene.ready);
        QVERIFY(scene.handle(gesture(Qt::SmartZoomNativeGesture, scene.centre, 0)));
        QCOMPARE(scene.store.zoom(), std::optional<double>(1.0));
        // The scene doesn't build a zoomed view when the store's zoom changes, so the test puts
        // one up before the second gesture.
        ZoomScrollView& scroll = scene.zoomIn();
        QVERIFY(scene.handle(gesture(Qt::SmartZoomNativeGesture, scene.centre, 0)));
        QVERIFY(!scene.store.zoom());
        Q_UNUSED(scroll);
    }

    void theWheelZoomsTheZoomedPictureAboutThePointer() {
        Scene scene;
        QVERIFY(scene.ready);
        ZoomScrollView& scroll = scene.zoomIn();
        // Away from the centre on purpose: zooming about the centre instead of the pointer would
        // fail the checks below.
        const QPointF pointer(300, 200);
        const QPointF under = scroll.documentPoint(pointer);
        QVERIFY(scene.handle(notches(pointer, 1)));
        QVERIFY(near(scroll.magnification(), 1.2, 1e-12));
        QCOMPARE(scene.store.zoom(), std::optional<double>(scroll.magnification()));
        // The pointer starts over 1000 + 300 = 1300 across. At 1.2 the view spans fewer document
        // points, so its left edge has to move to 1300 − 300 / 1.2 = 1050 to keep that point in
        // place.
        QVERIFY(near(scroll.documentPoint(pointer).x(), under.x(), 0.01));
        QVERIFY(near(scroll.documentPoint(pointer).y(), under.y(), 0.01));
    }

    void spaceIsTakenOnlyOverThePictureAndNotWhileTyping() {
        Scene scene;
        QVERIFY(scene.ready);
        scene.zoomIn();
        QVERIFY(scene.handle(key(QEvent::KeyPress)));
        QVERIFY(scene.gestures->spaceHeld());
        QCOMPARE(scene.gestures->hand(), ViewerGestures::Hand::open);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
        // Repeats are swallowed, also the window system's release halves.
        QVERIFY(scene.handle(key(QEvent::KeyRelease, {}, true)));
        QVERIFY(scene.handle(key(QEvent::KeyPress, {}, true)));
        QVERIFY(scene.gestures->spaceHeld());
        QVERIFY(scene.handle(key(QEvent::KeyRelease)));
        QVERIFY(!scene.gestures->spaceHeld());
        QCOMPARE(scene.gestures->hand(), ViewerGestures::Hand::none);
        QVERIFY(!QGuiApplication::overrideCursor());
        // A release without a press before it isn't the gestures' and passes on.
        QVERIFY(!scene.handle(key(QEvent::KeyRelease)));

        QVERIFY(!scene.handle(key(QEvent::KeyPress, Qt::ControlModifier)));
        // While live view is wanted the plain Space key is left to it. The callback is set back to
        // false so that the next refusal can come only from the text field.
        scene.gestures->liveViewWanted = [] { return true; };
        QVERIFY(!scene.handle(key(QEvent::KeyPress)));
        scene.gestures->liveViewWanted = [] { return false; };
        auto* field = new QLineEdit(&scene.window);
        // Placed to the right of the image area, so the field takes the focus without covering the
        // picture.
        field->setGeometry(1040, 10, 50, 20);
        field->show();
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QVERIFY(!scene.handle(key(QEvent::KeyPress)));
        // The same key is taken again once the focus is gone, which shows that the focus was the
        // reason for the refusal.
        field->clearFocus();
        QVERIFY(scene.handle(key(QEvent::KeyPress)));
        QVERIFY(scene.handle(key(QEvent::KeyRelease)));
        // Not over the picture: beside the area.
        QCursor::setPos(scene.window.mapToGlobal(QPoint(1070, 880)));
        QVERIFY(!scene.handle(key(QEvent::KeyPress)));
    }

    void dragsPanTheZoomedPicture() {
        Scene scene;
        QVERIFY(scene.ready);
        ZoomScrollView& scroll = scene.zoomIn();
        const QPointF start = scroll.origin();
        QVERIFY(scene.handle(mouse(QEvent::MouseButtonPress, scene.centre, Qt::LeftButton, Qt::LeftButton)));
        QCOMPARE(scene.gestures->hand(), ViewerGestures::Hand::closed);
        QVERIFY(scene.handle(
            mouse(QEvent::MouseMove, scene.centre + QPointF(100, 50), Qt::NoButton, Qt::LeftButton)));
        // The picture follows the pointer, so the origin moves the opposite way: from (1000, 600)
        // to (900, 550).
        QCOMPARE(scroll.origin(), start - QPointF(100, 50));
        QVERIFY(scene.handle(
            mouse(QEvent::MouseButtonRelease, scene.centre + QPointF(100, 50), Qt::LeftButton, Qt::NoButton)));
        QCOMPARE(scene.gestures->hand(), ViewerGestures::Hand::none);
        // The drag has already ended, so a second release isn't taken.
        QVERIFY(!scene.handle(mouse(QEvent::MouseButtonRelease, scene.centre, Qt::LeftButton, Qt::NoButton)));

        // With an overlay the press is the overlay's, unless Space is held.
        scroll.setDragPans(false);
        QVERIFY(!scene.handle(mouse(QEvent::MouseButtonPress, scene.centre, Qt::LeftButton, Qt::LeftButton)));
        QVERIFY(scene.handle(key(QEvent::KeyPress)));
        QVERIFY(scene.handle(mouse(QEvent::MouseButtonPress, scene.centre, Qt::LeftButton, Qt::LeftButton)));
        // Releasing Space mid-drag keeps the closed hand until the release.
        QVERIFY(scene.handle(key(QEvent::KeyRelease)));
        QCOMPARE(scene.gestures->hand(), ViewerGestures::Hand::closed);
        QVERIFY(scene.handle(mouse(QEvent::MouseButtonRelease, scene.centre, Qt::LeftButton, Qt::NoButton)));
        QCOMPARE(scene.gestures->hand(), ViewerGestures::Hand::none);

        // A view lying over the picture is not the picture.
        scroll.setDragPans(true);
        // Created after the zoomed view and under the same parent, so it is stacked above it. The
        // point (900, 80) lies within its 800 … 1000 by 10 … 160.
        auto* cover = new QWidget(&scene.window);
        cover->setGeometry(800, 10, 200, 150);
        cover->show();
        QVERIFY(!scene.gestures->overPhoto(QPointF(900, 80)));
        QVERIFY(!scene.handle(mouse(QEvent::MouseButtonPress, QPointF(900, 80), Qt::LeftButton, Qt::LeftButton)));
        QVERIFY(scene.gestures->overPhoto(scene.centre));
    }

    void aDoubleClickTogglesBetween100AndTheFit() {
        Scene scene;
        QVERIFY(scene.ready);
        ZoomScrollView& scroll = scene.zoomIn();
        // Starts between the fit, which is about 0.33 here, and 1.0, so the first double click has
        // to zoom in and the second to return to the fit.
        scroll.set(0.5, scene.centre);
        const QPointF under = scroll.documentPoint(scene.centre);
        QVERIFY(scene.handle(mouse(QEvent::MouseButtonDblClick, scene.centre, Qt::LeftButton, Qt::LeftButton)));
        QCOMPARE(scroll.magnification(), 1.0);
        QVERIFY(near(scroll.documentPoint(scene.centre).x(), under.x(), 0.01));
        QVERIFY(scene.handle(mouse(QEvent::MouseButtonDblClick, scene.centre, Qt::LeftButton, Qt::LeftButton)));
        QVERIFY(!scene.store.zoom());
    }

    void losingActivationMidSpaceDragClearsBoth() {
        Scene scene;
        QVERIFY(scene.ready);
        scene.zoomIn();
        QVERIFY(scene.handle(key(QEvent::KeyPress)));
        QVERIFY(scene.handle(mouse(QEvent::MouseButtonPress, scene.centre, Qt::LeftButton, Qt::LeftButton)));
        QVERIFY(scene.gestures->spaceHeld());
        QVERIFY(scene.gestures->dragging());
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The loss of activation arrives through the event loop, so this check waits. The ones
        // after it don't, because the drag and the cursor must be cleared together with Space.
        QTRY_VERIFY(!scene.gestures->spaceHeld());
        QVERIFY(!scene.gestures->dragging());
        QCOMPARE(scene.gestures->hand(), ViewerGestures::Hand::none);
        // The override cursor applies to the whole application, so one left behind would show a
        // hand over the other window too.
        QVERIFY(!QGuiApplication::overrideCursor());
        // The button comes up after the drag was dropped, so this late release must pass.
        QVERIFY(!scene.handle(mouse(QEvent::MouseButtonRelease, scene.centre, Qt::LeftButton, Qt::NoButton)));
    }

    void theEyedroppersClickPicksInsteadOfPanning() {
        Scene scene;
        QVERIFY(scene.ready);
        // Fitted: the picture spans x 18 … 1018 and y 84.67 … 751.33.
        scene.store.setEyedropper(true);
        // This point is in the image area but above the fitted picture, so the press passes and
        // the eyedropper stays armed.
        QVERIFY(!scene.handle(mouse(QEvent::MouseButtonPress, QPointF(518, 50), Qt::LeftButton, Qt::LeftButton)));
        QVERIFY(scene.store.eyedropper());
        // Picture points are fractions of the fitted picture: (268 − 18) / 1000 = 0.25 across and
        // (418 − 84.67) / 666.67 = 0.5 down.
        QCOMPARE(scene.gestures->photoPoint(QPointF(268, 418)), std::optional<QPointF>(QPointF(0.25, 0.5)));
        QVERIFY(scene.handle(mouse(QEvent::MouseButtonPress, scene.centre, Qt::LeftButton, Qt::LeftButton)));
        // No frame takes the pick here; it disarms all the same.
        QVERIFY(!scene.store.eyedropper());

        ZoomScrollView& scroll = scene.zoomIn();
        // Armed again, because the pick above switched it off.
        scene.store.setEyedropper(true);
        const std::optional<QPointF> point = scene.gestures->photoPoint(scene.centre);
        QVERIFY(point);
        const QPointF document = scroll.documentPoint(scene.centre);
        // In the zoomed view the fraction comes from the document's size: about 1518 / 3000 =
        // 0.506 across and 1018 / 2000 = 0.509 down.
        QCOMPARE(*point, QPointF(document.x() / 3000, document.y() / 2000));
        QVERIFY(scene.handle(mouse(QEvent::MouseButtonPress, scene.centre, Qt::LeftButton, Qt::LeftButton)));
        QVERIFY(!scene.store.eyedropper());
        // zoomIn lets drags pan, so without the eyedropper this same press would have started one.
        QVERIFY(!scene.gestures->dragging());
    }
};

#include "support/TestMain.h"
TEST_OWN_MAIN(GesturesTest) {
    // The expectations are those of a 2× display.
    qputenv("QT_SCALE_FACTOR", "2");
    // Qt reads QT_SCALE_FACTOR while the application object is being built, so the variable has to
    // be set before this line.
    QApplication app(argc, argv);
    GesturesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GesturesTest.moc"
