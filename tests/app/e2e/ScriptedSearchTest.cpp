// The search step of a screenshot run over a roll of seven frames: a library
// search names six of its hits after the full count, a folder search names
// the roll's folder, and an empty text finds nothing.
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

class ScriptedSearchTest : public QObject {
    Q_OBJECT

  private slots:
    void searchesReportTheirPlaceCountAndFirstHits_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        // Six catalogue hits, each with its rating, after the count of seven.
        const QString six = u"(frame_0[1-7]\\.tif \\[0\u2605\\], ){5}frame_0[1-7]\\.tif \\[0\u2605\\]"_s;
        QTest::newRow("library") << QStringList{u"--search"_s, u"frame"_s}
                                 << u"SEARCH library: 7 found; "_s + six;
        QTest::newRow("folder") << QStringList{u"--search-scope"_s, u"folder"_s, u"--search"_s, u"frame"_s}
                                << u"SEARCH in Roll 12: 7 found; "_s + six;
        QTest::newRow("a scope word that is not folder")
            << QStringList{u"--search-scope"_s, u"Folder"_s, u"--search"_s, u"frame"_s}
            << u"SEARCH library: 7 found; "_s + six;
        QTest::newRow("empty text") << QStringList{u"--search"_s, QString()}
                                    << QRegularExpression::escape(u"SEARCH library: 0 found; "_s);
    }
    void searchesReportTheirPlaceCountAndFirstHits() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        ScriptedRun run;
        const QString roll = run.path(u"Roll 12"_s);
        REQUIRE_TEST_ROLL(u"c,c,b,c,c,b,c"_s, roll);
        const RunResult result =
            run.run(QStringList{u"--open"_s, roll} + arguments + QStringList{u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        expect.lineCount = 1;
        expect.firstLine = QRegularExpression(line);
        ReportParser::verifyPasses(result, expect);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedSearchTest)
#include "ScriptedSearchTest.moc"
