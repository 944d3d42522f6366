// A scripted run while another program holds the catalogue's write lock:
// the run's rating, notes and tag wait for the lock, the run's end keeps them
// beside the catalogue, and the next launch saves them once the lock is gone.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"
#include "app/services/CatalogHolder.h"

using namespace Qt::StringLiterals;

namespace {

// What the catalogue holds for one image: its rating, notes and tags.
struct Stored {
    int rating = -1;
    QString notes;
    QStringList tags;
};

Stored storedOf(const QString& catalog, const QString& fileName) {
    Stored stored;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalog).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return stored;
    }
    const QByteArray name = fileName.toUtf8();
    const auto text = [](sqlite3_stmt* query, int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(query, column));
        return value == nullptr ? QString() : QString::fromUtf8(value);
    };
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rating, notes FROM images WHERE file_name = ?", -1, &query, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(query, 1, name.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(query) == SQLITE_ROW) {
            stored.rating = sqlite3_column_int(query, 0);
            stored.notes = text(query, 1);
        }
    }
    sqlite3_finalize(query);
    if (sqlite3_prepare_v2(db,
                           "SELECT t.name FROM tags t JOIN image_tags it ON it.tag_id = t.id "
                           "JOIN images i ON i.id = it.image_id WHERE i.file_name = ? ORDER BY t.name",
                           -1, &query, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(query, 1, name.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(query) == SQLITE_ROW)
            stored.tags << text(query, 0);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return stored;
}

void showRun(const RunResult& result) {
    qInfo().noquote() << "standard output:" << result.out.join(u"\n"_s) << "\nstandard error:"
                      << result.err.join(u"\n"_s);
}

// A run under the other program's lock ends with status 0, and on standard
// error it says only that the catalogue is held and where the changes are
// kept (a heap or sanitizer report is none of these).
Expectations heldRun() {
    Expectations expect;
    expect.err << Allowance{QRegularExpression(u".*(\u201Csqlite3\u201D|Unsaved Changes\\.json).*"_s),
                            u"the other program's lock and the kept changes are told"_s};
    return expect;
}

// Whether a file under `folder` holds `text`.
bool holds(const QString& folder, const QByteArray& text) {
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

}  // namespace

class ScriptedHeldCatalogTest : public QObject {
    Q_OBJECT

  private slots:
    void changesMadeUnderTheLockAreSavedByTheNextLaunch() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c,c"_s, roll);
        const QList<TestRoll::Frame> frames = TestRoll::frames(roll);
        QCOMPARE(frames.size(), 2);
        const QString rated = frames[0].file;
        const QString other = frames[1].file;
        const QString catalog = run.catalogFolder() + u"/Corvel Pro.catalog"_s;
        const QString kept = run.catalogFolder() + u"/Unsaved Changes.json"_s;
        const QString cue = run.path(u"cue"_s);

        {
            // Another program takes the catalogue's write lock once the run
            // has opened the roll and waits for its cue; the rating, notes
            // and tag come after.
            CatalogHolder holder(QFile::encodeName(catalog));
            std::atomic<bool> ended = false;
            std::atomic<bool> took = false;
            std::thread cueing([&] {
                while (!ended && !QFile::exists(cue + u".asked"_s))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (ended)
                    return;
                took = holder.take();
                (void)QFile(cue).open(QIODevice::WriteOnly);
            });
            const RunResult held =
                run.run({u"--open"_s, roll, u"--wait-for"_s, cue, u"--rate"_s, u"4"_s, u"--notes"_s, u"scratched"_s,
                         u"--tags"_s, u"beach"_s, u"--screenshot"_s, run.path(u"held.png"_s)});
            ended = true;
            cueing.join();
            if (held.timedOut || held.status != 0 || !QFile::exists(kept))
                showRun(held);
            QVERIFY(took);
            QVERIFY(!held.timedOut);
            QCOMPARE(held.status, 0);
            // What the run ended with is kept beside the catalogue, not in it.
            QVERIFY(QFile::exists(kept));
            const Stored during = storedOf(catalog, rated);
            QCOMPARE(during.rating, 0);
            QCOMPARE(during.notes, QString());
            QCOMPARE(during.tags, QStringList());
        }

        // The lock is gone: the next launch saves what was kept, and the
        // roll opened again shows it.
        const RunResult after = run.run({u"--open"_s, roll, u"--screenshot"_s, run.path(u"after.png"_s)});
        if (after.status != 0 || QFile::exists(kept))
            showRun(after);
        QCOMPARE(after.status, 0);
        QVERIFY(!QFile::exists(kept));
        const Stored saved = storedOf(catalog, rated);
        QCOMPARE(saved.rating, 4);
        QCOMPARE(saved.notes, u"scratched"_s);
        QCOMPARE(saved.tags, QStringList{u"beach"_s});
        QCOMPARE(storedOf(catalog, other).rating, 0);
    }

    // A scan that arrives through the watched folder while another program
    // holds the catalogue has no catalogue id yet: its rating, notes and tag
    // wait by its file, are kept beside the catalogue when the run ends, and
    // go in (the scan with them) once the lock is gone.
    void aScanArrivingWhileTheCatalogueIsHeldKeepsItsEdits() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        const QString arriving = run.path(u"arriving"_s);
        REQUIRE_TEST_ROLL(u"c,c"_s, roll);
        REQUIRE_TEST_ROLL(u"c"_s, arriving);
        const QStringList before = QDir(roll).entryList(QDir::Files);
        const QString watched = run.makeFolder(u"watched"_s);
        const QString catalog = run.catalogFolder() + u"/Corvel Pro.catalog"_s;
        const QString kept = run.catalogFolder() + u"/Unsaved Changes.json"_s;
        const QString cue = run.path(u"cue"_s);

        {
            // Once the watch has begun (it notes when it last looked, in the
            // defaults under the configuration folder), another program takes
            // the lock and a scan is copied in; the run's edits come after
            // the cue, on the new scan it shows.
            CatalogHolder holder(QFile::encodeName(catalog));
            std::atomic<bool> ended = false;
            std::atomic<bool> took = false;
            std::atomic<bool> copied = false;
            std::thread scanning([&] {
                while (!ended && !holds(run.path(u"config"_s), "watchLastSeen"))
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (ended)
                    return;
                took = holder.take();
                std::this_thread::sleep_for(std::chrono::seconds(1));
                copied = QFile::copy(arriving + u"/frame_01.tif"_s, watched + u"/new1.tif"_s);
                while (!ended && !QFile::exists(cue + u".asked"_s))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                (void)QFile(cue).open(QIODevice::WriteOnly);
            });
            const RunResult held = run.run({u"--open"_s, roll, u"--watch"_s, watched, u"--wait-frames"_s, u"3"_s,
                                            u"--wait-for"_s, cue, u"--rate"_s, u"4"_s, u"--notes"_s, u"scratched"_s,
                                            u"--tags"_s, u"beach"_s, u"--screenshot"_s, run.path(u"held.png"_s)});
            ended = true;
            scanning.join();
            QVERIFY(took);
            QVERIFY(copied);
            ReportParser::verifyPasses(held, heldRun());
            QVERIFY(QFile::exists(kept));
        }
        QStringList added = QDir(roll).entryList(QDir::Files);
        for (const QString& name : before)
            added.removeAll(name);
        QCOMPARE(added.size(), 1);
        QCOMPARE(storedOf(catalog, added.front()).rating, -1);

        // The lock is gone: the next launch adds the scan to its roll and
        // saves what was kept.
        const RunResult after = run.run({u"--open"_s, roll, u"--screenshot"_s, run.path(u"after.png"_s)});
        ReportParser::verifyPasses(after, Expectations{});
        QVERIFY(!QFile::exists(kept));
        const Stored saved = storedOf(catalog, added.front());
        QCOMPARE(saved.rating, 4);
        QCOMPARE(saved.notes, u"scratched"_s);
        QCOMPARE(saved.tags, QStringList{u"beach"_s});
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedHeldCatalogTest)
#include "ScriptedHeldCatalogTest.moc"
