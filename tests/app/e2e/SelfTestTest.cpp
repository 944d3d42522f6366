// The built-in self check over a five-frame roll, the only roll of a fresh
// catalogue: the camera line first, every expected check passing (the All
// Photos timing may fail: times are judged by benchmarks), no check line
// beyond the expected ones, the final picture and a normal end; afterwards
// no fixture folder is left in the catalogue folder, and the roll's frames
// in the catalogue hold what they held before the run.
#include <sqlite3.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "SelfTestExpected.h"
#include "TestRoll.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// What the catalogue holds for one image.
struct Kept {
    QString settings;  // the settings, written out in full; null when never saved
    int rating = 0;
    QString label;
    bool edited = false;
    friend bool operator==(const Kept&, const Kept&) = default;
};

QString describe(const Kept& kept) {
    return u"rating %1, label \"%2\", %3, settings %4"_s.arg(kept.rating)
        .arg(kept.label, kept.edited ? u"edited"_s : u"not edited"_s,
             kept.settings.isNull() ? u"none"_s : kept.settings);
}

// Settings text as the catalogue writes it on a save: text kept as it was
// read (edits from beside a scan) names only some keys and means the same.
QString selfTestFullSettings(const QString& text) {
    if (text.isNull())
        return text;
    const std::optional<CorvelCore::ConversionSettings> read = CorvelCore::settingsFromJson(text.toStdString());
    return read ? QString::fromStdString(CorvelCore::settingsToJson(*read)) : text;
}

// The images of the roll in `folder`, by file name.
QMap<QString, Kept> keptFor(const ScriptedRun& run, const QString& folder) {
    QMap<QString, Kept> kept;
    const QByteArray path = QFile::encodeName(run.catalogFolder() + u"/Corvel Pro.catalog"_s);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT i.file_name, i.settings, i.rating, i.label, i.edited_at IS NOT NULL "
                               "FROM images i JOIN rolls r ON r.id = i.roll_id WHERE r.folder_path = ?1",
                               -1, &query, nullptr) == SQLITE_OK) {
            const QByteArray where = folder.toUtf8();
            sqlite3_bind_text(query, 1, where.constData(), static_cast<int>(where.size()), SQLITE_TRANSIENT);
            const auto text = [&query](int column) {
                if (sqlite3_column_type(query, column) == SQLITE_NULL)
                    return QString();
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, column)));
            };
            while (sqlite3_step(query) == SQLITE_ROW)
                kept.insert(text(0), Kept{selfTestFullSettings(text(1)), sqlite3_column_int(query, 2), text(3),
                                          sqlite3_column_int(query, 4) != 0});
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return kept;
}

// Takes the first step of one statement on the catalogue the program left,
// with the roll folder as its parameter: SQLITE_ROW, SQLITE_DONE, or another
// code when it could not run.
int stepCatalog(const ScriptedRun& run, const char* sql, const QString& folder) {
    const QByteArray path = QFile::encodeName(run.catalogFolder() + u"/Corvel Pro.catalog"_s);
    sqlite3* db = nullptr;
    int done = SQLITE_ERROR;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray where = folder.toUtf8();
            sqlite3_bind_text(statement, 1, where.constData(), static_cast<int>(where.size()), SQLITE_TRANSIENT);
            done = sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return done;
}

// The user's own tag on the roll's first frame, named like the roll folder:
// the word the pressure checks tag and search for.
bool tagFirstFrame(const ScriptedRun& run, const QString& folder) {
    return stepCatalog(run,
                       "INSERT INTO tags (id, name, added_at, modified_at, device_id) "
                       "VALUES ('user-tag', 'Roll 1', 0, 0, 'test')",
                       folder) == SQLITE_DONE &&
           stepCatalog(run,
                       "INSERT INTO image_tags (image_id, tag_id, added_at, device_id) "
                       "SELECT i.id, 'user-tag', 0, 'test' FROM images i JOIN rolls r ON r.id = i.roll_id "
                       "WHERE r.folder_path = ?1 ORDER BY i.file_name LIMIT 1",
                       folder) == SQLITE_DONE;
}

// Whether the roll's first frame still carries that tag.
bool firstFrameTagged(const ScriptedRun& run, const QString& folder) {
    return stepCatalog(run,
                       "SELECT 1 FROM image_tags t JOIN images i ON i.id = t.image_id "
                       "JOIN rolls r ON r.id = i.roll_id WHERE r.folder_path = ?1 AND t.tag_id = 'user-tag' "
                       "AND i.file_name = (SELECT MIN(file_name) FROM images WHERE roll_id = r.id)",
                       folder) == SQLITE_ROW;
}

}  // namespace

class SelfTestTest : public QObject {
    Q_OBJECT

  private slots:
    void everyCheckPasses() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        // No film types beside the scans: the program guesses them, as on a
        // user's first roll.
        REQUIRE_TEST_ROLL(u"c+holder,c,c,b,s"_s, roll);

        // A run without the self check makes the roll a catalogue roll and
        // leaves it as the self check will find it.
        const RunResult opened = run.run({u"--open"_s, roll, u"--screenshot"_s, run.path(u"before.png"_s)});
        ReportParser::verifyPasses(opened, Expectations{});
        const QMap<QString, Kept> before = keptFor(run, roll);
        QCOMPARE(before.size(), 5);
        QVERIFY(tagFirstFrame(run, roll));

        const QString picture = run.path(u"s.png"_s);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--self-test"_s, u"1"_s, u"--screenshot"_s, picture});
        Expectations expect;
        expect.firstLine = QRegularExpression(u"SELFTEST PASS camera allowlist refuses card changes"_s);
        expect.fails = {selfTestTimingAllowance()};
        qInfo().noquote() << result.out.join(u'\n');
        expect.err = selfTestAllowedErrors();
        ReportParser::verifyPasses(result, expect);

        const QList<Verdict> verdicts = ReportParser::verdicts(result.out);
        for (const QString& name : selfTestExpected())
            QVERIFY2(verdicts.contains(Verdict{u"SELFTEST"_s, true, name}), qPrintable(u"not passed: "_s + name));
        // Nothing missing and nothing extra: every SELFTEST line is the
        // camera line, one of the expected names once, or a line the list
        // below allows (with its reason).
        const QList<Allowance> unlisted = {
            {QRegularExpression(u"SELFTEST (PASS|FAIL) All Photos \\(\\d+ photos\\) shows in \\d+ ms, the roll "
                                u"comes back in \\d+ ms"_s),
             u"the timing's name carries what it measured"_s},
            // The roll's colour negatives are on process 3 and share the
            // roll's contrast, so the contrast checks print here; they pass
            // or count as extra.
            {QRegularExpression(u"SELFTEST PASS frame 1's small copy: \\d+\\.\\d% white at its own contrast, "
                                u"\\d+\\.\\d% at 0\\.6\u00d7, \\d+\\.\\d% at 1\\.3\u00d7 \\(\\d+ ms vs \\d+ ms to "
                                u"open and measure it\\) \\(C-4\\)"_s),
             u"the small copy's name carries what it measured"_s},
            {QRegularExpression(QRegularExpression::escape(
                 u"SELFTEST PASS Use Its Own Contrast frees that frame only; the roll's switch stays on while others "
                 u"share it (C-4)"_s)),
             u"printed only for a roll whose frames share the roll's contrast"_s},
            {QRegularExpression(
                 QRegularExpression::escape(u"SELFTEST PASS and Ctrl+Z puts the roll's contrast back on it"_s)),
             u"printed only for a roll whose frames share the roll's contrast"_s},
            {QRegularExpression(QRegularExpression::escape(
                 u"SELFTEST PASS Analyze Roll again leaves a frame given its own contrast alone; the rest share the "
                 u"roll's (C-4)"_s)),
             u"printed only for a roll whose frames share the roll's contrast"_s},
        };
        // The second analysis's undo is judged in the same words as the
        // first's.
        const QStringList judgedTwice = {u"and one undo step puts every frame back"_s};
        qsizetype printed = 0;
        qsizetype allowed = 0;
        QStringList extra;
        QStringList seen;
        for (const QString& line : result.out) {
            if (!line.startsWith(u"SELFTEST "_s))
                continue;
            ++printed;
            const QList<Verdict> one = ReportParser::verdicts({line});
            if (line == u"SELFTEST PASS camera allowlist refuses card changes"_s)
                continue;
            if (!one.isEmpty() && selfTestExpected().contains(one.front().name)) {
                if (seen.contains(one.front().name)) {
                    if (judgedTwice.contains(one.front().name) && one.front().pass)
                        ++allowed;
                    else
                        extra << line;
                }
                seen << one.front().name;
                continue;
            }
            const bool listed = std::any_of(unlisted.cbegin(), unlisted.cend(), [&line](const Allowance& allowance) {
                return allowance.pattern.match(line, 0, QRegularExpression::NormalMatch,
                                               QRegularExpression::AnchorAtOffsetMatchOption)
                           .capturedLength() == line.size();
            });
            if (listed)
                ++allowed;
            else
                extra << line;
        }
        QVERIFY2(extra.isEmpty(), qPrintable(u"not in the expected list: "_s + extra.join(u"; "_s)));
        QCOMPARE(printed, 1 + selfTestExpected().size() + allowed);
        QVERIFY(!QImage(picture).isNull());

        const QStringList left =
            QDir(run.catalogFolder()).entryList({u"library-selftest-*"_s}, QDir::AllEntries | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));

        // The pressure checks take off only the tag they added.
        QVERIFY(firstFrameTagged(run, roll));
        const QMap<QString, Kept> after = keptFor(run, roll);
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(it.key() + u": before "_s + describe(it.value()) + u"; after "_s +
                                describe(after.value(it.key()))));
    }
};

#include "support/TestMain.h"
TEST_MAIN(SelfTestTest)
#include "SelfTestTest.moc"
