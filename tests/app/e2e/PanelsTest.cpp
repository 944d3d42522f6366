// The panel-key checks from a scripted run on the real window: every check
// passes, with the report line of the focus after Shift-Tab, and the window
// picture follows.
#include <QImage>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

class PanelsTest : public QObject {
    Q_OBJECT

  private slots:
    void everyPanelKeyCheckPasses() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c"_s, roll);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--panels-test"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        // Seventeen verdicts and the one line about the focus, which has neither PASS nor FAIL and
        // so is not among the verdicts.
        expect.lineCount = 18;
        ReportParser::verifyPasses(result, expect);

        const QList<Verdict> verdicts = ReportParser::verdicts(result.out);
        QCOMPARE(verdicts.size(), 17);
        for (const Verdict& verdict : verdicts) {
            QCOMPARE(verdict.tag, u"PANELSTEST"_s);
            QVERIFY2(verdict.pass, qPrintable(verdict.name));
        }
        // The names are pinned at chosen places to hold the order of the checks. These indexes
        // count verdicts only, so from the tenth on they run one behind the lines of the output.
        QCOMPARE(verdicts.front().name, u"F while typing in a field types it"_s);
        QCOMPARE(verdicts.at(2).name, u"Tab while typing in a field leaves the panels (field editor true)"_s);
        QCOMPARE(verdicts.at(4).name, u"but not Shift-F or Ctrl+F"_s);
        QCOMPARE(verdicts.at(15).name, u"outside Capture Space is left to the viewer"_s);
        QCOMPARE(verdicts.last().name, u"sidebar collapsed, right pane open for the screenshot"_s);
        // Whatever has the focus may carry any name without spaces; the test fixes that the line
        // appears once, as the eleventh of the output.
        const QStringList focus = result.out.filter(QRegularExpression(u"^PANELSTEST focus after Shift-Tab: \\S+$"_s));
        QCOMPARE(focus.size(), 1);
        QCOMPARE(result.out.indexOf(focus.front()), 10);
        // A picture that isn't null shows that the file was written and can be decoded.
        QVERIFY(!QImage(run.path(u"s.png"_s)).isNull());
    }
};

#include "support/TestMain.h"
TEST_MAIN(PanelsTest)
#include "PanelsTest.moc"
