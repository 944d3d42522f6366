// Adding the rolls under a folder from a scripted run: the ADDED line, one
// ROLL row per known roll with its place, subtitle and date, and the timing
// line of the roll list's redraw.
#include <QDir>
#include <QTest>

#include "SavedSettings.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

class ScriptedRollListTest : public QObject {
    Q_OBJECT

  private slots:
    void theRollsUnderAFolderAreAddedAndListed() {
        ScriptedRun run;
        bool skip = false;
        const QString open = run.path(u"Open Roll"_s);
        QString problem = TestRoll::make(u"c"_s, open, &skip);
        if (skip)
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString tree = run.makeFolder(u"tree"_s);
        for (const QString& roll : {u"tree/2019-07 Trip"_s, u"tree/deeper/Plain"_s}) {
            problem = TestRoll::make(u"b"_s, run.path(roll), &skip);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        const RunResult result =
            run.run({u"--open"_s, open, u"--add-rolls-under"_s, tree, u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        expect.firstLine = QRegularExpression(u"ADDED 2 rolls; rolls (\\d+); notice: .+"_s);
        SavedSettings::verifyPasses(result, expect);

        const int rolls = expect.firstLine->match(result.out.first()).captured(1).toInt();
        QVERIFY(rolls >= 2);
        const QStringList rows = result.out.filter(QRegularExpression(u"^ROLL (?!LIST |measures )"_s));
        QCOMPARE(rows.size(), rolls);
        const QStringList dated = rows.filter(u"ROLL 2019-07 Trip | "_s);
        QCOMPARE(dated.size(), 1);
        QVERIFY2(dated.first().endsWith(u" | date 2019-07 (Jul 2019)"_s), qPrintable(dated.first()));
        const QStringList plain = rows.filter(u"ROLL Plain | "_s);
        QCOMPARE(plain.size(), 1);
        // A file system that keeps folder creation dates gives the roll that
        // one: no XMP form, but a label.
        QVERIFY2(QRegularExpression(u"^ROLL Plain \\| [^|]+ \\| [^|]* \\| date none \\((none|[A-Z][a-z]{2} \\d{4})\\)$"_s)
                     .match(plain.first())
                     .hasMatch(),
                 qPrintable(plain.first()));

        const QRegularExpression timing(
            u"^ROLL LIST %1 rolls, a redraw: rolls shown \\+ places \\d+\\.\\d\\d ms \\(min \\d+\\.\\d\\d, max "
            "\\d+\\.\\d\\d\\); every row's two lines \\d+\\.\\d\\d ms \\(min \\d+\\.\\d\\d, max \\d+\\.\\d\\d\\); 50 runs$"_s
                .arg(rolls));
        QCOMPARE(result.out.filter(timing).size(), 1);
        // The list's lines come together: ADDED, the rows, the timing.
        QVERIFY(result.out.at(rolls + 1).startsWith(u"ROLL LIST "_s));

        // The run ended once the added rolls, never shown, had the film
        // type of every frame recorded.
        const QMap<QString, QString> guessed = SavedSettings::guessedFilmTypes(run);
        int added = 0;
        for (auto entry = guessed.cbegin(); entry != guessed.cend(); ++entry) {
            if (!entry.key().contains(u"/tree/"_s))
                continue;
            ++added;
            QVERIFY2(!entry.value().isEmpty(), qPrintable(entry.key()));
        }
        QCOMPARE(added, 2);
    }

    void aFolderWithNothingNewAddsNone() {
        ScriptedRun run;
        bool skip = false;
        const QString open = run.path(u"Open Roll"_s);
        const QString problem = TestRoll::make(u"c"_s, open, &skip);
        if (skip)
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const RunResult result = run.run(
            {u"--open"_s, open, u"--add-rolls-under"_s, run.makeFolder(u"empty"_s), u"--screenshot"_s, run.path(u"s.png"_s)});
        Expectations expect;
        expect.firstLine = QRegularExpression(u"ADDED 0 rolls; rolls \\d+; notice: (?!none$).+"_s);
        SavedSettings::verifyPasses(result, expect);
        QCOMPARE(result.out.filter(QRegularExpression(u"^ROLL LIST "_s)).size(), 1);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedRollListTest)
#include "ScriptedRollListTest.moc"
