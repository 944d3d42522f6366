// Every developer harness, and the export and the contact sheet, given alone
// (no picture asked for) on a roll of one frame: the run does the work, ends
// by itself within a modest time, and ends with status 1 exactly when it
// printed the line of a failed check.
#include <chrono>

#include <QDir>
#include <QFile>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Long enough for the slowest harness here (about 20 s) on a loaded
// machine, four times that under AddressSanitizer; what is judged is that
// the run ends, not how fast.
#ifdef __SANITIZE_ADDRESS__
constexpr auto timeLimit = std::chrono::minutes(12);
#else
constexpr auto timeLimit = std::chrono::minutes(3);
#endif

// Files a run leaves: a folder (or file) in the run's folder and how many
// files of a kind it holds afterwards.
struct Left {
    QString folder;
    QString pattern;
    int count = 0;
};

}  // namespace

Q_DECLARE_METATYPE(Left)

class ScriptedEndsAloneTest : public QObject {
    Q_OBJECT

  private slots:
    void eachHarnessEndsAlone_data() {
        // Arguments; a word "@x" is the path x in the run's folder, "@roll"
        // the roll.
        QTest::addColumn<QStringList>("arguments");
        // The run opens the roll, and has a scratch catalogue.
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("scratch");
        // A line the run prints, matched in full.
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QList<Left>>("left");
        const auto one = [](const QString& folder, const QString& pattern, int count) {
            return QList<Left>{Left{folder, pattern, count}};
        };
        QTest::newRow("export-to") << QStringList{u"--export-to"_s, u"@out"_s} << true << true
                                   << u"EXPORT orientations: .+"_s << one(u"out"_s, u"*.jpg"_s, 1);
        QTest::newRow("contact-sheet, a PDF whatever the extension")
            << QStringList{u"--contact-sheet"_s, u"@sheets/roll.jpg"_s} << true << true
            << u"CONTACT SHEET \\[\".*/sheets/roll\\.pdf\"\\]"_s
            << QList<Left>{{u"sheets"_s, u"roll.pdf"_s, 1}, {u"sheets"_s, u"*.jpg"_s, 0}};
        QTest::newRow("self-test, failing on a roll too small")
            << QStringList{u"--self-test"_s, u"1"_s} << true << true << u"SELFTEST FAIL need 3 frames"_s
            << QList<Left>{};
        QTest::newRow("dust-self-test") << QStringList{u"--dust-self-test"_s, u"1"_s} << true << true
                                        << u"DUSTTEST (PASS|FAIL) .+"_s << QList<Left>{};
        QTest::newRow("training-test, failing on a roll too small")
            << QStringList{u"--training-test"_s, u"1"_s} << true << true << u"TRAININGTEST FAIL needs a roll .+"_s
            << QList<Left>{};
        QTest::newRow("training-shots") << QStringList{u"--training-shots"_s, u"@lessons"_s} << true << true
                                        << u"TRAININGSHOT .+"_s << QList<Left>{};
        QTest::newRow("panels-test") << QStringList{u"--panels-test"_s, u"1"_s} << true << true
                                     << u"PANELSTEST (PASS|FAIL) .+"_s << QList<Left>{};
        QTest::newRow("pane-shots") << QStringList{u"--pane-shots"_s, u"@panes"_s} << true << true
                                    << u"PANESHOT .+"_s << one(u"panes"_s, u"*.png"_s, 12);
        QTest::newRow("bench") << QStringList{u"--bench"_s, u"1"_s} << true << true << u"BENCH fit .+"_s
                               << QList<Left>{};
        QTest::newRow("film-type-test") << QStringList{u"--film-type-test"_s, u"c"_s} << true << true
                                        << u"FILMTYPETEST (PASS|FAIL) .+"_s << QList<Left>{};
        QTest::newRow("zoom-self-test without a scratch catalogue")
            << QStringList{u"--zoom-self-test"_s, u"@roll"_s} << false << false
            << u"ZOOMTEST FAIL no scratch catalogue \\(CORVEL_CATALOG_DIR\\)"_s << QList<Left>{};
        QTest::newRow("a harness with no roll open")
            << QStringList{u"--bench"_s, u"1"_s} << false << true << u"NO ROLL OPEN; .+"_s << QList<Left>{};
    }
    void eachHarnessEndsAlone() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, open);
        QFETCH(bool, scratch);
        QFETCH(QString, printed);
        QFETCH(QList<Left>, left);
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c"_s, roll);
        if (!scratch)
            run.setCatalogFolder(QString());
        run.makeFolder(u"sheets"_s);
        for (QString& word : arguments)
            if (word.startsWith(u'@'))
                word = word == u"@roll"_s ? roll : run.path(word.mid(1));
        if (open)
            arguments = QStringList{u"--open"_s, roll} + arguments;

        const RunResult result = run.run(arguments, timeLimit);
        QVERIFY2(!result.timedOut, qPrintable(u"the run did not end alone: "_s + arguments.join(u' ')));
        Expectations expect;
        // Whether the checks pass is for their own tests; here a failed one
        // must only make the status 1.
        expect.fails << Allowance{QRegularExpression(u".*"_s), u"the checks are judged by their own tests"_s};
        if (!open && scratch) {
            expect.status = 1;
            expect.err << Allowance{QRegularExpression(u"No roll is open, so the steps .*"_s),
                                    u"the note of work asked for with no roll open"_s};
        }
        // The status when a ZOOMTEST line failed is judged by the parser too.
        ReportParser::verifyPasses(result, expect);
        const QRegularExpression wanted(QRegularExpression::anchoredPattern(printed));
        QVERIFY2(!result.out.filter(wanted).isEmpty(), qPrintable(result.out.join(u'\n')));
        for (const Left& files : left)
            QCOMPARE(QDir(run.path(files.folder)).entryList({files.pattern}, QDir::Files).size(), files.count);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedEndsAloneTest)
#include "ScriptedEndsAloneTest.moc"
