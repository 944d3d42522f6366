// Spots placed from a scripted run: points and a brushed stroke in their
// order, a selected spot the frame does not have, the zoomed viewer, and a
// dust tool named in the wrong letter case.
#include <QImage>
#include <QTest>

#include "SavedSettings.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList spotOptions{u"--heal"_s, u"0.2,0.3;0.6,0.7"_s, u"--heal-stroke"_s, u"0.1,0.1;0.2,0.2"_s};

// A fresh copy of the same roll for each run.
QString rollIn(const ScriptedRun& run, bool* skip) {
    const QString roll = run.path(u"Spotted"_s);
    const QString problem = TestRoll::make(u"c"_s, roll, skip);
    return problem.isEmpty() ? roll : u"!"_s + problem;
}

}  // namespace

class ScriptedSpotsTest : public QObject {
    Q_OBJECT

  private slots:
    void spotsZoomAndAnUnknownTool() {
        bool skip = false;
        ScriptedRun zoomed;
        const QString roll = rollIn(zoomed, &skip);
        if (skip)
            QSKIP(qPrintable(roll.mid(1)));
        QVERIFY2(!roll.startsWith(u'!'), qPrintable(roll.mid(1)));
        const QString zoomedPicture = zoomed.path(u"zoomed.png"_s);
        const RunResult result = zoomed.run(QStringList{u"--open"_s, roll} + spotOptions +
                                            QStringList{u"--select-spot"_s, u"99"_s, u"--zoom"_s, u"2"_s,
                                                        u"--screenshot"_s, zoomedPicture});
        const Expectations expect;
        SavedSettings::verifyPasses(result, expect);
        // The spot steps print nothing.
        QCOMPARE(result.out.filter(QRegularExpression(u"^(?!ROLL measures )"_s)), QStringList());

        const QJsonArray spots = SavedSettings::spots(zoomed);
        QCOMPARE(spots.size(), 3);
        const QJsonObject first = spots[0].toObject(), second = spots[1].toObject(), stroke = spots[2].toObject();
        // The points' spots come first, in the given order; the stroke last.
        QVERIFY(first[u"x"_s].toDouble() < second[u"x"_s].toDouble());
        QVERIFY(first[u"y"_s].toDouble() < second[u"y"_s].toDouble());
        QVERIFY(!first.contains(u"path"_s) && !second.contains(u"path"_s));
        QVERIFY(stroke[u"path"_s].toArray().size() >= 2);

        // The same spots in the fitted view, with "Clone" naming no tool:
        // the tool stays the heal brush, so every spot is still made.
        ScriptedRun fitted;
        const QString again = rollIn(fitted, &skip);
        QVERIFY2(!again.startsWith(u'!'), qPrintable(again.mid(1)));
        const QString fittedPicture = fitted.path(u"fitted.png"_s);
        const RunResult plain = fitted.run(QStringList{u"--open"_s, again, u"--dust-tool"_s, u"Clone"_s} +
                                           spotOptions + QStringList{u"--screenshot"_s, fittedPicture});
        SavedSettings::verifyPasses(plain, expect);
        QCOMPARE(SavedSettings::spots(fitted).size(), 3);

        const QImage zoomedImage(zoomedPicture), fittedImage(fittedPicture);
        QVERIFY(!zoomedImage.isNull() && !fittedImage.isNull());
        QCOMPARE(zoomedImage.size(), fittedImage.size());
        QVERIFY(zoomedImage != fittedImage);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedSpotsTest)
#include "ScriptedSpotsTest.moc"
