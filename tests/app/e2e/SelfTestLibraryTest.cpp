// The self check's library browsing checks over a catalogue of three rolls,
// so that All Photos holds photos of several rolls: the roll under test is
// opened last, its photos come first, and every browsing check passes. The
// rating and label keys must leave no mark: every photo of the catalogue
// ends with the rating and label it had before the run, also the photos
// that carried marks of the user's own.
#include <sqlite3.h>

#include <QFile>
#include <QMap>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList libraryBrowsingNames{
    u"a folder of rolls is offered, not made an empty roll"_s,
    u"Add Rolls Inside opens the roll inside"_s,
    u"a search is a roll of the photos found"_s,
    u"clearing the search brings the roll back where it was"_s,
    u"in All Photos a click selects and an arrow steps, Info's frame with them"_s,
    u"rating and label keys act on the selection"_s,
    u"and are saved: the photos' own roll has them"_s,
};

struct PhotoMarks {
    int rating = 0;
    QString label;  // null: no label
    friend bool operator==(const PhotoMarks&, const PhotoMarks&) = default;
};

QString catalogFile(const ScriptedRun& run) { return run.catalogFolder() + u"/Corvel Pro.catalog"_s; }

// Every image of the catalogue by roll folder and file name.
QMap<QString, PhotoMarks> catalogMarks(const ScriptedRun& run) {
    QMap<QString, PhotoMarks> marks;
    const QByteArray path = QFile::encodeName(catalogFile(run));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT r.folder_path || '/' || i.file_name, i.rating, i.label "
                               "FROM images i JOIN rolls r ON r.id = i.roll_id",
                               -1, &query, nullptr) == SQLITE_OK) {
            while (sqlite3_step(query) == SQLITE_ROW) {
                const auto text = [&query](int column) {
                    if (sqlite3_column_type(query, column) == SQLITE_NULL)
                        return QString();
                    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, column)));
                };
                marks.insert(text(0), PhotoMarks{sqlite3_column_int(query, 1), text(2)});
            }
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return marks;
}

// Gives the first image of the roll in `folder` (by file name) a rating
// and a label, as the user would have; true when one row changed.
bool markFirstPhoto(const ScriptedRun& run, const QString& folder, int rating, const char* label) {
    const QByteArray path = QFile::encodeName(catalogFile(run));
    sqlite3* db = nullptr;
    bool changed = false;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* update = nullptr;
        if (sqlite3_prepare_v2(db,
                               "UPDATE images SET rating = ?1, label = ?2 WHERE id = (SELECT i.id FROM images i "
                               "JOIN rolls r ON r.id = i.roll_id WHERE r.folder_path = ?3 ORDER BY i.file_name "
                               "LIMIT 1)",
                               -1, &update, nullptr) == SQLITE_OK) {
            const QByteArray where = folder.toUtf8();
            sqlite3_bind_int(update, 1, rating);
            sqlite3_bind_text(update, 2, label, -1, SQLITE_STATIC);
            sqlite3_bind_text(update, 3, where.constData(), static_cast<int>(where.size()), SQLITE_TRANSIENT);
            changed = sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 1;
        }
        sqlite3_finalize(update);
    }
    sqlite3_close(db);
    return changed;
}

}  // namespace

class SelfTestLibraryTest : public QObject {
    Q_OBJECT

  private slots:
    void browsingPassesAndLeavesEveryPhotosMarks() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        const QString second = run.path(u"Second"_s);
        const QString third = run.path(u"Third"_s);
        REQUIRE_TEST_ROLL(u"c,b,s"_s, roll);
        REQUIRE_TEST_ROLL(u"c,b"_s, second);
        REQUIRE_TEST_ROLL(u"s,c"_s, third);

        // The two other rolls first, then the roll under test: each run makes
        // its roll a catalogue roll, the last one opened comes first in All
        // Photos.
        for (const QString& folder : {second, third, roll}) {
            const RunResult opened = run.run({u"--open"_s, folder, u"--screenshot"_s, run.path(u"opened.png"_s)});
            ReportParser::verifyPasses(opened, Expectations{});
        }
        QVERIFY(markFirstPhoto(run, roll, 2, "blue"));
        QVERIFY(markFirstPhoto(run, second, 4, "green"));
        const QMap<QString, PhotoMarks> before = catalogMarks(run);
        QCOMPARE(before.size(), 7);

        const RunResult result =
            run.run({u"--open"_s, roll, u"--self-test"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        QVERIFY(!result.timedOut);
        // Other checks of the self test may fail here (its timings on a
        // loaded machine); a failed one makes the status 1.
        QCOMPARE(result.status, ReportParser::printedFailure(result.out) ? 1 : 0);
        const QList<Verdict> verdicts = ReportParser::verdicts(result.out);
        for (const QString& name : libraryBrowsingNames)
            QVERIFY2(verdicts.contains(Verdict{u"SELFTEST"_s, true, name}),
                     qPrintable(u"not passed: "_s + name + u"\n"_s + result.out.join(u'\n')));
        QVERIFY(!verdicts.contains(Verdict{u"SELFTEST"_s, false, u"All Photos is a roll of its photos"_s}));

        const QMap<QString, PhotoMarks> after = catalogMarks(run);
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const PhotoMarks now = after.value(it.key());
            QVERIFY2(now == it.value(), qPrintable(u"%1: rating %2, label \"%3\"; before rating %4, label \"%5\""_s.arg(
                                            it.key(), QString::number(now.rating), now.label,
                                            QString::number(it.value().rating), it.value().label)));
        }
    }
};

#include "support/TestMain.h"
TEST_MAIN(SelfTestLibraryTest)
#include "SelfTestLibraryTest.moc"
