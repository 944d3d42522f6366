// The zoomed viewer: the scroll view's fit, limits and zoom steps, keeping
// a point in place, centring a small document; the zoomable view applying
// anchors, pan requests and tiles and reporting once; the overlay and its
// pointer view; and the viewer hosting the zoomed view and the navigator.
#include <optional>
#include <vector>

#include <QTest>
#include <QToolButton>

#include "app/document/RollStore.h"
#include "app/viewer/LivePreference.h"
#include "app/viewer/OverlayPointerView.h"
#include "app/viewer/PictureView.h"
#include "app/viewer/ViewerView.h"
#include "app/viewer/ZoomNavigator.h"
#include "app/viewer/ZoomScrollView.h"
#include "app/viewer/ZoomableImageView.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// The tolerance is absolute, in the unit of the values compared: document points for positions,
// plain fractions for zooms. Tests pass a looser one where positions go through more arithmetic.
bool nearZoom(double a, double b, double tolerance = 1e-9) { return std::abs(a - b) <= tolerance; }

bool nearZoom(QPointF a, QPointF b, double tolerance = 1e-9) {
    return nearZoom(a.x(), b.x(), tolerance) && nearZoom(a.y(), b.y(), tolerance);
}

// Compares the two opposite corners instead of the sizes, so errors in origin and size that add up
// at the far edge are caught.
bool nearZoom(QRectF a, QRectF b, double tolerance = 1e-9) {
    return nearZoom(a.topLeft(), b.topLeft(), tolerance) && nearZoom(a.x() + a.width(), b.x() + b.width(), tolerance) &&
           nearZoom(a.y() + a.height(), b.y() + b.height(), tolerance);
}

// A scroll view of a clip size and document size, shown.
struct Shown {
    explicit Shown(QSize clip, QSizeF document) {
        view.resize(clip);
        view.setDocumentSize(document);
        view.show();
        // Kept for the test to check: a failing QVERIFY returns just from the function it stands
        // in, so in here the test would carry on.
        ready = QTest::qWaitForWindowExposed(&view);
    }
    ZoomScrollView view;
    bool ready = false;
};

// A zoomable view of a size, shown, recording its reports.
struct Host {
    // The callbacks are set before the view is shown, so reports made during its first layout are
    // recorded too. They capture this, so a Host has to stay at the address where it was built.
    explicit Host(QSize size) {
        view.resize(size);
        view.onAnchorApplied = [this] { ++anchorsApplied; };
        view.onMagnificationChange = [this](std::optional<double> m) { magnifications.push_back(m); };
        view.onVisibleChange = [this](QRectF visible, double m) { visibles.push_back({visible, m}); };
        view.show();
        ready = QTest::qWaitForWindowExposed(&view);
    }
    ZoomableImageView view;
    int anchorsApplied = 0;
    std::vector<std::optional<double>> magnifications;
    std::vector<std::pair<QRectF, double>> visibles;
    bool ready = false;
};

// Draws nothing of its own and records its builds: the latest document size, and the
// magnifications in order, so a test can tell a rebuild from the first build.
class CountingOverlay : public ZoomOverlay {
  public:
    using ZoomOverlay::ZoomOverlay;
    void build(QSizeF documentSize, double magnification) override {
        builtSize = documentSize;
        builtAt.push_back(magnification);
    }
    QSizeF builtSize;
    std::vector<double> builtAt;
};

QImage filledZoom(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

class ZoomTest : public QObject {
    Q_OBJECT

  private slots:
    void fitAndLimitsFollowTheClipAndDocument_data() {
        QTest::addColumn<QSize>("clip");
        QTest::addColumn<QSizeF>("document");
        QTest::addColumn<double>("fit");
        QTest::addColumn<double>("maxZoom");
        // (836 − 36) / 4000 and (636 − 36) / 3000 both give 0.2.
        QTest::newRow("margin of 18 all round") << QSize(836, 636) << QSizeF(4000, 3000) << 0.2 << 4.0;
        // A width of 36 leaves nothing between the margins, so the fit falls to its lower bound of
        // 0.01 instead of zero.
        QTest::newRow("clip of 36 or less") << QSize(36, 636) << QSizeF(4000, 3000) << 0.01 << 4.0;
        // 800 / 400000 is 0.002, which is raised to the same lower bound.
        QTest::newRow("huge document") << QSize(836, 636) << QSizeF(400000, 300000) << 0.01 << 4.0;
        // A small document fits at 800 / 100 = 8. The maximum must rise with it, or the fit would
        // lie outside the zoom's own range.
        QTest::newRow("fit above 4") << QSize(836, 636) << QSizeF(100, 75) << 8.0 << 8.0;
        // An empty document has no ratio to work out and gets a fit of 1.
        QTest::newRow("no document") << QSize(836, 636) << QSizeF() << 1.0 << 4.0;
    }
    void fitAndLimitsFollowTheClipAndDocument() {
        QFETCH(QSize, clip);
        QFETCH(QSizeF, document);
        QFETCH(double, fit);
        QFETCH(double, maxZoom);
        Shown shown(clip, document);
        QVERIFY(shown.ready);
        // The viewport must take up the whole widget; a frame or scroll bars would make the clip
        // smaller and shift the fits worked out above.
        QCOMPARE(shown.view.viewport()->size(), clip);
        QVERIFY(nearZoom(shown.view.fitMagnification(), fit));
        QVERIFY(nearZoom(shown.view.maxZoom(), maxZoom));
    }

    void zoomStepsStopAtTheFitAndTheMaximum_data() {
        QTest::addColumn<QSize>("clip");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<double>("to");
        // 4000 × 3000: a clip of 836 × 636 fits at 0.2, 796 × 606 at 0.19.
        QTest::newRow("out to the fit leaves the zoom") << QSize(836, 636) << 0.25 << 0.8 << true << 0.25;
        // Here the fit is (796 − 36) / 4000 = 0.19, so the same step to 0.2 stays above it and is
        // an ordinary zoom.
        QTest::newRow("out above the fit") << QSize(796, 606) << 0.25 << 0.8 << false << 0.2;
        // 3 × 2 = 6 is cut to the maximum of 4, and the cut value is still reported.
        QTest::newRow("in to the maximum") << QSize(836, 636) << 3.0 << 2.0 << false << 4.0;
        QTest::newRow("in") << QSize(836, 636) << 1.0 << 1.5 << false << 1.5;
    }
    void zoomStepsStopAtTheFitAndTheMaximum() {
        QFETCH(QSize, clip);
        QFETCH(double, from);
        QFETCH(double, factor);
        QFETCH(bool, fits);
        QFETCH(double, to);
        Shown shown(clip, QSizeF(4000, 3000));
        QVERIFY(shown.ready);
        int fitAsked = 0;
        std::vector<double> told;
        shown.view.onFit = [&] { ++fitAsked; };
        shown.view.onMagnify = [&](double m) { told.push_back(m); };
        // Both callbacks are already in place, so the counts below also show that setting the
        // magnification directly is not reported through onMagnify.
        shown.view.setMagnification(from);
        shown.view.zoom(factor, QPointF(400, 300));
        QCOMPARE(fitAsked, fits ? 1 : 0);
        QVERIFY(nearZoom(shown.view.magnification(), to, 1e-12));
        // A step ends in exactly one of the two calls: onFit or onMagnify.
        QCOMPARE(told.size(), fits ? 0u : 1u);
    }

    void settingAMagnificationKeepsThePointUnderThePointer() {
        Shown shown(QSize(836, 636), QSizeF(4000, 3000));
        QVERIFY(shown.ready);
        std::vector<QRectF> reports;
        connect(&shown.view, &ZoomScrollView::boundsChanged, this,
                [&] { reports.push_back(shown.view.clipBounds()); });
        shown.view.scrollTo(QPointF(1500, 1200));
        // Drops what the scrolling itself reported, so that the list holds just what set causes.
        reports.clear();
        // Off centre and between whole pixels, so keeping the clip's centre or rounding the
        // pointer could not pass for keeping this point.
        const QPointF pointer(300.5, 210.25);
        const QPointF before = shown.view.documentPoint(pointer);
        shown.view.set(2.5, pointer);
        QVERIFY(nearZoom(shown.view.documentPoint(pointer), before, 0.01));
        QCOMPARE(shown.view.magnification(), 2.5);
        // The change is not announced as bounds: `onMagnify` reports it.
        QVERIFY(reports.empty());
        // Zooming back out keeps the same point. At 0.37 the document is still 1480 × 1110, larger
        // than the clip, so centring does not come in.
        shown.view.set(0.37, pointer);
        QVERIFY(nearZoom(shown.view.documentPoint(pointer), before, 0.01));
    }

    void aNarrowDocumentStaysCentred() {
        Shown shown(QSize(836, 636), QSizeF(400, 300));
        QVERIFY(shown.ready);
        shown.view.scrollTo(QPointF(5000, -500));
        // The document is smaller than the clip on both axes, so the requested position has no
        // effect. Its centre (200, 150) is put at the clip's centre (418, 318), which makes the
        // origin negative and places the layer at (218, 168).
        QCOMPARE(shown.view.origin(), QPointF(200 - 418, 150 - 318));
        QCOMPARE(shown.view.documentLayer()->geometry(), QRect(218, 168, 400, 300));
        // Larger than the clip on one axis only: that axis scrolls within
        // the document.
        shown.view.setMagnification(2.5);
        shown.view.scrollTo(QPointF(-100, 5000));
        // At 2.5 the clip covers 334.4 × 254.4 document points. The x of −100 is held at 0, and
        // the y of 5000 at the last position that still fills the clip, 300 − 254.4 = 45.6.
        QVERIFY(nearZoom(shown.view.origin(), QPointF(0, 300 - 636 / 2.5)));
        shown.view.pan(shown.view.origin(), QSizeF(-50, 100));
        // A pan is given in view pixels and moves the origin the opposite way, divided by the
        // magnification: −50 / 2.5 moves x from 0 to 20, and 100 / 2.5 takes 40 off y.
        QVERIFY(nearZoom(shown.view.origin(), QPointF(20, 300 - 636 / 2.5 - 40)));
    }

    void withoutAWindowTheScaleIsTwo() {
        ZoomableImageView view;
        ZoomableImageView::Request request;
        request.size = QSizeF(6000, 4000);
        request.magnification = 1.0;
        view.apply(request);
        // The request's size is in picture pixels and the document's in points: with no window to
        // ask, 6000 × 4000 is halved.
        QCOMPARE(view.scroll()->documentSize(), QSizeF(3000, 2000));
    }

    void anAnchorIsAppliedOnTheFirstLayoutAndReportedOnce() {
        Host host(QSize(836, 636));
        QVERIFY(host.ready);
        ZoomableImageView::Request request;
        request.size = QSizeF(4000, 3000);  // the offscreen scale is 1
        request.magnification = 0.8;
        // The anchor's 4 is a multiple of the fit: 4 × 0.2 = 0.8. Its two points are fractions,
        // the first of the picture and the second of the clip.
        request.anchor = ZoomAnchor{4, QPointF(0.25, 0.25), QPointF(0.5, 0.5)};
        host.view.apply(request);
        // The view is already laid out, so the anchor is applied within apply, without a turn of
        // the event loop.
        QCOMPARE(host.anchorsApplied, 1);
        QCOMPARE(host.magnifications, (std::vector<std::optional<double>>{0.8}));
        ZoomScrollView& scroll = *host.view.scroll();
        QVERIFY(nearZoom(scroll.magnification(), 0.8));
        // The picture point a quarter of the way in lies at the clip's centre.
        QVERIFY(nearZoom(scroll.documentPoint(QPointF(418, 318)), QPointF(1000, 750), 1e-6));
        QCOMPARE(host.visibles.size(), 1u);
        // At 0.8 the clip covers 1045 × 795 points. Centred on (1000, 750) it starts at (477.5,
        // 352.5), and the report divides these by the document's size.
        QVERIFY(nearZoom(host.visibles.back().first,
                     QRectF(477.5 / 4000, 352.5 / 3000, 836 / 0.8 / 4000, 636 / 0.8 / 3000), 1e-9));
        QCOMPARE(host.visibles.back().second, 0.8);

        // The store hands the reported value back without the anchor:
        // nothing moves, nothing is reported.
        request.anchor.reset();
        host.view.apply(request);
        // Gives a deferred change the chance to happen, without which the unchanged counts would
        // prove little.
        QCoreApplication::processEvents();
        QCOMPARE(host.magnifications.size(), 1u);
        QCOMPARE(host.visibles.size(), 1u);
        QVERIFY(nearZoom(scroll.magnification(), 0.8));
    }

    void anAnchorWaitsForTheViewToHaveASize() {
        ZoomableImageView view;
        view.resize(836, 636);
        int applied = 0;
        view.onAnchorApplied = [&] { ++applied; };
        ZoomableImageView::Request request;
        request.size = QSizeF(4000, 3000);
        request.magnification = 0.4;
        request.anchor = ZoomAnchor{2, QPointF(0.5, 0.5), QPointF(0.5, 0.5)};
        view.apply(request);
        // A size set by resize is not enough: the anchor is held back until the view has been
        // shown and laid out.
        QCOMPARE(applied, 0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(applied, 1);
        // The document was sized before the window: at the assumed scale 2.
        QVERIFY(nearZoom(view.scroll()->magnification(), 2 * view.scroll()->fitMagnification()));
    }

    void aRequestedMagnificationIsAppliedOnTheNextTurnAroundTheCentre() {
        Host host(QSize(836, 636));
        QVERIFY(host.ready);
        ZoomableImageView::Request request;
        request.size = QSizeF(4000, 3000);
        request.magnification = 1.0;
        host.view.apply(request);
        // Without an anchor the magnification is applied by the event loop, so the tests let it
        // run once before they look.
        QCoreApplication::processEvents();
        ZoomScrollView& scroll = *host.view.scroll();
        QCOMPARE(scroll.magnification(), 1.0);
        // The first magnification puts the middle of the document at the middle of the clip.
        QVERIFY(nearZoom(scroll.clipBounds().center(), QPointF(2000, 1500)));
        QVERIFY(!host.visibles.empty());
        // The value came from the request, so it is not reported back; the visible part was not
        // known to the caller, so it is.
        QVERIFY(host.magnifications.empty());
        // A new value keeps what is at the centre of the view.
        scroll.scrollTo(QPointF(100, 100));
        // The centre is (518, 418). At 2.0 the clip covers 418 × 318 points around it, starting at
        // (309, 259), so no edge of the document pushes it away.
        const QPointF centre = scroll.clipBounds().center();
        request.magnification = 2.0;
        host.view.apply(request);
        // Still the old value right after apply: the change waits for the event loop.
        QCOMPARE(scroll.magnification(), 1.0);
        QCoreApplication::processEvents();
        QCOMPARE(scroll.magnification(), 2.0);
        QVERIFY(nearZoom(scroll.clipBounds().center(), centre));
    }

    void eachPanRequestMovesTheViewOnce() {
        Host host(QSize(836, 636));
        QVERIFY(host.ready);
        ZoomableImageView::Request request;
        request.size = QSizeF(4000, 3000);
        request.magnification = 1.0;
        host.view.apply(request);
        QCoreApplication::processEvents();
        ZoomScrollView& scroll = *host.view.scroll();
        request.pan = PanRequest{QPointF(0.25, 0.75), 1};
        host.view.apply(request);
        // (0.25, 0.75) of 4000 × 3000. A pan is applied at once, and this target is far enough
        // from the edges to be reached exactly.
        QVERIFY(nearZoom(scroll.clipBounds().center(), QPointF(1000, 2250)));
        scroll.scrollTo(QPointF(0, 0));
        // The same request comes again with its id of 1, as it would whenever another field
        // changes. It must not pull the view back from where it was scrolled.
        host.view.apply(request);
        QCOMPARE(scroll.origin(), QPointF(0, 0));
        // The same centre under a new id is a new request, so the id decides and not the position.
        request.pan = PanRequest{QPointF(0.25, 0.75), 2};
        host.view.apply(request);
        QVERIFY(nearZoom(scroll.clipBounds().center(), QPointF(1000, 2250)));
    }

    void theTileLiesOverThePartItCovers() {
        Host host(QSize(836, 636));
        QVERIFY(host.ready);
        ZoomableImageView::Request request;
        // The base is a tenth of the document's size and is stretched over it; the document takes
        // its size from the request, not from this image.
        request.base = filledZoom({200, 150}, Qt::blue);
        request.size = QSizeF(2000, 1500);
        request.magnification = 1.0;
        request.tile = ZoomTile{filledZoom({50, 37}, Qt::red), QRectF(0.5, 0.5, 0.25, 0.25), 500};
        host.view.apply(request);
        QCoreApplication::processEvents();
        ZoomScrollView& scroll = *host.view.scroll();
        QVERIFY(scroll.tileShown());
        // The tile's rectangle is in fractions of the picture: 0.5 × 2000 = 1000, 0.5 × 1500 =
        // 750, and a quarter of both sides for its size.
        QCOMPARE(scroll.tileRect(), QRectF(1000, 750, 500, 375));
        // Drawn there: the tile's red over the base's blue.
        scroll.scrollTo(QPointF(900, 700));
        const QImage shot = scroll.viewport()->grab().toImage();
        // With the origin at (900, 700) this pixel is document point (950, 720), above and left of
        // the tile, and the next one is (1050, 800), inside it.
        QCOMPARE(QColor(shot.pixel(50, 20)), QColor(Qt::blue));
        QCOMPARE(QColor(shot.pixel(150, 100)), QColor(Qt::red));
        request.tile.reset();
        // A request without a tile takes the old one away at once, so a stale part can't stay over
        // the base.
        host.view.apply(request);
        QVERIFY(!scroll.tileShown());
    }

    void theOverlayComesWithItsPointerViewAndTakesTheDrags() {
        Host host(QSize(836, 636));
        QVERIFY(host.ready);
        ZoomableImageView::Request request;
        request.size = QSizeF(4000, 3000);
        request.magnification = 1.0;
        host.view.apply(request);
        QCoreApplication::processEvents();
        ZoomScrollView& scroll = *host.view.scroll();
        // The state without an overlay, checked first so that the return to it at the end means
        // something.
        QVERIFY(scroll.dragPans());
        QCOMPARE(scroll.viewport()->cursor().shape(), Qt::OpenHandCursor);

        CountingOverlay* made = nullptr;
        // The factory keeps the pointer it hands out, so the test can check that the view uses
        // this very overlay and built it before apply returned.
        request.overlay = [&](PointerFeed&, QWidget* parent) { return made = new CountingOverlay(parent); };
        host.view.apply(request);
        QVERIFY(made);
        QCOMPARE(host.view.overlay(), made);
        QVERIFY(host.view.pointer());
        // Drags now belong to the overlay's pointer view; if the scroll view went on panning, one
        // drag would do both.
        QVERIFY(!scroll.dragPans());
        QCOMPARE(made->builtSize, QSizeF(4000, 3000));
        QCOMPARE(made->builtAt.back(), 1.0);
        QCOMPARE(host.view.pointer()->cursor().shape(), Qt::BlankCursor);
        // A change of magnification builds it again, at the new one.
        scroll.set(2.0, QPointF(100, 100));
        // The overlay, the scroll view's record and the pointer view must agree on the
        // magnification before set returns, or pointer positions would be turned into the wrong
        // document points.
        QCOMPARE(made->builtAt.back(), 2.0);
        QCOMPARE(scroll.overlayMagnification, std::optional<double>(2.0));
        QCOMPARE(host.view.pointer()->magnification(), 2.0);

        request.overlay = nullptr;
        // The request still said 1.0 while the view had been zoomed to 2.0. Bringing it up to date
        // keeps this step to the removal of the overlay.
        request.magnification = 2.0;
        host.view.apply(request);
        QVERIFY(!host.view.overlay());
        QVERIFY(!host.view.pointer());
        // Removing the overlay gives the drags and the open hand back to the scroll view.
        QVERIFY(scroll.dragPans());
        QCOMPARE(scroll.viewport()->cursor().shape(), Qt::OpenHandCursor);
    }

    void theLiveScrollViewFollowsTheWindow() {
        auto view = std::make_unique<ZoomScrollView>();
        view->resize(300, 200);
        // A view that exists and has a size but is not on screen doesn't count as the live one.
        QVERIFY(!ZoomScrollView::live());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QCOMPARE(ZoomScrollView::live(), view.get());
        view->hide();
        // Hiding takes effect at once, with no event loop turn, and showing the same view again
        // makes it live again.
        QVERIFY(!ZoomScrollView::live());
        view->show();
        QCOMPARE(ZoomScrollView::live(), view.get());
        view.reset();
        // Destroying the shown view must clear the pointer too, or callers of live would be left
        // with a dangling one.
        QVERIFY(!ZoomScrollView::live());
    }

    void aWaitingAnchorGrowsTheFittedPicture() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setAfter(filledZoom({600, 400}, Qt::red));
        PictureView picture(store);
        picture.resize(800, 400);  // the picture spans x 100 to 700
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        QVERIFY(QColor(picture.grab().toImage().pixel(50, 200)) != QColor(Qt::red));
        store.setZoomAnchor(ZoomAnchor{2, QPointF(0.5, 0.5), QPointF(0.5, 0.5)});
        // Twice the size around the centre, the picture spans x −200 to 1000 and covers the pixel
        // at 50 that lay beside it before.
        QCOMPARE(QColor(picture.grab().toImage().pixel(50, 200)), QColor(Qt::red));
        store.setZoomAnchor(std::nullopt);
        // Clearing the anchor brings back the plain fit, so the growth is a passing state of the
        // drawing.
        QVERIFY(QColor(picture.grab().toImage().pixel(50, 200)) != QColor(Qt::red));
    }

    // The zoom presets from the fitted picture (top bar, menu and keys all
    // set the zoom): the viewer ends up showing the full-resolution tile of
    // the visible area, not the fitted preview enlarged.
    void aPresetFromFitShowsTheSharpTile_data() {
        QTest::addColumn<double>("factor");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("200 %") << 2.0;
    }
    void aPresetFromFitShowsTheSharpTile() {
        QFETCH(double, factor);
        StoreFixture fixture;
        FakeImageEngine::ScanSpec spec;
        spec.width = 3000;
        spec.height = 2000;
        fixture.engine.setDefaultScan(spec);
        RollStore& store = fixture.store();
        ViewerView viewer(store);
        viewer.resize(1036, 50 + 636);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Jobs can hand results to the event loop, and handling those can start further jobs, so
        // one wait is not enough. The two alternate for a fixed number of rounds, which keeps the
        // test from hanging.
        auto settle = [&] {
            for (int round = 0; round < 10; ++round) {
                fixture.jobs.waitForIdle();
                QCoreApplication::processEvents();
            }
        };
        auto roll = std::make_shared<Roll>(fixture.path(u"roll"_s));
        // The roll is put together by hand with a single frame, so the test does not depend on
        // reading a folder.
        roll->setFrames(FrameList{std::make_shared<Frame>(fixture.path(u"roll/f1.tif"_s), 1,
                                                          CorvelCore::defaultSettings(), true)});
        store.setRoll(roll);
        store.select(0);
        settle();
        QCOMPARE(viewer.content(), ViewerView::Content::picture);

        store.setZoom(factor);
        settle();
        QCOMPARE(viewer.content(), ViewerView::Content::zoomed);
        QCOMPARE(store.zoomMagnification(), factor);
        const QRectF visible = store.zoomVisible();
        // The view is at most 1036 of the picture's 3000 pixels wide, about 0.35 at 100 % and half
        // that at 200 %. A value near 1 would mean that the zoomed view had not reported yet.
        QVERIFY(visible.width() < 0.9);
        const std::optional<ZoomTile> tile = store.zoomTile();
        QVERIFY(tile);
        QCOMPARE(tile->maxEdge, 4294967295u);
        // The tile may fall short by 0.001 of the picture, three scan pixels across, so that
        // rounding to whole pixels does not fail the test.
        QVERIFY(tile->rect.adjusted(-0.001, -0.001, 0.001, 0.001).contains(visible));
        // Full resolution: one tile pixel a scan pixel.
        QCOMPARE(tile->image.width(), qRound(tile->rect.width() * 3000));
        // No render is left running, so the tile checked above is the final one.
        QCOMPARE(store.renderTask(), nullptr);
    }

    void theViewerShowsTheZoomedViewWithItsNavigator() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // Set first, so the result does not hang on what an earlier run or test left in the
        // preference.
        LivePreference::write(u"navigator"_s, true);
        ViewerView viewer(store);
        viewer.resize(1036, 50 + 636);
        store.setAfter(filledZoom({600, 400}, Qt::red));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QCOMPARE(viewer.content(), ViewerView::Content::picture);
        // A zoom without the picture's size keeps the fitted picture.
        store.setZoom(1.0);
        QCOMPARE(viewer.content(), ViewerView::Content::picture);
        store.setZoomSize(QSize(6000, 4000));
        // The zoom was already set; the size was the last thing needed, and the view changes over
        // without a turn of the event loop.
        QCOMPARE(viewer.content(), ViewerView::Content::zoomed);
        QVERIFY(viewer.zoomed());
        QVERIFY(viewer.zoomed()->isVisible());
        QVERIFY(!viewer.picture()->isVisible());
        QCOMPARE(ZoomScrollView::live(), viewer.zoomed()->scroll());
        // The view is there at once, but its magnification is applied on the next turn.
        QCoreApplication::processEvents();
        QCOMPARE(viewer.zoomed()->scroll()->magnification(), 1.0);
        QCOMPARE(viewer.zoomed()->scroll()->documentSize(), QSizeF(6000, 4000));
        // The view's report reached the store.
        QCOMPARE(store.zoomMagnification(), 1.0);
        // At most 1036 of 6000 points fit across, so a width below 1 shows that a real report
        // replaced the whole picture.
        QVERIFY(store.zoomVisible().width() < 1);

        ZoomNavigator* navigator = viewer.navigator();
        QVERIFY(navigator);
        QVERIFY(navigator->isVisible());
        QCOMPARE(navigator->width(), 206);
        // The navigator sits 14 in from the top and right edges. The extra 1 is there because
        // QRect's right edge is its last pixel, left + width − 1.
        QCOMPARE(navigator->geometry().topRight(), QPoint(1036 - 14 - 1, 14));
        navigator->closeButton()->click();
        QVERIFY(!LivePreference::read(u"navigator"_s, true));
        // The viewer has let go of its navigator, so from here on it is asked for afresh and the
        // earlier pointer is no longer used.
        QVERIFY(!viewer.navigator());
        LivePreference::write(u"navigator"_s, true);
        // Writing the preference is enough to bring the navigator back: the viewer follows changes
        // to it while it is open.
        QVERIFY(viewer.navigator());

        // Crop mode shows the fitted picture again.
        store.setCropMode(true);
        QCOMPARE(viewer.content(), ViewerView::Content::picture);
        QVERIFY(!viewer.zoomed());
        store.setCropMode(false);
        // The zoom outlives crop mode: nothing sets it again, yet the zoomed view returns.
        QCOMPARE(viewer.content(), ViewerView::Content::zoomed);
        // Zooming out to the fit returns to the fitted picture.
        ZoomScrollView* scroll = viewer.zoomed()->scroll();
        QCoreApplication::processEvents();
        // 1.0 × 0.01 is far below the fit of about 0.15, so the step asks for the fit, and the
        // viewer passes that on by clearing the store's zoom.
        scroll->zoom(0.01, QPointF(500, 300));
        QCOMPARE(store.zoom(), std::nullopt);
        QCOMPARE(viewer.content(), ViewerView::Content::picture);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ZoomTest)
#include "ZoomTest.moc"
