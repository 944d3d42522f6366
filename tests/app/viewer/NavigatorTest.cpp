// The zoom navigator: its thumbnail size and percentage, the marker of the
// visible part, nothing before the first render, panning by click and drag,
// and its close button.
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "app/document/RollStore.h"
#include "app/viewer/ZoomNavigator.h"
#include "support/StoreFixture.h"

namespace {

// sendEvent delivers synchronously, so a test can read the store on the next line. The first
// button argument is the one that changed and the second the ones held after it: a drag's move has
// no changed button but the left one held.
void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// One flat colour, so a difference in lightness within a grab comes from what the navigator paints
// over the picture.
QImage filled(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

}  // namespace

class NavigatorTest : public QObject {
    Q_OBJECT

  private slots:
    void theThumbnailKeepsThePicturesShape_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("thumbnail");
        // The longer edge becomes 190 and the other follows, rounded: 190 × 4000 / 6000 = 126.67,
        // so 127.
        QTest::newRow("landscape") << QSize(6000, 4000) << QSize(190, 127);
        QTest::newRow("portrait") << QSize(4000, 6000) << QSize(127, 190);
        // A picture smaller than the thumbnail is enlarged to the full 190.
        QTest::newRow("square") << QSize(50, 50) << QSize(190, 190);
        // A null size has no shape to keep and must give an empty thumbnail, not a division by
        // zero.
        QTest::newRow("empty") << QSize(0, 0) << QSize(0, 0);
    }
    void theThumbnailKeepsThePicturesShape() {
        QFETCH(QSize, picture);
        QFETCH(QSize, thumbnail);
        QCOMPARE(ZoomNavigator::thumbnailSize(picture, 190), thumbnail);
    }

    void theMagnificationIsAWholePercentage_data() {
        QTest::addColumn<double>("magnification");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5") << 2.5 << QStringLiteral("250%");
        // 0.125 is exact in binary, so 12.5 is a true tie; rounding half to even would give 12%.
        QTest::newRow("0.125 rounds away from zero") << 0.125 << QStringLiteral("13%");
        QTest::newRow("1") << 1.0 << QStringLiteral("100%");
        QTest::newRow("0.333") << 0.333 << QStringLiteral("33%");
    }
    void theMagnificationIsAWholePercentage() {
        QFETCH(double, magnification);
        QFETCH(QString, text);
        QCOMPARE(ZoomNavigator::percentText(magnification), text);
    }

    void theOutlineIsAtLeastThreePoints() {
        const QSize thumbnail(190, 127);
        const QRectF tiny(0.5, 0.5, 0.001, 0.001);
        // The plain box is the fraction times the thumbnail: 0.5 × 190 = 95, 0.5 × 127 = 63.5, and
        // a width of 0.001 × 190 = 0.19.
        QCOMPARE(ZoomNavigator::visibleBox(tiny, thumbnail), QRectF(95, 63.5, 0.19, 0.127));
        // The minimum of 3 replaces the size and leaves the top left corner where it was.
        QCOMPARE(ZoomNavigator::outlineBox(tiny, thumbnail), QRectF(95, 63.5, 3, 3));
        const QRectF half(0.25, 0.25, 0.5, 0.5);
        QCOMPARE(ZoomNavigator::outlineBox(half, thumbnail), QRectF(47.5, 31.75, 95, 63.5));
    }

    void nothingShowsBeforeTheFirstRender() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QWidget host;
        host.resize(400, 300);
        auto* navigator = new ZoomNavigator(store, [] {}, 190, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The host is on screen by now, so the navigator is hidden by its own doing and not by a
        // hidden parent.
        QVERIFY(!navigator->isVisible());
        store.setAfter(filled({600, 400}));
        QVERIFY(navigator->isVisible());
        // The thumbnail's 190 plus a margin of 8 on both sides.
        QCOMPARE(navigator->width(), 206);
        QCOMPARE(navigator->thumbnail(), QSize(190, 127));
        // A null picture hides it again, so visibility follows the store in both directions.
        store.setAfter(QImage());
        QVERIFY(!navigator->isVisible());
    }

    void aClickOrDragOnTheThumbnailPans() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setAfter(filled({600, 400}));
        int closed = 0;
        ZoomNavigator navigator(store, [&] { ++closed; });
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        const QRect thumb = navigator.thumbnailRect();
        QCOMPARE(thumb, QRect(8, 8, 190, 127));
        // Thumbnail offsets of 95 of 190 and 31.75 of 127 ask for the centre (0.5, 0.25).
        send(&navigator, QEvent::MouseButtonPress, QPointF(8 + 95, 8 + 31.75), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(store.panRequest());
        QCOMPARE(store.panRequest()->center, QPointF(0.5, 0.25));
        const int first = store.panRequest()->id;
        // Dragging beyond the thumbnail: the store keeps the centre on the
        // picture.
        send(&navigator, QEvent::MouseMove, QPointF(-50, 8 + 127), Qt::NoButton, Qt::LeftButton);
        // Left of the thumbnail is held at 0, and 127 of 127 down is 1. The move counts as a new
        // request, hence the next id.
        QCOMPARE(store.panRequest()->center, QPointF(0, 1));
        QCOMPARE(store.panRequest()->id, first + 1);
        send(&navigator, QEvent::MouseButtonRelease, QPointF(-50, 8 + 127), Qt::LeftButton, Qt::NoButton);
        // With the drag over, a move across the thumbnail must leave the request as it was.
        send(&navigator, QEvent::MouseMove, QPointF(50, 50), Qt::NoButton, Qt::NoButton);
        QCOMPARE(store.panRequest()->id, first + 1);

        // The box follows the store's visible part; the percentage its
        // magnification.
        store.zoomViewChanged(QRectF(0.25, 0.25, 0.5, 0.5), 2.5);
        const QImage shot = navigator.grab().toImage();
        // The visible box covers x 47.5 to 142.5 and y 31.75 to 95.25 of the thumbnail. The point
        // (95, 63) is inside and (20, 10) outside, where the same green must look darker.
        const QColor inside = shot.pixelColor(8 + 95, 8 + 63);
        const QColor outside = shot.pixelColor(8 + 20, 8 + 10);
        QVERIFY(outside.lightness() < inside.lightness());

        navigator.closeButton()->click();
        QCOMPARE(closed, 1);
    }
};

#include "support/TestMain.h"
TEST_MAIN(NavigatorTest)
#include "NavigatorTest.moc"
