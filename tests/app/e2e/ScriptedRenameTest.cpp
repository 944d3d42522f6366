// The batch rename tried and taken back from the command line, on copies of
// real scans: the folder and the frames before, after and after the undo;
// and a plan the store refuses, which moves nothing and takes nothing back.
#include <QDir>
#include <QFile>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "support/TestData.h"

using namespace Qt::StringLiterals;

namespace {

// A roll folder of copies of shared scans under the given names; empty
// when done, else why not.
QString copyScans(const QString& folder, const QList<std::pair<QString, QString>>& files) {
    // mkpath also makes missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return u"can't make "_s + folder;
    for (const auto& [source, name] : files) {
        const QString from = QStringLiteral(ORVANE_TESTDATA_DIR "/") + source;
        if (!QFile::exists(from))
            return u"no "_s + from;
        const QString to = folder + u'/' + name;
        // QFile::copy never overwrites, so a name listed twice ends here as a problem. The copy
        // takes over its source's permissions, so they are set anew to leave the owner able to
        // write even where the shared scan is read-only.
        if (!QFile::copy(from, to) || !QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner |
                                                                     QFile::ReadGroup | QFile::ReadOther))
            return u"can't copy "_s + from;
    }
    // A null QString counts as empty, which callers read as success.
    return {};
}

// The new names sort in list order, which the expected numbering follows: a.tif becomes 001 and
// c.png 003. The mixed extensions show that each file keeps its own.
const QList<std::pair<QString, QString>> scans{{u"tiff/kodim02-lzw.tif"_s, u"a.tif"_s},
                                              {u"tiff/kodim07-lzw.tif"_s, u"b.tif"_s},
                                              {u"png/exif2c08.png"_s, u"c.png"_s}};

// The RENAME lines of a run, in order.
QStringList renameLines(const RunResult& result) {
    QStringList lines;
    for (const QString& line : result.out)
        if (line.startsWith(u"RENAME "_s))
            lines << line;
    return lines;
}

// The id prefixes of a frames line, in order.
QStringList idPrefixes(const QString& line) {
    QStringList ids;
    // Cuts the prefix by length, so the line must already be known to start with it. Names must
    // hold no blanks: "a.tif=0123abcd b.tif=4567cdef" gives "0123abcd" and "4567cdef".
    for (const QString& key : line.mid(QStringLiteral("RENAME frames: ").size()).split(u' '))
        ids << key.section(u'=', 1);
    return ids;
}

}  // namespace

// Each test makes one run that both renames and undoes, then reads its seven RENAME lines by
// position: before, problem, result, after, frames, undone, and frames again.
class ScriptedRenameTest : public QObject {
    Q_OBJECT

  private slots:
    void theRenameIsMadeAndTakenBack() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll"_s);
        if (const QString problem = copyScans(roll, scans); !problem.isEmpty())
            SKIP_WITHOUT_TESTDATA(qPrintable(problem));
        // The blanks round the name are deliberate: the files expected below are Trip_001 and so
        // on, without them.
        const RunResult result =
            run.run({u"--open"_s, roll, u"--rename-to"_s, u" Trip "_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        ReportParser::verifyPasses(result, Expectations{});
        const QStringList lines = renameLines(result);
        // QCOMPARE leaves the test on a mismatch, so the indexing up to lines[6] stays in range.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], u"RENAME before: a.tif b.tif c.png"_s);
        QCOMPARE(lines[1], u"RENAME problem: none"_s);
        QCOMPARE(lines[2], u"RENAME result: ok"_s);
        QCOMPARE(lines[3], u"RENAME after: Trip_001.tif Trip_002.tif Trip_003.png"_s);
        // Odd captures are the file names, even ones the eight-digit hexadecimal ids.
        const QRegularExpression frames(
            QRegularExpression::anchoredPattern(u"RENAME frames: (\\S+)=([0-9a-fA-F]{8}) (\\S+)=([0-9a-fA-F]{8}) (\\S+)=([0-9a-fA-F]{8})"_s));
        const QRegularExpressionMatch renamed = frames.match(lines[4]);
        QVERIFY2(renamed.hasMatch(), qPrintable(lines[4]));
        QCOMPARE((QStringList{renamed.captured(1), renamed.captured(3), renamed.captured(5)}),
                 (QStringList{u"Trip_001.tif"_s, u"Trip_002.tif"_s, u"Trip_003.png"_s}));
        QCOMPARE(lines[5], u"RENAME undone: a.tif b.tif c.png"_s);
        const QRegularExpressionMatch undone = frames.match(lines[6]);
        QVERIFY2(undone.hasMatch(), qPrintable(lines[6]));
        QCOMPARE((QStringList{undone.captured(1), undone.captured(3), undone.captured(5)}),
                 (QStringList{u"a.tif"_s, u"b.tif"_s, u"c.png"_s}));
        // The names changed between these two lines but the ids may not: each frame stays the same
        // frame through rename and undo.
        QCOMPARE(idPrefixes(lines[6]), idPrefixes(lines[4]));
        // Looks at the folder itself rather than the report; a leftover or additional file would
        // fail it too.
        QCOMPARE(QDir(roll).entryList(QDir::Files, QDir::Name), (QStringList{u"a.tif"_s, u"b.tif"_s, u"c.png"_s}));
    }

    // Names that are already the plan: refused twice, nothing moved.
    void aRefusedPlanMovesNothing() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll"_s);
        // Only the sources are reused; the target names are exactly what "Trip" yields for two
        // frames.
        const QList<std::pair<QString, QString>> named{{scans[0].first, u"Trip_001.tif"_s},
                                                      {scans[1].first, u"Trip_002.tif"_s}};
        if (const QString problem = copyScans(roll, named); !problem.isEmpty())
            SKIP_WITHOUT_TESTDATA(qPrintable(problem));
        const RunResult result = run.run({u"--open"_s, roll, u"--sharpen"_s, u"50"_s, u"--rename-to"_s, u"Trip"_s,
                                          u"--screenshot"_s, run.path(u"s.png"_s)});
        ReportParser::verifyPasses(result, Expectations{});
        const QStringList lines = renameLines(result);
        // A refused rename still reports all seven lines, the undo's included.
        QCOMPARE(lines.size(), 7);
        const QString all = u"Trip_001.tif Trip_002.tif"_s;
        QCOMPARE(lines[0], u"RENAME before: "_s + all);
        QCOMPARE(lines[1], u"RENAME problem: The names are already like this."_s);
        QCOMPARE(lines[2], u"RENAME result: The names are already like this."_s);
        QCOMPARE(lines[3], u"RENAME after: "_s + all);
        QCOMPARE(lines[5], u"RENAME undone: "_s + all);
        // Comparing the whole line covers names, ids and their order at once.
        QCOMPARE(lines[6], lines[4]);
    }
};

#include "support/TestMain.h"
// The class has Q_OBJECT in a .cpp file, so moc's output is included after its definition.
TEST_MAIN(ScriptedRenameTest)
#include "ScriptedRenameTest.moc"
