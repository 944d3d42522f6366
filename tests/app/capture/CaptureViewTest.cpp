// The capture view: the viewer with its note or the live-view pane, the
// floating shutter or the capture panel, the live pane's states, its
// letterboxed picture and where a click on it lands, and the shutter's
// look while the card is read.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/camera/LiveData.h"
#include "app/capture/CapturePanel.h"
#include "app/capture/CaptureScene.h"
#include "app/capture/LiveViewPane.h"
#include "app/capture/ShutterButton.h"
#include "app/services/AppDefaults.h"
#include "app/viewer/ViewerView.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

QString fullText(QLabel* label) {
    if (auto* elided = dynamic_cast<ElidedLabel*>(label))
        return elided->fullText();
    return label->text();
}

bool black(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() == 0 && c.green() == 0 && c.blue() == 0;
}

}  // namespace

class CaptureViewTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { AppDefaults::store().remove(u"capture.saveTo"_s); }

    // Without a Z 9 on its link the viewer of the open roll shows, with the
    // note 58 px below its top; without a camera the shutter is disabled.
    void viewerWithoutLiveView_data() {
        QTest::addColumn<int>("camera");  // 0 none, 1 a Nikon that is not a Z 9, 2 a Z 9 without a link
        QTest::newRow("no camera") << 0;
        QTest::newRow("not a Z 9") << 1;
        QTest::newRow("Z 9 without a link") << 2;
    }
    void viewerWithoutLiveView() {
        QFETCH(int, camera);
        CaptureScene scene;
        scene.show({scene.roll(u"Roll A"_s, 2)});
        if (camera == 1)
            scene.rig.plug(rig::z8, {true, true});
        else if (camera == 2)
            scene.rig.plug(rig::z9, {true, false});
        ShownView view(scene);
        QVERIFY(!view->showsLiveView());
        QVERIFY(view->livePane()->isHidden());
        QVERIFY(view->viewer()->isVisible());
        QVERIFY(view->liveViewNote()->isVisible());
        QCOMPARE(view->liveViewNote()->findChild<QLabel*>(u"liveViewNoteText"_s)->text(),
                 u"Each frame is converted as it arrives."_s);
        QCOMPARE(view->liveViewNote()->y() - view->viewer()->y(), CaptureView::noteTop);
        const QRect note = view->liveViewNote()->geometry();
        QCOMPARE(note.center().x(), view->viewer()->geometry().center().x());
        QVERIFY(view->shutter()->isVisible());
        QCOMPARE(view->shutter()->isEnabled(), camera != 0);
        QVERIFY(scene.capture.wantsLiveView());
    }

    // The panel and the floating shutter take turns with the layout's flag;
    // a panel shown again starts with every section open.
    void panelOrShutter() {
        CaptureScene scene;
        scene.show({scene.roll(u"Roll A"_s, 1)});
        scene.showPanel(true);
        ShownView view(scene);
        QVERIFY(view->panel());
        QVERIFY(view->panel()->isVisible());
        QCOMPARE(view->panel()->width(), 320);
        QVERIFY(view->divider()->isVisible());
        QVERIFY(view->shutter()->isHidden());
        QCOMPARE(view->panel()->geometry().right(), view->width() - 1);

        scene.showPanel(false);
        ShownView::settle();
        QVERIFY(!view->panel());
        QVERIFY(view->divider()->isHidden());
        QVERIFY(view->shutter()->isVisible());
        QCOMPARE(view->pictureArea()->width(), view->width());
        const QRectF circle = view->shutter()->circle().translated(view->shutter()->pos());
        QCOMPARE(circle.bottom(), double(view->pictureArea()->height() - 20));
        QCOMPARE(circle.center().x(), view->pictureArea()->width() / 2.0);
    }

    // Leaving the screen lets live view go; coming back asks again.
    void liveViewWantedWhileOnScreen() {
        CaptureScene scene;
        ShownView view(scene);
        QVERIFY(scene.capture.wantsLiveView());
        view->hide();
        QVERIFY(!scene.capture.wantsLiveView());
        view->show();
        QVERIFY(scene.capture.wantsLiveView());
    }

    // A Z 9 on its link gets the live pane: waiting for the first picture,
    // then paused with its Start button.
    void livePaneWithoutAPicture() {
        CaptureScene scene;
        scene.rig.plug(rig::z9, {true, true});  // the camera sends no picture yet
        ShownView view(scene);
        QVERIFY(view->showsLiveView());
        LiveViewPane* pane = view->livePane();
        QVERIFY(pane->isVisible());
        QVERIFY(view->viewer()->isHidden());
        QVERIFY(view->liveViewNote()->isHidden());
        QVERIFY(scene.capture.liveViewOn());
        QVERIFY(pane->waiting()->isVisible());
        QCOMPARE(pane->waitingText()->text(), u"Starting live view\u2026"_s);
        QVERIFY(pane->startButton()->isHidden());
        QVERIFY(pane->liveBadge()->isVisible());
        QCOMPARE(pane->liveBadge()->text(), u"LIVE"_s);
        QCOMPARE(pane->playPause()->toolTip(), u"Pause live view"_s);
        QCOMPARE(pane->playPause()->property("symbol").toString(), u"pause.fill"_s);
        QCOMPARE(fullText(pane->hint()),
                 u"Click to move the focus box \u00B7 preview only, the RAW is converted when captured"_s);

        QTest::mouseClick(pane->playPause(), Qt::LeftButton);
        ShownView::settle();
        QVERIFY(!scene.capture.liveViewOn());
        QCOMPARE(pane->waitingText()->text(), u"Live view is paused"_s);
        QVERIFY(pane->startButton()->isVisible());
        QCOMPARE(pane->startButton()->text(), u"Start Live View"_s);
        QVERIFY(pane->liveBadge()->isHidden());
        QCOMPARE(pane->playPause()->toolTip(), u"Start live view"_s);
        QCOMPARE(pane->playPause()->property("symbol").toString(), u"play.fill"_s);

        QTest::mouseClick(pane->startButton(), Qt::LeftButton);
        ShownView::settle();
        QVERIFY(scene.capture.liveViewOn());
        QVERIFY(pane->startButton()->isHidden());
    }

    // The camera magnifying changes the hint.
    void cameraMagnifying() {
        CaptureScene scene;
        scene.rig.nikon.liveViewData = liveData(frameImage(), QSize(6000, 4000), QRect(2000, 1500, 1500, 1000),
                                                QRect(2500, 1900, 300, 200));
        scene.rig.plug(rig::z9, {true, true});
        scene.capture.setLiveZoom(4);
        ShownView view(scene);
        scene.rig.pass(60);
        QVERIFY(scene.capture.cameraMagnifies());
        QCOMPARE(fullText(view->livePane()->hint()), u"Camera magnifying \u00B7 click to pan"_s);
        QCOMPARE(view->livePane()->zoomChoice()->selection().toInt(), 4);
        QVERIFY(view->livePane()->waiting()->isHidden());
    }

    void fitting_data() {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QRectF>("fit");
        QTest::newRow("3:2 in a square") << QSizeF(300, 200) << QSizeF(400, 400) << QRectF(0, 400.0 / 6, 400, 800.0 / 3);
        QTest::newRow("2:3 in a square") << QSizeF(200, 300) << QSizeF(400, 400) << QRectF(400.0 / 6, 0, 800.0 / 3, 400);
        QTest::newRow("enlarged") << QSizeF(10, 10) << QSizeF(100, 50) << QRectF(25, 0, 50, 50);
        QTest::newRow("no width") << QSizeF(0, 10) << QSizeF(100, 100) << QRectF(45, 0, 10, 100);
    }
    void fitting() {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, area);
        QFETCH(QRectF, fit);
        QCOMPARE(LiveViewPane::fitted(picture, area), fit);
    }

    // A small focus box is drawn 12 px a side about the same centre.
    void focusBoxAtLeastTwelve() {
        const QRectF fit(0, 50, 400, 300);
        QCOMPARE(LiveViewPane::focusBox(QRectF(0.5, 0.5, 0.01, 0.01), fit), QRectF(202 - 6, 50 + 151.5 - 6, 12, 12));
        QCOMPARE(LiveViewPane::focusBox(QRectF(0.25, 0.25, 0.1, 0.2), fit), QRectF(100 + 20 - 20, 50 + 105 - 30, 40, 60));
    }

    // A 3:2 picture in a square area fills its width between black bars; a
    // click on the picture's centre is (0.5, 0.5) of the picture.
    void letterboxedPictureAndClick() {
        CaptureScene scene;
        scene.rig.nikon.liveViewData = liveData(frameImage(90, 60), QSize(6000, 4000), QRect(0, 0, 6000, 4000),
                                                QRect(2900, 1900, 200, 200));
        scene.rig.plug(rig::z9, {true, true});
        scene.capture.setWantsLiveView(true);
        scene.rig.pass(60);
        QCOMPARE(scene.capture.liveFrame().size(), QSize(90, 60));

        LiveViewPane pane(scene.store, scene.capture);
        pane.resize(600, 700);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const int toolbar = pane.liveArea()->y();
        pane.resize(600, 600 + toolbar);
        ShownView::settle();
        QCOMPARE(pane.liveArea()->size(), QSize(600, 600));
        const QRectF fit = pane.pictureRect();
        QCOMPARE(fit, QRectF(0, 100, 600, 400));
        QVERIFY(pane.waiting()->isHidden());

        const QImage shot = pane.liveArea()->grab().toImage();
        QCOMPARE(shot.size(), QSize(600, 600));
        for (int x : {0, 300, 599}) {
            QVERIFY(black(shot, x, 2));
            QVERIFY(black(shot, x, 95));
            QVERIFY(black(shot, x, 505));
            QVERIFY(black(shot, x, 597));
        }
        QVERIFY(!black(shot, 75, 180));
        QVERIFY(!black(shot, 525, 420));

        scene.rig.nikon.received.clear();
        QTest::mouseClick(pane.liveArea(), Qt::LeftButton, {}, fit.center().toPoint());
        rig::settle();
        QCOMPARE(scene.rig.nikon.codes(), std::vector<std::uint16_t>{0x9205});
        QCOMPARE(scene.rig.nikon.received.at(0).params, (std::vector<std::uint32_t>{3000, 2000}));
        // The black bars take no clicks.
        scene.rig.nikon.received.clear();
        QTest::mouseClick(pane.liveArea(), Qt::LeftButton, {}, QPoint(300, 40));
        rig::settle();
        QVERIFY(scene.rig.nikon.received.empty());
    }

    // The newest frame's card shows once the capture roll's last frame has
    // its thumbnail.
    void lastFrameCard() {
        CaptureScene scene;
        const auto roll = scene.roll(u"Roll A"_s, 2);
        scene.show({roll});
        scene.rig.plug(rig::z9, {true, true});
        ShownView view(scene);
        LiveViewPane* pane = view->livePane();
        QVERIFY(pane->lastFrameCard()->isHidden());
        QImage thumb(60, 40, QImage::Format_RGB32);
        thumb.fill(Qt::gray);
        roll->frames().back()->setThumbnail(thumb);
        QVERIFY(pane->lastFrameCard()->isVisible());
        QCOMPARE(pane->lastFrameName()->text(), u"Last: Roll A_002.tif"_s);
        const QRect card = pane->lastFrameCard()->geometry();
        QCOMPARE(card.right(), pane->liveArea()->width() - 1 - 12);
        QCOMPARE(card.bottom(), pane->liveArea()->height() - 1 - 12);
    }

    // While the card is read for a card capture the shutter shows the card
    // and the progress; a capture to the computer ignores the reading.
    void shutterWhileTheCardIsRead_data() {
        QTest::addColumn<bool>("toCard");
        QTest::newRow("to the card") << true;
        QTest::newRow("to the computer") << false;
    }
    void shutterWhileTheCardIsRead() {
        QFETCH(bool, toCard);
        CaptureScene scene;
        scene.show({scene.roll(u"Roll A"_s, 1)});
        scene.capture.setSaveTo(toCard ? CaptureManager::SaveTo::card : CaptureManager::SaveTo::computer);
        ShownView view(scene);
        QString symbol, help;
        QObject::connect(&scene.capture, &CaptureManager::readingCardChanged, [&] {
            if (scene.capture.readingCard() == 42) {
                symbol = view->shutter()->symbol();
                help = view->shutter()->toolTip();
            }
        });
        scene.rig.backend->listProgress = {42};
        scene.rig.plug(rig::z8, {true, true});
        if (toCard) {
            QCOMPARE(symbol, u"sdcard"_s);
            QCOMPARE(help, u"Reading Card\u2026 42%"_s);
        } else {
            QCOMPARE(symbol, u"camera.fill"_s);
            QCOMPARE(help, u"Capture Frame (Space): fires the camera; the frame goes into the roll and converts."_s);
        }
        QCOMPARE(view->shutter()->symbol(), u"camera.fill"_s);
        QCOMPARE(view->shutter()->accessibleName(), u"Capture Frame"_s);
    }

    // A camera that can fire but no roll to capture into: disabled, drawn
    // black at 60 %.
    void shutterWithoutATarget() {
        CaptureScene scene;
        scene.rig.plug(rig::z8, {true, true});
        QVERIFY(scene.capture.canCapture());
        ShownView view(scene);
        ShutterButton* shutter = view->shutter();
        QVERIFY(!shutter->isEnabled());
        const QImage shot = shutter->grab().toImage();
        const QPoint edge = (shutter->circle().topLeft() + QPointF(8, shutter->circle().height() / 2)).toPoint();
        const QColor disc = shot.pixelColor(edge);
        // Black, see-through (60 %, with the shadow under it).
        QCOMPARE(disc.red(), 0);
        QCOMPARE(disc.green(), 0);
        QCOMPARE(disc.blue(), 0);
        QVERIFY2(disc.alpha() >= 150 && disc.alpha() < 230, qPrintable(QString::number(disc.alpha())));

        scene.show({scene.roll(u"Roll A"_s, 1)});
        QVERIFY(shutter->isEnabled());
        const QColor lit = shutter->grab().toImage().pixelColor(edge);
        QCOMPARE(lit.rgb(), Theme::accent().rgb());
        QTest::mouseClick(shutter, Qt::LeftButton, {}, shutter->circle().center().toPoint());
        rig::settle();
        QVERIFY(scene.rig.statuses.contains(u"Capturing\u2026"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(CaptureViewTest)
#include "CaptureViewTest.moc"
