// The end-to-end kit itself: the judge of a run's report (an injected FAIL,
// an allowed one, the platform's own messages, wrong first lines, counts and
// statuses, a run out of time), a real run stopped at its time limit, and the
// roll tool's frames and truth file.
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(RunResult)

namespace {

RunResult printed(const QStringList& out, const QStringList& err = {}, int status = 0) {
    RunResult run;
    run.status = status;
    run.out = out;
    run.err = err;
    return run;
}

Allowance allow(const QString& pattern, const QString& reason) { return {QRegularExpression(pattern), reason}; }

}  // namespace

class KitTest : public QObject {
    Q_OBJECT

  private slots:
    void verdictLinesAreRead() {
        const QList<Verdict> found = ReportParser::verdicts(
            {u"SELFTEST PASS menus"_s, u"DUSTTEST FAIL heal spot"_s, u"SETTINGS appearance dark"_s,
             u"selftest PASS lower"_s, u"PANELSTEST PASS"_s, u"FILMTYPETEST FAIL roll vote 2"_s});
        QCOMPARE(found, (QList<Verdict>{{u"SELFTEST"_s, true, u"menus"_s},
                                        {u"DUSTTEST"_s, false, u"heal spot"_s},
                                        {u"FILMTYPETEST"_s, false, u"roll vote 2"_s}}));
    }

    void aRunIsJudged_data() {
        QTest::addColumn<RunResult>("run");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<int>("count");
        const QStringList good{u"SELFTEST PASS one"_s, u"SELFTEST PASS two"_s};
        QTest::newRow("all pass") << printed(good) << true << 2;
        QTest::newRow("an injected FAIL") << printed(good + QStringList{u"SELFTEST FAIL three"_s}) << false << 3;
        QTest::newRow("the allowed FAIL") << printed(good + QStringList{u"SELFTEST FAIL needs a camera"_s}) << true << 3;
        QTest::newRow("the platform's messages")
            << printed(good, {u"This plugin does not support propagateSizeHints()"_s,
                              u"This plugin does not support raise()"_s})
            << true << 2;
        QTest::newRow("a line on standard error") << printed(good, {u"QPainter::begin: failed"_s}) << false << 2;
        QTest::newRow("an allowed line on standard error") << printed(good, {u"note: known"_s}) << true << 2;
        QTest::newRow("another status") << printed(good, {}, 1) << false << 2;
        QTest::newRow("a wrong first line") << printed(QStringList{u"SELFTEST PASS two"_s} + good) << false << 3;
        QTest::newRow("another count") << printed(good + good) << false << 2;
        RunResult late = printed(good);
        late.timedOut = true;
        late.status = -1;
        QTest::newRow("out of time") << late << false << 2;
    }
    void aRunIsJudged() {
        QFETCH(RunResult, run);
        QFETCH(bool, passes);
        QFETCH(int, count);
        Expectations expect;
        expect.firstLine = QRegularExpression(u"SELFTEST PASS one"_s);
        expect.lineCount = count;
        expect.fails << allow(u"SELFTEST FAIL needs a camera"_s, u"no camera on the test machine"_s);
        expect.err << allow(u"note: .*"_s, u"the test's own note"_s);
        QStringList used;
        const QStringList problems = ReportParser::problems(run, expect, &used);
        for (const QString& line : used)
            qInfo().noquote() << line;
        QVERIFY2(problems.isEmpty() == passes, qPrintable(problems.join(u"; "_s)));
    }

    void aRunOutOfTimeIsStopped() {
        ScriptedRun run;
        QVERIFY(run.ready());
        run.program = u"/bin/sh"_s;
        const RunResult result = run.run({u"-c"_s, u"echo started; exec sleep 30"_s}, 300ms);
        QVERIFY(result.timedOut);
        QVERIFY(!ReportParser::problems(result, {}).isEmpty());
        const RunResult quick = run.run({u"-c"_s, u"echo \"$CORVEL_DEV $LC_ALL\"; echo oops >&2; exit 3"_s});
        QVERIFY(!quick.timedOut);
        QCOMPARE(quick.status, 3);
        QCOMPARE(quick.out, QStringList{u"1 C.UTF-8"_s});
        QCOMPARE(quick.err, QStringList{u"oops"_s});
    }

    void theRollToolWritesFramesAndTheirTruth() {
        ScriptedRun run;
        const QString folder = run.path(u"roll"_s);
        REQUIRE_TEST_ROLL(u"c+holder,c+specks=6,b,s,c+base2+clip"_s, folder);
        QFile truthFile(folder + u"/truth.json"_s);
        QVERIFY(truthFile.open(QIODevice::ReadOnly));
        const QJsonArray frames = QJsonDocument::fromJson(truthFile.readAll()).object()[u"frames"_s].toArray();
        QCOMPARE(frames.size(), 5);
        const QStringList films{u"colorNegative"_s, u"colorNegative"_s, u"blackAndWhite"_s, u"slide"_s,
                                u"colorNegative"_s};
        for (int i = 0; i < 5; ++i) {
            const QJsonObject frame = frames[i].toObject();
            QCOMPARE(frame[u"film"_s].toString(), films[i]);
            const QImage scan(folder + u"/"_s + frame[u"file"_s].toString());
            if (!scan.isNull())
                QCOMPARE(scan.width(), frame[u"size"_s].toArray()[0].toInt());
            QVERIFY(QFile::exists(folder + u"/"_s + frame[u"file"_s].toString()));
        }
        QVERIFY(frames[0].toObject()[u"holder"_s].toInt() > 0);
        QCOMPARE(frames[1].toObject()[u"specks"_s].toArray().size(), 6);
        QCOMPARE(frames[1].toObject()[u"specks"_s].toArray()[0].toObject()[u"radius"_s].toInt(), 4);
        QVERIFY(frames[4].toObject().contains(u"clip"_s));
        QVERIFY(frames[4].toObject()[u"base"_s].toArray() != frames[0].toObject()[u"base"_s].toArray());
        QVERIFY(frames[3].toObject()[u"base"_s].isNull());
    }
};

#include "support/TestMain.h"
TEST_MAIN(KitTest)
#include "KitTest.moc"
