/*
 * Checks how a negative live frame becomes a positive, how it is cropped for zoom, and how the
 * capture manager starts, feeds and stops live view. The first tests call plain functions on small
 * made-up images and histograms. The later ones build a LiveRig, script the answers in r.nikon,
 * call the manager, and let the work run with settle() or pass() before reading its state and the
 * commands the camera received. Clearing r.nikon.received first limits a check to what follows.
 * The rigs are local to their tests, but the settings store is shared.
 */
#include <algorithm>

#include <QBuffer>
#include <QSettings>
#include <QTest>

#include "app/camera/CaptureRig.h"
#include "app/camera/LiveData.h"
#include "app/camera/LivePositive.h"
#include "app/services/AppDefaults.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;
using rig::Rig;
using rig::settle;

namespace {

// A Z 9 on the link, streaming `data`.
struct LiveRig : Rig {
    explicit LiveRig(const CameraDevice& device = rig::z9) {
        nikon.liveViewData = liveData(frameImage());
        plug(device, {true, true});
        // Plugging in produces its own status messages; dropping them lets a test expect its first
        // live-view message at index 0.
        statuses.clear();
    }
    int sent(std::uint16_t code) { return nikon.count(code); }
};

// Adds rather than assigns, so equal arguments would give one bin of 1000. Both arguments index
// the histogram directly and must be valid sample values.
LivePositive::Histogram twoValues(int a, int b) {
    LivePositive::Histogram histogram{};
    histogram[a] += 500;
    histogram[b] += 500;
    return histogram;
}

}  // namespace

class LiveViewTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before each test function, so a save target left in the settings by one
    // test cannot steer the next.
    void init() { AppDefaults::store().remove(u"capture.saveTo"_s); }

    // ---- The positive ----

    void tableOfATwoValueChannel() {
        const LivePositive::Table table = LivePositive::table(twoValues(200, 50));
        // Half of the 1000 samples are at 50 and half at 200. The 99.5 point is sample 995, in the
        // upper group; the 1.0 point is sample 10, in the lower.
        QCOMPARE(LivePositive::percentile(twoValues(200, 50), 99.5), 200);
        QCOMPARE(LivePositive::percentile(twoValues(200, 50), 1.0), 50);
        for (int v = 0; v <= 50; ++v)
            QCOMPARE(int(table[v]), 255);
        // The scale between the two ends is inverted but not linear: a straight line would give
        // (200 - 100) / 150 * 255 = 170 at 100, where 141 is expected.
        const std::pair<int, int> entries[] = {{51, 252}, {100, 141}, {128, 96}, {150, 65}, {199, 1}};
        for (const auto& [value, entry] : entries)
            QCOMPARE(int(table[value]), entry);
        for (int v = 200; v < 256; ++v)
            QCOMPARE(int(table[v]), 0);
    }

    // With every sample at 128 the low and high ends coincide, leaving no range to divide by. The
    // table must still fall from 255 to 0 within a few steps below 128.
    void tableOfAFlatChannel() {
        LivePositive::Histogram flat{};
        flat[128] = 77;
        const LivePositive::Table table = LivePositive::table(flat);
        QCOMPARE(int(table[127]), 45);
        for (int v = 128; v < 256; ++v)
            QCOMPARE(int(table[v]), 0);
        for (int v = 0; v <= 120; ++v)
            QCOMPARE(int(table[v]), 255);
        // No samples at all.
        const LivePositive::Histogram empty{};
        // An empty histogram counts as having its ends at 255, so a table can still be made and
        // its last entry is 0.
        QCOMPARE(LivePositive::percentile(empty, 50), 255);
        QCOMPARE(int(LivePositive::table(empty)[255]), 0);
    }

    // The black pixels at 1 and 3 would pull the low end of the channels down to 0 if they were
    // counted, and the tables would no longer match those of the two-value histograms. Only
    // proportions matter: one sample of each value gives the same table as 500.
    void renderMeasuresEverySecondPixel() {
        // Samples 0 and 2 are (200, 50, 128) and (50, 200, 128); 1 and 3 are never measured.
        QImage image(4, 1, QImage::Format_RGB32);
        image.setPixelColor(0, 0, QColor(200, 50, 128));
        image.setPixelColor(1, 0, QColor(0, 0, 0));
        image.setPixelColor(2, 0, QColor(50, 200, 128));
        image.setPixelColor(3, 0, QColor(0, 0, 0));
        const auto positive = LivePositive::render(image, FilmType::colorNegative, 1280);
        QVERIFY(positive && positive->tables);
        QCOMPARE(positive->tables->channels.size(), std::size_t(3));
        QVERIFY(!positive->tables->gray);
        QCOMPARE(positive->tables->channels[0], LivePositive::table(twoValues(200, 50)));
        QCOMPARE(positive->tables->channels[1], LivePositive::table(twoValues(50, 200)));
        QCOMPARE(positive->image.size(), QSize(4, 1));
        // Red 200 is the top of its channel and gives 0, green 50 is the bottom of its channel and
        // gives 255, and blue is flat at 128, which gives 0.
        QCOMPARE(positive->image.pixelColor(0, 0), QColor(0, 255, 0));
        // Unmeasured pixels are still converted: 0 lies below the low end in all three channels,
        // so each gives 255.
        QCOMPARE(positive->image.pixelColor(1, 0), QColor(255, 255, 255));
    }

    void blackAndWhiteIsGray() {
        const QImage image = frameImage(40, 30);
        const auto positive = LivePositive::render(image, FilmType::blackAndWhite, 1280);
        QVERIFY(positive && positive->tables);
        QVERIFY(positive->tables->gray);
        QCOMPARE(positive->tables->channels.size(), std::size_t(1));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const QColor c = positive->image.pixelColor(x, y);
                QVERIFY(c.red() == c.green() && c.green() == c.blue());
            }
        // Colour tables are not applied to a black-and-white frame, nor gray ones to colour.
        const auto colour = LivePositive::render(image, FilmType::colorNegative, 1280, positive->tables);
        QVERIFY(colour && colour->tables && !colour->tables->gray);
        const auto again = LivePositive::render(image, FilmType::colorNegative, 1280, colour->tables);
        QCOMPARE(again->tables, colour->tables);
        // An all-zero table could not have been measured from this picture, so getting it back
        // proves that tables of the matching kind are reused instead of made anew.
        LivePositive::Tables odd{{LivePositive::Table{}}, true};
        QCOMPARE(LivePositive::render(frameImage(), FilmType::blackAndWhite, 1280, odd)->tables, std::optional(odd));
    }

    // Frames wider than 1280 shrink in proportion and smaller ones are not enlarged. 3024 x 2016
    // gives a height of 853.3, cut to 853; 5000 x 2 would give 0.5, but a side stays at least 1
    // pixel.
    void sizes_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("positive");
        QTest::newRow("1 x 1") << QSize(1, 1) << QSize(1, 1);
        QTest::newRow("3024 x 2016") << QSize(3024, 2016) << QSize(1280, 853);
        QTest::newRow("1920 x 1280") << QSize(1920, 1280) << QSize(1280, 853);
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(1024, 768);
        QTest::newRow("5000 x 2") << QSize(5000, 2) << QSize(1280, 1);
    }

    void sizes() {
        QFETCH(QSize, frame);
        QFETCH(QSize, positive);
        QImage image(frame, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        const auto made = LivePositive::render(image, FilmType::colorNegative, 1280);
        QVERIFY(made);
        QCOMPARE(made->image.size(), positive);
    }

    void slidesPassThrough() {
        const QImage image = frameImage(3000, 2000);
        for (const FilmType film : {FilmType::slide, FilmType::positive}) {
            const auto made = LivePositive::render(image, film, 1280);
            QVERIFY(made && !made->tables);
            // An equal cache key means the very same image data: nothing was converted, and the
            // frame was not scaled down although it is wider than 1280.
            QCOMPARE(made->image.cacheKey(), image.cacheKey());
        }
    }

    // ---- The software zoom ----

    void zoomWindows_data() {
        QTest::addColumn<int>("factor");
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<QRectF>("window");
        QTest::addColumn<QSize>("crop");
        QTest::newRow("1") << 1 << QPointF(0.1, 0.1) << QRectF(0, 0, 1, 1) << QSize(800, 600);
        QTest::newRow("8 near the top left") << 8 << QPointF(0.01, 0.02) << QRectF(0, 0, 0.125, 0.125)
                                             << QSize(100, 75);
        QTest::newRow("8 near the bottom right") << 8 << QPointF(0.99, 0.97) << QRectF(0.875, 0.875, 0.125, 0.125)
                                                 << QSize(100, 75);
        QTest::newRow("4 in the middle") << 4 << QPointF(0.5, 0.5) << QRectF(0.375, 0.375, 0.25, 0.25)
                                         << QSize(200, 150);
    }

    void zoomWindows() {
        QFETCH(int, factor);
        QFETCH(QPointF, center);
        QFETCH(QRectF, window);
        QFETCH(QSize, crop);
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::gray);
        const auto [shown, got] = CaptureManager::zoomed(image, center, factor);
        QCOMPARE(got, window);
        QCOMPARE(shown.size(), crop);
        // Without a centre the window sits in the middle of the frame.
        QCOMPARE(CaptureManager::zoomed(image, std::nullopt, 2).second, QRectF(0.25, 0.25, 0.5, 0.5));
    }

    // ---- Live view ----

    void wantingTwiceStartsOnce() {
        LiveRig r;
        r.manager->setWantsLiveView(true);
        r.manager->setWantsLiveView(true);
        settle();
        QCOMPARE(r.sent(0x9201), 1);
        QVERIFY(r.manager->liveViewOn());
        QCOMPARE(r.statuses.value(0), u"Starting live view\u2026"_s);
        QCOMPARE(r.manager->status(), u"Live view"_s);
        r.pass(100);
        QVERIFY(r.sent(0x9203) >= 3);
        QCOMPARE(r.manager->liveFrame().size(), QSize(64, 48));
        QVERIFY(r.manager->liveTables());

        r.nikon.received.clear();
        r.manager->setWantsLiveView(false);
        settle();
        QVERIFY(!r.manager->liveViewOn());
        QVERIFY(r.manager->liveFrame().isNull());
        QVERIFY(r.manager->status().isEmpty());
        // Stopping sends 0x1016 before 0x9202. The list was cleared above, so these are the only
        // two commands the stop may cause.
        QCOMPARE(r.nikon.codes(), (std::vector<std::uint16_t>{0x1016, 0x9202}));
        QVERIFY(r.manager->liveTables());  // kept
        r.nikon.received.clear();
        // Live view is already off, so a second stop must stay silent on the link.
        r.manager->setWantsLiveView(false);
        r.pass(100);
        QVERIFY(r.nikon.received.empty());
    }

    // A Z 9 streams live view in Capture mode; a shot to its card still
    // comes in through the card's events, live view goes on, and the
    // watchdog has nothing to say. Each look for events while live view
    // streams is short, so that the frames keep coming.
    void cardShotArrivesWhileLiveViewStreams() {
        LiveRig r;
        r.manager->setWantsLiveView(true);
        settle();
        r.pass(100);
        QVERIFY(r.manager->liveViewOn());
        r.manager->setSaveTo(CaptureManager::SaveTo::card);
        r.manager->capture();
        QCOMPARE(r.sent(0x9207), 1);
        r.pass(1000);
        {
            std::lock_guard lock(r.backend->mutex);
            r.backend->added = {{u"/store_00010001/DCIM/100NZ9"_s, u"DSC_0001.NEF"_s, std::nullopt}};
            // Forgets the waits made so far, so that the limit of 10 checked at the end applies to
            // looks for events made from here on, while frames stream.
            r.backend->eventWaits.clear();
        }
        const int framesBefore = r.sent(0x9203);
        r.pass(500);
        QCOMPARE(r.added, QStringList{u"Roll_001.NEF"_s});
        r.pass(10000);
        QVERIFY(!r.statuses.contains(u"The camera didn't send a picture. Check that it can take one (focus, a card "
                                     u"with space, or shooting without a card allowed) and press Capture Frame "
                                     u"again."_s));
        QVERIFY(r.manager->liveViewOn());
        QVERIFY(r.sent(0x9203) > framesBefore);
        std::lock_guard lock(r.backend->mutex);
        QVERIFY(!r.backend->eventWaits.empty());
        QVERIFY(std::ranges::all_of(r.backend->eventWaits, [](int wait) { return wait <= 10; }));
    }

    // With another model the wish for live view is ignored without a command or an error, and the
    // status stays as it was.
    void onlyAZ9() {
        LiveRig r(rig::z8);
        r.manager->setWantsLiveView(true);
        r.pass(100);
        QVERIFY(!r.manager->liveViewOn());
        QCOMPARE(r.manager->status(), u"Ready"_s);
        QVERIFY(r.nikon.received.empty());
    }

    void busyThenReady() {
        LiveRig r;
        // This answer to the start command does not fail the start: the manager polls until the
        // camera is ready and sends 0x9201 only once. Forty polls in two seconds means one every
        // 50 ms.
        r.nikon.answers[0x9201] = 0x2019;
        r.nikon.busyReadies = 40;  // two seconds of polls
        r.manager->startLiveView();
        settle();
        QCOMPARE(r.manager->status(), u"Live view"_s);
        QCOMPARE(r.sent(0x9201), 1);
        r.pass(60);
        QVERIFY(!r.manager->liveFrame().isNull());
    }

    void neverReady() {
        LiveRig r;
        r.nikon.answers[0x9201] = 0x2019;
        r.nikon.busyReadies = -1;
        const double started = r.workerClock->time;
        r.manager->startLiveView();
        r.pass(25000, 500);
        // The start is given up after ten attempts. At 5 s of polls each, the worker's clock must
        // have moved by at least 50 s.
        QCOMPARE(r.sent(0x9201), 10);
        QVERIFY(r.workerClock->time - started >= 50);  // 5 s of readiness polls each time
        QVERIFY(!r.manager->liveViewOn());
        QCOMPARE(r.manager->status(),
                 u"The camera didn't start live view. Check that it isn't busy (menus, playback) and try again."_s);
    }

    void stopDuringTheStartAttempts() {
        LiveRig r;
        r.nikon.busyReadies = -1;
        r.manager->setWantsLiveView(true);
        r.pass(1000);
        r.manager->setWantsLiveView(false);
        QVERIFY(r.manager->status().isEmpty());
        // Attempts already sent are counted after the stop; the long pass that follows must add
        // none and must not bring back a failure message.
        const int attempts = r.sent(0x9201);
        r.pass(30000, 500);
        QCOMPARE(r.sent(0x9201), attempts);
        QVERIFY(r.manager->status().isEmpty());
        QVERIFY(!r.manager->liveViewOn());

        // A new start after a stop is not switched off by the old run.
        r.nikon.busyReadies = 0;
        r.manager->setWantsLiveView(true);
        r.pass(1000);
        QVERIFY(r.manager->liveViewOn());
        QCOMPARE(r.manager->status(), u"Live view"_s);
    }

    void twoHundredMissesAreTolerated() {
        LiveRig r;
        r.nikon.liveViewData = "no picture in here";
        r.manager->startLiveView();
        settle();
        int rounds = 0;
        // Moves in single steps so the count can be seen at exactly 200, where live view must
        // still be on; the 201st miss ends it. The limit of 300 rounds keeps a broken stop from
        // looping forever.
        while (r.manager->liveViewOn() && rounds++ < 300) {
            r.timers.advance(30);
            settle();
            if (r.sent(0x9203) == 200)
                QVERIFY(r.manager->liveViewOn());
        }
        QCOMPARE(r.sent(0x9203), 201);
        QCOMPARE(r.manager->status(), u"Live view stopped: the camera answered 0x2001"_s);
    }

    void linkFailureStops() {
        LiveRig r;
        r.manager->startLiveView();
        settle();
        r.nikon.silent = true;
        r.pass(100);
        QVERIFY(!r.manager->liveViewOn());
        QCOMPARE(r.manager->status(), u"Live view stopped: the camera didn't finish in time"_s);
        // Unlike a stop that was asked for, which empties the frame, a failure leaves the last
        // picture in place.
        QVERIFY(!r.manager->liveFrame().isNull());  // the last frame stays
    }

    void cameraMagnifies() {
        LiveRig r;
        // The camera shows a quarter of its sensor's width.
        r.nikon.liveViewData = liveData(frameImage(), QSize(6000, 4000), QRect(2000, 1500, 1500, 1000),
                                        QRect(2500, 1900, 300, 200));
        r.manager->setLiveZoom(4);
        r.manager->startLiveView();
        r.pass(60);
        QVERIFY(r.manager->cameraMagnifies());
        QCOMPARE(r.manager->liveFrame().size(), QSize(64, 48));  // no software crop
        // The box is not the one in the header, which would start at (2500 - 2000) / 1500 = 0.33.
        // It is a fixed 0.06 of the width, and the factor 64 / 48 makes it square in pixels: 3.84
        // each way.
        QCOMPARE(r.manager->liveFocus(), std::optional(QRectF(0.47, 0.47, 0.06, 0.06 * 64 / 48)));
        QVERIFY(!r.manager->liveTables());  // none made from a magnified frame
        // Gathers the values sent for property 0xD1BD, since other 0x1016 commands may be among
        // those received.
        const auto widths = [&] {
            std::vector<QByteArray> out;
            for (const auto& command : r.nikon.received)
                if (command.code == 0x1016 && command.params == std::vector<std::uint32_t>{0xD1BD})
                    out.push_back(command.data.value_or(QByteArray()));
            return out;
        }();
        QVERIFY(std::ranges::find(widths, QByteArray("\x00\x02", 2)) != widths.end());  // 512
    }

    void softwareZoomWhenTheCameraRefuses() {
        LiveRig r;
        r.nikon.liveViewData = liveData(frameImage(640, 480), QSize(6000, 4000), QRect(0, 0, 6000, 4000),
                                        QRect(1350, 900, 300, 200));
        // Refusing the zoom command makes the manager crop the frame itself: 640 x 480 at factor 4
        // becomes 160 x 120.
        r.nikon.answers[0x1016] = 0x2002;
        r.manager->startLiveView();
        r.pass(60);
        r.manager->setLiveZoom(4);
        r.pass(60);
        QVERIFY(!r.manager->cameraMagnifies());
        QCOMPARE(r.manager->liveFrame().size(), QSize(160, 120));
        // Focus centre (0.25, 0.25): window (0.125, 0.125, 0.25, 0.25).
        const QRectF focus = r.manager->liveFocus().value();
        // Focus positions are given relative to the crop. The left edge is 1350 / 6000 = 0.225 of
        // the sensor, which is 0.4 of the way across the window.
        QCOMPARE(focus.x(), (0.225 - 0.125) / 0.25);
        QCOMPARE(focus.width(), 0.05 / 0.25);
        // A click in the middle of the crop is the focus centre on the sensor.
        r.nikon.received.clear();
        // The way back to sensor units: 0.125 + 0.5 * 0.25 = 0.25, times 6000 x 4000 gives 1500,
        // 1000.
        r.manager->moveFocus(QPointF(0.5, 0.5));
        settle();
        QCOMPARE(r.nikon.codes(), std::vector<std::uint16_t>{0x9205});
        QCOMPARE(r.nikon.received.at(0).params, (std::vector<std::uint32_t>{1500, 1000}));
    }

    void negativeShownAsItCame() {
        LiveRig r;
        r.manager->setLiveShowsNegative(true);
        r.manager->startLiveView();
        r.pass(60);
        QVERIFY(!r.manager->liveFrame().isNull());
        QVERIFY(!r.manager->liveTables());
        // Column 50 is in the right half of the test picture, painted (180, 120, 60). The
        // tolerance allows for JPEG loss.
        const QColor c = r.manager->liveFrame().pixelColor(50, 20);
        QVERIFY(qAbs(c.red() - 180) < 8 && qAbs(c.blue() - 60) < 8);
    }

    void zoomSentOnlyOnChange() {
        LiveRig r;
        // A factor of 1 is what the manager starts with, so setting it changes nothing and sends
        // nothing.
        r.manager->setLiveZoom(1);
        settle();
        QVERIFY(r.nikon.received.empty());
        r.manager->setLiveZoom(2);  // live view off: still sent
        settle();
        QCOMPARE(r.nikon.codes(), std::vector<std::uint16_t>{0x1016});
        // The low byte comes first: 00 04 is 1024 for factor 2, as 00 02 is 512 for factor 4.
        QCOMPARE(r.nikon.received.at(0).data, std::optional(QByteArray("\x00\x04", 2)));
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(LiveViewTest)
#include "LiveViewTest.moc"
