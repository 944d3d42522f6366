// The watched folder in a scripted run: scans already in the folder are taken
// as seen; two scans copied in once the watch has begun come into the open
// roll, and the wait for frames ends when they are there.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QStringList scans(const QString& folder) {
    return QDir(folder).entryList({u"*.tif"_s}, QDir::Files, QDir::Name);
}

}  // namespace

class ScriptedWatchTest : public QObject {
    Q_OBJECT

  private slots:
    void scansCopiedInComeIntoTheRoll() {
        ScriptedRun run;
        bool skip = false;
        const QString roll = run.path(u"Roll 1"_s);
        const QString arriving = run.path(u"arriving"_s);
        for (const auto& [kinds, folder] : {std::pair{u"c,b"_s, roll}, std::pair{u"c,c"_s, arriving}}) {
            const QString problem = TestRoll::make(kinds, folder, &skip);
            if (skip)
                QSKIP(qPrintable(problem));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        const QString watched = run.makeFolder(u"watched"_s);
        // A scan already there is taken as seen.
        QVERIFY(QFile::copy(arriving + u"/frame_01.tif"_s, watched + u"/old.tif"_s));

        // Once the watch has begun (it notes when it last looked, in the
        // defaults under the configuration folder) two scans are copied in.
        QProcess copier;
        copier.setProgram(u"sh"_s);
        copier.setArguments(
            {u"-c"_s,
             u"for i in $(seq 1200); do grep -rqs watchLastSeen \"$1\" && break; sleep 0.1; done; sleep 1; "
             u"cp \"$2/frame_01.tif\" \"$3/new1.tif\" && cp \"$2/frame_02.tif\" \"$3/new2.tif\" && "
             u"chmod a+rw \"$3\"/new*.tif"_s,
             u"copier"_s, run.path(u"config"_s), arriving, watched});
        copier.start();
        QVERIFY(copier.waitForStarted());

        QElapsedTimer took;
        took.start();
        const RunResult result = run.run({u"--open"_s, roll, u"--watch"_s, watched, u"--wait-frames"_s, u"4"_s,
                                          u"--screenshot"_s, run.path(u"s.png"_s)});
        const qint64 seconds = took.elapsed() / 1000;
        if (!copier.waitForFinished(5000))
            copier.kill();
        Expectations expect;
        expect.lineCount = 0;
        const QStringList problems = ReportParser::problems(result, expect);
        if (!problems.isEmpty())
            qInfo().noquote() << "standard output:" << result.out.join(u"\n"_s) << "\nstandard error:"
                              << result.err.join(u"\n"_s);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
        QCOMPARE(copier.exitCode(), 0);
        // The two new scans, not the old one, were brought into the roll.
        QCOMPARE(scans(roll).size(), 4);
        // The wait ended on the frames, well before its 120 s.
        QVERIFY2(seconds < 100, qPrintable(u"the run took %1 s"_s.arg(seconds)));
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedWatchTest)
#include "ScriptedWatchTest.moc"
