// The Settings window's picture: one line with its appearance and size, a
// PNG of that size, and no roll opened although one was named.
#include <QImage>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"

using namespace Qt::StringLiterals;

class ScriptedSettingsTest : public QObject {
    Q_OBJECT

  private slots:
    void theSettingsWindowIsPicturedAndNothingOpens() {
        ScriptedRun run;
        const QString roll = run.makeFolder(u"Roll 1"_s);
        const QString picture = run.path(u"s.png"_s);
        const RunResult result =
            run.run({u"--show-settings"_s, u"1"_s, u"--screenshot"_s, picture, u"--open"_s, roll});
        Expectations expect;
        expect.lineCount = 1;
        expect.firstLine = QRegularExpression(uR"(SETTINGS appearance (dark|light) size \(\d+\.\d+, \d+\.\d+\))"_s);
        const QStringList problems = ReportParser::problems(result, expect);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s) + u"\n"_s + result.err.join(u"\n"_s)));

        const QRegularExpressionMatch size =
            QRegularExpression(uR"(size \((\d+)\.0, (\d+)\.0\)$)"_s).match(result.out.first());
        QVERIFY(size.hasMatch());
        const QImage image(picture);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(size.captured(1).toInt(), size.captured(2).toInt()));

        // Nothing was opened: the next launch finds no roll to restore.
        const RunResult next = run.run({u"--screenshot"_s, run.path(u"next.png"_s)});
        Expectations none;
        none.lineCount = 1;
        none.firstLine = QRegularExpression(u"NO ROLL OPEN; .*"_s);
        const QStringList later = ReportParser::problems(next, none);
        QVERIFY2(later.isEmpty(), qPrintable(later.join(u"; "_s)));
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedSettingsTest)
#include "ScriptedSettingsTest.moc"
