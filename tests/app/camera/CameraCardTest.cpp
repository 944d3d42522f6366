/*
 * Drives the capture manager with fake cameras and a clock moved by hand, and checks which files
 * on a camera's card are imported into the roll. A test plugs a camera in, reports files through
 * cardFilesAdded() or the backend's own list, and lets the work finish with settle() or pass()
 * before it looks at downloads, added names and status. The outcome depends on the names already
 * known, the age and number of the files, a recent capture request and whether a roll is open.
 */
#include <QDir>
#include <QSettings>
#include <QTest>

#include "app/camera/CaptureRig.h"
#include "app/services/AppDefaults.h"

using namespace Qt::StringLiterals;
using rig::Rig;
using rig::settle;

namespace {

const QString folder = u"/store_00010001/DCIM/100NZ9"_s;

std::vector<CardFile> shots(const QStringList& names, std::optional<QDateTime> created) {
    std::vector<CardFile> out;
    for (const QString& name : names)
        out.push_back({folder, name, created});
    return out;
}

// The number is padded to four digits: numbered(1, 3) gives DSC_0001.NEF to DSC_0003.NEF.
QStringList numbered(int from, int count, const QString& extension = u"NEF"_s) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << u"DSC_%1."_s.arg(from + i, 4, 10, QChar(u'0')) + extension;
    return out;
}

QStringList downloadedNames(const FakeCameraBackend& backend) {
    QStringList out;
    for (const auto& [name, path] : backend.downloads)
        out << name;
    return out;
}

}  // namespace

class CameraCardTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before each test and each data row, so a stored choice of where to save
    // can't carry over from one to the next.
    void init() { AppDefaults::store().remove(u"capture.saveTo"_s); }

    void openingReadsTheCardWithoutDownloading() {
        Rig r;
        r.backend->cards[rig::canon.port] = shots(numbered(1, 300), r.wallNow);
        r.backend->listProgress = {0, 40, 80, 100};
        r.plug(rig::canon);
        // A reported 100 is shown as 99, and the empty value after it marks the end of the
        // reading.
        QCOMPARE(r.readings, (std::vector<std::optional<int>>{0, 40, 80, 99, std::nullopt}));
        QVERIFY(r.statuses.contains(u"Reading the camera's card (0%)\u2026"_s));
        QVERIFY(r.statuses.contains(u"Reading the camera's card (99%)\u2026"_s));
        QVERIFY(!r.statuses.contains(u"Reading the camera's card (100%)\u2026"_s));
        QCOMPARE(r.manager->status(), u"Ready"_s);
        QCOMPARE(r.manager->knownItems().size(), 300);
        // The same files reported again are old.
        r.manager->cardFilesAdded(shots(numbered(1, 3), r.wallNow));
        r.pass(3000);
        QVERIFY(r.backend->downloads.empty());
        QVERIFY(r.added.isEmpty());
    }

    void freshFilesWithoutARequest_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<int>("downloaded");
        QTest::newRow("4 new") << 4 << 30 << 4;
        // A negative age puts the creation time 500 s ahead of the computer's clock, as when the
        // camera's clock runs fast; the files still count as new.
        QTest::newRow("4 from the future") << 4 << -500 << 4;
        QTest::newRow("4 old") << 4 << 700 << 0;
        // Five files are refused as a whole, though they are as recent as the four in the first
        // row.
        QTest::newRow("5 new") << 5 << 30 << 0;
    }

    void freshFilesWithoutARequest() {
        QFETCH(int, count);
        QFETCH(int, ageSeconds);
        QFETCH(int, downloaded);
        Rig r;
        r.plug(rig::canon);
        r.manager->cardFilesAdded(shots(numbered(10, count), r.wallNow.addSecs(-ageSeconds)));
        settle();
        QCOMPARE(r.backend->downloads.size(), std::size_t(downloaded));
        QCOMPARE(r.added.size(), downloaded);
        if (count > 4)
            QCOMPARE(r.manager->status(), u"5 files appeared on the camera's card; only new shots are imported."_s);
        // Files are remembered whether or not they were downloaded, so reporting the same names
        // again doesn't make them new.
        QCOMPARE(r.manager->knownItems().size(), count);
    }

    void downloadsGoUnderTheRollsNames() {
        Rig r;
        r.plug(rig::canon);
        r.manager->cardFilesAdded(shots({u"DSC_0010.NEF"_s, u"DSC_0011.NEF"_s}, r.wallNow));
        settle();
        QCOMPARE(r.added, (QStringList{u"Roll_001.NEF"_s, u"Roll_002.NEF"_s}));
        // Hidden files are listed too, so a leftover temporary file with a dot name would fail the
        // test.
        QCOMPARE(QDir(r.rollFolder()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"Roll_001.NEF"_s, u"Roll_002.NEF"_s}));
        QVERIFY(r.statuses.contains(u"Downloading Roll_001.NEF\u2026"_s));
    }

    void recentRequestTakesEveryFile() {
        Rig r;
        r.plug(rig::canon);
        // Moves the clock on by 100 s, so that the request times below, 30 and 70 s back, still
        // lie after the start of the test.
        r.timers.advance(100000);
        r.manager->setCaptureRequested(r.timers.now() - std::chrono::seconds(30));
        // Six files, 30 days old, break both limits that hold without a request: they are too many
        // and too old. The request made 30 s ago lifts both and is then used up.
        r.manager->cardFilesAdded(shots(numbered(20, 6), r.wallNow.addDays(-30)));
        settle();
        QCOMPARE(r.backend->downloads.size(), std::size_t(6));
        QVERIFY(!r.manager->captureRequested());

        // 70 s after a request, old files are not taken.
        r.manager->setCaptureRequested(r.timers.now() - std::chrono::seconds(70));
        r.manager->cardFilesAdded(shots(numbered(30, 2), r.wallNow.addDays(-30)));
        // Without a recent request, a file with no creation time isn't taken for new.
        r.manager->cardFilesAdded(shots(numbered(40, 1), std::nullopt));
        settle();
        QCOMPARE(r.backend->downloads.size(), std::size_t(6));
    }

    void capturedCardFileArrivesThroughTheEvents() {
        Rig r;
        r.plug(rig::canon);
        r.manager->setSaveTo(CaptureManager::SaveTo::card);
        r.manager->capture();
        r.pass(1000);
        {
            std::lock_guard lock(r.backend->mutex);
            // With no creation time the file can't qualify by its age; the capture request lets it
            // in. The block ends before time passes, so the mutex is free when the list is
            // collected.
            r.backend->added = shots({u"IMG_0001.CR3"_s}, std::nullopt);
        }
        r.pass(500);
        QCOMPARE(r.added, QStringList{u"Roll_001.CR3"_s});
        r.pass(10000);  // the watchdog has nothing left to say
        QVERIFY(!r.statuses.contains(
            u"The camera didn't send a picture. Check that it can take one (focus, a card with space, or shooting "
            u"without a card allowed) and press Capture Frame again."_s));
    }

    void jpegWaitsForItsRaw() {
        Rig r;
        r.plug(rig::canon);
        r.manager->cardFilesAdded(shots({u"DSC_0050.JPG"_s, u"DSC_0050.NEF"_s}, r.wallNow));
        settle();
        QCOMPARE(downloadedNames(*r.backend), QStringList{u"DSC_0050.NEF"_s});
        r.timers.advance(2000);
        settle();
        QCOMPARE(downloadedNames(*r.backend), QStringList{u"DSC_0050.NEF"_s});

        // A JPEG-only shot downloads after 2 s; its RAW arriving first drops it.
        r.manager->cardFilesAdded(shots({u"DSC_0051.JPG"_s, u"DSC_0052.JPG"_s}, r.wallNow));
        r.timers.advance(1000);
        r.manager->cardFilesAdded(shots({u"DSC_0052.NEF"_s}, r.wallNow));
        settle();
        r.timers.advance(999);
        QCOMPARE(downloadedNames(*r.backend), (QStringList{u"DSC_0050.NEF"_s, u"DSC_0052.NEF"_s}));
        r.timers.advance(1);
        settle();
        QCOMPARE(downloadedNames(*r.backend), (QStringList{u"DSC_0050.NEF"_s, u"DSC_0052.NEF"_s, u"DSC_0051.JPG"_s}));
        QCOMPARE(r.added.last(), u"Roll_003.JPG"_s);
    }

    void oneNameReportedTwiceDownloadsOnce() {
        Rig r;
        r.plug(rig::canon);
        auto twice = shots({u"DSC_0060.NEF"_s, u"DSC_0060.NEF"_s}, r.wallNow);
        // The name is doubled inside one report and again by the second report, and both come
        // before settle().
        r.manager->cardFilesAdded(twice);
        r.manager->cardFilesAdded(twice);
        settle();
        QCOMPARE(downloadedNames(*r.backend), QStringList{u"DSC_0060.NEF"_s});
    }

    void noRollReportsOnce() {
        Rig r;
        r.plug(rig::canon);
        r.rollOpen = false;
        const QString text = u"New shot DSC_0009.NEF not imported: open or create a roll to capture into."_s;
        r.manager->cardFilesAdded(shots({u"DSC_0009.NEF"_s}, r.wallNow));
        // Changing the status in between makes a repeated message stand out as a second entry in
        // the statuses.
        r.manager->setStatus(u"Ready"_s);
        r.manager->cardFilesAdded(shots({u"DSC_0009.NEF"_s}, r.wallNow));
        settle();
        QCOMPARE(r.statuses.count(text), 1);
        QVERIFY(r.backend->downloads.empty());
    }

    // Both rows fail with the same failure kind, so the error text decides the message: a full
    // disk is recognised by its wording, and other text is quoted in the status.
    void failedDownloads_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("status");
        QTest::newRow("disk full") << u"No space left on device"_s
                                   << u"The picture couldn't be copied from the camera: the disk is full. Free some "
                                      u"space; the picture is still on the camera's card."_s;
        QTest::newRow("other") << u"I/O problem"_s
                               << u"The picture couldn't be copied from the camera (I/O problem). It's still on the "
                                  u"camera's card: check the cable, or copy it from the card later."_s;
    }

    void failedDownloads() {
        QFETCH(QString, error);
        QFETCH(QString, status);
        Rig r;
        r.plug(rig::canon);
        r.backend->downloadFailure = CameraFailure{CameraFailure::Kind::other, error};
        r.manager->cardFilesAdded(shots({u"DSC_0070.NEF"_s}, r.wallNow));
        settle();
        QCOMPARE(r.manager->status(), status);
        QVERIFY(r.added.isEmpty());
    }

    void filesDuringACaptureToTheComputerAreOld() {
        Rig r;
        r.plug(rig::z9, {true, true});
        r.nikon.eventBatches = {{}, {{0xC101, 1}, {0xC102, 0}}};
        r.nikon.objects[1] = {fake::objectInfo(u"DSC_0080.NEF"_s), "raw"};
        // The card reports the file in the middle of the transfer. By its time it is fresh and
        // would be imported a second time; during a capture to the computer it just joins the
        // known items.
        r.nikon.onCommand = [&](const FakeNikon::Command& command) {
            if (command.code == 0x1009)  // while the picture comes over the link
                r.manager->cardFilesAdded(shots({u"DSC_0080.NEF"_s}, r.wallNow));
        };
        r.manager->capture();
        settle();
        QCOMPARE(r.added, QStringList{u"Roll_001.NEF"_s});
        QVERIFY(r.backend->downloads.empty());
        QVERIFY(r.manager->knownItems().contains(u"DSC_0080.NEF"_s));
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(CameraCardTest)
#include "CameraCardTest.moc"
