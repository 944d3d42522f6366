// The crop overlay: the move and resize transforms, which handles exist,
// one commit per drag and none for a press, and the grid switch, over a
// real store and the fake engine.
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "app/document/RollStore.h"
#include "app/viewer/CropGeometry.h"
#include "app/viewer/CropOverlay.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using CorvelCore::CropRect;
using CropGeometry::Handle;

// Must stand at global scope, since the macro specialises a Qt template; the test tables carry
// these values as QVariant-like data.
Q_DECLARE_METATYPE(CropRect)
Q_DECLARE_METATYPE(Handle)

namespace {

// The position is in the widget's own coordinates. Delivery is synchronous, so the handlers have
// run when this returns and a test can check the result on the next line. The buttons argument is
// the state after the event: left for a press or a held move, none for a release.
void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// One move jumps straight to the end point and the release repeats it, so the whole distance
// arrives in a single step. Tests that need to look at the overlay in mid-drag call send()
// themselves.
void drag(QWidget* widget, QPointF from, QPointF to) {
    send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(widget, QEvent::MouseMove, to, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The boxes are floats that have been through additions, so 0.2f + 0.1f need not equal 0.3f bit
// for bit. The tolerance is 0.004 px on an overlay 400 px wide, far less than any step tested
// here.
bool near(const CropRect& a, const CropRect& b) {
    constexpr float e = 1e-5f;
    return std::abs(a.x0 - b.x0) < e && std::abs(a.y0 - b.y0) < e && std::abs(a.x1 - b.x1) < e &&
           std::abs(a.y1 - b.y1) < e;
}

QString text(const CropRect& box) {
    return u"(%1, %2, %3, %4)"_s.arg(box.x0).arg(box.y0).arg(box.x1).arg(box.y1);
}

// A store showing a decoded, analysed frame in crop mode.
struct Cropping {
    // The fixture must be declared before the reference: members are initialised in this order,
    // and the store is fetched from the fixture.
    StoreFixture fixture;
    RollStore& store = fixture.store();
    Cropping() {
        const QString folder = fixture.makeRoll(u"film"_s, {u"a.tif"_s});
        store.openFolder(folder);
        // The folder's jobs must finish before the tab changes, so that crop mode starts with the
        // frame in place.
        fixture.jobs.waitForIdle();
        store.setInspectorTab(2);
        // Jobs that follow from the tab change are drained too, so they can't alter the engine's
        // call counts while a test compares them.
        fixture.jobs.waitForIdle();
    }
};

}  // namespace

// The slots share no state: the geometry ones call free functions, and the others each build a
// fixture of their own. Qt Test runs a slot ending in _data first and then the slot of the same
// name once for each row.
class CropTest : public QObject {
    Q_OBJECT

  private slots:
    void theTransformsKeepTheBoxInsideAndAtLeast5Percent_data() {
        QTest::addColumn<CropRect>("start");
        QTest::addColumn<std::optional<Handle>>("handle");  // none: a move
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<std::optional<double>>("ratio");
        QTest::addColumn<CropRect>("result");
        // Boxes and deltas are fractions of the picture. This one is 0.4 wide and 0.3 high, and
        // the limits in the rows follow from that.
        const CropRect box{0.2f, 0.2f, 0.6f, 0.5f};
        const std::optional<double> free;
        QTest::newRow("move") << box << std::optional<Handle>() << QPointF(0.1, 0.1) << free
                              << CropRect{0.3f, 0.3f, 0.7f, 0.6f};
        // A move keeps the size and limits the position: 0.2 - 0.5 would be -0.3, so the left edge
        // stops at 0 and the right one at 0.4.
        QTest::newRow("move stops flush left and top")
            << box << std::optional<Handle>() << QPointF(-0.5, -0.5) << free << CropRect{0, 0, 0.4f, 0.3f};
        // The furthest origin is 1 less the size: 1 - 0.4 = 0.6 across and 1 - 0.3 = 0.7 down.
        QTest::newRow("move stops flush right and bottom")
            << box << std::optional<Handle>() << QPointF(0.9, 0.9) << free << CropRect{0.6f, 0.7f, 1, 1};
        // The dragged edge would reach 1.0, but it stops 0.05 short of the opposite edge, at 0.6 -
        // 0.05 = 0.55. The box neither flips nor pushes its right edge along.
        QTest::newRow("left past the right edge")
            << box << std::optional(Handle::left) << QPointF(0.8, 0) << free << CropRect{0.55f, 0.2f, 0.6f, 0.5f};
        QTest::newRow("top past the bottom edge")
            << box << std::optional(Handle::top) << QPointF(0, 0.8) << free << CropRect{0.2f, 0.45f, 0.6f, 0.5f};
        // A side handle uses one axis only: the 0.3 downwards is ignored, and 0.6 + 0.9 is cut to
        // 1.
        QTest::newRow("right past the picture")
            << box << std::optional(Handle::right) << QPointF(0.9, 0.3) << free << CropRect{0.2f, 0.2f, 1, 0.5f};
        QTest::newRow("bottom past the top edge")
            << box << std::optional(Handle::bottom) << QPointF(0, -0.9) << free << CropRect{0.2f, 0.2f, 0.6f, 0.25f};
        QTest::newRow("free corner")
            << box << std::optional(Handle::bottomRight) << QPointF(0.1, 0.2) << free << CropRect{0.2f, 0.2f, 0.7f, 0.7f};
        // With a picture of aspect 1.5 and a ratio of 1.5, width and height are equal as
        // fractions. The bottom right corner stays at (0.8, 0.7), so the height can grow to 0.7 at
        // most; the width follows, and the left edge lands on 0.8 - 0.7 = 0.1.
        QTest::newRow("ratio corner cut by the top")
            << CropRect{0.2f, 0.1f, 0.8f, 0.7f} << std::optional(Handle::topLeft) << QPointF(-0.2, -0.3)
            << std::optional(1.5) << CropRect{0.1f, 0, 0.8f, 0.7f};
        // Only the width is dragged, from 0.3 to 0.4, and the height follows to 0.4 although the
        // vertical delta is 0.
        QTest::newRow("ratio corner keeps the ratio")
            << CropRect{0.2f, 0.2f, 0.5f, 0.5f} << std::optional(Handle::bottomRight) << QPointF(0.1, 0)
            << std::optional(1.5) << CropRect{0.2f, 0.2f, 0.6f, 0.6f};
    }
    void theTransformsKeepTheBoxInsideAndAtLeast5Percent() {
        QFETCH(CropRect, start);
        QFETCH(std::optional<Handle>, handle);
        QFETCH(QPointF, delta);
        QFETCH(std::optional<double>, ratio);
        QFETCH(CropRect, result);
        // The last argument is the picture's aspect, needed to turn a ratio in pixels into
        // fractions. A move needs neither, as it leaves the shape alone.
        const CropRect got = handle ? CropGeometry::resized(start, *handle, delta, ratio, 1.5)
                                    : CropGeometry::moved(start, delta);
        QVERIFY2(near(got, result), qPrintable(text(got)));
    }

    void aFixedRatioLeavesOnlyTheCorners() {
        // Vectors compare element by element, so the order is fixed as well: clockwise from the
        // top left.
        QCOMPARE(CropGeometry::handles(false),
                 (std::vector{Handle::topLeft, Handle::top, Handle::topRight, Handle::right, Handle::bottomRight,
                              Handle::bottom, Handle::bottomLeft, Handle::left}));
        QCOMPARE(CropGeometry::handles(true),
                 (std::vector{Handle::topLeft, Handle::topRight, Handle::bottomRight, Handle::bottomLeft}));
        StoreFixture fixture;
        RollStore& store = fixture.store();
        CropOverlay overlay(store);
        // No picture is loaded here, so its shape is given by hand; the original aspect below
        // reads it.
        overlay.setImageAspect(1.5);
        store.setCropAspect(CropAspect::free);
        QCOMPARE(overlay.shownHandles().size(), 8u);
        store.setCropAspect(CropAspect::r3x2);
        QCOMPARE(overlay.shownHandles().size(), 4u);
        QCOMPARE(overlay.ratio(), std::optional(1.5));
        // Portrait turns the ratio over, from 3:2 to 2:3. It stays on for the check of the
        // original aspect, which must not be turned.
        store.setCropPortrait(true);
        QCOMPARE(overlay.ratio(), std::optional(1 / 1.5));
        store.setCropAspect(CropAspect::original);
        QCOMPARE(overlay.ratio(), std::optional(1.5));  // the picture's own shape, also upright
    }

    void aDragCommitsOnceAndAPressNothing() {
        Cropping cropping;
        RollStore& store = cropping.store;
        QVERIFY(store.cropMode());
        store.setCropAspect(CropAspect::free);
        store.setCropBox(CropRect{0.2f, 0.2f, 0.6f, 0.6f});
        CropOverlay overlay(store);
        // At this size the box covers x 80 to 240 and y 60 to 180, so the presses at (160, 120)
        // hit its middle, clear of the handles.
        overlay.resize(400, 300);
        overlay.show();
        // Both the count and the spy start after the setup, so what the setup itself causes is
        // left out.
        const int before = cropping.fixture.engine.calls().effectiveCrop;
        QSignalSpy commits(&store, &RollStore::cropBoxChanged);

        // Under 1 px: nothing changes, nothing is committed.
        drag(&overlay, {160, 120}, {160.5, 120.5});
        QCOMPARE(cropping.fixture.engine.calls().effectiveCrop, before);
        QVERIFY(near(store.cropBox(), CropRect{0.2f, 0.2f, 0.6f, 0.6f}));

        // A move is shown live, and committed once when the button goes up.
        send(&overlay, QEvent::MouseButtonPress, {160, 120}, Qt::LeftButton);
        send(&overlay, QEvent::MouseMove, {180, 120}, Qt::LeftButton);
        send(&overlay, QEvent::MouseMove, {200, 150}, Qt::LeftButton);
        // The pointer is now 40 px right and 30 px down of the press: 40/400 and 30/300 are both
        // 0.1, so every edge moves by 0.1.
        QVERIFY(near(overlay.shownBox(), CropRect{0.3f, 0.3f, 0.7f, 0.7f}));
        QCOMPARE(cropping.fixture.engine.calls().effectiveCrop, before);
        send(&overlay, QEvent::MouseButtonRelease, {200, 150}, Qt::NoButton);
        // The spy has been listening since before the tiny drag, so a count of 1 also shows that
        // the tiny one sent no signal.
        QCOMPARE(commits.count(), 1);
        // Only an increase is asked for, as one commit may consult the engine more than once.
        QVERIFY(cropping.fixture.engine.calls().effectiveCrop > before);
        cropping.fixture.jobs.waitForIdle();

        // A press outside the box and its handles is not the overlay's.
        QMouseEvent outside(QEvent::MouseButtonPress, QPointF(5, 5), overlay.mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Sent directly instead of through send(), because the accepted flag has to be read from
        // the event afterwards. An ignored press is what Qt passes on to a parent widget.
        QCoreApplication::sendEvent(&overlay, &outside);
        QVERIFY(!outside.isAccepted());
    }

    void aHandleDragResizes() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setCropAspect(CropAspect::free);
        store.setCropBox(CropRect{0.2f, 0.2f, 0.6f, 0.6f});
        CropOverlay overlay(store);
        overlay.resize(400, 300);
        overlay.show();
        // The right handle sits at (240, 120); dragging it by 200 px stops at
        // the picture's edge.
        send(&overlay, QEvent::MouseButtonPress, {240, 120}, Qt::LeftButton);
        // 200 of 400 px is 0.5, and 0.6 + 0.5 is cut to 1. The point lies outside the widget, but
        // sendEvent delivers it all the same, as a real grab would during a drag.
        send(&overlay, QEvent::MouseMove, {440, 120}, Qt::LeftButton);
        QVERIFY2(near(overlay.shownBox(), CropRect{0.2f, 0.2f, 1, 0.6f}), qPrintable(text(overlay.shownBox())));
        send(&overlay, QEvent::MouseButtonRelease, {440, 120}, Qt::NoButton);
        // Without a scan the store ignores the box; the overlay shows its own.
        QVERIFY(near(overlay.shownBox(), CropRect{0.2f, 0.2f, 0.6f, 0.6f}));
    }

    void theGridIsDrawnOnlyWhenSwitchedOn() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setCropBox(CropRect{0.1f, 0.1f, 0.9f, 0.9f});
        QWidget ground;
        // A black ground gives a grey value of exactly 0, so any light in the picture comes from
        // the overlay.
        ground.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::black);
        ground.setPalette(palette);
        ground.resize(300, 300);
        // The parent deletes the overlay, so it is created with new and never freed here.
        auto* overlay = new CropOverlay(store, &ground);
        overlay->resize(300, 300);
        ground.show();
        // The box spans 30 to 270; its thirds lie at x = 110 and 190.
        auto brightest = [&ground](int y) {
            const QImage shot = ground.grab().toImage();
            int most = 0;
            // Five pixels either side of the line allow for where it is rounded to. Row 200 is
            // clear of the horizontal thirds at 110 and 190, so only the vertical line can be
            // found.
            for (int x = 105; x <= 115; ++x)
                most = std::max(most, qGray(shot.pixel(x, y)));
            return most;
        };
        overlay->setShowGrid(true);
        QVERIFY(brightest(200) > 40);
        overlay->setShowGrid(false);
        QCOMPARE(brightest(200), 0);
        // Nor during a drag.
        send(overlay, QEvent::MouseButtonPress, {150, 200}, Qt::LeftButton);
        // A shift of 5 px would put the line at x = 115, still within the columns searched, so a
        // grid drawn during the drag would be noticed.
        send(overlay, QEvent::MouseMove, {155, 200}, Qt::LeftButton);
        QCOMPARE(brightest(200), 0);
        send(overlay, QEvent::MouseButtonRelease, {155, 200}, Qt::NoButton);
    }
};

#include "support/TestMain.h"
// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its meta-object code compiled in that same file.
TEST_MAIN(CropTest)
#include "CropTest.moc"
