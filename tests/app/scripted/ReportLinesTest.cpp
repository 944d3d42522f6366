// Report lines: the C-locale forms numbers take in them, the pieces the
// later steps build them from, the collection look-ups, and the writer.
#include <clocale>
#include <cmath>
#include <limits>

#include <QProcess>
#include <QTest>

#include "app/document/Frame.h"
#include "app/scripted/CNumbers.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace {

// The test folders differ only in id and name; the rule is default-built and the last member is
// false in every one.
CorvelCore::SmartFolder folder(const char* id, const char* name) {
    return CorvelCore::SmartFolder{id, name, CorvelCore::SmartRule{}, false};
}

}  // namespace

// Qt Test runs each X_data() first and then calls X() once per row, with QFETCH reading the
// columns by name. The order of the columns in a row must match the order of the addColumn calls.
class ReportLinesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the first test, and a QSKIP here skips every test of the class.
    void initTestCase() {
        if (qEnvironmentVariableIsSet("ORVANE_EXPECT_DECIMAL_COMMA")) {
            // Under a locale whose decimal point is already ".", the number tests would pass even
            // if the formatting followed the locale. With the variable set, the run therefore
            // counts only when the C library really reports a comma.
            if (QByteArray(std::localeconv()->decimal_point) != ",")
                QSKIP("the de_DE.UTF-8 locale could not be generated on this machine");
        }
    }

    // The texts are formatted while the table is being built, so the test itself only compares
    // strings.
    void printfFormsAreTheCLocales_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("%+.2f of -0.4") << CNumbers::format("%+.2f", -0.4) << u"-0.40"_s;
        // The value rounds to zero but keeps its sign, so the result is "-0" and not "+0".
        QTest::newRow("%+.0f of -0.4") << CNumbers::format("%+.0f", -0.4) << u"-0"_s;
        QTest::newRow("%+.2f of 0") << CNumbers::format("%+.2f", 0.0) << u"+0.00"_s;
        QTest::newRow("%+.0f of 0") << CNumbers::format("%+.0f", 0.0) << u"+0"_s;
        QTest::newRow("%.3f") << CNumbers::format("%.3f", 1.23456) << u"1.235"_s;
        // 12.5 is exact in binary and so a true tie, which goes to the even neighbour: 12, not 13.
        QTest::newRow("%.0f ms") << CNumbers::format("BENCH %s: %.0f ms", "x", 12.5) << u"BENCH x: 12 ms"_s;
        QTest::newRow("no grouping") << CNumbers::format("%.1f", 1234567.0) << u"1234567.0"_s;
        QTest::newRow("UTF-8 kept") << CNumbers::format("%s \u2192", "\u00e9") << u"\u00e9 \u2192"_s;
        QTest::newRow("shortest 650") << CNumbers::shortest(650.0) << u"650.0"_s;
        QTest::newRow("shortest 0.35") << CNumbers::shortest(0.35) << u"0.35"_s;
        // A float needs the shortest digits that identify it as a float. Widened to double first,
        // 0.1f would print as 0.10000000149011612.
        QTest::newRow("shortest float 0.35") << CNumbers::shortest(0.35f) << u"0.35"_s;
        QTest::newRow("shortest float 0.1") << CNumbers::shortest(0.1f) << u"0.1"_s;
        QTest::newRow("shortest -0") << CNumbers::shortest(-0.0) << u"-0.0"_s;
        // Only results without an exponent get the ".0" that marks a whole number, as in "650.0".
        // The exponent has at least two digits, hence "e-07" in the next row.
        QTest::newRow("shortest exponent") << CNumbers::shortest(1e16) << u"1e+16"_s;
        QTest::newRow("shortest small") << CNumbers::shortest(2.5e-7) << u"2.5e-07"_s;
        QTest::newRow("shortest inf") << CNumbers::shortest(std::numeric_limits<double>::infinity()) << u"inf"_s;
        QTest::newRow("shortest nan") << CNumbers::shortest(std::nan("")) << u"nan"_s;
        // The nearest float to 1.005 lies slightly below it, at about 1.004999995, so it rounds
        // down to 1.00.
        QTest::newRow("twoDecimals") << *ReportPieces::twoDecimals(1.005f) << u"1.00"_s;
        // -0.125 is exact in binary, so this is a true tie and goes to the even digit: -0.12, not
        // -0.13.
        QTest::newRow("twoDecimals negative") << *ReportPieces::twoDecimals(-0.125f) << u"-0.12"_s;
        // The two fractions are shown as percentages: 0.0123 becomes 1.23%.
        QTest::newRow("clip") << ReportPieces::clipText({3, 0.0123f, 0.0456f}) << u"3: 1.23% \u2192 4.56%"_s;
        QTest::newRow("clip whole") << ReportPieces::clipText({12, 1.0f, 0.5f}) << u"12: 100.00% \u2192 50.00%"_s;
    }
    void printfFormsAreTheCLocales() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The result is an empty optional, not an empty string, so a caller must check it before
    // dereferencing.
    void anAbsentMeasureHasNoText() { QCOMPARE(ReportPieces::twoDecimals(std::nullopt), std::nullopt); }

    void integersAreReadByHand_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<std::int64_t>>("value");
        using I = std::optional<std::int64_t>;
        QTest::newRow("plain") << u"42"_s << I(42);
        QTest::newRow("plus") << u"+4"_s << I(4);
        QTest::newRow("minus zero") << u"-0"_s << I(0);
        QTest::newRow("largest") << u"9223372036854775807"_s << I(std::numeric_limits<std::int64_t>::max());
        // The magnitude here is one more than the largest positive value. Reading the digits as a
        // positive int64 and negating afterwards would overflow on this valid input.
        QTest::newRow("smallest") << u"-9223372036854775808"_s << I(std::numeric_limits<std::int64_t>::min());
        QTest::newRow("above") << u"9223372036854775808"_s << I();
        QTest::newRow("below") << u"-9223372036854775809"_s << I();
        // With 23 digits the value passes the 64-bit range long before the text ends, so the range
        // has to be checked while digits are added, not after.
        QTest::newRow("far above") << u"99999999999999999999999"_s << I();
        QTest::newRow("two signs") << u"+-1"_s << I();
        QTest::newRow("sign only") << u"-"_s << I();
        QTest::newRow("empty") << u""_s << I();
        QTest::newRow("point") << u"1.0"_s << I();
        QTest::newRow("blank") << u"1 "_s << I();
        // U+0661 is a decimal digit to Unicode and to QChar::isDigit(), but only the ASCII digits
        // 0 to 9 are accepted.
        QTest::newRow("Arabic-Indic digit") << u"\u0661"_s << I();
    }
    void integersAreReadByHand() {
        QFETCH(QString, text);
        QFETCH(std::optional<std::int64_t>, value);
        QCOMPARE(CNumbers::readInteger(text), value);
    }

    void countsAreOrderedByCodePoint() {
        QMap<QString, std::uint32_t> counts;
        counts.insert(u"library.edited"_s, 2);
        counts.insert(u"library.all"_s, 120);
        // QMap orders QString keys by UTF-16 unit. This key starts with the surrogate D83D, which
        // is below E000, so the map holds it before the private-use key, while code point order
        // puts it after. The pairs therefore can't be taken in the map's own order.
        counts.insert(u"\U0001F4F7 camera"_s, 1);  // above U+FFFF
        counts.insert(u"\uE000 private"_s, 7);
        // A count of zero is still listed, and the capital Z (U+005A) sorts before the small l
        // (U+006C).
        counts.insert(u"Zeta"_s, 0);
        QCOMPARE(ReportPieces::countPairs(counts),
                 QStringList({u"Zeta=0"_s, u"library.all=120"_s, u"library.edited=2"_s, u"\uE000 private=7"_s,
                              u"\U0001F4F7 camera=1"_s}));
        QVERIFY(ReportPieces::countPairs({}).isEmpty());
    }

    void decomposedKeysSortAsComposedOnes() {
        QMap<QString, std::uint32_t> counts;
        // Compared as written, this key starts with a plain "e" and would sort before "f". Only
        // the comparison uses the composed form: the expected output still spells the key with its
        // combining accent.
        counts.insert(u"e\u0301t\u00e9"_s, 1);  // "été" with a combining acute first
        counts.insert(u"f"_s, 2);
        counts.insert(u"\u00e9a"_s, 3);
        // Composed, "éa" < "été" (a < t) and both come after "f".
        QCOMPARE(ReportPieces::countPairs(counts),
                 QStringList({u"f=2"_s, u"\u00e9a=3"_s, u"e\u0301t\u00e9=1"_s}));
    }

    void frameKeys_data() {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("no catalogue id") << std::optional<QString>() << u"F001.dng=nil"_s;
        // The id is cut to its first eight characters, which here end just before the hyphen.
        QTest::newRow("long id") << std::optional(u"0a1b2c3d-4e5f"_s) << u"F001.dng=0a1b2c3d"_s;
        QTest::newRow("short id") << std::optional(u"abc"_s) << u"F001.dng=abc"_s;
        // The accented e counts as one character though it takes two code points, and the emoji as
        // one though it takes two UTF-16 units. Six letters then complete the eight; a cut after
        // eight units would keep only "abcd".
        QTest::newRow("characters, not units")
            << std::optional(u"e\u0301\U0001F600abcdefgh"_s) << u"F001.dng=e\u0301\U0001F600abcdef"_s;
    }
    void frameKeys() {
        QFETCH(std::optional<QString>, id);
        QFETCH(QString, key);
        // Only the last component of the path appears in the key.
        Frame frame(u"/rolls/one/F001.dng"_s, CorvelCore::ConversionSettings{});
        frame.setCatalogID(id);
        QCOMPARE(ReportPieces::frameKey(frame), key);
    }

    void collectionsAreFoundLibraryViewsFirst() {
        const std::optional<Collection> all = ReportPieces::findLibraryView(u"library.all"_s);
        QVERIFY(all);
        QCOMPARE(all->id, u"library.all"_s);
        QVERIFY(!ReportPieces::findLibraryView(u"All Photos"_s));  // titles are not compared
        QVERIFY(!ReportPieces::findLibraryView(u"Library.All"_s));

        // The names collide on purpose: f1 is named like a library view, f3 is named like the id
        // of f2, and f2 and f4 share a name.
        const std::vector<CorvelCore::SmartFolder> folders{folder("f1", "library.all"), folder("f2", "Portra"),
                                                           folder("f3", "f2"), folder("f4", "Portra"),
                                                           folder("f5", "caf\u00e9")};
        // A name that is both a view's id and a folder's name: the step asks
        // the views first.
        QVERIFY(ReportPieces::findLibraryView(u"library.all"_s));
        QCOMPARE(ReportPieces::findSmartFolder(folders, u"library.all"_s)->id, "f1");
        // The id or the name of each folder in turn: "f2" is f2's id before it
        // is f3's name.
        QCOMPARE(ReportPieces::findSmartFolder(folders, u"f2"_s)->id, "f2");
        // f2 and f4 both match, and the earlier one in the list wins.
        QCOMPARE(ReportPieces::findSmartFolder(folders, u"Portra"_s)->id, "f2");
        // The stored name has the composed é and the query an e with a combining accent; the two
        // spellings must match.
        QCOMPARE(ReportPieces::findSmartFolder(folders, u"cafe\u0301"_s)->id, "f5");
        QVERIFY(!ReportPieces::findSmartFolder(folders, u"portra"_s));
        QVERIFY(!ReportPieces::findSmartFolder(folders, u"nothing"_s));
        QVERIFY(!ReportPieces::findSmartFolder(std::vector<CorvelCore::SmartFolder>{}, u"f1"_s));
    }

    // A pipe is block-buffered: each line must be flushed as it is written.
    void linesReachAPipeWhileTheProcessRuns() {
        QProcess probe;
        probe.start(QStringLiteral(REPORT_PROBE), {});
        QVERIFY(probe.waitForStarted());
        QByteArray read;
        // A line may arrive in several chunks, so reading goes on until the newline. The loop also
        // ends when 20 seconds pass without data or the probe exits, and the checks below then
        // fail.
        while (!read.contains('\n') && probe.waitForReadyRead(20000))
            read += probe.readAllStandardOutput();
        // The probe is still blocked on its standard input here, so the line can't have been
        // flushed by its exit.
        QCOMPARE(probe.state(), QProcess::Running);
        QCOMPARE(read, u"THEN-OPEN first \u2192 ready\n"_s.toUtf8());
        // Closing the channel gives the probe end-of-file, which ends its read loop and lets it
        // print the second line.
        probe.closeWriteChannel();
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.readAllStandardOutput(), QByteArray("END\n"));
        QCOMPARE(probe.exitCode(), 0);
    }

    void capturedLinesAreKeptInOrder() {
        ReportLines::Capture outer;
        ReportLines::print(u"SEARCH one"_s);
        {
            // The newest capture takes the lines for as long as it lives. Its destruction makes
            // the outer one current again, so captures must end in the reverse order of their
            // creation.
            ReportLines::Capture inner;
            ReportLines::print(u"CAMERA \u2192 two"_s);
            QCOMPARE(inner.lines(), QStringList{u"CAMERA \u2192 two"_s});
        }
        ReportLines::print(u"SEARCH three"_s);
        QCOMPARE(outer.lines(), QStringList({u"SEARCH one"_s, u"SEARCH three"_s}));
    }

    // A failed check is an upper-case tag, then the word FAIL; each one
    // printed is counted, captured or not.
    void linesOfFailedChecksAreCounted_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("failed");
        QTest::newRow("a check") << u"SELFTEST FAIL need 3 frames"_s << true;
        QTest::newRow("a tag with a hyphen") << u"THEN-OPEN FAIL every thumbnail of x in 30.0 s"_s << true;
        QTest::newRow("FAIL alone") << u"BENCH FAIL"_s << true;
        // FAIL counts only as the whole second word, so neither "FAIL-safe" as a third word nor
        // "FAILED" in the next row is a failure.
        QTest::newRow("a pass") << u"DUSTTEST PASS FAIL-safe"_s << false;
        QTest::newRow("a longer word") << u"BENCH FAILED"_s << false;
        QTest::newRow("a lower-case tag") << u"note FAIL x"_s << false;
        QTest::newRow("FAIL later") << u"EXPORT REPORT: FAIL"_s << false;
        QTest::newRow("FAIL first") << u"FAIL x"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void linesOfFailedChecksAreCounted() {
        QFETCH(QString, line);
        QFETCH(bool, failed);
        QCOMPARE(ReportLines::failedCheck(line), failed);
        // The count carries over from row to row, so only its change across one print can be
        // compared.
        const int before = ReportLines::failedChecks();
        ReportLines::Capture capture;
        ReportLines::print(line);
        QCOMPARE(ReportLines::failedChecks(), before + (failed ? 1 : 0));
    }
};

#include "support/TestMain.h"
// The test class is declared in a .cpp file, so its moc output must be included after it to supply
// the meta-object code.
TEST_GUILESS_MAIN(ReportLinesTest)
#include "ReportLinesTest.moc"
