// Quitting after the event loop, through the real store, the fake engine
// (whose opens held at its latch stand for scans waiting for memory) and the
// real lanes: the edits still waiting are saved, a wait for memory and an
// export end at once, and work that cannot stop is left after the patience
// rather than waited for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "app/editing/EditingSetup.h"
#include "app/shell/Quitting.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

ExportOptions quittingExportOptions(const QString& folder) {
    ExportOptions options;
    options.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{90}};
    options.folder = folder;
    options.frames = ExportFrames::roll;
    options.naming = ExportNaming::original;
    return options;
}

// The exposure the catalogue keeps for a frame.
std::optional<float> quittingStoredExposure(const EditingSetup& setup, int at) {
    const std::optional<std::string> json = setup.stored(at).settingsJson;
    if (!json)
        return std::nullopt;
    const std::optional<CorvelCore::ConversionSettings> settings = CorvelCore::settingsFromJson(*json);
    return settings ? std::optional(settings->exposure) : std::nullopt;
}

}  // namespace

class QuittingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // The frame on screen's next scan and an export wait for memory, and an
    // edit waits for its save: quitting saves the edit, ends both waits and
    // leaves no work running, so the store and the engine may go.
    void quittingDuringAMemoryWaitAndAnExportEnds() {
        EditingSetup setup(3);
        Latch& opens = setup.fixture.engine.openLatch();
        opens.hold();
        setup.store.exportFiles(quittingExportOptions(setup.fixture.path(u"out"_s)));
        setup.store.select(2);
        QTRY_COMPARE_WITH_TIMEOUT(opens.waiting(), 3, 60000);
        QVERIFY(setup.expose(0.7f));
        QVERIFY(setup.frame(2)->unsaved());

        QVERIFY(Quitting::finish(setup.store, setup.fixture.engine, setup.fixture.jobs));
        QCOMPARE(opens.waiting(), 0);
        QCOMPARE(setup.fixture.jobs.pending(), 0);
        QVERIFY(setup.fixture.engine.quitting());
        QCOMPARE(setup.fixture.engine.calls().exportFile, 0);
        QCOMPARE(quittingStoredExposure(setup, 2), std::optional(0.7f));
        QVERIFY(!setup.frame(2)->unsaved());
        QVERIFY(QDir(setup.fixture.path(u"out"_s)).entryList(QDir::Files).isEmpty());
        // Nothing reaches the store afterwards.
        QCoreApplication::processEvents();
        QVERIFY(!setup.store.notice());
        opens.release();
    }

    // An export being written when the program quits is abandoned: it ends,
    // and no file takes the target's name.
    void quittingDuringAnExportsWriteEnds() {
        EditingSetup setup(2);
        Latch& exports = setup.fixture.engine.exportLatch();
        exports.hold();
        setup.store.exportFiles(quittingExportOptions(setup.fixture.path(u"out"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(exports.waiting(), 2, 60000);
        QVERIFY(Quitting::finish(setup.store, setup.fixture.engine, setup.fixture.jobs));
        QCOMPARE(exports.waiting(), 0);
        QVERIFY(QDir(setup.fixture.path(u"out"_s)).entryList(QDir::Files).isEmpty());
        exports.release();
    }

    // Work with no place to stop (a render) keeps running: quitting gives
    // up on it after the patience instead of waiting, and the edits are
    // saved all the same.
    void workThatRunsOnIsLeftAfterThePatience() {
        EditingSetup setup(2);
        Latch& renders = setup.fixture.engine.renderLatch();
        renders.hold();
        QVERIFY(setup.expose(1.2f));
        QTRY_VERIFY_WITH_TIMEOUT(renders.waiting() >= 1, 60000);
        QVERIFY(!Quitting::finish(setup.store, setup.fixture.engine, setup.fixture.jobs, 50ms));
        QCOMPARE(quittingStoredExposure(setup, 0), std::optional(1.2f));
        renders.release();
    }

    // Folder listings run on Qt's shared pool, which the application object
    // waits for as it goes. One that never ends (a network folder that
    // stopped answering) is left after the patience as well, and one not
    // started yet never starts.
    void aFolderListingThatHangsIsLeftAfterThePatience() {
        EditingSetup setup(1);
        QThreadPool& shared = *QThreadPool::globalInstance();
        std::atomic<bool> answered{false};
        std::atomic<int> listings{0};
        // Whatever the outcome, the listings end with the test.
        const auto answer = qScopeGuard([&] {
            answered = true;
            shared.waitForDone();
        });
        for (int i = 0; i < shared.maxThreadCount() + 1; ++i)
            shared.start([&] {
                ++listings;
                while (!answered)
                    QThread::msleep(5);
            });
        QTRY_COMPARE_WITH_TIMEOUT(listings.load(), shared.maxThreadCount(), 10000);
        QElapsedTimer quitting;
        quitting.start();
        QVERIFY(!Quitting::finish(setup.store, setup.fixture.engine, setup.fixture.jobs, 50ms));
        QCOMPARE_LT(quitting.elapsed(), 2000);
        answered = true;
        shared.waitForDone();
        QCOMPARE(listings.load(), shared.maxThreadCount());
    }

    // A copy into a roll from a folder that stopped answering (a named pipe
    // no one writes to stands for its file) never ends. Quitting waits for
    // the copies, those queued behind too, but leaves that one at the same
    // deadline as the lanes: with it and a render that never ends, the
    // whole waits one patience, not one each.
    void aCopyThatHangsIsLeftAtTheSameDeadline() {
        EditingSetup setup(1);
        setup.store.connectCapture();
        const QString card = setup.fixture.path(u"Card"_s);
        QVERIFY(QDir().mkpath(card));
        const QString hanging = card + u"/IMG_1.tif"_s;
        QCOMPARE(::mkfifo(QFile::encodeName(hanging).constData(), 0600), 0);
        const QString answered = card + u"/IMG_2.tif"_s;
        StoreFixture::writeTinyTiff(answered, 5, 4);
        Latch& renders = setup.fixture.engine.renderLatch();
        // Whatever the outcome, the hanging copy and the render end with the
        // test.
        const auto answer = qScopeGuard([&] {
            renders.release();
            const int writer = ::open(QFile::encodeName(hanging).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            setup.fixture.jobs.shutdown();
        });
        renders.hold();
        QVERIFY(setup.expose(1.2f));
        QTRY_VERIFY_WITH_TIMEOUT(renders.waiting() >= 1, 60000);
        setup.store.addCaptured(hanging);
        setup.store.addCaptured(answered);

        QElapsedTimer waiting;
        waiting.start();
        QVERIFY(!setup.store.waitForCopies(QDeadlineTimer(200ms)));
        QCOMPARE_LT(waiting.elapsed(), 2000);

        constexpr auto patience = 1500ms;
        QElapsedTimer quitting;
        quitting.start();
        QVERIFY(!Quitting::finish(setup.store, setup.fixture.engine, setup.fixture.jobs, patience));
        QCOMPARE_GE(quitting.elapsed(), 1400);
        QCOMPARE_LT(quitting.elapsed(), 2 * patience.count() - 300);
        // The copy that could end did; the edit was saved all the same.
        QCOMPARE(QDir(setup.folder).entryList({u"*.tif"_s}, QDir::Files).size(), 2);
        QCOMPARE(quittingStoredExposure(setup, 0), std::optional(1.2f));
    }
};

#include "support/TestMain.h"
TEST_MAIN(QuittingTest)
#include "QuittingTest.moc"
