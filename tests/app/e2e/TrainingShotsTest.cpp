// Pictures of the onboarding lessons from a scripted run: sixteen files in
// lesson order, one line each, every picture the size of the window, none
// for slides and positives, and the user's lesson progress as it was.
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QMap>
#include <QSettings>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// Every "training." key of the settings files the run left.
QMap<QString, QString> trainingKeys(const ScriptedRun& run) {
    QMap<QString, QString> keys;
    QDirIterator files(run.path(u"config"_s), {u"*.conf"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QSettings settings(files.next(), QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            if (key.startsWith(u"training."_s))
                keys.insert(key, settings.value(key).toString());
    }
    return keys;
}

}  // namespace

class TrainingShotsTest : public QObject {
    Q_OBJECT

  private slots:
    void sixteenPicturesInLessonOrder() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c,c,b"_s, roll);
        const QString shots = run.path(u"lessons"_s);
        const QString picture = run.path(u"s.png"_s);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--training-shots"_s, shots, u"--screenshot"_s, picture});
        Expectations expect;
        expect.lineCount = 16;
        ReportParser::verifyPasses(result, expect);

        QStringList names;
        for (const auto& [lesson, steps] : {std::pair{u"conversion"_s, 5}, std::pair{u"roll_analysis"_s, 3},
                                            std::pair{u"heal"_s, 4}, std::pair{u"capture"_s, 4}})
            for (int step = 1; step <= steps; ++step)
                names << u"%1-%2.png"_s.arg(lesson).arg(step);
        // Every step of these lessons points at a control, so every picture
        // shows its callout drawn at one: never "at nothing drawn".
        const QRegularExpression form(
            u"^TRAININGSHOT (\\S+) at (?:[A-Za-z]+|-) (?:\\{\\{-?[\\d.]+, -?[\\d.]+\\}, \\{[\\d.]+, [\\d.]+\\}\\})?$"_s);
        const QSize window = QImage(picture).size();
        QVERIFY(!window.isEmpty());
        for (int i = 0; i < names.size(); ++i) {
            const QRegularExpressionMatch match = form.match(result.out.at(i));
            QVERIFY2(match.hasMatch(), qPrintable(result.out.at(i)));
            QCOMPARE(match.captured(1), names.at(i));
            const QImage shot(QDir(shots).filePath(names.at(i)), "PNG");
            QVERIFY2(!shot.isNull(), qPrintable(names.at(i)));
            QCOMPARE(shot.size(), window);
        }
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(QDir(shots).entryList(QDir::Files, QDir::Name), sorted);
        QVERIFY(QDir(shots).entryList({u"positives*"_s}, QDir::Files).isEmpty());
        // The run finished the capture lesson on screen, and put the user's
        // progress back: no lesson key was there before.
        QCOMPARE(trainingKeys(run), (QMap<QString, QString>{}));
    }
};

#include "support/TestMain.h"
TEST_MAIN(TrainingShotsTest)
#include "TrainingShotsTest.moc"
