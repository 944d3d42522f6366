// Finding and healing dust from a scripted run on a colour negative with
// known specks: the marks, the sensitivity's Find Again, the healed spots
// and what the catalogue keeps of them.
#include <QFile>
#include <QTest>

#include "SavedSettings.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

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
        QFile truthFile(roll + u"/truth.json"_s);
        QVERIFY(truthFile.open(QIODevice::ReadOnly));
        const qsizetype specks = QJsonDocument::fromJson(truthFile.readAll())
                                     .object()[u"frames"_s]
                                     .toArray()
                                     .first()
                                     .toObject()[u"specks"_s]
                                     .toArray()
                                     .size();
        QCOMPARE(specks, 5);

        // The search runs at the store's 50; one more moves it far enough.
        const RunResult result =
            run.run({u"--open"_s, roll, u"--tab"_s, u"heal"_s, u"--find-dust"_s, u"1"_s, u"--dust-sensitivity"_s,
                     u"51"_s, u"--heal-dust"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        SavedSettings::verifyPasses(result, expect);
        QCOMPARE(result.out.filter(QRegularExpression(u"^DUST "_s)), (QStringList{u"DUST %1 marked"_s.arg(specks),
                                          u"DUST Sensitivity 51.0: Find Again offered"_s,
                                          u"DUST healed %1: %1 filled, 0 with outlines"_s.arg(specks)}));

        const QJsonArray spots = SavedSettings::spots(run);
        QCOMPARE(spots.size(), specks);
        for (const QJsonValue& spot : spots)
            QVERIFY(spot.toObject()[u"fill"_s].toBool());
        for (const QJsonObject& settings : SavedSettings::byFile(run))
            QVERIFY(!settings.contains(u"candidates"_s));
    }
};

QTEST_MAIN(ScriptedDustTest)
#include "ScriptedDustTest.moc"
