// The built-in self check over a five-frame roll, the only roll of a fresh
// catalogue: the camera line first, every expected check passing (the All
// Photos timing may fail: times are judged by benchmarks), the final picture
// and a normal end; afterwards no fixture folder is left in the catalogue
// folder, and the roll's frames in the catalogue hold what they held before
// the run.
#include <sqlite3.h>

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

}  // namespace

class SelfTestTest : public QObject {
    Q_OBJECT

  private slots:
    void everyCheckPasses() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c+holder,c,c,b,s"_s, roll);
        // The made negatives carry their true film types, as a user would set
        // them: the conversion-default checks measure a negative's crop.
        QCOMPARE(TestRoll::writeFilmTypes(roll), QString());

        // A run without the self check makes the roll a catalogue roll and
        // leaves it as the self check will find it.
        const RunResult opened = run.run({u"--open"_s, roll, u"--screenshot"_s, run.path(u"before.png"_s)});
        ReportParser::verifyPasses(opened, Expectations{});
        const QMap<QString, Kept> before = keptFor(run, roll);
        QCOMPARE(before.size(), 5);

        const QString picture = run.path(u"s.png"_s);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--self-test"_s, u"1"_s, u"--screenshot"_s, picture});
        Expectations expect;
        expect.firstLine = QRegularExpression(u"SELFTEST PASS camera allowlist refuses card changes"_s);
        expect.fails = {{QRegularExpression(u"SELFTEST FAIL All Photos \\(\\d+ photos\\) shows in \\d+ ms, the roll "
                                            u"comes back in \\d+ ms"_s),
                         u"times are judged by benchmarks: bench/all_photos_bench measures the same two durations "
                         u"over a catalogue of 5,000 photos"_s}};
        qInfo().noquote() << result.out.join(u'\n');
        expect.err = {{QRegularExpression(u"orvane\\.catalog: Couldn't save a self-test change: .*"_s),
                       u"the catalogue-write check makes a write fail as on a full disk, and every catalogue "
                       u"failure is logged"_s}};
        ReportParser::verifyPasses(result, expect);

        const QList<Verdict> verdicts = ReportParser::verdicts(result.out);
        for (const QString& name : selfTestExpected())
            QVERIFY2(verdicts.contains(Verdict{u"SELFTEST"_s, true, name}), qPrintable(u"not passed: "_s + name));
        QVERIFY(!QImage(picture).isNull());

        const QStringList left =
            QDir(run.catalogFolder()).entryList({u"library-selftest-*"_s}, QDir::AllEntries | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));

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
