// The export, rename, sheet and roll steps of a scripted run over a real
// store of tiny scans: their report lines as pure texts, an export whose
// folder cannot be made, the rename taken back (and only the rename), the
// sheets asked for in order and cleared by the quit, and the roll-details
// sheet presented by the widget host.
#include <chrono>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/editing/EditingSetup.h"
#include "app/scripted/ExportStepLines.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/RunEnd.h"
#include "app/scripted/StoreRunSteps.h"
#include "app/scripted/WidgetRunHost.h"
#include "app/services/Dialogs.h"
#include "app/services/FolderBrowser.h"
#include "app/shell/MixedBasesQuestion.h"
#include "app/sidebar/RollDetailsSheet.h"
#include "app/widgets/LayoutStore.h"

#include "ScriptedRig.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A host without windows that remembers the roll-details sheets and lessons
// it was asked for.
class RecordingHost final : public NoWindows {
  public:
    // Keeps the shared pointer itself, so a test can check that the very roll of the store was
    // handed over. Answering true reports the sheet as presented, and the step then takes its
    // usual pause.
    bool presentRollDetails(RollStore&, const std::shared_ptr<Roll>& roll) override {
        details.push_back(roll);
        return true;
    }
    // Stores the step exactly as the run passes it, counted from 0, so the shift from the command
    // line's counting shows up in the test.
    void showLesson(TrainingFlow flow, int step) override { lessons.emplace_back(flow, step); }

    std::vector<std::shared_ptr<Roll>> details;
    std::vector<std::pair<TrainingFlow, int>> lessons;
};

// Runs the steps in order on their own clock, as far as `limitMs` of sleeps
// allow; tells how long they took.
struct StepRun {
    RollStore& store;
    Stores stores;
    RecordingHost host;
    // Declared before `run`, which is built from it: members are constructed in the order of their
    // declaration.
    ManualClock clock;
    RunContext run{clock};

    StepRun(EditingSetup& setup) : store(setup.store), stores(setup.fixture.dialogs) {}

    // Drives each step by hand: it starts the task, then moves the clock on in ticks of 25 ms
    // until the task reports its end. The limit holds for each step anew, so the default allows
    // 400 ticks a step. The result is a multiple of 25 ms, and a step that never sleeps ends
    // inside `start` and costs 0 ms.
    std::chrono::milliseconds perform(const LaunchOptions& options, std::initializer_list<Step> steps,
                                      int limitMs = 10'000) {
        const Clock::Duration start = clock.now();
        // The steps object is new on each call. What has to last from one `perform` to the next
        // lives in the store, the host and the clock.
        StoreRunSteps runSteps({run, options, store, stores.layout, stores.browser, host});
        for (const Step step : steps) {
            RunTask<> task = runSteps.perform(step);
            bool ended = false;
            task.start([&ended] { ended = true; });
            for (int i = 0; i < limitMs / 25 && !ended; ++i)
                clock.advance(25);
            // A step still running at its limit gives -1 ms, which no real run can take, so a
            // comparison with an expected duration fails instead of hanging.
            if (!ended)
                return -1ms;
        }
        return clock.now() - start;
    }
};

CorvelCore::Rgb rgb(float r, float g, float b) { return CorvelCore::Rgb{r, g, b}; }

}  // namespace

// QTest runs the private slots in the order they are declared and feeds a test from the slot of
// the same name ending in `_data`. Tests that need a store build their own setup, so none relies
// on what another left behind.
class ScriptedExportStepsTest : public QObject {
    Q_OBJECT

  private slots:
    // The lines are made while the table is built, so the test itself only compares two texts. A
    // new format case needs just another row here.
    void theRollLinesWriteTheirNumbers_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        using namespace ExportStepLines;
        // The first flag is the lock asked for, the second the lock in force; the line tells both
        // because asking does not guarantee the lock.
        QTest::newRow("lock asked, not in force")
            << colorLockLine(true, false) << u"ROLL color lock set true: color locked false"_s;
        QTest::newRow("one differing frame") << mixedBasesLine(std::vector{4}) << u"ROLL mixed bases: Frame 4 differ; locking"_s;
        // Commas separate the frames except before the last, which takes "and": 2, 5, 7 becomes
        // "2, 5 and 7".
        QTest::newRow("three differing frames")
            << mixedBasesLine(std::vector{2, 5, 7}) << u"ROLL mixed bases: Frames 2, 5 and 7 differ; locking"_s;
        QTest::newRow("no clips") << clipsLine({}, 2.5) << u"ROLL contrast clips []; analyzed in 2.5 seconds"_s;
        // Clip bounds are fractions written as percentages with two decimals: 0.0125 gives 1.25%
        // and 0.048 gives 4.80%. The ends 0 and 1 give 0.00% and 100.00%. The seconds are not cut
        // to a fixed number of decimals, so 0.125 stays whole.
        QTest::newRow("two clips")
            << clipsLine({{3, 0.0125f, 0.048f}, {10, 0.f, 1.f}}, 0.125)
            << u"ROLL contrast clips [3: 1.25% \u2192 4.80%, 10: 0.00% \u2192 100.00%]; analyzed in 0.125 seconds"_s;
        // A whole number of seconds keeps one decimal, "3.0" and not "3", so the figure still
        // reads as a fraction of seconds.
        QTest::newRow("whole seconds") << clipsLine({}, 3.0) << u"ROLL contrast clips []; analyzed in 3.0 seconds"_s;
        // Slopes and range are rounded to three decimals, not cut: 0.9876 becomes 0.988 and
        // 1.23456 becomes 1.235.
        QTest::newRow("slopes and range")
            << slopesLine(rgb(1.f, 0.9876f, 1.23456f), 2.0f, true, false)
            << u"ROLL slopes 1.000 0.988 1.235 range 2.000 color locked true contrast locked false"_s;
        QTest::newRow("slopes without range")
            << slopesLine(rgb(1.f, 1.f, 1.f), std::nullopt, false, false)
            << u"ROLL slopes 1.000 1.000 1.000 range - color locked false contrast locked false"_s;
        // Missing slopes are written as a single dash for all three channels, so the number of
        // words in the line changes with what was measured.
        QTest::newRow("nothing measured")
            << slopesLine(std::nullopt, std::nullopt, false, false)
            << u"ROLL slopes - range - color locked false contrast locked false"_s;
        // The measures line carries the same values as the slopes line but sets the locks off with
        // a semicolon and a comma. Whoever reads the report by pattern has to treat the two as
        // different forms.
        QTest::newRow("measures, three decimals of the range")
            << measuresLine(rgb(0.5f, 0.25f, 2.f), 1.23456f, true, true)
            << u"ROLL measures slopes 0.500 0.250 2.000 range 1.235; color locked true, contrast locked true"_s;
        QTest::newRow("measures without slopes")
            << measuresLine(std::nullopt, 0.5f, false, true)
            << u"ROLL measures slopes - range 0.500; color locked false, contrast locked true"_s;
    }
    void theRollLinesWriteTheirNumbers() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(line, expected);
    }

    void theExportLinesNameFramesAndButtons_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        using namespace ExportStepLines;
        QTest::newRow("nothing to offer") << buttonsLine(false, {}) << u"EXPORT buttons: OK"_s;
        QTest::newRow("a retry") << buttonsLine(true, {}) << u"EXPORT buttons: Choose Another Folder\u2026 OK"_s;
        // Only the file name of the unreadable scan is told, not its folder. The order of the
        // buttons is fixed: the retry first, then the scans, and OK last.
        QTest::newRow("an unreadable scan and a retry")
            << buttonsLine(true, {u"/roll/f2.tif"_s})
            << u"EXPORT buttons: Choose Another Folder\u2026 Show Scan in File Manager ([\"f2.tif\"]) OK"_s;
        QTest::newRow("names that need escapes")
            << buttonsLine(false, {u"/r/a\"b.tif"_s, u"/r/c\\d\ne.tif"_s, u"/r/\x1b.tif"_s})
            << u"EXPORT buttons: Show Scan in File Manager ([\"a\\\"b.tif\", \"c\\\\d\\ne.tif\", \"\\u{1B}.tif\"]) OK"_s;
        // Without a roll the line is still made, with nothing after its prefix; the trailing space
        // belongs to the expected text.
        QTest::newRow("no roll") << orientationsLine(nullptr) << u"EXPORT orientations: "_s;
    }
    void theExportLinesNameFramesAndButtons() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(line, expected);
    }

    void theExportRequestIsFixed() {
        const ExportOptions request = ExportStepLines::exportRequest(u"/out"_s);
        // `std::get` throws if the variant holds another format, so a change of format fails the
        // test here before any quality is compared.
        QCOMPARE(std::get<CorvelCore::ExportFormat::Jpeg>(request.format.value).quality, 92);
        QCOMPARE(request.space, CorvelCore::OutputSpace::srgb);
        QCOMPARE(request.longEdge, std::optional<std::uint32_t>(2048));
        QCOMPARE(request.folder, u"/out"_s);
        QCOMPARE(request.frames, ExportFrames::roll);
        // No single frames are picked out: the request covers the whole roll through `frames`, and
        // `only` has to stay unset.
        QVERIFY(!request.only);
        QCOMPARE(request.naming, ExportNaming::rollFrame);
        QVERIFY(!request.openFolder);
    }

    // Every entry, hidden ones and folders too, by code point; a control
    // character in a name is escaped by the line, not the listing.
    void theFolderIsListedByCodePoint() {
        // The names are created out of order, so the sorted result cannot come from the order of
        // creation.
        QTemporaryDir dir;
        for (const QString& name : {u"b.tif"_s, u"A.tif"_s, u".hidden"_s, u"\u00e9.tif"_s, u"\U0001F600.tif"_s,
                                    u"\uFF21.tif"_s, u"Z"_s})
            QVERIFY(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        // The last two names tell code point order from a plain QString comparison. In UTF-16
        // U+1F600 starts with the surrogate 0xD83D, which is below 0xFF21 and would sort first; by
        // code point 0x1F600 is the larger and comes last. Capitals also stand before small
        // letters, so Z precedes b.
        QCOMPARE(ExportStepLines::folderEntries(dir.path()),
                 u".hidden A.tif Z b.tif sub \u00e9.tif \uFF21.tif \U0001F600.tif"_s);
        // A folder that does not exist lists as an empty text, the same as one without entries.
        QCOMPARE(ExportStepLines::folderEntries(dir.filePath(u"missing"_s)), QString());
    }

    void theOrientationsTellTurnsMirrorsAndGuesses() {
        EditingSetup setup(3);
        RollStore& store = setup.store;
        setup.select(0);
        // The update acts on the selected frame, hence the selection just before it. Both flips
        // are set, yet the expected text is "1h": one quarter turn and the horizontal mirror, with
        // no mark for the vertical flip.
        QVERIFY(store.update([](CorvelCore::ConversionSettings& s) {
            s.orientation.quarterTurns = 1;
            s.orientation.flipHorizontal = true;
            s.orientation.flipVertical = true;
        }));
        // An unconfirmed setting is what puts the question mark behind the turns. The first frame
        // is left alone here and so reads without one.
        setup.frame(1)->setSettingsConfirmed(false);
        setup.frame(2)->setSettingsConfirmed(false);
        QCOMPARE(ExportStepLines::orientationsLine(store.roll().get()),
                 u"EXPORT orientations: f1.tif=1h f2.tif=0? f3.tif=0?"_s);
    }

    // A folder that cannot be made: the report and the retry button after
    // the first sleep.
    void anExportIntoAFolderThatCannotBeMadeIsReported() {
        EditingSetup setup(2);
        // A plain file stands where the parent folder would have to be. No folder can be made
        // beneath a file, so the export fails on its destination whatever the rights of the user
        // running the test.
        QFile blocker(setup.fixture.path(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StepRun steps(setup);
        const LaunchOptions options = developerOptions({u"--export-to"_s, blocker.fileName() + u"/out"_s});
        ReportLines::Capture capture;
        // The step has to end at the first look after its sleep: ten ticks of 25 ms make the 250
        // ms. A later end would mean that the failure was not noticed at once.
        QCOMPARE(steps.perform(options, {Step::exportTo}), 250ms);
        const QStringList& lines = capture.lines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith(u"EXPORT orientations: f1.tif=0"_s));
        QVERIFY2(lines[1].startsWith(u"EXPORT REPORT: Nothing was exported: the folder \u201cout\u201d"_s),
                 qPrintable(lines[1]));
        // The report may be worded over several lines for the alert, but the run prints one report
        // per line, so no line break may be left in it.
        QVERIFY(!lines[1].contains(u'\n'));
        QCOMPARE(lines[2], u"EXPORT buttons: Choose Another Folder\u2026 OK"_s);
    }

    // The rename is taken back at once; a refused one takes back nothing,
    // not even the edit made just before it; without an undo manager the
    // files keep their new names.
    void theRenameIsTakenBackAndOnlyTheRename() {
        EditingSetup setup(3);
        RollStore& store = setup.store;
        StepRun steps(setup);
        // The blanks around the name are trimmed before use: the files below become Trip_001.tif,
        // not " Trip _001.tif".
        const LaunchOptions options = developerOptions({u"--rename-to"_s, u" Trip "_s});
        {
            ReportLines::Capture capture;
            // The rename and its undoing need no sleep, so the step ends inside `start` and the
            // clock stands still.
            QCOMPARE(steps.perform(options, {Step::renameTo}), 0ms);
            const QStringList& l = capture.lines();
            QCOMPARE(l.size(), 7);
            QCOMPARE(l[0], u"RENAME before: f1.tif f2.tif f3.tif"_s);
            QCOMPARE(l[1], u"RENAME problem: none"_s);
            QCOMPARE(l[2], u"RENAME result: ok"_s);
            QCOMPARE(l[3], u"RENAME after: Trip_001.tif Trip_002.tif Trip_003.tif"_s);
            // Each frame is printed with a token of eight characters. Those tokens are compared
            // again after the undo to tell whether the frames are still the same ones.
            QVERIFY(QRegularExpression(u"RENAME frames: Trip_001\\.tif=(\\S{8}) Trip_002\\.tif=\\S{8} Trip_003\\.tif=\\S{8}"_s)
                        .match(l[4])
                        .hasMatch());
            QCOMPARE(l[5], u"RENAME undone: f1.tif f2.tif f3.tif"_s);
            // With the file names taken out, only the prefix and the tokens remain, and these must
            // agree before and after the undo. The lines are copied first because `remove` changes
            // the string it is called on.
            QCOMPARE(QString(l[6]).remove(u"f1.tif"_s).remove(u"f2.tif"_s).remove(u"f3.tif"_s),
                     QString(l[4]).remove(u"Trip_001.tif"_s).remove(u"Trip_002.tif"_s).remove(u"Trip_003.tif"_s));
        }
        // Renamed for good: nobody to take it back.
        store.setUndoManager(nullptr);
        {
            ReportLines::Capture capture;
            steps.perform(options, {Step::renameTo});
            QCOMPARE(capture.lines().size(), 7);
            QCOMPARE(capture.lines()[5], u"RENAME undone: Trip_001.tif Trip_002.tif Trip_003.tif"_s);
            QCOMPARE(capture.lines()[6], capture.lines()[4]);
        }
        // The files now carry the Trip names for good, so the same rename asked for again is
        // refused. The exposure edit gives the undo manager a newest step that a careless undo
        // would take back.
        store.setUndoManager(&setup.undo);
        setup.select(1);
        QVERIFY(setup.expose(0.5f));
        const int stepsBefore = setup.undo.undoCount();
        {
            ReportLines::Capture capture;
            steps.perform(options, {Step::renameTo});
            const QStringList& l = capture.lines();
            QCOMPARE(l[1], u"RENAME problem: The names are already like this."_s);
            // The refusal is told twice, once as the problem found beforehand and once as the
            // result. The step goes on and prints the names, which have not changed.
            QCOMPARE(l[2], u"RENAME result: The names are already like this."_s);
            QCOMPARE(l[5], u"RENAME undone: Trip_001.tif Trip_002.tif Trip_003.tif"_s);
        }
        // Both checks are needed: the count shows that no step was added or taken back, and the
        // exposure that the edit is still in force on the frame.
        QCOMPARE(setup.undo.undoCount(), stepsBefore);
        QCOMPARE(setup.frame(1)->settings().exposure, 0.5f);
    }

    // Without a roll the step ends before its first line, so not even an empty "RENAME before"
    // appears in the report.
    void noRollRenamesNothing() {
        EditingSetup setup(1);
        setup.store.setRoll(nullptr);
        StepRun steps(setup);
        ReportLines::Capture capture;
        steps.perform(developerOptions({u"--rename-to"_s, u"Trip"_s}), {Step::renameTo});
        QVERIFY(capture.lines().isEmpty());
    }

    // Every sheet in order, 1.5 s apart, still set when the run goes on;
    // the quit clears them all.
    void theSheetsAreAskedForInOrderAndClearedAtTheEnd() {
        EditingSetup setup(2);
        RollStore& store = setup.store;
        StepRun steps(setup);
        const LaunchOptions options =
            developerOptions({u"--show-contact-sheet"_s, u"1"_s, u"--show-rename"_s, u"1"_s, u"--show-export"_s,
                              u"1"_s, u"--show-groups"_s, u"paste"_s, u"--show-roll-details"_s, u"1"_s});
        // The clipboard is emptied first so that the later check proves the paste step filled it
        // by itself.
        store.setClipboard(std::nullopt);
        // Five steps with a pause of 1500 ms each make 7500 ms. The roll details count among them
        // because the recording host answers true.
        QCOMPARE(steps.perform(options, {Step::showContactSheet, Step::showRename, Step::showExport, Step::showGroups,
                                         Step::showRollDetails}),
                 7500ms);
        QVERIFY(store.showContactSheet());
        QVERIFY(store.showRename());
        QVERIFY(store.showExport());
        QCOMPARE(store.groupsSheet(), std::optional(GroupsAction::paste));
        QVERIFY(store.clipboard());
        QCOMPARE(steps.host.details.size(), std::size_t(1));
        QCOMPARE(steps.host.details[0], store.roll());

        RunTask<> quit = RunEnd::quit(steps.run, store, steps.host, 0);
        bool ended = false;
        quit.start([&ended] { ended = true; });
        // The quit has to be through within this single advance of 300 ms. The sheets must be
        // cleared by then, or they would still be set when the run ends.
        steps.clock.advance(300);
        QVERIFY(ended);
        QVERIFY(!store.showContactSheet());
        QVERIFY(!store.showRename());
        QVERIFY(!store.showExport());
        QVERIFY(!store.groupsSheet());
    }

    // "sync" copies nothing; no roll: no roll details and no wait.
    void syncCopiesNothingAndNoRollShowsNoDetails() {
        EditingSetup setup(2);
        RollStore& store = setup.store;
        StepRun steps(setup);
        store.setClipboard(std::nullopt);
        // The sheet is shown for the same 1500 ms as with "paste"; the two differ only in what
        // reaches the clipboard.
        QCOMPARE(steps.perform(developerOptions({u"--show-groups"_s, u"sync"_s}), {Step::showGroups}), 1500ms);
        QCOMPARE(store.groupsSheet(), std::optional(GroupsAction::sync));
        QVERIFY(!store.clipboard());
        store.setRoll(nullptr);
        // With no roll the host is never asked, and the step ends without sleeping.
        QCOMPARE(steps.perform(developerOptions({u"--show-roll-details"_s, u"1"_s}), {Step::showRollDetails}), 0ms);
        QVERIFY(steps.host.details.empty());
    }

    void theLessonOpensAndTheMeasuresFollow() {
        EditingSetup setup(2);
        RollStore& store = setup.store;
        StepRun steps(setup);
        ReportLines::Capture capture;
        // The measures step alone takes 800 ms, as the second run below shows, which leaves 1000
        // ms for the lesson.
        QCOMPARE(steps.perform(developerOptions({u"--training"_s, u"heal,99"_s}), {Step::training, Step::rollMeasures}),
                 1800ms);
        // Steps count from 1 on the command line and from 0 in the lesson.
        QCOMPARE(steps.host.lessons, (std::vector<std::pair<TrainingFlow, int>>{{TrainingFlow::heal, 98}}));
        // Never analysed: no measures line, the pause all the same.
        QVERIFY(capture.lines().isEmpty());
        // A range without slopes is enough to bring the line out; the slopes then read "-". The
        // launch options are empty because the step is driven directly and takes its figures from
        // the roll.
        store.roll()->setRollRange(1.5f);
        QCOMPARE(steps.perform(LaunchOptions{}, {Step::rollMeasures}), 800ms);
        QCOMPARE(capture.lines(),
                 QStringList{u"ROLL measures slopes - range 1.500; color locked false, contrast locked false"_s});
    }

    // A question of mixed bases is told and answered "lock" through the
    // store at the poll that finds it, before the clips are told.
    void mixedBasesAreAnsweredBeforeTheClips() {
        EditingSetup setup(2);
        RollStore& store = setup.store;
        const std::shared_ptr<Roll> roll = store.roll();
        // An analysis already under way, which the question holds up.
        roll->setAnalyzing(Progress{1, 2});
        std::vector<bool> answers;
        // Stands in for the rest of the analysis. The report and the slopes are set before the
        // progress is cleared, so they are in place when the step finds the analysis over.
        store.setMixedBases(MixedBases{roll, {4, 9}, [&answers, roll](bool lock) {
                                           answers.push_back(lock);
                                           RollReport report;
                                           report.contrastClips = {{3, 0.0125f, 0.048f}};
                                           roll->setReport(report);
                                           roll->setRollSlopes(CorvelCore::Rgb{1.f, 0.5f, 0.25f});
                                           roll->setAnalyzing(std::nullopt);
                                       }});
        StepRun steps(setup);
        ReportLines::Capture capture;
        // The clips line counts 0.025 seconds, a single poll of 25 ms, as the time of the
        // analysis. The other 3000 ms are pauses that are not counted in it.
        QCOMPARE(steps.perform(developerOptions({u"--analyze-roll"_s, u"1"_s}), {Step::analyzeRoll}), 3025ms);
        // Exactly one answer may arrive; a second poll answering again would make this list
        // longer.
        QCOMPARE(answers, std::vector<bool>{true});
        QVERIFY(!store.mixedBases());
        const QStringList& lines = capture.lines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u"ROLL mixed bases: Frames 4 and 9 differ; locking"_s);
        QCOMPARE(lines[1], u"ROLL contrast clips [3: 1.25% \u2192 4.80%]; analyzed in 0.025 seconds"_s);
        QCOMPARE(lines[2], u"ROLL slopes 1.000 0.500 0.250 range - color locked false contrast locked false"_s);
    }

    // A question answered through the store, as the run answers it, takes
    // its alert away; the alert's own answer then settles nothing more.
    void aQuestionAnsweredThroughTheStoreClosesItsAlert() {
        EditingSetup setup(2);
        RollStore& store = setup.store;
        QtDialogs dialogs;
        MixedBasesQuestion asking(store, dialogs);
        std::vector<bool> answers;
        bool alertShown = false;
        bool leftOpen = false;
        int turns = 0;
        // Runs on every turn of the event loop, the alert's own included;
        // an alert still open long after the answer is closed here, so the
        // test ends either way.
        QTimer answerer;
        // An interval of zero fires on each pass of an event loop, also on the nested one a modal
        // alert runs. The timer is declared after the flags its slot refers to, so it is destroyed
        // before them.
        answerer.setInterval(0);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!alertShown && box) {
                // Set before answering, because the answer may turn the event loop again; the slot
                // would otherwise see the same box and answer a second time.
                alertShown = true;
                store.answerMixedBases(true);
            } else if (alertShown && box && ++turns > 200) {
                leftOpen = true;
                box->reject();
            }
        });
        answerer.start();
        store.setMixedBases(MixedBases{store.roll(), {2}, [&answers](bool lock) { answers.push_back(lock); }});
        // Ends as soon as the alert has been seen and is gone. The bound of 1000 passes stops the
        // test if no alert ever comes up, and the first check below then fails.
        for (int i = 0; i < 1000 && !(alertShown && !QApplication::activeModalWidget()); ++i)
            QCoreApplication::processEvents();
        answerer.stop();
        QVERIFY(alertShown);
        QVERIFY(!leftOpen);
        QVERIFY(!QApplication::activeModalWidget());
        // An alert that still passed on its own answer while closing would leave a second entry
        // here.
        QCOMPARE(answers, std::vector<bool>{true});
        QVERIFY(!store.mixedBases());
    }

    void theColorLockOfARollNeverAnalysedStaysOff() {
        EditingSetup setup(2);
        StepRun steps(setup);
        ReportLines::Capture capture;
        steps.perform(developerOptions({u"--roll-color-lock"_s, u"on"_s}), {Step::rollColorLock});
        QCOMPARE(capture.lines(), QStringList{u"ROLL color lock set true: color locked false"_s});
    }

    // The widget host presents the roll details window-modal over the main
    // window at 480 × 700 and closes them when asked.
    void theWidgetHostPresentsTheRollDetails() {
        EditingSetup setup(1);
        QMainWindow window;
        window.resize(1000, 800);
        window.show();
        WidgetRunHost host(&window);
        QVERIFY(host.presentRollDetails(setup.store, setup.store.roll()));
        // Finding the sheet among the children of the window also proves that the window is its
        // parent, which window-modality depends on.
        auto* sheet = window.findChild<RollDetailsSheet*>();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->size(), QSize(480, 700));
        QCOMPARE(sheet->roll(), setup.store.roll());
        // Dismissing may delete the sheet at once or only hide it. The guarded pointer turns null
        // on deletion, so either way can be checked without touching a dead widget.
        const QPointer<RollDetailsSheet> watched(sheet);
        host.dismissRollDetails();
        QVERIFY(!watched || !watched->isVisible());
        // A missing roll is refused with false, the answer that lets a step skip its pause.
        QVERIFY(!host.presentRollDetails(setup.store, nullptr));
    }
};

#include "support/TestMain.h"
// The moc output is included below because a class with Q_OBJECT is defined in this source file
// rather than in a header.
TEST_MAIN(ScriptedExportStepsTest)
#include "ScriptedExportStepsTest.moc"
