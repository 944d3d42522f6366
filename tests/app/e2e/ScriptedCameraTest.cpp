// The camera line of a scripted run, with no camera and with the
// developers' stand-in camera reading its card (also under a name that holds
// a line feed) and giving live view.
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

class ScriptedCameraTest : public QObject {
    Q_OBJECT

  private slots:
    void theCameraLineTellsTheState_data() {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("pattern");
        // The null camera marks this row; the test replaces it with "searching" before the run.
        QTest::newRow("no camera") << QString()
                                   << u"CAMERA searching reading nil status .* live none focus nil"_s;
        QTest::newRow("reading the card")
            << u"reading"_s
            << u"CAMERA connected\\(name: \"Fake\", canTrigger: false\\) reading Optional\\(37\\) status .* live "
               u"none focus nil"_s;
        // The focus numbers follow from the 1024x683 frame: 256 is a quarter of 1024, 128 an
        // eighth, and 170.75 a quarter of 683. Another frame size would change them.
        QTest::newRow("live view")
            << u"live"_s
            << u"CAMERA connected\\(name: \"NIKON Z 9\", canTrigger: true\\) reading nil status .* live 1024x683 "
               u"focus Optional\\(\\(256\\.0, 170\\.75, 128\\.0, 170\\.75\\)\\)"_s;
        // The variable holds a real line feed, while the pattern asks for a backslash followed by
        // "n". A name printed raw would split the line and also break the expected count of one.
        QTest::newRow("a line feed in the name")
            << u"reading:Fake\nTwo"_s
            << u"CAMERA connected\\(name: \"Fake\\\\nTwo\", canTrigger: false\\) reading Optional\\(37\\) .*"_s;
    }
    void theCameraLineTellsTheState() {
        QFETCH(QString, camera);
        QFETCH(QString, pattern);
        ScriptedRun run;
        bool skip = false;
        const QString roll = run.path(u"Roll 1"_s);
        const QString problem = TestRoll::make(u"c"_s, roll, &skip);
        // Looked at before the problem, because a skip explains itself through the same text and
        // would otherwise fail the test.
        if (skip)
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        run.setVariable(u"CORVEL_FAKE_CAMERA"_s, camera.isNull() ? u"searching"_s : camera);
        const RunResult result = run.run(
            {u"--open"_s, roll, u"--wait-camera"_s, u"1"_s, u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        expect.lineCount = 1;
        expect.firstLine = QRegularExpression(pattern);
        // No list of used allowances is passed, so this test logs nothing unless the run fails.
        const QStringList problems = ReportParser::problems(result, expect);
        if (!problems.isEmpty())
            qInfo().noquote() << "standard output:" << result.out.join(u"\n"_s) << "\nstandard error:"
                              << result.err.join(u"\n"_s);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
    }
};

#include "support/TestMain.h"
// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included at the
// end.
TEST_MAIN(ScriptedCameraTest)
#include "ScriptedCameraTest.moc"
