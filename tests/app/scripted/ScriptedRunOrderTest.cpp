// The order of a scripted run: for each set of options, the steps made and
// where the run ends, with recording steps that each wait a second; a
// cancelled run making every remaining step at once; the values the opening
// steps work out; and the Settings picture through a recording host.
#include <chrono>
#include <cmath>
#include <limits>

#include <QSettings>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include "LaunchOptionsChange.h"
#include "ScriptedRig.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/RunDriver.h"
#include "app/scripted/RunEnd.h"
#include "app/scripted/RunValues.h"
#include "app/scripted/StoreRunSteps.h"
#include "app/services/FolderBrowser.h"
#include "app/widgets/LayoutStore.h"
#include "support/ManualClock.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Options = LaunchOptionsChange;

namespace {

// Steps that write down their names and wait a second each.
class RecordingSteps final : public RunSteps {
  public:
    // The flag is the fixed answer to whether a roll is open. The run is kept by reference, so it
    // has to outlive the steps.
    RecordingSteps(RunContext& run, bool roll) : run_(run), roll_(roll) {}

    // The name is written before the sleep, so the list includes the step under way and not just
    // the finished ones. The sleep is on the run's clock, which lets a test stop between two steps
    // or cancel in the middle of one.
    RunTask<> perform(Step step) override {
        made << stepName(step);
        co_await run_.sleep(1s);
    }
    // The question is recorded among the steps, so the expected lists also fix the moment at which
    // the driver asks it: after the open step, which may bring a roll, and before the select.
    bool rollOpen() override {
        made << u"(roll looked at)"_s;
        return roll_;
    }
    // Recorded like a step, so a list without it shows a run that returned and left the
    // application open.
    RunTask<> quit() override {
        made << u"quit"_s;
        co_await run_.sleep(300ms);
    }

    QStringList made;

  private:
    RunContext& run_;
    bool roll_;
};

// A host that writes down what it is asked and answers from its settings.
class RunOrderHost final : public RunHost {
  public:
    // Answers whether the Settings window is found, not whether opening it was accepted:
    // openSettings returns true regardless, so a window that never appears can be played.
    bool settingsOpens = true;
    // Shared by the Settings picture and the key window's picture.
    bool picturesWritten = true;
    // When set, closeWindows still records the request but returns false, as if the main window
    // had stayed open.
    bool mainRefuses = false;
    // The requests in the order they came. The settingsLook call is left out, so it doesn't show
    // in the expected lists.
    QStringList asked;

    bool resizeMainWindow(double width, double height) override {
        asked << u"resize %1 %2"_s.arg(width).arg(height);
        return true;
    }
    bool openSettings() override {
        asked << u"open settings"_s;
        return true;
    }
    bool findSettingsWindow() override {
        asked << u"find settings"_s;
        return settingsOpens;
    }
    void raiseSettingsWindow() override { asked << u"raise settings"_s; }
    // A fixed look, so the SETTINGS line can be compared word for word: 650 by 420 is printed as
    // (650.0, 420.0).
    WindowLook settingsLook() override { return {u"dark"_s, QSizeF(650, 420)}; }
    bool saveSettingsPicture(const QString& path) override {
        asked << u"settings picture "_s + path;
        return picturesWritten;
    }
    bool saveKeyWindowPicture(const QString& path) override {
        asked << u"picture "_s + path;
        return picturesWritten;
    }
    void dismissRollDetails() override { asked << u"dismiss roll details"_s; }
    void closeSheets() override { asked << u"close sheets"_s; }
    void closeModal() override { asked << u"close modal"_s; }
    bool closeWindows() override {
        asked << u"close windows"_s;
        return !mainRefuses;
    }
    void quitApplication(int status) override { asked << u"quit %1"_s.arg(status); }
};

// What a run does even with no options set. Most expected lists below begin with it; where window,
// panels or open is given, the list is written out, since those steps come before or in between.
const QStringList opening{u"sections"_s, u"version"_s, u"(roll looked at)"_s};

// Every option given, but the two that end the run early.
void everything(LaunchOptions& o) {
    // The two left out are showSettings and filmTypeTest. The order of the assignments has no
    // meaning; the driver decides the order of the steps.
    o.window = std::vector<double>{1200, 800};
    o.addLocation = u"/l"_s;
    o.browse = u"/b"_s;
    o.rollType = u"bw"_s;
    o.rollSort = u"film"_s;
    o.panels = std::vector<double>{200, 300, 0, 1, 1};
    o.showFeedback = true;
    o.sections = QSet<QString>{u"tone"_s};
    o.version = 2;
    o.open = u"/o"_s;
    o.select = 2;
    o.trainingTest = true;
    o.screenshot = u"/s.png"_s;
    o.thenOpen = {u"/a"_s};
    // Some options change how other steps work and bring no step name of their own: this one,
    // liveZoom, searchScope, healDust and dustSensitivity have no entry in everyStep.
    o.analyzeFirst = true;
    o.watch = u"/w"_s;
    o.waitCamera = 5;
    o.liveZoom = 2;
    o.selfTest = true;
    o.dustSelfTest = true;
    o.trainingShots = u"/t"_s;
    o.panelsTest = true;
    o.paneShots = u"/p"_s;
    o.autoTone = true;
    o.bench = true;
    o.contactSheet = u"/c.pdf"_s;
    o.waitFrames = 3;
    o.waitFor = u"/q"_s;
    o.straighten = 1.5f;
    o.demoAdjust = true;
    o.savePreset = u"P"_s;
    o.flatField = u"/f.tif"_s;
    o.lens = std::vector<float>{1, 2, 3, 4};
    o.search = u"x"_s;
    o.searchScope = u"folder"_s;
    o.effects = std::vector<float>{1, 2};
    o.sharpen = 0.5f;
    o.nameVersion = u"N"_s;
    o.selectAll = true;
    o.tags = u"a,b"_s;
    o.newProject = u"P"_s;
    o.openProject = u"P"_s;
    o.collection = u"all"_s;
    o.showTagger = true;
    o.rate = 3;
    o.addRollsUnder = u"/r"_s;
    o.notes = u"n"_s;
    o.tab = 1;
    o.split = 0.3;
    o.view = ViewMode::split;
    o.level = std::vector<double>{0, 0, 1, 1};
    o.findDust = true;
    o.healDust = true;
    o.dustSensitivity = 60;
    o.visualizeDust = true;
    o.dustTool = u"clone"_s;
    o.hover = QPointF(0.5, 0.5);
    o.cloneFrom = LaunchValues::NumberPair{0.1, 0.2};
    o.heal = {LaunchValues::NumberPair{0.3, 0.4}};
    o.selectSpot = 1;
    o.zoom = 2;
    o.exportTo = u"/e"_s;
    o.renameTo = u"R"_s;
    o.showContactSheet = true;
    o.showRename = true;
    o.showExport = true;
    o.showGroups = GroupsAction::paste;
    o.showRollDetails = true;
    o.rollColorLock = true;
    o.analyzeRoll = true;
    o.training = TrainingStart{TrainingFlow::heal, 1};
}

// The full order, and the reference for three tests: the row with every option, the table of later
// options, which must match the part from then-open up to the roll measures, and the cancelled
// run. A new step has to be entered at its exact place here.
const QStringList everyStep{
    u"window"_s,         u"add-location"_s,     u"browse"_s,          u"roll-type"_s,          u"roll-sort"_s,
    u"panels"_s,         u"show-feedback"_s,    u"sections"_s,        u"version"_s,            u"open"_s,
    u"(roll looked at)"_s, u"select"_s,         u"settle"_s,          u"then-open"_s,          u"watch"_s,
    u"wait-camera"_s,    u"self-test"_s,        u"dust-self-test"_s,  u"training-test"_s,      u"training-shots"_s,
    u"panels-test"_s,    u"pane-shots"_s,       u"auto-tone"_s,       u"bench"_s,              u"contact-sheet"_s,
    u"wait-frames"_s,    u"wait-for"_s,         u"straighten"_s,       u"demo-adjust"_s,     u"save-preset"_s,        u"flat-field"_s,
    u"lens"_s,           u"search"_s,           u"effects"_s,         u"sharpen"_s,            u"name-version"_s,
    u"select-all"_s,     u"tags"_s,             u"new-project"_s,     u"open-project"_s,       u"collection"_s,
    u"show-tagger"_s,    u"rate"_s,             u"add-rolls-under"_s, u"notes"_s,              u"tab"_s,
    u"split"_s,          u"view"_s,             u"level"_s,           u"find-dust"_s,          u"visualize-dust"_s,
    u"dust-tool"_s,      u"hover"_s,            u"clone-from"_s,      u"heal"_s,               u"select-spot"_s,
    u"zoom"_s,           u"export-to"_s,        u"rename-to"_s,       u"show-contact-sheet"_s, u"show-rename"_s,
    u"show-export"_s,    u"show-groups"_s,      u"show-roll-details"_s, u"roll-color-lock"_s,  u"analyze-roll"_s,
    u"training"_s,       u"roll measures"_s,    u"end of run"_s,      u"quit"_s,
};

// Runs the options to their end on a clock that moves a second at a time.
QStringList order(const LaunchOptions& options, bool roll) {
    // Default real time plays no part: the driver runs on a manual clock, and what comes back is
    // the list the recording steps have written.
    ManualClock clock;
    RunContext run(clock);
    RecordingSteps steps(run, roll);
    RunTask<> task = RunDriver::run(options, steps);
    bool ended = false;
    task.start([&ended] { ended = true; });
    // The longest list, everyStep, has 70 entries that take a second at most, so 200 turns are
    // ample for a run that ends at all.
    for (int second = 0; second < 200 && !ended; ++second)
        clock.advance(1000);
    // The extra entry makes a run that hangs differ from every expected list, so it fails with the
    // steps it did make on show.
    if (!ended)
        steps.made << u"(did not end)"_s;
    return steps.made;
}

}  // namespace

// Three kinds of test: the driver's order with recording steps, the plain functions that work out
// values, and quitting and the Settings picture against a recording host. Only the last kind needs
// a roll store.
class ScriptedRunOrderTest : public QObject {
    Q_OBJECT

  private slots:
    // A row holds a change to default options, whether a roll is open, and the list expected. The
    // change is a function, so a row names only the options that matter to it.
    void eachOptionSetGivesItsOrder_data() {
        QTest::addColumn<Options>("options");
        QTest::addColumn<bool>("roll");
        QTest::addColumn<QStringList>("expected");
        const Options none = [](LaunchOptions&) {};
        QTest::newRow("nothing, no roll") << none << false << opening;
        QTest::newRow("nothing, a roll: returns after the gate") << none << true << opening;
        // Without a screenshot showSettings adds no step, and the roll is looked at only after the
        // open step.
        QTest::newRow("settings without a screenshot goes on")
            << Options([](LaunchOptions& o) {
                   o.showSettings = true;
                   o.open = u"/o"_s;
               })
            << false << QStringList{u"sections"_s, u"version"_s, u"open"_s, u"(roll looked at)"_s};
        // The window is still sized first, but then the capture takes the place of everything
        // else: no sections, no version, no open, and the roll isn't even looked at.
        QTest::newRow("settings with a screenshot ends, opening nothing")
            << Options([](LaunchOptions& o) {
                   o.window = std::vector<double>{1300, 800};
                   o.showSettings = true;
                   o.screenshot = u"/s.png"_s;
                   o.open = u"/o"_s;
               })
            << true << QStringList{u"window"_s, u"settings capture"_s, u"quit"_s};
        // Select and the self-test are both given, yet neither is made: with no roll the report
        // replaces every step after the gate.
        QTest::newRow("a screenshot and no roll")
            << Options([](LaunchOptions& o) {
                   o.screenshot = u"/s.png"_s;
                   o.select = 1;
                   o.selfTest = true;
               })
            << false << (opening + QStringList{u"no roll report"_s, u"quit"_s});
        QTest::newRow("a screenshot and a roll")
            << Options([](LaunchOptions& o) { o.screenshot = u"/s.png"_s; }) << true
            << (opening + QStringList{u"settle"_s, u"roll measures"_s, u"end of run"_s, u"quit"_s});
        // An empty list of film types still counts as the option being given. The test comes
        // straight after the select and quits, so neither the training test nor the screenshot's
        // settle is reached.
        QTest::newRow("the film-type test ends before the training test")
            << Options([](LaunchOptions& o) {
                   o.select = 2;
                   o.filmTypeTest = std::vector<CorvelCore::FilmType>{};
                   o.trainingTest = true;
                   o.screenshot = u"/s.png"_s;
               })
            << true << (opening + QStringList{u"select"_s, u"film-type-test"_s, u"quit"_s});
        // Given alone the training test is a different step, made without waiting for the roll to
        // settle and followed directly by quit.
        QTest::newRow("the training test alone ends")
            << Options([](LaunchOptions& o) { o.trainingTest = true; }) << true
            << (opening + QStringList{u"training-test alone"_s, u"quit"_s});
        // Any step that belongs after the settle moves the training test there too, to its place
        // between the dust self-test and the training shots.
        QTest::newRow("the training test with a screenshot runs late and goes on")
            << Options([](LaunchOptions& o) {
                   o.trainingTest = true;
                   o.trainingShots = u"/t"_s;
                   o.selfTest = true;
                   o.dustSelfTest = true;
                   o.screenshot = u"/s.png"_s;
               })
            << true
            << (opening + QStringList{u"settle"_s, u"self-test"_s, u"dust-self-test"_s, u"training-test"_s,
                                      u"training-shots"_s, u"roll measures"_s, u"end of run"_s, u"quit"_s});
        // There is no quit in the list: the run returns and the application stays open with the
        // set-up applied. The showSettings option doesn't change that without a screenshot.
        QTest::newRow("only set-up without a screenshot: returns after the select")
            << Options([](LaunchOptions& o) {
                   o.window = std::vector<double>{1300, 800};
                   o.panels = std::vector<double>{200, 300, 0, 1, 1};
                   o.select = 1;
                   o.showSettings = true;
               })
            << true
            << QStringList{u"window"_s, u"panels"_s, u"sections"_s, u"version"_s, u"(roll looked at)"_s,
                           u"select"_s};
        // A single later step is enough to bring in the settle, the roll measures and the end of
        // the run, just as a screenshot does.
        QTest::newRow("later steps without a screenshot are made, then the run ends")
            << Options([](LaunchOptions& o) {
                   o.select = 1;
                   o.thenOpen = {u"/a"_s};
                   o.exportTo = u"/e"_s;
                   o.selectAll = true;
               })
            << true
            << (opening + QStringList{u"select"_s, u"settle"_s, u"then-open"_s, u"select-all"_s, u"export-to"_s,
                                      u"roll measures"_s, u"end of run"_s, u"quit"_s});
        QTest::newRow("the training test with a later step runs late, without a screenshot")
            << Options([](LaunchOptions& o) {
                   o.trainingTest = true;
                   o.bench = true;
               })
            << true
            << (opening + QStringList{u"settle"_s, u"training-test"_s, u"bench"_s, u"roll measures"_s,
                                      u"end of run"_s, u"quit"_s});
        // Both tests sit behind the look at the roll, so without one they turn into the report and
        // a quit rather than being passed over in silence.
        QTest::newRow("the roll steps need a roll: the no-roll report ends the run")
            << Options([](LaunchOptions& o) {
                   o.select = 1;
                   o.filmTypeTest = std::vector<CorvelCore::FilmType>{};
                   o.trainingTest = true;
               })
            << false << (opening + QStringList{u"no roll report"_s, u"quit"_s});
        QTest::newRow("a later step with no roll: the no-roll report ends the run")
            << Options([](LaunchOptions& o) { o.bench = true; }) << false
            << (opening + QStringList{u"no roll report"_s, u"quit"_s});
        // A select is not reason enough for the no-roll report: it is dropped, and the run returns
        // without quitting.
        QTest::newRow("only set-up and no roll: returns")
            << Options([](LaunchOptions& o) {
                   o.select = 1;
                   o.showSettings = true;
               })
            << false << opening;
        // Neither option of a pair shuts out the other; panels-test goes before pane-shots and
        // bench before contact-sheet.
        QTest::newRow("the harness pairs both run")
            << Options([](LaunchOptions& o) {
                   o.panelsTest = true;
                   o.paneShots = u"/p"_s;
                   o.bench = true;
                   o.contactSheet = u"/c.pdf"_s;
                   o.screenshot = u"/s.png"_s;
               })
            << true
            << (opening + QStringList{u"settle"_s, u"panels-test"_s, u"pane-shots"_s, u"bench"_s, u"contact-sheet"_s,
                                      u"roll measures"_s, u"end of run"_s, u"quit"_s});
        // A stroke leads to the same heal step as single points do, even when no points are given.
        QTest::newRow("a brushed stroke alone heals") << Options([](LaunchOptions& o) {
            o.healStroke = {QPointF(0.1, 0.1), QPointF(0.2, 0.2)};
            o.screenshot = u"/s.png"_s;
        }) << true << (opening + QStringList{u"settle"_s, u"heal"_s, u"roll measures"_s, u"end of run"_s, u"quit"_s});
        QTest::newRow("every option") << Options(everything) << true << everyStep;
    }
    void eachOptionSetGivesItsOrder() {
        QFETCH(Options, options);
        QFETCH(bool, roll);
        QFETCH(QStringList, expected);
        // Fresh options for each row, so nothing set by one row carries over to the next.
        LaunchOptions launch;
        options(launch);
        QCOMPARE(order(launch, roll), expected);
    }

    // Every option of a later step, given alone without a screenshot, is
    // made and the run ends by itself (the lesson check alone runs early and
    // ends it); with no roll open the no-roll report ends it.
    void eachLaterOptionAloneEndsTheRun_data() {
        // These rows go through the parser as words of a command line, so they also check that
        // each option is read under its name. The name serves twice: with two dashes as the
        // argument, and bare as the step expected.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("step");
        const QList<std::pair<QString, QStringList>> alone{
            {u"then-open"_s, {u"/a"_s}},        {u"watch"_s, {u"/w"_s}},
            {u"wait-camera"_s, {u"5"_s}},       {u"self-test"_s, {u"1"_s}},
            {u"dust-self-test"_s, {u"1"_s}},    {u"training-test"_s, {u"1"_s}},
            {u"training-shots"_s, {u"/t"_s}},   {u"panels-test"_s, {u"1"_s}},
            {u"pane-shots"_s, {u"/p"_s}},       {u"auto-tone"_s, {u"1"_s}},
            {u"bench"_s, {u"1"_s}},             {u"contact-sheet"_s, {u"/c.jpg"_s}},
            {u"wait-frames"_s, {u"3"_s}},       {u"wait-for"_s, {u"/q"_s}},
            {u"straighten"_s, {u"1.5"_s}},
            {u"demo-adjust"_s, {u"1"_s}},       {u"save-preset"_s, {u"P"_s}},
            {u"flat-field"_s, {u"/f.tif"_s}},   {u"lens"_s, {u"1,2,3,4"_s}},
            {u"search"_s, {u"x"_s}},            {u"effects"_s, {u"1,2"_s}},
            {u"sharpen"_s, {u"0.5"_s}},         {u"name-version"_s, {u"N"_s}},
            {u"select-all"_s, {u"1"_s}},        {u"tags"_s, {u"a,b"_s}},
            {u"new-project"_s, {u"P"_s}},       {u"open-project"_s, {u"P"_s}},
            {u"collection"_s, {u"library.all"_s}}, {u"show-tagger"_s, {u"1"_s}},
            {u"rate"_s, {u"3"_s}},              {u"add-rolls-under"_s, {u"/r"_s}},
            {u"notes"_s, {u"n"_s}},             {u"tab"_s, {u"info"_s}},
            {u"split"_s, {u"0.3"_s}},           {u"view"_s, {u"split"_s}},
            {u"level"_s, {u"0,0,1,1"_s}},       {u"find-dust"_s, {u"1"_s}},
            {u"visualize-dust"_s, {u"1"_s}},    {u"dust-tool"_s, {u"clone"_s}},
            {u"hover"_s, {u"0.5,0.5"_s}},       {u"clone-from"_s, {u"0.1,0.2"_s}},
            {u"heal"_s, {u"0.3,0.4"_s}},        {u"select-spot"_s, {u"1"_s}},
            {u"zoom"_s, {u"2"_s}},              {u"export-to"_s, {u"/e"_s}},
            {u"rename-to"_s, {u"R"_s}},         {u"show-contact-sheet"_s, {u"1"_s}},
            {u"show-rename"_s, {u"1"_s}},       {u"show-export"_s, {u"1"_s}},
            {u"show-groups"_s, {u"paste"_s}},   {u"show-roll-details"_s, {u"1"_s}},
            {u"roll-color-lock"_s, {u"on"_s}},  {u"analyze-roll"_s, {u"1"_s}},
            {u"training"_s, {u"heal"_s}},
        };
        // The table holds every later step.
        const qsizetype first = everyStep.indexOf(u"then-open"_s);
        QStringList names;
        for (const auto& [name, word] : alone)
            names << name;
        // Compares the order as well as the names with the stretch of everyStep from then-open up
        // to, but not including, the roll measures. A later step added there without a row here
        // fails at once.
        QCOMPARE(names, everyStep.mid(first, everyStep.indexOf(u"roll measures"_s) - first));
        for (const auto& [name, word] : alone)
            QTest::newRow(qPrintable(name)) << (QStringList{u"--"_s + name} + word) << name;
        // Kept out of the table because its option and its step have different names: heal-stroke
        // is given and heal is made.
        QTest::newRow("heal-stroke") << QStringList{u"--heal-stroke"_s, u"0.1,0.1;0.2,0.2"_s} << u"heal"_s;
    }
    void eachLaterOptionAloneEndsTheRun() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, step);
        const LaunchOptions alone = developerOptions(arguments);
        QStringList expected = opening;
        if (step == u"training-test"_s)
            expected << u"training-test alone"_s << u"quit"_s;
        else
            expected << u"settle"_s << step << u"roll measures"_s << u"end of run"_s << u"quit"_s;
        QCOMPARE(order(alone, true), expected);
        // The same options without a roll: whatever the step, the list is the opening, the report
        // and the quit.
        QCOMPARE(order(alone, false), opening + QStringList({u"no roll report"_s, u"quit"_s}));
    }

    void aCancelledRunMakesEveryRemainingStepAtOnce() {
        LaunchOptions launch;
        everything(launch);
        ManualClock clock;
        RunContext run(clock);
        RecordingSteps steps(run, true);
        RunTask<> task = RunDriver::run(launch, steps);
        bool ended = false;
        task.start([&ended] { ended = true; });
        // The steps start at 0, 1, 2, 3 and 4 s, so 4.5 s stops in the middle of the fifth,
        // roll-sort. That is why the first five names are expected.
        clock.advance(4500);
        QCOMPARE(steps.made, everyStep.mid(0, 5));
        run.cancel();
        // The sleep under way ends on the clock's next turn, every later one
        // at once.
        clock.advance(0);
        QVERIFY(ended);
        // Cancelling skips no step: the list is complete and in order. It only takes away the
        // waiting, so the quit at the end is still reached.
        QCOMPARE(steps.made, everyStep);
        // The clock stands where it stood at the cancel, so the 65 entries that followed took no
        // run time at all.
        QCOMPARE(clock.now(), 4500ms);
    }

    void aRunCancelledBeforeItStartsEndsAtOnce() {
        LaunchOptions launch;
        launch.screenshot = u"/s.png"_s;
        ManualClock clock;
        RunContext run(clock);
        run.cancel();
        RecordingSteps steps(run, false);
        RunTask<> task = RunDriver::run(launch, steps);
        bool ended = false;
        task.start([&ended] { ended = true; });
        // The clock isn't moved even by 0 here, since no sleep was under way when the run was
        // cancelled; the whole run has to pass inside start.
        QVERIFY(ended);
        QCOMPARE(steps.made, opening + QStringList({u"no roll report"_s, u"quit"_s}));
    }

    // For a roll of three frames the valid numbers are 1 to 3, giving indexes 0 to 2. In these
    // rows -1 stands for no index.
    void selectNamesAFrameOfTheRoll_data() {
        QTest::addColumn<qint64>("select");
        QTest::addColumn<int>("index");
        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        QTest::newRow("first") << qint64(1) << 0;
        QTest::newRow("last") << qint64(3) << 2;
        QTest::newRow("0") << qint64(0) << -1;
        QTest::newRow("negative") << qint64(-1) << -1;
        QTest::newRow("too large") << qint64(4) << -1;
        // This is 2^32 + 1, which would turn into 1, and so into the first frame, if it were
        // narrowed to 32 bits before the check.
        QTest::newRow("past an int") << qint64(4294967297) << -1;
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << -1;
        // Subtracting 1 from this value would overflow a signed 64-bit number, so the lower bound
        // has to be tested first.
        QTest::newRow("smallest") << lowest << -1;
    }
    void selectNamesAFrameOfTheRoll() {
        QFETCH(qint64, select);
        QFETCH(int, index);
        const std::optional<int> found = RunValues::frameIndex(select, 3);
        QCOMPARE(found.value_or(-1), index);
        // No option given and a number outside the roll both come back as no index, so the caller
        // has one case to handle.
        QVERIFY(!RunValues::frameIndex(std::nullopt, 3));
    }

    // Roll types must match exactly: another case or a trailing space gives no value.
    void theSidebarOptionsPickTheirValues() {
        using CorvelCore::FilmType;
        QCOMPARE(RunValues::rollType(u"color"_s), std::optional(FilmType::colorNegative));
        QCOMPARE(RunValues::rollType(u"bw"_s), std::optional(FilmType::blackAndWhite));
        QCOMPARE(RunValues::rollType(u"slide"_s), std::optional(FilmType::slide));
        for (const QString& other : {u"BW"_s, u"positive"_s, u""_s, u"color "_s})
            QVERIFY(!RunValues::rollType(other));
        // Sort names are matched more loosely: case is ignored and the start of a name is enough,
        // so d gives the date and film gives Film Stock. A word that runs past the name, such as
        // date2, doesn't match. Anything unmatched, the empty text included, gives the recent
        // order.
        const QList<std::pair<QString, RollSort>> sorts{
            {u"name"_s, RollSort::name},     {u"film"_s, RollSort::stock},   {u"Film"_s, RollSort::stock},
            {u"d"_s, RollSort::date},        {u""_s, RollSort::recent},      {u"x"_s, RollSort::recent},
            {u"recently"_s, RollSort::recent}, {u"date2"_s, RollSort::recent}, {u"FILM STOCK"_s, RollSort::stock},
        };
        for (const auto& [text, sort] : sorts)
            QVERIFY2(RunValues::rollSort(text) == sort, qPrintable(text));
    }

    // Widths are held to the range given, here 180 to 400, so 20 becomes 180 and 1e9 becomes 400.
    // A number that isn't finite gives no value, which lets the caller leave the panel alone.
    void panelAndWindowNumbersAreKeptSane() {
        const std::pair<double, double> range{180, 400};
        QCOMPARE(RunValues::panelWidth(200, range), std::optional(200.0));
        QCOMPARE(RunValues::panelWidth(20, range), std::optional(180.0));
        QCOMPARE(RunValues::panelWidth(1e9, range), std::optional(400.0));
        QVERIFY(!RunValues::panelWidth(std::nan(""), range));
        QVERIFY(!RunValues::panelWidth(-INFINITY, range));
        QCOMPARE(RunValues::panelShown(0), std::optional(false));
        // Anything but zero means shown. The fraction matters: converted to a whole number first,
        // -0.5 would become 0 and hide the panel.
        QCOMPARE(RunValues::panelShown(-0.5), std::optional(true));
        QVERIFY(!RunValues::panelShown(std::nan("")));

        const QSize minimum(1200, 760), screen(1920, 1200);
        QCOMPARE(RunValues::windowSize(1300, 800, minimum, screen), std::optional(QSize(1300, 800)));
        QCOMPARE(RunValues::windowSize(100, 100, minimum, screen), std::optional(QSize(1200, 760)));
        // 1e12 doesn't fit an int, so the limit has to be applied while the number is still a
        // double.
        QCOMPARE(RunValues::windowSize(1e12, 1e12, minimum, screen), std::optional(QSize(1920, 1200)));
        // Where the screen is smaller than the window's minimum the minimum wins: 1500 by 900 on a
        // 1024 by 700 screen gives 1200 by 760.
        QCOMPARE(RunValues::windowSize(1500, 900, minimum, QSize(1024, 700)), std::optional(QSize(1200, 760)));
        // One number that isn't finite drops the whole size; the other side is not applied on its
        // own.
        QVERIFY(!RunValues::windowSize(std::nan(""), 800, minimum, screen));
        QVERIFY(!RunValues::windowSize(1300, INFINITY, minimum, screen));
    }

    void linesStayOneLine() {
        // Sizes are printed with one decimal even when whole, so 650 reads 650.0 beside 420.5.
        QCOMPARE(RunValues::settingsLine({u"dark"_s, QSizeF(650, 420.5)}),
                 u"SETTINGS appearance dark size (650.0, 420.5)"_s);
        // Line breaks, tabs and the escape character become visible codes, and so does U+2028,
        // which some readers treat as a line end. The ordinary accented letter passes through
        // unchanged.
        QCOMPARE(ReportLines::oneLine(u"a\nb\tc\r\u001b[2J\u2028d é"_s), u"a\\nb\\tc\\r\\x1b[2J\\u2028d é"_s);
    }

    // Quitting with nothing open prints and tells nothing, waits 0.3 s, then
    // closes in order; a main window that refuses keeps the application.
    void quittingWaitsThenClosesInOrder_data() {
        QTest::addColumn<bool>("refuses");
        QTest::newRow("the windows close") << false;
        QTest::newRow("the main window refuses") << true;
    }
    void quittingWaitsThenClosesInOrder() {
        QFETCH(bool, refuses);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        RunOrderHost host;
        host.mainRefuses = refuses;
        ManualClock clock;
        RunContext run(clock);
        ReportLines::Capture capture;
        // The spies show that clearing sheets and a report that aren't there sends no change
        // signals.
        QSignalSpy sheets(&store, &RollStore::showExportChanged);
        QSignalSpy report(&store, &RollStore::exportReportChanged);
        RunTask<> task = RunEnd::quit(run, store, host, 0);
        bool ended = false;
        task.start([&ended] { ended = true; });
        // Stopping 1 ms short and then going on by 1 ms fixes the wait at exactly 300 ms; nothing
        // may be asked of the host before that.
        clock.advance(299);
        QVERIFY(host.asked.isEmpty());
        QVERIFY(!ended);
        clock.advance(1);
        QVERIFY(ended);
        QStringList expected{u"close sheets"_s, u"close modal"_s, u"close windows"_s};
        // The application is told to quit only once the windows have closed. If the main window
        // refuses, the task still ends, but the quit request is left out.
        if (!refuses)
            expected << u"quit 0"_s;
        QCOMPARE(host.asked, expected);
        QVERIFY(capture.lines().isEmpty());
        QCOMPARE(sheets.size(), 0);
        QCOMPARE(report.size(), 0);
    }

    // The Settings picture through a recording host: the line and the
    // picture, or, with no Settings window, a note and status 1.
    void theSettingsPictureEndsTheRun_data() {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("status");
        const QStringList line{u"SETTINGS appearance dark size (650.0, 420.0)"_s};
        QTest::newRow("shown and written") << true << true << line << 0 << 0;
        // The line is expected although the picture fails, so it doesn't depend on the picture
        // being written. The failure adds one note and makes the status 1.
        QTest::newRow("picture not written") << true << false << line << 1 << 1;
        // With no window found the picture is never asked for, so the written column has no effect
        // in this row.
        QTest::newRow("no window") << false << true << QStringList() << 1 << 1;
    }
    void theSettingsPictureEndsTheRun() {
        QFETCH(bool, opens);
        QFETCH(bool, written);
        QFETCH(QStringList, lines);
        QFETCH(int, notes);
        QFETCH(int, status);
        StoreFixture fixture;
        QTemporaryDir dir;
        // Declared after the temporary folder and therefore destroyed before it, so the settings
        // can still write their file while the folder exists.
        QSettings defaults(dir.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        LayoutStore layout(defaults, {}, fixture.dialogs);
        FolderBrowser browser;
        RunOrderHost host;
        host.settingsOpens = opens;
        host.picturesWritten = written;
        LaunchOptions launch;
        launch.showSettings = true;
        launch.screenshot = u"/s.png"_s;
        // A roll that really exists is named here, so that the empty store at the end proves the
        // open step was left out, not that it failed.
        launch.open = fixture.makeRoll(u"roll"_s, {u"a.tif"_s});
        ManualClock runClock;
        RunContext run(runClock);
        ReportLines::Capture capture;
        RunTask<> task = launch.run(run, host, fixture.store(), layout, browser);
        bool ended = false;
        task.start([&ended] { ended = true; });
        // For the first 1499 ms only the opening has been asked for, which gives the window time
        // to appear before it is looked for. The next advance is long enough to cover the rest,
        // including the wait in quitting.
        runClock.advance(1499);
        QCOMPARE(host.asked, QStringList{u"open settings"_s});
        runClock.advance(5000);
        QVERIFY(ended);
        QCOMPARE(capture.lines(), lines);
        QCOMPARE(capture.notes().size(), notes);
        QStringList expected{u"open settings"_s, u"find settings"_s};
        // Raising the window and taking its picture need a window that was found. Closing and
        // quitting follow in either case, with the status carrying the outcome.
        if (opens)
            expected << u"raise settings"_s << u"settings picture /s.png"_s;
        expected << u"close sheets"_s << u"close modal"_s << u"close windows"_s << u"quit %1"_s.arg(status);
        QCOMPARE(host.asked, expected);
        QVERIFY(!fixture.store().roll());
    }
};

#include "support/TestMain.h"
// The class carries Q_OBJECT inside a source file, so its generated moc code is included below it,
// where the class is already defined.
TEST_MAIN(ScriptedRunOrderTest)
#include "ScriptedRunOrderTest.moc"
