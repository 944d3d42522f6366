// The scripted run's editing and library steps in process, with no catalogue
// (its folder cannot be made): their report lines as pure functions, the menu
// listing of a small menu bar, and the steps over a store that has no
// catalogue to write to, with the time each one spends on the run's clock.
#include <chrono>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/scripted/EditRunSteps.h"
#include "app/scripted/EditStepLines.h"
#include "app/scripted/ReportLines.h"
#include "app/services/FolderBrowser.h"
#include "app/services/Library.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

#include "ScriptedRig.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A host with a Select All action of its own and, when given, a menu bar.
class MenuHost final : public NoWindows {
  public:
    // True means that the action took the request, and the step then leaves the store's selection
    // alone. False makes the step select in the store itself. Calls are counted in both cases, so
    // a test can see that the action was tried.
    bool triggerSelectAll() override {
        ++selectAlls;
        return takesSelectAll;
    }
    // No value stands for a host without a menu bar, in which case the step prints no MENUS
    // heading at all.
    std::optional<QStringList> menuListing() override { return menus; }

    bool takesSelectAll = false;
    int selectAlls = 0;
    std::optional<QStringList> menus;
};

// One step performed on the run's own clock: what it printed and how long
// it took there (-1 ms when it did not end within a minute).
struct Performed {
    QStringList lines;
    // A negative time cannot be mistaken for a step that ended at once, which takes 0 ms.
    std::chrono::milliseconds took{-1};
};

// Each call builds its own clock, starting at zero, so the time is that of this step alone. The
// fixture belongs to the caller, so changes to the store carry over from one call to the next.
Performed perform(StoreFixture& fixture, const LaunchOptions& launch, Step step, RunHost& host) {
    Stores stores(fixture.dialogs);
    ManualClock clock;
    RunContext run(clock);
    ReportLines::Capture capture;
    EditRunSteps steps({run, launch, fixture.store(), stores.layout, stores.browser, host}, [](const QString&) {});
    RunTask<> task = steps.perform(step);
    bool ended = false;
    task.start([&ended] { ended = true; });
    // 1200 rounds of 50 ms make the one minute after which a step counts as not ended. Times are
    // therefore seen in multiples of 50 ms.
    for (int i = 0; i < 1200 && !ended; ++i) {
        fixture.jobs.waitForIdle();
        // Lets queued signals and events arrive, which nothing else would deliver, as no event
        // loop runs here.
        QCoreApplication::processEvents();
        // The step may have ended while the events were processed. Moving the clock after that
        // would add 50 ms that the step did not spend, and a step of 0 ms could not be told apart.
        if (!ended)
            clock.advance(50);
    }
    Performed done;
    done.lines = capture.lines();
    if (ended)
        done.took = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now());
    return done;
}

// A negative rating means that the hit has none. Zero is a real rating: found(name, 0) prints
// "[0★]", while found(name) prints the bare name.
EditStepLines::Hit found(const QString& name, int rating = -1) { return {name, rating >= 0, rating}; }

}  // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class ScriptedEditingStepsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // A file stands where the catalogue's folder would have to be made.
        QVERIFY(blocker_.isValid());
        // A path that leads through a plain file cannot be made into a folder, whatever rights the
        // user has. That is surer than a write-protected folder.
        QFile file(blocker_.filePath(u"blocker"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        qputenv("CORVEL_DEV", "1");
        // Set before the first fixture is built, so that every store in this class starts without
        // a catalogue.
        qputenv("CORVEL_CATALOG_DIR", QFile::encodeName(blocker_.filePath(u"blocker/Catalog"_s)));
    }

    void theContactSheetTargetLosesItsLastExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("target");
        QTest::newRow("jpg") << u"/tmp/x.jpg"_s << u"/tmp/x"_s;
        QTest::newRow("none") << u"/tmp/x"_s << u"/tmp/x"_s;
        QTest::newRow("upper-case pdf") << u"/tmp/x.PDF"_s << u"/tmp/x"_s;
        // One extension is removed, not all of them, so a name that really ends in ".pdf" twice
        // keeps the first.
        QTest::newRow("pdf twice") << u"/tmp/x.pdf.pdf"_s << u"/tmp/x.pdf"_s;
        // A dot before the last slash belongs to the folder. Cutting at the last dot of the whole
        // path would give "/tmp/a".
        QTest::newRow("a dotted folder") << u"/tmp/a.b/x"_s << u"/tmp/a.b/x"_s;
        // A leading dot makes a hidden file's name, not an extension. Cutting there would leave an
        // empty file name.
        QTest::newRow("a dot file") << u"/tmp/.sheet"_s << u"/tmp/.sheet"_s;
    }
    void theContactSheetTargetLosesItsLastExtension() {
        QFETCH(QString, path);
        QFETCH(QString, target);
        QCOMPARE(EditStepLines::contactSheetTarget(path), target);
    }

    void reportLinesAreMadeAsPrinted_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        using namespace EditStepLines;
        // The line functions are called here, while the rows are built, and the test itself just
        // compares two texts.
        QTest::newRow("sheet") << contactSheetLine({u"/tmp/x.pdf"_s}, std::nullopt)
                               << u"CONTACT SHEET [\"/tmp/x.pdf\"]"_s;
        // The problem's line break is printed as a backslash and an n, so one report stays on one
        // line. An empty list of files still prints its brackets.
        QTest::newRow("sheet problem") << contactSheetLine({}, u"Couldn't write.\nAgain"_s)
                                       << u"CONTACT SHEET [] PROBLEM Couldn't write.\\nAgain"_s;
        QTest::newRow("sheet escapes") << contactSheetLine({u"/a\"b\\c\td.pdf"_s, u"/e.pdf"_s}, std::nullopt)
                                       << u"CONTACT SHEET [\"/a\\\"b\\\\c\\td.pdf\", \"/e.pdf\"]"_s;
        QTest::newRow("folder search")
            << searchLine(u"Roll 12"_s, 3, {found(u"01.tif"_s, 0), found(u"02.tif"_s, 4), found(u"03.tif"_s)})
            << u"SEARCH in Roll 12: 3 found; 01.tif [0\u2605], 02.tif [4\u2605], 03.tif"_s;
        // Without a folder the search covers the library. The separator and its space stay even
        // when no hit follows.
        QTest::newRow("empty library search") << searchLine(std::nullopt, 0, {}) << u"SEARCH library: 0 found; "_s;
        // Eight hits are handed over, but six are listed. The 120 is the count passed in, not the
        // length of this list.
        std::vector<Hit> many;
        for (int i = 1; i <= 8; ++i)
            many.push_back(found(u"%1.tif"_s.arg(i), 1));
        QTest::newRow("six labels") << searchLine(std::nullopt, 120, many)
                                    << u"SEARCH library: 120 found; 1.tif [1\u2605], 2.tif [1\u2605], 3.tif [1\u2605], "
                                       u"4.tif [1\u2605], 5.tif [1\u2605], 6.tif [1\u2605]"_s;
        QTest::newRow("search escapes") << searchLine(u"a\nb"_s, 1, {found(u"x\ty.tif"_s)})
                                        << u"SEARCH in a\\nb: 1 found; x\\ty.tif"_s;
        QTest::newRow("select all") << selectAllLine(12, 12) << u"SELECT ALL: 12 of 12 frames"_s;
        QTest::newRow("project") << projectLine(u"P"_s, 3) << u"PROJECT P with 3 photos"_s;
        // A missing project is printed as "nil" with the count -1, which sets it apart from an
        // empty project with 0 photos.
        QTest::newRow("no project") << projectLine(std::nullopt, -1) << u"PROJECT nil with -1 photos"_s;
        QTest::newRow("opened") << openedLine(u"P"_s, 0) << u"OPENED project P: 0 frames"_s;
        QTest::newRow("collection") << collectionLine(u"All Photos"_s, 3, {u"a=1"_s, u"b=2"_s})
                                    << u"COLLECTION All Photos: 3; counts a=1 b=2"_s;
        // A missing collection prints a dash, unlike a missing project.
        QTest::newRow("no collection") << collectionLine(std::nullopt, 0, {}) << u"COLLECTION -: 0; counts "_s;
        QTest::newRow("collection escapes") << collectionLine(u"x\ry"_s, 0, {}) << u"COLLECTION x\\ry: 0; counts "_s;
        QTest::newRow("rating") << browsingLine(false, 1, 5)
                                << u"BROWSING after rating: false, rolls 1, the frame's rating 5"_s;
        QTest::newRow("no frame") << browsingLine(true, 0, -1)
                                  << u"BROWSING after rating: true, rolls 0, the frame's rating -1"_s;
        // A single ampersand marks a mnemonic and is dropped, even at the end of the text, while a
        // doubled one stands for a real ampersand and becomes one.
        QTest::newRow("mnemonics") << withoutMnemonics(u"&File && &Edit&"_s) << u"File & Edit"_s;
    }
    void reportLinesAreMadeAsPrinted() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(line, expected);
    }

    void theMenuListingShowsTwoLevels() {
        QMenuBar bar;
        QMenu* file = bar.addMenu(u"&File"_s);
        file->addAction(u"&Open\u2026"_s)->setShortcut(QKeySequence(u"Ctrl+O"_s));
        file->addSeparator();
        file->addAction(u"Save &As"_s)->setShortcut(QKeySequence(u"Ctrl+Shift+S"_s));
        // Neither this hidden action nor the separator above appears in the expected list.
        file->addAction(u"Hidden"_s)->setVisible(false);
        // The submenu's title is listed at the second level, but "Deep" inside it would be a third
        // level and is left out.
        QMenu* recent = file->addMenu(u"Open &Recent"_s);
        recent->addAction(u"Deep"_s);
        QMenu* edit = bar.addMenu(u"&Edit"_s);
        edit->addAction(u"Select All"_s)->setShortcut(QKeySequence::SelectAll);
        edit->addAction(u"Rock && Roll"_s)->setShortcut(QKeySequence(u"Alt+R"_s));
        // Items are indented by two spaces under their menu, and a shortcut follows in brackets
        // where there is one.
        QCOMPARE(EditStepLines::menuLines(bar.actions(), 0),
                 (QStringList{u"File"_s, u"  Open\u2026 [Ctrl+O]"_s, u"  Save As [Ctrl+Shift+S]"_s,
                              u"  Open Recent"_s, u"Edit"_s, u"  Select All [Ctrl+A]"_s,
                              u"  Rock & Roll [Alt+R]"_s}));
    }

    void aFlatFieldWithoutCatalogueSaysSoAndSettles() {
        StoreFixture fixture;
        MenuHost host;
        const Performed done =
            perform(fixture, developerOptions({u"--flat-field"_s, u"missing.tif"_s}), Step::flatField, host);
        QCOMPARE(done.lines, QStringList{u"flat field: The catalog isn't open."_s});
        // Nothing renders or loads: one sleep of the settle.
        QCOMPARE(done.took, 100ms);
    }

    void aProjectIsOpenedOnlyByItsExactName() {
        StoreFixture fixture;
        // Put straight into the store, as there is no catalogue to read projects from. The name
        // asked for, "p", differs from "P" by case and is also the beginning of the id "p1", and
        // neither may count as a match.
        fixture.store().setProjects({CorvelCore::ProjectRecord{"p1", "P", 0, 0}});
        MenuHost host;
        const Performed done =
            perform(fixture, developerOptions({u"--open-project"_s, u"p"_s}), Step::openProject, host);
        QVERIFY(done.lines.isEmpty());
        QCOMPARE(done.took, 0ms);
        QVERIFY(!fixture.store().roll());
    }

    void aBlankPresetNameSavesNothing() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.browse(fixture.makeRoll(u"roll"_s, {u"f1.tif"_s, u"f2.tif"_s}));
        // Browsing works through jobs, so the frame is there to be checked only after they have
        // run.
        fixture.jobs.waitForIdle();
        QVERIFY(store.frame());
        QStringList failures;
        // Only the preset's own writes count; other work may fail to write too.
        Library::setFailed([&failures](const QString& sentence) {
            if (sentence.contains(u"preset"_s))
                failures << sentence;
        });
        MenuHost host;
        // Three spaces are not an empty text, so the step has to trim the name before it decides
        // whether there is one.
        perform(fixture, developerOptions({u"--save-preset"_s, u"   "_s}), Step::savePreset, host);
        // Nothing was tried, so no catalogue write failed.
        QCOMPARE(failures, QStringList{});
        // A name is tried, and the missing catalogue refuses it.
        perform(fixture, developerOptions({u"--save-preset"_s, u"  X "_s}), Step::savePreset, host);
        // Cleared before the test ends, because the handler refers to the local list.
        Library::setFailed({});
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].contains(u"save the preset \u201c"_s), qPrintable(failures[0]));
        // The refused preset must not stay in the store either, or the list would show one that
        // was never saved.
        QVERIFY(store.presets().empty());
    }

    void selectAllGoesThroughTheActionAndListsTheMenus() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.browse(fixture.makeRoll(u"roll"_s, {u"f1.tif"_s, u"f2.tif"_s, u"f3.tif"_s}));
        fixture.jobs.waitForIdle();
        const LaunchOptions launch = developerOptions({u"--select-all"_s, u"--screenshot"_s, u"s.png"_s});
        MenuHost host;
        host.takesSelectAll = true;  // a focused field took it: the frames stay as they were
        host.menus = QStringList{u"File"_s, u"  Open [Ctrl+O]"_s};
        // Browsing left one frame selected. The line still says 1 of 3, which shows that the step
        // did not select in the store after the action had taken the request.
        Performed done = perform(fixture, launch, Step::selectAll, host);
        QCOMPARE(host.selectAlls, 1);
        QCOMPARE(done.lines, (QStringList{u"SELECT ALL: 1 of 3 frames"_s, u"MENUS:"_s, u"File"_s, u"  Open [Ctrl+O]"_s}));
        QCOMPARE(done.took, 0ms);
        // Without the action, the store selects; without a menu bar, no listing.
        host.takesSelectAll = false;
        host.menus.reset();
        // The same fixture is used again and still has one frame selected, so 3 of 3 is the work
        // of the store in this second call.
        done = perform(fixture, launch, Step::selectAll, host);
        QCOMPARE(done.lines, QStringList{u"SELECT ALL: 3 of 3 frames"_s});
    }

    void settleWaitsEndOnTheirFirstSleepWhenNothingRuns_data() {
        QTest::addColumn<QStringList>("arguments");
        // The step travels as an int, which needs no metatype of its own, and is cast back in the
        // test.
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("ms");
        QTest::newRow("demo, no frame") << QStringList{u"--demo-adjust"_s} << int(Step::demoAdjust) << 100;
        QTest::newRow("lens, no frame") << QStringList{u"--lens"_s, u"1,2,3,4"_s} << int(Step::lens) << 100;
        // A number that is not finite is refused before anything is applied, so even the settle's
        // first sleep is missing. The row above, with four proper numbers, takes that sleep and
        // shows 100 ms.
        QTest::newRow("lens, not finite") << QStringList{u"--lens"_s, u"1,nan,3,4"_s} << int(Step::lens) << 0;
        QTest::newRow("effects, infinite") << QStringList{u"--effects"_s, u"inf,1"_s} << int(Step::effects) << 0;
        QTest::newRow("sharpen, no frame") << QStringList{u"--sharpen"_s, u"50"_s} << int(Step::sharpen) << 100;
        // Without a frame this step ends at once, with no settle, unlike the sharpen row above.
        QTest::newRow("straighten") << QStringList{u"--straighten"_s, u"3.5"_s} << int(Step::straighten) << 0;
        QTest::newRow("version, no frame") << QStringList{u"--name-version"_s, u"N"_s} << int(Step::nameVersion) << 0;
        QTest::newRow("tagger") << QStringList{u"--show-tagger"_s} << int(Step::showTagger) << 1000;
        QTest::newRow("collection, none") << QStringList{u"--collection"_s, u"nothing"_s} << int(Step::collection)
                                          << 2250;
    }
    void settleWaitsEndOnTheirFirstSleepWhenNothingRuns() {
        QFETCH(QStringList, arguments);
        QFETCH(int, step);
        QFETCH(int, ms);
        StoreFixture fixture;
        MenuHost host;
        const Performed done = perform(fixture, developerOptions(arguments), Step(step), host);
        // A step that does not end within the minute gives -1 ms and fails here, as no row expects
        // a negative time.
        QCOMPARE(done.took, std::chrono::milliseconds(ms));
    }

    void aCollectionThatMatchesNothingStillReports() {
        StoreFixture fixture;
        MenuHost host;
        const Performed done =
            perform(fixture, developerOptions({u"--collection"_s, u"nothing"_s}), Step::collection, host);
        QCOMPARE(done.lines.size(), 1);
        // Just the beginning is compared, since the counts that follow depend on what the store
        // offers.
        QVERIFY2(done.lines[0].startsWith(u"COLLECTION -: 0; counts "_s), qPrintable(done.lines[0]));
    }

    void aRatingWithoutFrameReportsMinusOne() {
        StoreFixture fixture;
        MenuHost host;
        // The 7 that was asked for does not show in the line: the rating is read from the frame,
        // and without one it is -1.
        const Performed done = perform(fixture, developerOptions({u"--rate"_s, u"7"_s}), Step::rate, host);
        QCOMPARE(done.lines, QStringList{u"BROWSING after rating: true, rolls 0, the frame's rating -1"_s});
    }

  private:
    // A member, so that the folder and the file in it last through all tests. It is removed when
    // the test object goes.
    QTemporaryDir blocker_;
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedEditingStepsTest)
#include "ScriptedEditingStepsTest.moc"
