// The built-in self check over a folder browsed in the library, not added to
// it: the edited-state checks, which judge a catalogue roll's edited marks,
// print nothing, and the menu checks follow the sync checks directly.
#include <QRegularExpression>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "SelfTestExpected.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

const QString lastSyncCheck = u"Sync Settings… remembers the last choice, apart from Paste Settings…'s"_s;
const QStringList browsedEditedNames{
    u"a look the app saved and a rating don't make a frame edited"_s,
    u"a paste does (catalog and Edited count)"_s,
    u"and undoing it makes the frame unedited again"_s,
};

}  // namespace

class SelfTestBrowsedTest : public QObject {
    Q_OBJECT

  private slots:
    void noEditedStateChecks() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c+holder,c,c,b,s"_s, roll);
        // The picture at the end makes the run end.
        const RunResult result =
            run.run({u"--browse"_s, roll, u"--self-test"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        // Judged as the other self-check runs are: no FAIL line and nothing
        // on standard error beyond what they allow.
        Expectations expect;
        expect.firstLine = QRegularExpression(u"SELFTEST PASS camera allowlist refuses card changes"_s);
        expect.fails = {selfTestTimingAllowance()};
        expect.err = selfTestAllowedErrors();
        ReportParser::verifyPasses(result, expect);

        const QList<Verdict> verdicts = ReportParser::verdicts(result.out);
        QStringList printed;
        for (const Verdict& verdict : verdicts)
            if (browsedEditedNames.contains(verdict.name))
                printed << verdict.name;
        QVERIFY2(printed.isEmpty(), qPrintable(u"printed: "_s + printed.join(u", "_s)));

        // The line after the last sync check is the first menu check.
        qsizetype sync = -1;
        for (qsizetype i = 0; i < verdicts.size(); ++i)
            if (verdicts[i].name == lastSyncCheck)
                sync = i;
        QVERIFY2(sync >= 0, qPrintable(result.out.join(u'\n')));
        const QStringList& expected = selfTestExpected();
        const qsizetype lastEdited = expected.indexOf(browsedEditedNames.last());
        QVERIFY(lastEdited >= 0);
        if (lastEdited + 1 < expected.size()) {
            QVERIFY(sync + 1 < verdicts.size());
            QCOMPARE(verdicts[sync + 1].name, expected[lastEdited + 1]);
        }
    }
};

#include "support/TestMain.h"
TEST_MAIN(SelfTestBrowsedTest)
#include "SelfTestBrowsedTest.moc"
