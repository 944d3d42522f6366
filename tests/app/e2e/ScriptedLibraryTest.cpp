// The Select All and library steps of a screenshot run: every frame
// selected through the Edit menu's action, the menu bar listed with its
// shortcuts, tags, a new project of the selection, a library view with the
// counts of every collection, and a rating.
#include <algorithm>

#include <QRegularExpression>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

class ScriptedLibraryTest : public QObject {
    Q_OBJECT

  private slots:
    void theLibraryStepsReportInOrder() {
        ScriptedRun run;
        const QString roll = run.path(u"Roll 1"_s);
        REQUIRE_TEST_ROLL(u"c,c,b"_s, roll);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--select-all"_s, u"1"_s, u"--tags"_s, u"a,,b"_s, u"--new-project"_s,
                     u"P"_s, u"--collection"_s, u"library.all"_s, u"--rate"_s, u"7"_s, u"--screenshot"_s,
                     run.path(u"s.png"_s)});
        Expectations expect;
        expect.firstLine = QRegularExpression(u"SELECT ALL: 3 of 3 frames"_s);
        ReportParser::verifyPasses(result, expect);
        const QStringList& out = result.out;
        QVERIFY(out.size() > 5);
        QCOMPARE(out[1], u"MENUS:"_s);

        // The menus: titles unindented, items by two blanks, no mnemonics.
        const qsizetype end = out.indexOf(QRegularExpression(u"PROJECT .*"_s));
        QVERIFY(end > 2);
        const QStringList menus = out.mid(2, end - 2);
        QVERIFY(menus.contains(u"Edit"_s));
        QVERIFY(menus.contains(u"  Select All [Ctrl+A]"_s));
        const QRegularExpression entry(u"(  )?[^ ].*"_s);
        for (const QString& line : menus) {
            QVERIFY2(entry.match(line).hasMatch(), qPrintable(line));
            QVERIFY2(!line.contains(u'&'), qPrintable(line));
        }
        const QRegularExpression shortcut(u" \\[(Ctrl|Shift|Alt|Meta)\\+[^\\]]+\\]$"_s);
        QVERIFY(std::ranges::any_of(menus, [&](const QString& l) { return shortcut.match(l).hasMatch(); }));

        QCOMPARE(out.mid(end), (QStringList{u"PROJECT P with 3 photos"_s, out.value(end + 1),
                                            u"BROWSING after rating: false, rolls 1, the frame's rating 5"_s}));
        const QRegularExpression collection(u"COLLECTION (.+): (\\d+); counts (.*)"_s);
        const QRegularExpressionMatch found = collection.match(out.value(end + 1));
        QVERIFY2(found.hasMatch(), qPrintable(out.value(end + 1)));
        QCOMPARE(found.captured(2), u"3"_s);
        const QStringList pairs = found.captured(3).split(u' ');
        QVERIFY(pairs.contains(u"library.all=3"_s));
        QStringList keys;
        for (const QString& pair : pairs)
            keys << pair.section(u'=', 0, 0);
        QStringList sorted = keys;
        std::ranges::sort(sorted, [](const QString& a, const QString& b) { return a.compare(b) < 0; });
        QCOMPARE(keys, sorted);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedLibraryTest)
#include "ScriptedLibraryTest.moc"
