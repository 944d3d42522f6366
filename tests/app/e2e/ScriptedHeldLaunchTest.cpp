// A launch while another program holds the catalogue, with changes kept
// beside it from the last run: the catalogue can't open at first, so the
// program tries again, and once that program lets go it opens the catalogue
// and saves what was kept, while the run still goes on. Each run ends with
// status 0 and nothing on standard error from the sanitizers or the heap.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "ScriptedRun.h"
#include "TestRoll.h"
#include "app/services/CatalogHolder.h"

using namespace Qt::StringLiterals;

namespace {

// The rating the catalogue keeps for the image `fileName`; -1 for none.
int heldLaunchRating(const QString& catalog, const QString& fileName) {
    int rating = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalog).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rating FROM images WHERE file_name = ?", -1, &query, nullptr) ==
            SQLITE_OK) {
            const QByteArray name = fileName.toUtf8();
            sqlite3_bind_text(query, 1, name.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW)
                rating = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return rating;
}

// A report of the sanitizers, or of the C library finding the heap broken.
bool heapReport(const QStringList& err) {
    static const QRegularExpression report(
        u"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:|corrupted|double free|"
        u"free\\(\\): invalid|malloc\\(\\)"_s);
    return std::ranges::any_of(err, [](const QString& line) { return report.match(line).hasMatch(); });
}

void showHeldLaunchRun(const RunResult& result) {
    qInfo().noquote() << "status:" << result.status << "\nstandard output:" << result.out.join(u"\n"_s)
                      << "\nstandard error:" << result.err.join(u"\n"_s);
}

// Runs `arguments`; once the run asks for `cue`, does `atCue` and then gives
// it the cue.
RunResult runWithCue(ScriptedRun& run, const QStringList& arguments, const QString& cue,
                     const std::function<void()>& atCue) {
    std::atomic<bool> ended = false;
    std::thread cueing([&] {
        while (!ended && !QFile::exists(cue + u".asked"_s))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended)
            return;
        atCue();
        (void)QFile(cue).open(QIODevice::WriteOnly);
    });
    RunResult result = run.run(arguments);
    ended = true;
    cueing.join();
    return result;
}

}  // namespace

class ScriptedHeldLaunchTest : public QObject {
    Q_OBJECT

  private slots:
    void aLaunchUnderTheLockSavesWhatWasKeptOnceTheLockGoes() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c,c"_s, roll);
        const QString rated = TestRoll::frames(roll).value(0).file;
        const QString catalog = run.catalogFolder() + u"/Corvel Pro.catalog"_s;
        const QString kept = run.catalogFolder() + u"/Unsaved Changes.json"_s;

        // The last run: its rating waits for the lock taken at its cue and is
        // kept beside the catalogue when it ends.
        {
            CatalogHolder holder(QFile::encodeName(catalog));
            bool took = false;
            const RunResult last =
                runWithCue(run,
                           {u"--open"_s, roll, u"--wait-for"_s, run.path(u"cue1"_s), u"--rate"_s, u"4"_s,
                            u"--screenshot"_s, run.path(u"last.png"_s)},
                           run.path(u"cue1"_s), [&] { took = holder.take(); });
            if (last.status != 0 || heapReport(last.err) || !QFile::exists(kept))
                showHeldLaunchRun(last);
            QVERIFY(took);
            QCOMPARE(last.status, 0);
            QVERIFY(!heapReport(last.err));
            QVERIFY(QFile::exists(kept));
            QCOMPARE(heldLaunchRating(catalog, rated), 0);
        }

        // This launch finds the catalogue held. At the run's cue the holder
        // lets go; the kept rating goes in while the run still waits.
        CatalogHolder holder(QFile::encodeName(catalog));
        QVERIFY(holder.take());
        bool savedWhileRunning = false;
        const RunResult launch = runWithCue(
            run, {u"--open"_s, roll, u"--wait-for"_s, run.path(u"cue2"_s), u"--screenshot"_s, run.path(u"now.png"_s)},
            run.path(u"cue2"_s), [&] {
                holder.letGo();
                for (int look = 0; look < 600 && QFile::exists(kept); ++look)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                savedWhileRunning = !QFile::exists(kept);
            });
        if (launch.status != 0 || heapReport(launch.err) || !savedWhileRunning || QFile::exists(catalog + u"-wal"_s))
            showHeldLaunchRun(launch);
        QCOMPARE(launch.status, 0);
        QVERIFY(!heapReport(launch.err));
        QVERIFY(savedWhileRunning);
        // Closed as it ends: nothing is left beside the catalogue (looked at
        // before this test's own reading makes them).
        QVERIFY(!QFile::exists(catalog + u"-wal"_s));
        QVERIFY(!QFile::exists(catalog + u"-shm"_s));
        QCOMPARE(heldLaunchRating(catalog, rated), 4);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedHeldLaunchTest)
#include "ScriptedHeldLaunchTest.moc"
