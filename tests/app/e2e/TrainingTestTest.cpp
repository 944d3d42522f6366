// The onboarding-lesson check of a scripted run ("--training-test 1", which
// ends the program by itself): every check passes on a roll with a slide,
// a roll without one gets the note in place of that lesson's checks, and the
// user's onboarding progress in the settings file is the same after the run
// as before it.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList lessonKeys{u"training.enabled"_s,           u"training.capture.completed"_s,
                             u"training.heal.completed"_s,      u"training.conversion.completed"_s,
                             u"training.positives.completed"_s, u"training.roll_analysis.completed"_s};

const QString note = u"TRAININGTEST note: no slide or positive in this roll, so Slides and positives wasn't run"_s;

// The settings files the program left in the run's configuration folder
// for its own catalogue folder (a suite of its own, "<id>.test-<hash>").
QStringList settingsFiles(const ScriptedRun& run) {
    const QDir folder(run.path(u"config/Orvane"_s));
    QStringList files;
    for (const QString& name : folder.entryList({u"*.test-*.conf"_s}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

// The lesson keys a settings file holds, as text; absent keys are left out.
QMap<QString, QString> lessonValues(const QString& file) {
    QSettings settings(file, QSettings::IniFormat);
    QMap<QString, QString> values;
    for (const QString& key : lessonKeys)
        if (settings.contains(key))
            values.insert(key, settings.value(key).toString());
    return values;
}

RunResult lessonRun(ScriptedRun& run, const QString& roll) {
    // No device is looked for: the capture lesson needs no camera.
    run.setVariable(u"CORVEL_FAKE_CAMERA"_s, u"searching"_s);
    return run.run({u"--open"_s, roll, u"--training-test"_s, u"1"_s});
}

}  // namespace

class TrainingTestTest : public QObject {
    Q_OBJECT

  private slots:
    void everyCheckPassesAndTheUsersProgressStays() {
        ScriptedRun run;
        const QString withSlide = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c,c,b,s"_s, withSlide);
        const QString withoutSlide = run.path(u"Roll 2"_s);
        REQUIRE_TEST_ROLL(u"c,c,b"_s, withoutSlide);

        // A first launch: no progress stored before, none after.
        const RunResult first = lessonRun(run, withSlide);
        Expectations all;
        all.lineCount = 33;
        all.firstLine = QRegularExpression(u"TRAININGTEST PASS launch-flag runs show no training, unless asked"_s);
        ReportParser::verifyPasses(first, all);
        QCOMPARE(ReportParser::verdicts(first.out).size(), 33);
        QVERIFY(!first.out.contains(note));
        const QStringList files = settingsFiles(run);
        QVERIFY2(files.size() == 1, qPrintable(files.join(u", "_s)));
        QCOMPARE(lessonValues(files.first()), (QMap<QString, QString>{}));

        // A user who switched lessons off, finished Heal and has Capture
        // marked not done; the other keys were never written.
        {
            QSettings settings(files.first(), QSettings::IniFormat);
            settings.setValue(u"training.enabled"_s, false);
            settings.setValue(u"training.heal.completed"_s, true);
            settings.setValue(u"training.capture.completed"_s, false);
        }
        const QMap<QString, QString> before = lessonValues(files.first());
        QCOMPARE(before.size(), 3);

        const RunResult second = lessonRun(run, withoutSlide);
        Expectations noSlide;
        noSlide.lineCount = 31;
        ReportParser::verifyPasses(second, noSlide);
        QCOMPARE(ReportParser::verdicts(second.out).size(), 30);
        // The note stands where the three Slides and positives checks would.
        QCOMPARE(second.out.at(20), note);
        QVERIFY2(second.out.at(19).endsWith(u" Done ends it"_s), qPrintable(second.out.at(19)));
        QVERIFY2(second.out.at(21).contains(u"after a relaunch all 5 are remembered"_s), qPrintable(second.out.at(21)));
        QCOMPARE(lessonValues(files.first()), before);
    }

    void aRollOfTwoFramesGetsOnlyThePreconditionLine() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll"_s);
        REQUIRE_TEST_ROLL(u"c,c"_s, roll);
        const RunResult result = lessonRun(run, roll);
        Expectations expect;
        expect.lineCount = 1;
        expect.fails << Allowance{QRegularExpression(u"TRAININGTEST FAIL needs a roll of 3\\+ frames with 2\\+ "
                                                     u"negatives open in Edit"_s),
                                  u"two frames are too few for the lessons"_s};
        ReportParser::verifyPasses(result, expect);
        QCOMPARE(ReportParser::verdicts(result.out).size(), 1);
        // Nothing was changed, so nothing of the lessons was stored.
        for (const QString& file : settingsFiles(run))
            QCOMPARE(lessonValues(file), (QMap<QString, QString>{}));
    }
};

#include "support/TestMain.h"
TEST_MAIN(TrainingTestTest)
#include "TrainingTestTest.moc"
