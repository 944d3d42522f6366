// Pane pictures and the slider benchmark from a scripted run: twelve pictures
// with their lines, then the benchmark's two lines with their figures.
#include <QDir>
#include <QImage>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

class PaneShotsBenchTest : public QObject {
    Q_OBJECT

  private slots:
    void picturesThenTheBenchmark() {
        ScriptedRun run;
        bool skip = false;
        const QString roll = run.path(u"Roll 1"_s);
        // The skip flag has to be looked at before the problem: when it is set, the same text
        // gives the reason for skipping and is not a failure.
        const QString problem = TestRoll::make(u"c"_s, roll, &skip);
        if (skip)
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString shots = run.path(u"shots"_s);
        const RunResult result = run.run({u"--open"_s, roll, u"--pane-shots"_s, shots, u"--bench"_s, u"1"_s,
                                          u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        // Twelve PANESHOT lines and two BENCH lines. This check has to pass before the lines are
        // taken by index below, as at() needs a valid index.
        expect.lineCount = 14;
        const QStringList problems = ReportParser::problems(result, expect);
        if (!problems.isEmpty())
            qInfo().noquote() << "standard output:" << result.out.join(u"\n"_s) << "\nstandard error:"
                              << result.err.join(u"\n"_s);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));

        // Captures the bare file name, as in "PANESHOT edit-1-left.png window 800x600", so that it
        // can be looked up in the folder.
        const QRegularExpression paneShot(u"^PANESHOT (edit-\\d+-[a-z-]+\\.png) window \\d+x\\d+$"_s);
        QStringList named;
        for (const QString& line : result.out.mid(0, 12)) {
            const QRegularExpressionMatch match = paneShot.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            named << match.captured(1);
            QVERIFY(!QImage(shots + u'/' + match.captured(1)).isNull());
        }
        // The folder's list comes sorted by name, so the printed names are sorted too. Equal lists
        // mean that no picture is missing, unannounced or announced twice.
        named.sort();
        QCOMPARE(QDir(shots).entryList({u"*.png"_s}, QDir::Files, QDir::Name), named);
        // The benchmark's lines carry their figures: an average between its
        // least and its most (no bound on them: speed is judged in bench/).
        for (const auto& [at, level] : {std::pair{12, u"fit"_s}, std::pair{13, u"100%"_s}}) {
            const QString& line = result.out.at(at);
            const QRegularExpressionMatch figures =
                QRegularExpression(u"^BENCH "_s + QRegularExpression::escape(level) +
                                   u" (.+): (\\d+) ms per slider change \\(min (\\d+), max (\\d+)\\)$"_s)
                    .match(line);
            QVERIFY2(figures.hasMatch(), qPrintable(line));
            const int average = figures.captured(2).toInt(), least = figures.captured(3).toInt(),
                      most = figures.captured(4).toInt();
            // For example, an average of 12 with min 8 and max 31 passes, and so do three equal
            // figures.
            QVERIFY2(least <= average && average <= most, qPrintable(line));
        }
        QVERIFY(!QImage(run.path(u"s.png"_s)).isNull());
    }
};

#include "support/TestMain.h"
TEST_MAIN(PaneShotsBenchTest)
#include "PaneShotsBenchTest.moc"
