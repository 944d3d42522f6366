// The roll steps from the command line: a roll whose film bases differ is
// analysed, the question answered by locking before the clips are told, and
// the roll's measures follow; the colour lock of a roll never analysed stays
// off.
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

qsizetype indexOf(const QStringList& lines, const QString& prefix) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(prefix))
            return i;
    return -1;
}

}  // namespace

class ScriptedRollAnalysisTest : public QObject {
    Q_OBJECT

  private slots:
    void mixedBasesAreLockedBeforeTheClips() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll"_s);
        REQUIRE_TEST_ROLL(u"c+holder,c+holder,c+holder,c+holder+base2"_s, roll);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--analyze-roll"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        ReportParser::verifyPasses(result, Expectations{});
        // The roll mixes bases (its fourth frame is on another film), so the
        // question comes first and is answered by locking; the clips follow.
        QVERIFY2(!result.out.isEmpty(), "nothing printed");
        QCOMPARE(result.out.first(), u"ROLL mixed bases: Frame 4 differ; locking"_s);
        const qsizetype clips = indexOf(result.out, u"ROLL contrast clips ["_s);
        QCOMPARE(clips, 1);
        QVERIFY2(QRegularExpression(u"ROLL contrast clips \\[.*\\]; analyzed in \\d+\\.\\d+ seconds"_s)
                     .match(result.out[clips])
                     .hasMatch(),
                 qPrintable(result.out[clips]));
        // The slopes and the range are measured, and the measures repeat them.
        QCOMPARE(result.out.size(), clips + 3);
        const QString slopes = result.out[clips + 1];
        QVERIFY2(QRegularExpression(u"ROLL slopes \\d+\\.\\d{3} \\d+\\.\\d{3} \\d+\\.\\d{3} range \\d+\\.\\d{3} "
                                    u"color locked true contrast locked (true|false)"_s)
                     .match(slopes)
                     .hasMatch(),
                 qPrintable(slopes));
        QVERIFY2(result.out[clips + 2].startsWith(u"ROLL measures slopes "_s + slopes.section(u' ', 2, 4) + u" range "_s +
                                                  slopes.section(u' ', 6, 6) + u"; "_s),
                 qPrintable(result.out[clips + 2]));
    }

    void theColorLockOfARollNeverAnalysedStaysOff() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll"_s);
        REQUIRE_TEST_ROLL(u"c,c"_s, roll);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--roll-color-lock"_s, u"on"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        expect.lineCount = 1;
        expect.firstLine = QRegularExpression(u"ROLL color lock set true: color locked false"_s);
        ReportParser::verifyPasses(result, expect);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedRollAnalysisTest)
#include "ScriptedRollAnalysisTest.moc"
