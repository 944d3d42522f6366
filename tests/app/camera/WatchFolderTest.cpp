// The watched folder on real temporary folders: inotify events, the pump on a
// manual clock, the decode test through the fake engine (the real engine for
// one small scan), and what the watch keeps in the defaults.
#include <sys/stat.h>
#include <sys/time.h>

#include <memory>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/camera/CaptureManager.h"
#include "app/camera/FolderWatch.h"
#include "app/services/AppDefaults.h"
#include "app/services/FolderAccess.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "support/FakeImageEngine.h"
#include "support/ManualClock.h"
#include "support/TestData.h"
#include "support/TestFiles.h"

using namespace Qt::StringLiterals;

namespace {

const QDateTime lastSeen = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// A watch on the folder "Scans" of a temporary folder, handing files to a
// list, with its statuses, its own defaults file and injected added dates
// (files without one count as added long ago).
struct WatchRig {
    QTemporaryDir dir;
    ManualClock clock;
    FakeImageEngine fakeEngine;
    Jobs jobs;
    QSettings defaults{dir.filePath(u"defaults.ini"_s), QSettings::IniFormat};
    QString folder = dir.filePath(u"Scans"_s);
    QStringList statuses;
    QStringList handed;
    QHash<QString, QDateTime> added;
    std::unique_ptr<FolderWatch> watch;

    explicit WatchRig(ImageEngine* engine = nullptr) {
        QDir().mkpath(folder);
        watch = std::make_unique<FolderWatch>(
            FolderWatch::Services{clock, jobs, engine ? *engine : fakeEngine, defaults},
            [this](const QString& text) { statuses << text; });
        watch->setReceiver([this](const QString& file, std::function<void()> done) {
            handed << QFileInfo(file).fileName();
            done();
        });
        watch->setAddedDate([this](const QString& file) -> std::optional<QDateTime> {
            return added.value(QFileInfo(file).fileName(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        });
    }
    ~WatchRig() {
        watch.reset();
        jobs.waitForIdle();
    }
    WatchRig(const WatchRig&) = delete;
    WatchRig& operator=(const WatchRig&) = delete;

    QString path(const QString& name) const { return folder + u'/' + name; }
    void write(const QString& name, const QByteArray& bytes = "scan") {
        QVERIFY(test_support::writeFile(path(name), bytes));
    }
    // Delivers the folder's events.
    void events() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }
    // Lets `ms` pass, running the pump's passes and their decode tests.
    void pass(int ms) {
        clock.advance(ms);
        jobs.waitForIdle();
    }
    void run(int ms) {
        for (int at = 0; at < ms; at += 500)
            pass(500);
    }
    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.back(); }
};

}  // namespace

class WatchFolderTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void scanFilesAndTwins() {
        WatchRig rig;
        for (const QString& name : {u"IMG_1.TIF"_s, u".IMG_2.TIF"_s, u"notes.txt"_s, u"IMG_3.nef"_s})
            rig.write(name);
        QDir(rig.folder).mkpath(u"IMG_4.TIF"_s);
        QDir(rig.folder).mkpath(u"sub"_s);
        rig.write(u"sub/IMG_5.TIF"_s);
        QStringList names;
        for (const QString& file : FolderWatch::scans(rig.folder)) names << QFileInfo(file).fileName();
        names.sort();
        QCOMPARE(names, (QStringList{u"IMG_1.TIF"_s, u"IMG_3.nef"_s}));

        QVERIFY(FolderWatch::hasRawTwin(u"IMG_0001.JPG"_s, {u"img_0001.cr3"_s, u"IMG_0001.JPG"_s}));
        QVERIFY(FolderWatch::hasRawTwin(u"IMG_0001.jpeg"_s, {u"IMG_0001.NEF"_s}));
        QVERIFY(!FolderWatch::hasRawTwin(u"IMG_0001.JPG"_s, {u"IMG_0001.TIF"_s, u"IMG_0001.JPG"_s}));
        QVERIFY(!FolderWatch::hasRawTwin(u"IMG_0001.JPG"_s, {}));

        QStringList order{u"/a/IMG_10.TIF"_s, u"/a/IMG_2.TIF"_s, u"/b/img_1.tif"_s};
        FolderWatch::sortByName(order);
        QCOMPARE(order, (QStringList{u"/b/img_1.tif"_s, u"/a/IMG_2.TIF"_s, u"/a/IMG_10.TIF"_s}));
    }

    // A file is tested only once its signature held for 1 s; growing starts
    // the wait again, and an empty file waits until it has bytes.
    void settlesBeforeTesting() {
        WatchRig rig;
        rig.watch->watch(rig.folder, false, false);
        QVERIFY(rig.watch->watching());
        QCOMPARE(rig.lastStatus(), u"Watching Scans"_s);

        rig.write(u"IMG_1.TIF"_s, "a");
        rig.write(u"IMG_0.TIF"_s, "");
        rig.events();
        rig.pass(0);  // the first pass reads the files
        rig.pass(500);
        QCOMPARE(rig.fakeEngine.calls().open, 0);
        rig.write(u"IMG_1.TIF"_s, "ab");  // still being written
        rig.pass(500);                    // 1.0 s: changed, so not due
        rig.pass(500);
        QCOMPARE(rig.fakeEngine.calls().open, 0);
        rig.pass(500);  // 1 s unchanged
        QCOMPARE(rig.fakeEngine.opened(), QStringList{rig.path(u"IMG_1.TIF"_s)});
        QCOMPARE(rig.handed, QStringList{u"IMG_1.TIF"_s});

        // The empty file stays queued and the pump keeps running.
        rig.run(5000);
        QCOMPARE(rig.handed, QStringList{u"IMG_1.TIF"_s});
        QVERIFY(rig.clock.pending() > 0);
        rig.write(u"IMG_0.TIF"_s, "now");
        rig.run(1500);
        QCOMPARE(rig.handed, (QStringList{u"IMG_1.TIF"_s, u"IMG_0.TIF"_s}));
        rig.pass(500);
        QCOMPARE(rig.clock.pending(), std::size_t{0});  // nothing queued: the pump ended
    }

    void twinsHiddenFilesAndOrder() {
        WatchRig rig;
        rig.watch->watch(rig.folder, false, false);
        for (const QString& name : {u"IMG_0001.cr3"_s, u"IMG_0001.JPG"_s, u"IMG_0001.TIF"_s, u"IMG_10.TIF"_s,
                                    u"IMG_2.TIF"_s, u".IMG_3.TIF"_s, u"IMG_4.txt"_s})
            rig.write(name);
        QDir(rig.folder).mkpath(u"sub"_s);
        rig.write(u"sub/IMG_5.TIF"_s);
        rig.events();
        rig.run(2000);
        QCOMPARE(rig.handed, (QStringList{u"IMG_0001.cr3"_s, u"IMG_0001.TIF"_s, u"IMG_2.TIF"_s, u"IMG_10.TIF"_s}));
        QVERIFY(!rig.fakeEngine.opened().contains(rig.path(u"IMG_0001.JPG"_s)));
        // Held back once: a later change elsewhere doesn't bring it back.
        rig.write(u"IMG_6.TIF"_s);
        rig.events();
        rig.run(2000);
        QCOMPARE(rig.handed.size(), 5);
        QCOMPARE(rig.handed.back(), u"IMG_6.TIF"_s);
        QVERIFY(!rig.fakeEngine.opened().contains(rig.path(u"IMG_0001.JPG"_s)));
    }

    // A file that keeps failing its test is skipped after more than 10 s,
    // not tried again, and queued again when it is rewritten.
    void skipsWhatDoesNotDecode() {
        WatchRig rig;
        rig.watch->watch(rig.folder, false, false);
        rig.fakeEngine.failOpen(rig.path(u"IMG_9.TIF"_s), u"not a scan"_s);
        rig.write(u"IMG_9.TIF"_s);
        rig.events();
        rig.pass(0);
        rig.run(10000);  // 10.0 s since it was read: not more than 10 s yet
        QVERIFY(!rig.lastStatus().startsWith(u"Skipped"_s));
        const int tries = rig.fakeEngine.calls().open;
        QCOMPARE(tries, 19);  // every pass from 1.0 s on
        rig.pass(500);
        QCOMPARE(rig.lastStatus(), u"Skipped IMG_9.TIF: Not a scan."_s);
        rig.run(3000);
        QCOMPARE(rig.fakeEngine.calls().open, tries + 1);
        QVERIFY(rig.handed.isEmpty());

        rig.write(u"IMG_9.TIF"_s, "rewritten");
        rig.events();
        rig.run(1500);
        QVERIFY(rig.fakeEngine.calls().open > tries + 1);
    }

    void handedOnAgainAfterAChange() {
        WatchRig rig;
        rig.watch->watch(rig.folder, false, false);
        rig.write(u"IMG_1.TIF"_s);
        rig.events();
        rig.run(1500);
        QCOMPARE(rig.handed, QStringList{u"IMG_1.TIF"_s});
        rig.write(u"IMG_1.TIF"_s, "changed in place");
        rig.events();
        rig.run(1500);
        QCOMPARE(rig.handed, (QStringList{u"IMG_1.TIF"_s, u"IMG_1.TIF"_s}));

        // Renamed by the application itself: not a new arrival.
        QVERIFY(QFile::rename(rig.path(u"IMG_1.TIF"_s), rig.path(u"Roll_001.TIF"_s)));
        rig.watch->markSeen({u"Roll_001.TIF"_s}, rig.folder);
        rig.events();
        rig.run(2000);
        QCOMPARE(rig.handed.size(), 2);
    }

    void startsAndRemembers() {
        WatchRig rig;
        rig.watch->watch(rig.folder, true, false);
        QCOMPARE(rig.defaults.value(u"watchFolder"_s).toString(), rig.folder);
        QCOMPARE(rig.defaults.value(u"watchOnLaunch"_s).toBool(), true);
        QVERIFY(rig.defaults.contains(u"bookmark.watchFolder"_s));
        QVERIFY(rig.defaults.value(u"watchLastSeen"_s).toDateTime().isValid());
    }

    void missingFolder() {
        WatchRig rig;
        const QString missing = rig.dir.filePath(u"Nope"_s);
        rig.watch->watch(missing, true, true);
        QCOMPARE(rig.lastStatus(), u"Can\u2019t watch \u201CNope\u201D: it isn\u2019t there. Choose it again."_s);
        QVERIFY(!rig.watch->watching());
        QCOMPARE(rig.watch->watchFolder(), std::optional(missing));
        rig.defaults.sync();
        QCOMPARE(rig.defaults.allKeys(), QStringList());
    }

    void folderMovedAway() {
        WatchRig rig;
        rig.watch->watch(rig.folder, false, false);
        QVERIFY(QDir().rename(rig.folder, rig.dir.filePath(u"Elsewhere"_s)));
        rig.events();
        QVERIFY(rig.watch->watching());  // rechecked first
        rig.clock.advance(999);
        QCOMPARE(rig.lastStatus(), u"Watching Scans"_s);
        rig.clock.advance(1);
        QCOMPARE(rig.lastStatus(), u"Stopped watching: \u201CScans\u201D was moved or deleted. Choose it again."_s);
        QVERIFY(!rig.watch->watching());
        QCOMPARE(rig.watch->watchFolder(), std::optional(rig.folder));
    }

    void folderBackWithinASecond() {
        WatchRig rig;
        rig.watch->watch(rig.folder, false, false);
        const QString away = rig.dir.filePath(u"Away"_s);
        QVERIFY(QDir().rename(rig.folder, away));
        rig.events();
        QVERIFY(QDir().rename(away, rig.folder));
        rig.write(u"IMG_1.TIF"_s);
        rig.statuses.clear();
        rig.clock.advance(1000);
        QCOMPARE(rig.statuses, QStringList{u"Watching Scans"_s});
        QVERIFY(rig.watch->watching());
        rig.run(1500);
        QCOMPARE(rig.handed, QStringList{u"IMG_1.TIF"_s});
    }

    // Without a last-seen date every file present counts as seen.
    void resumeWithoutLastSeen() {
        WatchRig rig;
        rig.write(u"IMG_1.TIF"_s);
        rig.added.insert(u"IMG_1.TIF"_s, QDateTime::currentDateTimeUtc());
        rig.watch->watch(rig.folder, true, true);
        QVERIFY(rig.watch->arrivedWhileClosed().isEmpty());
        rig.write(u"IMG_2.TIF"_s);
        rig.events();
        rig.run(1500);
        QCOMPARE(rig.handed, QStringList{u"IMG_2.TIF"_s});
    }

    // Files added after the last-seen date wait for the answer: no folder
    // change brings them in first, and the date stays until they are taken.
    void arrivedWhileClosed_data() {
        QTest::addColumn<bool>("take");
        QTest::newRow("import") << true;
        QTest::newRow("ignore") << false;
    }
    void arrivedWhileClosed() {
        QFETCH(bool, take);
        WatchRig rig;
        rig.defaults.setValue(u"watchLastSeen"_s, lastSeen);
        for (const QString& name : {u"IMG_1.TIF"_s, u"IMG_10.TIF"_s, u"IMG_2.TIF"_s, u"IMG_3.TIF"_s}) rig.write(name);
        rig.added.insert(u"IMG_1.TIF"_s, lastSeen.addSecs(-60));
        rig.added.insert(u"IMG_3.TIF"_s, lastSeen);  // not strictly later
        rig.added.insert(u"IMG_10.TIF"_s, lastSeen.addSecs(1));
        rig.added.insert(u"IMG_2.TIF"_s, lastSeen.addSecs(3600));
        rig.watch->watch(rig.folder, true, true);
        QCOMPARE(rig.watch->arrivedWhileClosed(), (QStringList{rig.path(u"IMG_2.TIF"_s), rig.path(u"IMG_10.TIF"_s)}));
        QCOMPARE(rig.defaults.value(u"watchLastSeen"_s).toDateTime(), lastSeen);

        rig.write(u"IMG_4.TIF"_s);
        rig.events();
        rig.run(2000);
        QCOMPARE(rig.handed, QStringList{u"IMG_4.TIF"_s});
        QCOMPARE(rig.defaults.value(u"watchLastSeen"_s).toDateTime(), lastSeen);

        rig.watch->takeArrived(take);
        QVERIFY(rig.watch->arrivedWhileClosed().isEmpty());
        rig.run(2000);
        if (take)
            QCOMPARE(rig.handed, (QStringList{u"IMG_4.TIF"_s, u"IMG_2.TIF"_s, u"IMG_10.TIF"_s}));
        else
            QCOMPARE(rig.handed, QStringList{u"IMG_4.TIF"_s});
        QVERIFY(rig.defaults.value(u"watchLastSeen"_s).toDateTime() > lastSeen);

        // Ignored or imported, they are not taken again.
        rig.write(u"IMG_5.TIF"_s);
        rig.events();
        rig.run(2000);
        QCOMPARE(rig.handed.back(), u"IMG_5.TIF"_s);
        QCOMPARE(rig.handed.size(), take ? 4 : 2);
    }

    // A file still queued when the watch stops is offered at the next resume.
    void queuedAtStopIsFoundAgain() {
        WatchRig rig;
        rig.watch->watch(rig.folder, true, false);
        const QDateTime started = rig.defaults.value(u"watchLastSeen"_s).toDateTime();
        QVERIFY(started.isValid());
        rig.write(u"IMG_7.TIF"_s);
        rig.added.insert(u"IMG_7.TIF"_s, started.addMSecs(1));
        rig.events();
        rig.pass(500);  // queued, not due yet
        QCOMPARE(rig.defaults.value(u"watchLastSeen"_s).toDateTime(), started);
        rig.watch->stopWatching();
        QVERIFY(!rig.watch->watching());

        rig.watch->watch(rig.folder, true, true);
        QCOMPARE(rig.watch->arrivedWhileClosed(), QStringList{rig.path(u"IMG_7.TIF"_s)});
        QVERIFY(rig.handed.isEmpty());
    }

    // Stopping while a file is being tested: it is not handed on.
    void stopDuringTheTest() {
        WatchRig rig;
        rig.watch->watch(rig.folder, false, false);
        rig.write(u"IMG_1.TIF"_s);
        rig.write(u"IMG_2.TIF"_s);
        rig.events();
        rig.pass(0);
        rig.fakeEngine.openLatch().hold();
        rig.clock.advance(1000);
        QVERIFY(rig.fakeEngine.openLatch().waitForWaiting(1));
        rig.watch->stopWatching();
        rig.fakeEngine.openLatch().release();
        rig.jobs.waitForIdle();
        rig.run(2000);
        QVERIFY(rig.handed.isEmpty());
        QCOMPARE(rig.fakeEngine.calls().open, 1);
    }

    // At launch the manager watches again the folder kept for it, or only
    // shows the folder last chosen.
    void resumesAtLaunch() {
        WatchRig rig;
        QSettings& defaults = AppDefaults::store();
        defaults.clear();
        CaptureManager manager;
        manager.setWatchServices({rig.clock, rig.jobs, rig.fakeEngine, defaults});
        const QString gone = rig.dir.filePath(u"Gone"_s);
        defaults.setValue(u"watchFolder"_s, gone);
        manager.resumeWatching();
        QCOMPARE(manager.watchFolder(), std::optional(gone));
        QVERIFY(!manager.watching());

        FolderAccess::remember(rig.folder, u"watchFolder", defaults);
        manager.resumeWatching();
        QCOMPARE(manager.watchFolder(), std::optional(rig.folder));
        QVERIFY(!manager.watching());

        defaults.setValue(u"watchOnLaunch"_s, true);
        rig.write(u"IMG_1.TIF"_s);
        manager.resumeWatching();
        QVERIFY(manager.watching());
        QCOMPARE(manager.status(), u"Watching Scans"_s);
        QVERIFY(manager.arrivedWhileClosed().isEmpty());  // never seen before: no last-seen date
        manager.stopWatching();
        defaults.clear();
    }

    // The real engine as the decode test: a real scan is handed on, a file
    // that only pretends to be one is skipped with the engine's reason.
    void realDecode() {
        const QString sample = QStringLiteral(ORVANE_TESTDATA_DIR) + u"/tiff/video-001.tiff"_s;
        if (!QFileInfo::exists(sample))
            SKIP_WITHOUT_TESTDATA("the shared test data is not there");
        ClientImageEngine engine;
        WatchRig rig(&engine);
        rig.watch->watch(rig.folder, false, false);
        QVERIFY(QFile::copy(sample, rig.path(u"Scan_1.tiff"_s)));
        rig.write(u"Scan_2.tif"_s, "this is no image");
        rig.events();
        rig.run(12000);
        QCOMPARE(rig.handed, QStringList{u"Scan_1.tiff"_s});
        QVERIFY2(rig.lastStatus().startsWith(u"Skipped Scan_2.tif: "_s), qPrintable(rig.lastStatus()));
        QVERIFY(rig.lastStatus().size() > u"Skipped Scan_2.tif: "_s.size());
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(WatchFolderTest)
#include "WatchFolderTest.moc"
