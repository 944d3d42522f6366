// The scripted run's notes, tab, level and dust steps over a real store and
// a roll of tiny scans, and the report lines and value rules of the
// roll-list, level, dust and spot steps.
#include <cmath>
#include <limits>
#include <numbers>

#include <QDir>
#include <QKeyEvent>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "EditingSetup.h"
#include "app/document/Roll.h"
#include "app/document/RollDate.h"
#include "app/scripted/CNumbers.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/RollListTiming.h"
#include "app/scripted/RunDriver.h"
#include "app/scripted/ViewerRunSteps.h"
#include "app/scripted/ViewerStepLines.h"
#include "app/services/FolderBrowser.h"
#include "app/viewer/DustKeys.h"
#include "app/widgets/LayoutStore.h"

#include "ScriptedRig.h"

using namespace Qt::StringLiterals;

namespace {

// The viewer's steps of a run over the setup's store and clock.
struct ViewerRun {
    // Held by reference, so the fixture has to outlive the run. The members below are built in
    // order of declaration: the folder before the settings file in it, the settings before the
    // layout, and `steps` last because it is given all the others.
    StoreFixture& fixture;
    LaunchOptions launch;
    QTemporaryDir dir;
    // The settings go to a file in the temporary folder, so a test neither reads nor changes those
    // of the user.
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    FolderBrowser browser;
    NoWindows host;
    RunContext run{fixture.clock};
    ViewerRunSteps steps{StoreRunSteps::Parts{run, launch, fixture.store(), layout, browser, host},
                         [](const QString&) {}};

    ViewerRun(StoreFixture& shared, const QStringList& arguments)
        : fixture(shared), launch(developerOptions(arguments)) {}
    ViewerRun(EditingSetup& setup, const QStringList& arguments) : ViewerRun(setup.fixture, arguments) {}

    // Performs each given step in the run's order, letting the store's work
    // and the waits end; the lines printed, or "unfinished" when a step did
    // not end within a minute of the clock.
    QStringList perform(std::initializer_list<Step> order) {
        // Steps the launch options do not ask for are skipped, so one order serves tests with
        // different arguments. An unfinished step discards the lines captured so far and returns
        // the one word instead.
        ReportLines::Capture capture;
        for (const Step step : order) {
            if (!RunDriver::given(step, launch))
                continue;
            RunTask<> task = steps.perform(step);
            bool ended = false;
            task.start([&ended] { ended = true; });
            for (int i = 0; i < 240 && !ended; ++i) {
                // Background work is finished before the manual clock moves. Otherwise a wait
                // could run out while a real job is still busy, and the result would depend on the
                // speed of the machine. 240 rounds of 250 ms make the minute.
                fixture.jobs.waitForIdle();
                fixture.clock.advance(250);
            }
            if (!ended)
                return {u"unfinished"_s};
        }
        return capture.lines();
    }
};

// The tab stands before the dust search, so the heal tab is already open when the marks are looked
// for. Selecting a spot is not in the list; its test names that step itself.
constexpr std::initializer_list<Step> viewerOrder{Step::notes, Step::tab, Step::split, Step::view, Step::level,
                                                  Step::findDust};

// The level rule for a horizon or a vertical on an unmirrored frame: the
// picture turns against the line's angle.
float levelled(double x1, double y1, double x2, double y2) {
    double angle = std::atan2(y2 - y1, x2 - x1) * 180 / std::numbers::pi;
    if (angle > 90)
        angle -= 180;
    else if (angle <= -90)
        angle += 180;
    const double correction = std::abs(angle) <= 45 ? angle : (angle > 0 ? angle - 90 : angle + 90);
    return static_cast<float>(-correction);
}

// Places the specks in a row, 0.1 apart: four of them lie at x = 0.1, 0.2, 0.3 and 0.4. They share
// one mask, so only their positions tell them apart.
std::vector<CorvelCore::DustCandidate> specks(int count) {
    std::vector<CorvelCore::DustCandidate> found;
    for (int i = 0; i < count; ++i)
        found.push_back(CorvelCore::DustCandidate{0.1f + 0.1f * static_cast<float>(i), 0.5f, 0.01f, 1.5f,
                                                  CorvelCore::SpotMask{0.1f, 0.49f, 0.12f, 0.51f, 2, 2, "f0"}});
    return found;
}

}  // namespace

class ScriptedLevelTest : public QObject {
    Q_OBJECT

  private slots:
    // A failure here makes QTest skip all the tests of the class, which is wanted, since the notes
    // test reads back from the catalogue.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void theLevelLineStraightens_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<float>("before");
        QTest::addColumn<float>("after");
        QTest::newRow("horizon") << u"100,200,700,170"_s << 0.0f << levelled(100, 200, 700, 170);
        QTest::newRow("vertical") << u"300,40,320,640"_s << 0.0f << levelled(300, 40, 320, 640);
        // The correction is added to the present angle: the line lies at 2.86 degrees, so 1.5 -
        // 2.86 gives about -1.36.
        QTest::newRow("added to what was there") << u"100,200,700,230"_s << 1.5f
                                                 << 1.5f + levelled(100, 200, 700, 230);
        // Two points less than 3 pixels apart give no usable angle. The straightening stays as it
        // was, but the report line is printed all the same.
        QTest::newRow("short line") << u"10,10,12,12"_s << 1.5f << 1.5f;
        // The line asks for about 44.7 degrees on top of 44, some 88.7 in all, and the result
        // stops at the limit of 45.
        QTest::newRow("clamped") << u"0,0,100,-99"_s << 44.0f << 45.0f;
    }

    void theLevelLineStraightens() {
        QFETCH(QString, line);
        QFETCH(float, before);
        QFETCH(float, after);
        EditingSetup setup(1);
        setup.store.setStraighten(before);
        ViewerRun run(setup, {u"--level"_s, line});
        // The text has to match to the last digit, so the expected value is worked out in float
        // like the setting itself. The comparison of the two floats after it is QTest's fuzzy one.
        QCOMPARE(run.perform(viewerOrder), QStringList{u"LEVEL straighten = "_s + CNumbers::shortest(after)});
        QCOMPARE(setup.store.frame()->settings().straighten, after);
        QVERIFY(!setup.store.levelTool());
    }

    void aLevelLineWithoutFrameOrNumbers() {
        EditingSetup setup(1);
        {
            ViewerRun run(setup, {u"--level"_s, u"0,0,100,nan"_s});
            // The option is accepted with a nan in it; it is the step that drops the line,
            // printing nothing and leaving the frame untouched.
            QVERIFY(run.launch.level.has_value());
            QCOMPARE(run.perform(viewerOrder), QStringList());
            QCOMPARE(setup.store.frame()->settings().straighten, 0.0f);
        }
        StoreFixture empty;
        QVERIFY(!empty.store().frame());
        // With no frame there is no angle to tell, so the level line reads nan. The notes have
        // nowhere to go and add no line.
        ViewerRun run(empty, {u"--level"_s, u"0,0,100,10"_s, u"--notes"_s, u"x"_s});
        QCOMPARE(run.perform(viewerOrder), QStringList{u"LEVEL straighten = nan"_s});
    }

    // The notes are in the catalogue at once, without the clock moving on.
    void notesReachTheCatalogueAtOnce() {
        EditingSetup setup(2);
        ViewerRun run(setup, {u"--notes"_s, u"x"_s});
        QCOMPARE(run.perform({Step::notes}), QStringList());
        // Checks the stored copy and the frame in memory apart, since a frame can show notes that
        // have not been written yet.
        QCOMPARE(setup.stored(0).notes, std::optional<std::string>("x"));
        QCOMPARE(setup.frame(0)->notes(), u"x"_s);
    }

    // The crop tab turns crop mode on; the level tool ends with any other tab.
    void theTabAndItsSettle() {
        EditingSetup setup(1);
        // Switched on beforehand, so that the check below proves the heal tab ended it.
        setup.store.setLevelTool(true);
        ViewerRun run(setup, {u"--tab"_s, u"heal"_s, u"--split"_s, u"0.25"_s});
        QCOMPARE(run.perform(viewerOrder), QStringList());
        QCOMPARE(setup.store.inspectorTab(), 3);
        QVERIFY(setup.store.dustMode());
        QVERIFY(!setup.store.levelTool());
        QCOMPARE(setup.store.split(), 0.25);
    }

    // Finding again is offered when there are marks and the sensitivity lies at least 0.5 from 50,
    // the value it starts with. So 50.5 and 49.5 count and 50.4 does not; without marks even 80
    // offers nothing.
    void findAgainIsOffered_data() {
        QTest::addColumn<int>("marks");
        QTest::addColumn<QString>("sensitivity");
        QTest::addColumn<QString>("line");
        QTest::newRow("equal") << 3 << u"50"_s << u"DUST Sensitivity 50.0: Find Again not offered"_s;
        QTest::newRow("half above") << 3 << u"50.5"_s << u"DUST Sensitivity 50.5: Find Again offered"_s;
        QTest::newRow("half below") << 3 << u"49.5"_s << u"DUST Sensitivity 49.5: Find Again offered"_s;
        QTest::newRow("less than half") << 3 << u"50.4"_s << u"DUST Sensitivity 50.4: Find Again not offered"_s;
        QTest::newRow("no marks") << 0 << u"80"_s << u"DUST Sensitivity 80.0: Find Again not offered"_s;
    }

    void findAgainIsOffered() {
        QFETCH(int, marks);
        QFETCH(QString, sensitivity);
        QFETCH(QString, line);
        EditingSetup setup(1);
        // The engine must be given its specks before the run, because the search of the run
        // returns what is set here for this file.
        setup.fixture.engine.setDust(setup.frame(0)->file(), specks(marks));
        ViewerRun run(setup, {u"--tab"_s, u"heal"_s, u"--find-dust"_s, u"1"_s, u"--dust-sensitivity"_s, sensitivity});
        QCOMPARE(run.perform(viewerOrder), (QStringList{u"DUST %1 marked"_s.arg(marks), line}));
        QCOMPARE(setup.store.dustCandidates().size(), std::size_t(marks));
    }

    void healingEveryMark() {
        EditingSetup setup(1);
        setup.fixture.engine.setDust(setup.frame(0)->file(), specks(4));
        ViewerRun run(setup, {u"--tab"_s, u"heal"_s, u"--find-dust"_s, u"1"_s, u"--dust-sensitivity"_s, u"nan"_s,
                              u"--heal-dust"_s, u"1"_s});
        // Healing belongs to the dust step, so it needs no entry of its own in the order. The nan
        // sensitivity is passed over: it prints no line and leaves the value at 50.
        QCOMPARE(run.perform(viewerOrder),
                 (QStringList{u"DUST 4 marked"_s, u"DUST healed 4: 4 filled, 4 with outlines"_s}));
        QVERIFY(setup.store.dustCandidates().empty());
        QCOMPARE(setup.store.dustSensitivity(), 50.0f);
        QCOMPARE(setup.store.frame()->settings().spots.size(), std::size_t(4));
    }

    // A spot number beyond the frame's spots is stored as given, and
    // selects none: Delete and Escape are not taken for it.
    void aSelectedSpotTheFrameLacksSelectsNone() {
        EditingSetup setup(1);
        // The heal tab stays open throughout, so the refusals below come from the missing spot
        // alone and not from the tab.
        setup.store.setInspectorTab(3);
        const DustKeys keys(setup.store);
        const QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        ViewerRun run(setup, {u"--select-spot"_s, u"99"_s});
        QCOMPARE(run.perform({Step::selectSpot}), QStringList());
        QCOMPARE(setup.store.selectedSpot(), std::optional(98));
        QVERIFY(!keys.wants(erase));
        QVERIFY(!keys.wants(escape));
        setup.store.update([](CorvelCore::ConversionSettings& settings) {
            settings.spots.push_back(CorvelCore::Spot{.x = 0.5f, .y = 0.5f, .radius = 0.01f, .source = std::nullopt});
        });
        // The index 98 is still out of range with one spot on the frame, so the selection has to
        // be set anew before the keys are taken.
        setup.store.setSelectedSpot(0);
        QVERIFY(keys.wants(erase));
        QVERIFY(keys.wants(escape));
    }

    void theRollLine_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<RollDate>>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dated") << u"/r/2019-07 Trip"_s << std::optional<QString>()
                               << std::optional(RollDate{2019, 7, true})
                               << u"ROLL 2019-07 Trip | in Holiday |"_s;
        QTest::newRow("undated") << u"/r/Plain"_s << std::optional<QString>() << std::optional<RollDate>()
                                 << u"ROLL Plain | - |"_s;
        // A custom title takes the place of the folder name, and its line break is written as \n
        // so the roll stays on one line.
        QTest::newRow("a title with a line break") << u"/r/x"_s << std::optional<QString>(u"a\nb"_s)
                                                   << std::optional(RollDate{2001, std::nullopt, false})
                                                   << u"ROLL a\\nb | - |"_s;
    }

    void theRollLine() {
        QFETCH(QString, folder);
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<RollDate>, date);
        QFETCH(QString, expected);
        Roll roll(folder);
        roll.setCustomTitle(title);
        roll.setDate(date);
        // Places are looked up by the full folder path; a roll that is not in the table shows a
        // dash.
        const QHash<QString, QString> places{{u"/r/2019-07 Trip"_s, u"in Holiday"_s}};
        const QString line = ViewerStepLines::rollLine(roll, places);
        QVERIFY2(line.startsWith(expected), qPrintable(line));
        // The date is cut from the end of the line and compared by itself, as the parts between it
        // and the expected beginning are not checked here.
        const QString datePart = line.mid(line.lastIndexOf(u" | date "_s));
        // The first figure needs a month, so a roll with only a year reads "none" there and shows
        // the year just in the brackets.
        if (!date)
            QCOMPARE(datePart, u" | date none (none)"_s);
        else if (date->month)
            QCOMPARE(datePart, u" | date 2019-07 (Jul 2019)"_s);
        else
            QCOMPARE(datePart, u" | date none (2001)"_s);
    }

    void theOtherLinesAndValues() {
        QCOMPARE(ViewerStepLines::addedLine(0, 3, u"No new roll\tfolders"_s),
                 u"ADDED 0 rolls; rolls 3; notice: No new roll\\tfolders"_s);
        QCOMPARE(ViewerStepLines::addedLine(2, 2, std::nullopt), u"ADDED 2 rolls; rolls 2; notice: none"_s);
        QCOMPARE(ViewerStepLines::levelLine(-2.5f), u"LEVEL straighten = -2.5"_s);
        QCOMPARE(ViewerStepLines::levelLine(0.0f), u"LEVEL straighten = 0.0"_s);
        // The times differ from run to run, so only the form of the line is checked: two decimals
        // for each figure and the count of 50 runs.
        QVERIFY(QRegularExpression(u"^ROLL LIST 2 rolls, a redraw: rolls shown \\+ places \\d+\\.\\d\\d ms \\(min "
                                   "\\d+\\.\\d\\d, max \\d+\\.\\d\\d\\); every row's two lines .+; 50 runs$"_s)
                    .match(ViewerStepLines::rollListLine(2, RollListTiming::average([] {}),
                                                         RollListTiming::average([] {})))
                    .hasMatch());
        QCOMPARE(ViewerStepLines::spotIndex(1), std::optional(0));
        QCOMPARE(ViewerStepLines::spotIndex(99), std::optional(98));
        // Numbers count from 1 and indexes from 0. Subtracting 1 from the smallest 64-bit number
        // would overflow, and 2 to the power of 40 does not fit an int, so both give no index.
        QCOMPARE(ViewerStepLines::spotIndex(std::numeric_limits<std::int64_t>::min()), std::optional<int>());
        QCOMPARE(ViewerStepLines::spotIndex(std::int64_t(1) << 40), std::optional<int>());
        QCOMPARE(ViewerStepLines::zoomFactor(2), std::optional(2.0));
        // Usable factors are held between 0.01 and 64. Zero, negative, nan and infinite values are
        // ignored instead, so infinity does not become 64.
        QCOMPARE(ViewerStepLines::zoomFactor(1e9), std::optional(64.0));
        QCOMPARE(ViewerStepLines::zoomFactor(1e-9), std::optional(0.01));
        for (const double ignored : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
            QCOMPARE(ViewerStepLines::zoomFactor(ignored), std::optional<double>());
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedLevelTest)
#include "ScriptedLevelTest.moc"
