// What the window shows after the steps that once left the viewer with a
// picture a dozen pixels across (an export, a lesson, adding rolls, a
// contact sheet, a first launch): the viewer's after image sharp for its
// picture area and showing the current frame, and the frame's thumbnail
// likewise; after an export, the viewer shows what was exported.
#include <QDir>
#include <QTest>

#include "ReportParser.h"
#include "ScreenCheck.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

class ScriptedScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void viewerStaysSharp_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("export") << QStringList{u"--select-all"_s, u"1"_s, u"--export-to"_s, u"OUT"_s};
        QTest::newRow("export from the library")
            << QStringList{u"--mode"_s, u"library"_s, u"--select-all"_s, u"1"_s, u"--export-to"_s, u"OUT"_s};
        QTest::newRow("add rolls inside") << QStringList{u"--add-rolls-under"_s, u"TREE"_s};
        QTest::newRow("add rolls inside from the library")
            << QStringList{u"--mode"_s, u"library"_s, u"--add-rolls-under"_s, u"TREE"_s};
        QTest::newRow("lesson") << QStringList{u"--training"_s, u"conversion"_s};
        QTest::newRow("contact sheet from the library")
            << QStringList{u"--mode"_s, u"library"_s, u"--contact-sheet"_s, u"OUT/sheet.pdf"_s};
        QTest::newRow("first launch") << QStringList{u"--welcome"_s};
    }
    void viewerStaysSharp() {
        QFETCH(QStringList, steps);
        ScriptedRun run;
        const QString roll = run.path(u"Roll"_s);
        REQUIRE_TEST_ROLL(u"c,b"_s, roll);
        REQUIRE_TEST_ROLL(u"c"_s, run.path(u"TREE/one"_s));
        REQUIRE_TEST_ROLL(u"b"_s, run.path(u"TREE/two"_s));
        run.makeFolder(u"OUT"_s);
        for (QString& step : steps)
            if (step == u"OUT"_s || step == u"TREE"_s || step.startsWith(u"OUT/"_s)) step = run.path(step);
        const QString shot = run.path(u"shot.png"_s);
        const RunResult result = run.run(QStringList{u"--open"_s, roll} + steps + QStringList{u"--screenshot"_s, shot});
        ReportParser::verifyPasses(result, Expectations{});

        // The current frame is the roll's first; its export ends in "_01".
        const QStringList exports = QDir(run.path(u"OUT"_s)).entryList({u"*_01.jpg"_s}, QDir::Files);
        const QString exported = exports.isEmpty() ? QString() : run.path(u"OUT/"_s + exports.first());
        if (steps.contains(u"--export-to"_s)) QVERIFY2(!exported.isEmpty(), "the first frame was not exported");
        const QStringList problems = ScreenCheck::problems(shot, roll, exported);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_s)));
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedScreenTest)
#include "ScriptedScreenTest.moc"
