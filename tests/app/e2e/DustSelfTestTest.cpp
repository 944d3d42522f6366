// The dust-tool harness from a scripted run on a colour negative with six
// specks of known size inside the picture: every check passes, the cap line
// counts the specks found, and the catalogue holds the same settings after
// the run as before it.
#include <QImage>
#include <QTest>

#include "SavedSettings.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

class DustSelfTestTest : public QObject {
    Q_OBJECT

  private slots:
    void everyCheckPassesAndTheFrameEndsAsItBegan() {
        ScriptedRun run;
        const QString roll = run.path(u"Dusty"_s);
        REQUIRE_TEST_ROLL(u"c+specks=6,c,c"_s, roll);

        // A first run opens the roll into the catalogue; its settings there
        // are what the harness must leave.
        const RunResult opened = run.run({u"--open"_s, roll, u"--screenshot"_s, run.path(u"opened.png"_s)});
        SavedSettings::verifyPasses(opened, Expectations{});
        const QMap<QString, QJsonObject> before = SavedSettings::byFile(run);

        const QString picture = run.path(u"s.png"_s);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--dust-self-test"_s, u"1"_s, u"--screenshot"_s, picture});
        // No check may fail.
        SavedSettings::verifyPasses(result, Expectations{});
        const QList<Verdict> verdicts = ReportParser::verdicts(result.out);
        const QStringList lines = result.out.filter(QRegularExpression(u"^DUSTTEST "_s));
        QCOMPARE(verdicts.size(), lines.size());
        // Two marks or more: the numbering check prints too.
        QCOMPARE(lines.size(), 24);
        QCOMPARE(lines.first(), u"DUSTTEST PASS a new brush is small: a 12 px radius (H-3)"_s);
        QVERIFY(lines.contains(u"DUSTTEST PASS Ctrl-click sets the source"_s));
        // The search marks specks of the six, far below the cap: as many as
        // it finds today on this roll (two), and no more than were planted
        // (it marks nothing else on this frame; the scripted dust run checks
        // where the marks lie). Raise the least as the search improves.
        const QStringList capLines = lines.filter(u"(H-5)"_s);
        QCOMPARE(capLines.size(), 1);
        const QRegularExpressionMatch cap =
            QRegularExpression(u"^DUSTTEST PASS Find Likely Dust says when it stopped at its cap "
                               u"\\((\\d+) marked, cap not reached\\) \\(H-5\\)$"_s)
                .match(capLines.first());
        QVERIFY2(cap.hasMatch(), qPrintable(capLines.first()));
        QVERIFY2(cap.captured(1).toInt() >= 2 && cap.captured(1).toInt() <= 6, qPrintable(capLines.first()));
        QVERIFY(lines.contains(u"DUSTTEST PASS a marked speck keeps its number while others are healed (H-15)"_s));

        const QMap<QString, QJsonObject> after = SavedSettings::byFile(run);
        QCOMPARE(after.keys(), before.keys());
        for (auto saved = after.cbegin(); saved != after.cend(); ++saved)
            QVERIFY2(saved.value() == before.value(saved.key()),
                     qPrintable(saved.key() + u": "_s +
                                QString::fromUtf8(QJsonDocument(saved.value()).toJson(QJsonDocument::Compact))));
        QVERIFY(!QImage(picture).isNull());
    }
};

#include "support/TestMain.h"
TEST_MAIN(DustSelfTestTest)
#include "DustSelfTestTest.moc"
