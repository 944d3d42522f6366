// Finding and healing dust from a scripted run on a colour negative with
// known specks: the marks, the sensitivity's Find Again, the healed spots
// and what the catalogue keeps of them.
#include <algorithm>

#include <QTest>

#include "SavedSettings.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// What the search achieves today on this roll (two of its five specks, no
// false mark); raise them as it improves.
constexpr int leastFound = 2;
constexpr int mostFalseMarks = 0;

}  // namespace

class ScriptedDustTest : public QObject {
    Q_OBJECT

  private slots:
    void theSpecksAreMarkedAndHealed() {
        ScriptedRun run;
        bool skip = false;
        const QString roll = run.path(u"Dusty"_s);
        const QString problem = TestRoll::make(u"c+specks=5"_s, roll, &skip);
        if (skip)
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The search runs at the store's 50; one more moves it far enough.
        const RunResult result =
            run.run({u"--open"_s, roll, u"--tab"_s, u"heal"_s, u"--find-dust"_s, u"1"_s, u"--dust-sensitivity"_s,
                     u"51"_s, u"--heal-dust"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        SavedSettings::verifyPasses(result, Expectations{});
        const QStringList lines = result.out.filter(QRegularExpression(u"^DUST "_s));
        QCOMPARE(lines.size(), 3);
        // The marks are what the search found: the specks it recognises and
        // any speck-like detail of the photo itself.
        const QRegularExpressionMatch marked = QRegularExpression(u"^DUST (\\d+) marked$"_s).match(lines[0]);
        QVERIFY2(marked.hasMatch(), qPrintable(lines[0]));
        const int marks = marked.captured(1).toInt();
        QVERIFY2(marks >= 1 && marks <= 120, qPrintable(lines[0]));
        QCOMPARE(lines[1], u"DUST Sensitivity 51.0: Find Again offered"_s);

        // The catalogue keeps one filled spot per mark, with the outlines the
        // healed line counted.
        const QJsonArray spots = SavedSettings::spots(run);
        QCOMPARE(spots.size(), marks);
        const auto outlined =
            std::ranges::count_if(spots, [](const QJsonValue& spot) { return spot.toObject().contains(u"mask"_s); });
        QCOMPARE(lines[2], u"DUST healed %1: %1 filled, %2 with outlines"_s.arg(marks).arg(outlined));
        for (const QJsonValue& spot : spots)
            QVERIFY(spot.toObject()[u"fill"_s].toBool());

        // The marks fall on the planted specks: the search finds at least as
        // many of them, with no more false marks, as it does today.
        const QList<TestRoll::Frame> made = TestRoll::frames(roll);
        QCOMPARE(made.size(), 1);
        QList<QPointF> marksAt;
        for (const QJsonValue& spot : spots)
            marksAt << QPointF(spot[u"x"_s].toDouble(), spot[u"y"_s].toDouble());
        const TestRoll::SpeckScore score = TestRoll::scoreMarks(made.first(), marksAt);
        const QString found = u"found %1 of the %2 planted specks, %3 false marks"_s.arg(score.found)
                                  .arg(score.planted)
                                  .arg(score.falseMarks);
        qInfo().noquote() << found;
        QVERIFY2(score.found >= leastFound, qPrintable(found));
        QVERIFY2(score.falseMarks <= mostFalseMarks, qPrintable(found));
        for (const QJsonObject& settings : SavedSettings::byFile(run))
            QVERIFY(!settings.contains(u"candidates"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedDustTest)
#include "ScriptedDustTest.moc"
