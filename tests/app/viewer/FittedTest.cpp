// The fitted viewer: the fit and split arithmetic, the preview edge and its
// dead band, and the picture widget over a real store: where the picture
// lies, the split drag, the double click and the eyedropper's crosshair.
#include <algorithm>
#include <cmath>

#include <QColorSpace>
#include <QMouseEvent>
#include <QTest>

#include "app/document/RollStore.h"
#include "app/services/ImageEngine.h"
#include "app/viewer/PictureView.h"
#include "app/viewer/ViewerFit.h"
#include "app/viewer/ViewerView.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// A new QImage holds uninitialised pixels, so it is filled at once. RGB32 has no transparency,
// which lets the tests compare a grabbed pixel with the plain colour.
QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

// Delivers the event synchronously and straight to the widget, so a point may lie outside it, such
// as x -50. The event names the left button for moves too; what tells a hover from a drag is
// `buttons`, the buttons held.
void sendToFitted(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A drag from `from` to each of `to`, the button held throughout.
void drag(QWidget* widget, QPointF from, std::initializer_list<QPointF> to) {
    sendToFitted(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Starts at the press, so an empty list releases where it pressed.
    QPointF last = from;
    for (QPointF point : to) {
        sendToFitted(widget, QEvent::MouseMove, point, Qt::LeftButton);
        last = point;
    }
    // Qt leaves the released button out of the held ones, hence none here.
    sendToFitted(widget, QEvent::MouseButtonRelease, last, Qt::NoButton);
}

}  // namespace

// The first tests check the ViewerFit arithmetic with plain numbers. The later ones put a
// ViewerView or PictureView over a store and read the result from the store, the widget's geometry
// or its pixels.
class FittedTest : public QObject {
    Q_OBJECT

  private slots:
    void fitsThePictureIntoItsArea_data() {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSizeF>("fitted");
        QTest::newRow("wide into wide") << QSizeF(6000, 4000) << QSizeF(1200, 800) << 0.2 << QSizeF(1200, 800);
        // The smaller of the two ratios wins: 1000 / 6000 is 1/6 and 1000 / 4000 is 1/4, so the
        // width fills the area and the height comes to about 667.
        QTest::newRow("wide into square") << QSizeF(6000, 4000) << QSizeF(1000, 1000) << 1.0 / 6
                                          << QSizeF(1000, 4000.0 / 6);
        QTest::newRow("tall into wide") << QSizeF(400, 800) << QSizeF(1000, 400) << 0.5 << QSizeF(200, 400);
        // The scale isn't held to 1: the ratios are 10 and 15, and a small picture grows tenfold.
        QTest::newRow("small scaled up") << QSizeF(60, 40) << QSizeF(600, 600) << 10.0 << QSizeF(600, 400);
        // An empty image gives scale 0 instead of a division by zero. The size is then a default
        // QSizeF, which is -1 × -1 and not 0 × 0.
        QTest::newRow("no image") << QSizeF(0, 0) << QSizeF(600, 600) << 0.0 << QSizeF();
    }
    void fitsThePictureIntoItsArea() {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, area);
        QFETCH(double, scale);
        QFETCH(QSizeF, fitted);
        const ViewerFit::Fit fit = ViewerFit::fit(image, area);
        QCOMPARE(fit.scale, scale);
        QCOMPARE(fit.size, fitted);
        if (fit.scale > 0)
            QCOMPARE(qRound(fit.size.height()), qRound(fitted.height()));
    }

    void splitFollowsThePointer_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("split");
        QTest::newRow("inside") << 300.0 << 1000.0 << 0.3;
        // The split is x / width held to 0 to 1, so a drag may leave the picture on either side.
        QTest::newRow("left of the picture") << -50.0 << 1000.0 << 0.0;
        QTest::newRow("right of the picture") << 1200.0 << 1000.0 << 1.0;
        // Without a width there is nothing to divide by, and the split falls back to the middle.
        QTest::newRow("no width") << 300.0 << 0.0 << 0.5;
    }
    void splitFollowsThePointer() {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(double, split);
        QCOMPARE(ViewerFit::splitAt(x, width), split);
    }

    void softwareRenderersCountAsNoGpu_data() {
        QTest::addColumn<std::optional<QString>>("adapter");
        QTest::addColumn<bool>("hardware");
        QTest::newRow("none") << std::optional<QString>() << false;
        // These renderers run on the CPU though they report an adapter name. The rows mix upper
        // and lower case and add text after the name, so an exact match of the whole string would
        // not do.
        QTest::newRow("llvmpipe") << std::optional<QString>(u"llvmpipe (LLVM 15.0.6, 256 bits)"_s) << false;
        QTest::newRow("lavapipe") << std::optional<QString>(u"Lavapipe"_s) << false;
        QTest::newRow("swiftshader") << std::optional<QString>(u"SwiftShader Device (Subzero)"_s) << false;
        QTest::newRow("a card") << std::optional<QString>(u"AMD Radeon RX 6600"_s) << true;
    }
    void softwareRenderersCountAsNoGpu() {
        QFETCH(std::optional<QString>, adapter);
        QFETCH(bool, hardware);
        QCOMPARE(ViewerFit::hardwareGpu(adapter), hardware);
    }

    void previewEdgeFollowsTheAreaWithinItsCap_data() {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<uint>("edge");
        // The edge is the area's longer side times the screen scale, cut to a whole number: 1440 ×
        // 2 = 2880. The cap is 5120 with a GPU and 2400 without, so 3000 × 2 = 6000 becomes 5120,
        // and 700.7 becomes 700.
        QTest::newRow("2x with a gpu") << QSizeF(1440, 900) << 2.0 << true << 2880u;
        QTest::newRow("2x without") << QSizeF(1440, 900) << 2.0 << false << 2400u;
        QTest::newRow("capped with a gpu") << QSizeF(3000, 2000) << 2.0 << true << 5120u;
        QTest::newRow("tall, truncated") << QSizeF(500, 700.7) << 1.0 << false << 700u;
    }
    void previewEdgeFollowsTheAreaWithinItsCap() {
        QFETCH(QSizeF, area);
        QFETCH(double, scale);
        QFETCH(bool, gpu);
        QFETCH(uint, edge);
        QCOMPARE(ViewerFit::previewEdge(area, scale, gpu), edge);
    }

    void previewEdgeIsWrittenOnlyWhenItMovesMoreThan64() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // The area asks for 2880 throughout. At 2850 it is 30 away, inside the dead band, so
        // updateEdge() returns false and the stored value stays.
        store.setPreviewEdge(2850);
        QVERIFY(!ViewerView::updateEdge(store, QSizeF(1440, 900), 2.0, true));
        QCOMPARE(store.previewEdge(), 2850u);
        store.setPreviewEdge(2816);  // 64 away: still kept
        QVERIFY(!ViewerView::updateEdge(store, QSizeF(1440, 900), 2.0, true));
        QCOMPARE(store.previewEdge(), 2816u);
        store.setPreviewEdge(1600);
        QVERIFY(ViewerView::updateEdge(store, QSizeF(1440, 900), 2.0, true));
        QCOMPARE(store.previewEdge(), 2880u);
        // Losing the GPU lowers the wanted edge to its cap of 2400, which is 480 away and so
        // written.
        QVERIFY(ViewerView::updateEdge(store, QSizeF(1440, 900), 2.0, false));
        QCOMPARE(store.previewEdge(), 2400u);
    }

    void aCollapsedOrHiddenPictureAreaLeavesTheEdgeAlone() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setPreviewEdge(1000);
        // One side at zero or below is enough to refuse. The dead band can't explain it: the
        // longer sides, 541 or 300 for instance, are all far more than 64 from 1000.
        for (const QSizeF collapsed : {QSizeF(14, 0), QSizeF(0, 541), QSizeF(0, 0), QSizeF(-5, 300)}) {
            QVERIFY(!ViewerView::updateEdge(store, collapsed, 1.0, false));
            QCOMPARE(store.previewEdge(), 1000u);
        }
        // The capture view's viewer while another mode shows: out of sight,
        // whatever size its page gives it.
        QWidget page;
        // The page is never shown, so its child isn't visible either. The two sizes that follow
        // are positive, which leaves visibility as the reason for the refusal.
        ViewerView hidden(store, &page);
        hidden.updateEdge(QSizeF(14, 8));
        hidden.updateEdge(QSizeF(400, 300));
        QCOMPARE(store.previewEdge(), 1000u);
        // A resize reaching it as it is drawn off screen changes nothing either.
        hidden.resize(50, 0);
        // grab() draws a widget that was never shown and delivers its pending resize events on the
        // way, so the viewer handles a resize while out of sight.
        page.grab();
        QCOMPARE(store.previewEdge(), 1000u);
    }

    void theViewerShowsThePictureFittedAndReportsItsEdge() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // Far from the expected 1000, so the dead band can't keep it and the check below sees a
        // real write.
        store.setPreviewEdge(5000);
        ViewerView viewer(store);
        // The header takes 50 and the margins 36 each way, leaving 1000 × 600 for the picture.
        viewer.resize(1036, 50 + 636);
        store.setAfter(filled({600, 400}, Qt::red));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QCOMPARE(viewer.content(), ViewerView::Content::picture);
        // The picture area is the image area less 18 px all round: 1000 × 600.
        PictureView* picture = viewer.picture();
        QCOMPARE(picture->size(), QSize(1000, 600));
        // 600 × 400 scales by 1.5, the smaller of 1.67 and 1.5, to 900 × 600. The spare 100 in
        // width is split evenly, hence x 50.
        QCOMPARE(picture->fittedRect(), QRectF(50, 0, 900, 600));
        // The offscreen screen's scale is 1: the area's long side.
        QCOMPARE(store.previewEdge(), 1000u);
        const QImage shot = viewer.grab().toImage();
        // Taken from the picture's own coordinates to the viewer's, since the shot covers the
        // header and margins too. Widget points match the shot's pixels only at screen scale 1.
        const QPoint centre = picture->mapTo(&viewer, QPoint(500, 300));
        QCOMPARE(QColor(shot.pixel(centre)), QColor(Qt::red));
    }

    // At fit the picture is rendered with its long edge at the picture
    // area's longer side (852 px here, on a screen of scale 1), or at the
    // crop's own when that is smaller: never at about half of it, stretched.
    void theFittedPictureIsRenderedAtTheAreasSize_data() {
        QTest::addColumn<int>("scanWidth");
        QTest::addColumn<int>("scanHeight");
        QTest::newRow("900-px scan, its crop under the area's size") << 900 << 600;
        QTest::newRow("2400-px scan") << 2400 << 1600;
        QTest::newRow("3000-px scan, portrait") << 2000 << 3000;
    }
    void theFittedPictureIsRenderedAtTheAreasSize() {
        QFETCH(int, scanWidth);
        QFETCH(int, scanHeight);
        StoreFixture fixture;
        const QString folder = fixture.makeRoll(u"real"_s, {});
        QVERIFY(StoreFixture::writeTinyTiff(folder + u"/scan.tif"_s, scanWidth, scanHeight));
        // A store of its own on this engine, so that a file on disk is really decoded and
        // rendered; the fixture lends the other services. The engine is declared before the store
        // and the viewer after it, so each outlives what uses it.
        ClientImageEngine engine;
        RollStore store(StoreServices{engine, fixture.clock, fixture.jobs, fixture.dialogs, fixture.opener});
        ViewerView viewer(store);
        viewer.resize(852 + 36, 50 + 541 + 36);  // the header, then the picture area within its margins
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Opened only once the viewer is on screen, because a hidden viewer doesn't report its
        // edge.
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
        QVERIFY(store.scan());
        store.update([](CorvelCore::ConversionSettings& settings) {
            // Automatic cropping is turned off so that the fixed crop below is the one in force.
            settings.autoCrop = false;
            // Keeps 92% of the width and 88% of the height: a 900 × 600 scan is left with about
            // 828 × 528, under the area's 852, while the larger scans stay well above it.
            settings.crop = CorvelCore::CropRect{0.04f, 0.06f, 0.96f, 0.94f};
        });
        fixture.jobs.waitForIdle();
        QCOMPARE(viewer.content(), ViewerView::Content::picture);
        QCOMPARE(viewer.picture()->size(), QSize(852, 541));

        const CorvelCore::ConversionSettings settings = store.frame()->settings();
        // The limit is the largest 32-bit number, so the size comes back as the crop's own and not
        // reduced.
        const CorvelCore::Size own = store.scan()->viewSize(settings, *store.frame()->analysis(), 4294967295u);
        // The long edge follows the area's longer side even for a portrait picture, which is then
        // drawn only 541 high from an image 852 high.
        const int expected = std::min(852, int(std::max(own.width, own.height)));
        const QImage& shown = viewer.picture()->shownAfter();
        QCOMPARE(std::max(shown.width(), shown.height()), expected);
        // The crop's own proportions.
        QVERIFY(std::abs(double(shown.width()) / shown.height() - double(own.width) / own.height) < 0.01);
    }

    void theSplitShowsTheBeforeImageLeftOfItAndFollowsADrag() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setViewMode(ViewMode::split);  // (drops a before image that isn't current)
        store.setAfter(filled({1000, 500}, Qt::red));
        store.setBefore(filled({1000, 500}, Qt::blue));
        // The picture fills the widget exactly, so a split of 0.3 lies at x 300.
        store.setSplit(0.3);
        PictureView picture(store);
        picture.resize(1000, 500);
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        QCOMPARE(picture.fittedRect(), QRectF(0, 0, 1000, 500));
        QVERIFY(picture.showsSplitHandle());
        const QImage shot = picture.grab().toImage();
        // Sampled 20 px to either side of the split, and at y 400, well below the height where the
        // drags take hold.
        QCOMPARE(QColor(shot.pixel(280, 400)), QColor(Qt::blue));
        QCOMPARE(QColor(shot.pixel(320, 400)), QColor(Qt::red));

        // A move under 10 px is no drag yet.
        drag(&picture, {300, 250}, {{305, 250}});
        // The pointer moved 5 px, so the split hasn't followed it.
        QCOMPARE(store.split(), 0.3);
        // The first move, 20 px, starts the drag; the second leaves the picture and the split
        // stops at 0.
        drag(&picture, {300, 250}, {{320, 250}, {-50, 250}});
        QCOMPARE(store.split(), 0.0);
        // The handle has gone to the left edge with the split, so the next drag has to start at x
        // 0.
        drag(&picture, {0, 250}, {{20, 250}, {1200, 250}});
        QCOMPARE(store.split(), 1.0);
        // Away from the handle a press drags nothing.
        drag(&picture, {500, 100}, {{700, 100}});
        // The split is at x 1000 now, far from the press. A drag from there would have left it at
        // 0.7.
        QCOMPARE(store.split(), 1.0);
    }

    void aDoubleClickZoomsOnlyWithNoToolArmed() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setAfter(filled({600, 400}, Qt::red));
        PictureView picture(store);
        picture.resize(600, 400);
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        store.setEyedropper(true);
        QTest::mouseDClick(&picture, Qt::LeftButton, {}, QPoint(300, 200));
        // An empty zoom means the picture is fitted: the armed tool kept the double click from
        // changing it.
        QCOMPARE(store.zoom(), std::nullopt);
        store.setEyedropper(false);
        QTest::mouseDClick(&picture, Qt::LeftButton, {}, QPoint(300, 200));
        // The same click with the eyedropper put away goes to zoom 1.
        QCOMPARE(store.zoom(), std::optional<double>(1.0));
    }

    void theEyedroppersCrosshairFollowsHoverAndGoesWithTheView() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setAfter(filled({600, 400}, Qt::red));
        store.setEyedropper(true);
        PictureView picture(store);
        picture.resize(800, 400);  // the picture spans x 100 to 700
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        // x 50 is inside the widget but left of the picture: the crosshair depends on the fitted
        // picture, not on the widget's bounds.
        sendToFitted(&picture, QEvent::MouseMove, {50, 200}, Qt::NoButton);
        QVERIFY(!picture.crosshair());
        sendToFitted(&picture, QEvent::MouseMove, {300, 200}, Qt::NoButton);
        QVERIFY(picture.crosshair());
        QCOMPARE(picture.cursor().shape(), Qt::CrossCursor);
        sendToFitted(&picture, QEvent::MouseMove, {50, 200}, Qt::NoButton);
        QVERIFY(!picture.crosshair());
        QCOMPARE(picture.cursor().shape(), Qt::ArrowCursor);
        // Hidden while hovering: the crosshair goes with the view.
        sendToFitted(&picture, QEvent::MouseMove, {300, 200}, Qt::NoButton);
        QVERIFY(picture.crosshair());
        // No move or leave event is sent first, so hiding alone must clear both the flag and the
        // widget's cursor.
        picture.hide();
        QVERIFY(!picture.crosshair());
        QCOMPARE(picture.cursor().shape(), Qt::ArrowCursor);
    }
};

#include "support/TestMain.h"
// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object would be undefined at link time.
TEST_MAIN(FittedTest)
#include "FittedTest.moc"
