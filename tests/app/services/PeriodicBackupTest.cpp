/*
 * Runs PeriodicBackup with periods of milliseconds and a copy function that counts its calls, then
 * checks when copies start, on which thread, and which failures are reported. The copy function
 * shares atomics with the test because it runs on another thread. The report callback writes plain
 * locals, so it has to be called on the test's own thread, while qWait and the QTRY macros run the
 * event loop.
 */
#include <atomic>
#include <memory>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include "app/services/Backups.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class PeriodicBackupTest : public QObject {
    Q_OBJECT

  private slots:
    // The first copy comes one period after the start, not at once; it runs
    // off this thread; only the first of two failures is reported.
    void firstFailureOnlyAfterAPeriod() {
        // Shared and captured by value, so the copy function keeps its counters alive by itself.
        auto copies = std::make_shared<std::atomic<int>>(0);
        auto offThread = std::make_shared<std::atomic<bool>>(true);
        QThread* main = QThread::currentThread();
        QStringList reports;
        QElapsedTimer clock;
        clock.start();
        qint64 firstReport = -1;
        // Declared after the locals its report callback refers to, so it is destroyed before them.
        PeriodicBackup loop(
            300ms,
            [=]() -> std::optional<QString> {
                if (QThread::currentThread() == main)
                    *offThread = false;
                return u"Disk full "_s + QString::number(++*copies);
            },
            [&](const QString& cause) {
                if (firstReport < 0)
                    firstReport = clock.elapsed();
                reports.append(cause);
            });
        QTest::qWait(150);
        QCOMPARE(copies->load(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(copies->load(), 2, 5000);
        // Leaves time for a report of the second failure to arrive, if one were sent.
        QTest::qWait(50);
        QCOMPARE(reports, QStringList{u"Disk full 1"_s});
        QVERIFY(firstReport >= 300);
        QVERIFY(offThread->load());
    }

    void copiesGoOnAfterSuccess() {
        auto copies = std::make_shared<std::atomic<int>>(0);
        int reports = 0;
        // Only the third copy fails; reaching five shows that copying goes on past a failure as
        // well.
        PeriodicBackup loop(
            50ms, [=]() -> std::optional<QString> { return ++*copies == 3 ? std::optional(u"x"_s) : std::nullopt; },
            [&](const QString&) { ++reports; });
        QTRY_VERIFY_WITH_TIMEOUT(copies->load() >= 5, 5000);
        QCOMPARE(reports, 1);
    }

    void theFailureSentence() {
        QCOMPARE(Library::backupFailure(u"No space left on device."_s),
                 u"Today's catalog backup couldn't be made: No space left on device. Your edits are still saved. "
                 u"Make sure the disk has free space, then choose File \u203A Back Up Catalog Now."_s);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(PeriodicBackupTest)
#include "PeriodicBackupTest.moc"
