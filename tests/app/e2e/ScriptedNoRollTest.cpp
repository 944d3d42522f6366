// A screenshot run with no roll open: its one line, the window's picture and
// the quit, the window at the size asked, also offscreen beyond the nominal
// screen; a picture that cannot be written; and a catalogue that cannot be
// written, reported before the picture of a run with a roll.
#include <QFile>
#include <QImage>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// The main window's size when it opens for the first time.
const QSize firstWindowSize(1440, 900);

}  // namespace

class ScriptedNoRollTest : public QObject {
    Q_OBJECT

  private slots:
    void anEmptyCatalogueReportsNoRoll() {
        ScriptedRun run;
        const QString picture = run.path(u"s.png"_s);
        const RunResult result = run.run({u"--screenshot"_s, picture});
        Expectations expect;
        expect.lineCount = 1;
        expect.firstLine = QRegularExpression(
            QRegularExpression::escape(u"NO ROLL OPEN; the last roll offline: none; notice: none"_s));
        ReportParser::verifyPasses(result, expect);
        const QImage image(picture);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), firstWindowSize);
    }

    void theWindowOptionSizesTheClientArea() {
        ScriptedRun run;
        const QString picture = run.path(u"s.png"_s);
        const RunResult result = run.run({u"--window"_s, u"1300,800"_s, u"--screenshot"_s, picture});
        Expectations expect;
        expect.lineCount = 1;
        expect.firstLine = QRegularExpression(u"NO ROLL OPEN; .*"_s);
        ReportParser::verifyPasses(result, expect);
        QCOMPARE(QImage(picture).size(), QSize(1300, 800));
    }

    // Offscreen the screen is only nominal (800 × 600 unless configured):
    // the window takes the size asked, larger than that screen.
    void offscreenTheWindowTakesTheSizeAsked() {
        ScriptedRun run;
        run.setVariable(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const QString picture = run.path(u"s.png"_s);
        const RunResult result = run.run({u"--window"_s, u"1600,1000"_s, u"--screenshot"_s, picture});
        Expectations expect;
        expect.lineCount = 1;
        expect.firstLine = QRegularExpression(u"NO ROLL OPEN; .*"_s);
        ReportParser::verifyPasses(result, expect);
        QCOMPARE(QImage(picture).size(), QSize(1600, 1000));
    }

    void aPictureThatCannotBeWrittenEndsWithStatusOne() {
        ScriptedRun run;
        const RunResult result = run.run({u"--screenshot"_s, run.path(u"missing/s.png"_s)});
        Expectations expect;
        expect.lineCount = 1;
        expect.status = 1;
        expect.firstLine = QRegularExpression(u"NO ROLL OPEN; the last roll offline: none; notice: none"_s);
        expect.err << Allowance{QRegularExpression(u"The picture of the window could not be written to .*"_s),
                                u"the one note of a picture not written"_s};
        ReportParser::verifyPasses(result, expect);
        QStringList own;
        for (const QString& line : result.err)
            if (line.startsWith(u"The picture"_s))
                own << line;
        QCOMPARE(own.size(), 1);
        QVERIFY(!QFile::exists(run.path(u"missing/s.png"_s)));
    }

    void aCatalogueThatCannotBeWrittenIsReportedBeforeThePicture() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c,b"_s, roll);
        const QString locked = run.makeFolder(u"locked"_s);
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        run.setCatalogFolder(locked);
        const QString picture = run.path(u"s.png"_s);
        const RunResult result = run.run({u"--open"_s, roll, u"--screenshot"_s, picture});
        Expectations expect;
        expect.lineCount = 1;
        expect.firstLine = QRegularExpression(u"CATALOG PROBLEM: .+"_s);
        expect.err << Allowance{QRegularExpression(u"orvane\\.catalog: The catalog couldn't open: .*"_s),
                                u"the application logs the catalogue failure this test causes"_s};
        ReportParser::verifyPasses(result, expect);
        QVERIFY(!QImage(picture).isNull());
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedNoRollTest)
#include "ScriptedNoRollTest.moc"
