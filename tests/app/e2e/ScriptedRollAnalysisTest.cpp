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

void verifyPasses(const RunResult& run, const Expectations& expect) {
    const QStringList problems = ReportParser::problems(run, expect);
    if (!problems.isEmpty()) {
        qInfo().noquote() << "standard output:" << run.out.join(u"\n"_s);
        qInfo().noquote() << "standard error:" << run.err.join(u"\n"_s);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
}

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
        bool skip = false;
        const QString problem = TestRoll::make(u"c+holder,c+holder,c+holder,c+holder+base2"_s, roll, &skip);
        if (skip)
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const RunResult result =
            run.run({u"--open"_s, roll, u"--analyze-roll"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        expect.lineCount = 4;
        expect.firstLine = QRegularExpression(u"ROLL mixed bases: Frame 4 differ; locking"_s);
        verifyPasses(result, expect);
        QVERIFY(indexOf(result.out, u"ROLL mixed bases: "_s) < indexOf(result.out, u"ROLL contrast clips ["_s));
        QVERIFY(QRegularExpression(u"ROLL contrast clips \\[.*\\]; analyzed in \\d+\\.\\d+ seconds"_s)
                    .match(result.out[1])
                    .hasMatch());
        QVERIFY2(QRegularExpression(u"ROLL slopes \\d+\\.\\d{3} \\d+\\.\\d{3} \\d+\\.\\d{3} range (-|\\d+\\.\\d{3}) "
                                    u"color locked true contrast locked (true|false)"_s)
                     .match(result.out[2])
                     .hasMatch(),
                 qPrintable(result.out[2]));
        QVERIFY2(result.out[3].startsWith(u"ROLL measures slopes "_s + result.out[2].section(u' ', 2, 4) + u" range "_s),
                 qPrintable(result.out[3]));
    }

    void theColorLockOfARollNeverAnalysedStaysOff() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll"_s);
        bool skip = false;
        const QString problem = TestRoll::make(u"c,c"_s, roll, &skip);
        if (skip)
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const RunResult result =
            run.run({u"--open"_s, roll, u"--roll-color-lock"_s, u"on"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        expect.lineCount = 1;
        expect.firstLine = QRegularExpression(u"ROLL color lock set true: color locked false"_s);
        verifyPasses(result, expect);
    }
};

QTEST_MAIN(ScriptedRollAnalysisTest)
#include "ScriptedRollAnalysisTest.moc"
