// The measuring steps of a scripted run in-process: the harness entries in
// their order with the run's values, the two harnesses that end the run, the
// auto-tone line after its wait and before the benchmark, the lines of the
// camera and of auto tone (also under a decimal-comma locale), the camera
// wait's limits, the then-open verdicts, the wait for a cue file, and when
// the wait for frames is satisfied.
#include <chrono>
#include <clocale>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/editing/EditingSetup.h"
#include "app/scripted/Harnesses.h"
#include "app/scripted/MeasureLines.h"
#include "app/scripted/MeasureRunSteps.h"
#include "app/scripted/ReportLines.h"
#include "app/services/FolderBrowser.h"
#include "app/widgets/LayoutStore.h"
#include "support/ManualClock.h"

#include "ScriptedRig.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The line is taken by value so that the coroutine keeps its own copy. The callers pass
// temporaries such as a tag joined to a folder, and a reference to one would dangle if the body
// ran after that expression had ended.
RunTask<> say(QString line) {
    ReportLines::print(line);
    co_return;
}

// Every entry prints its tag and what it was given; `times` keeps when on
// the run's clock each one started.
Harnesses sayingHarnesses(std::map<QString, Clock::Duration>& times) {
    // Entries that get a folder or a mode put it into their line, so a test can check the values
    // handed over as well as the order.
    Harnesses h;
    // Holds `times` by reference, so the map must outlive both the harnesses and the run. The
    // entries call it before they make their coroutine, so it keeps the time of the call. A second
    // call under one tag would replace the first time.
    const auto at = [&times](const QString& tag, RunContext& run) { times[tag] = run.clock().now(); };
    h.selfCheck = [at](RunContext& run, RollStore&) { at(u"self"_s, run); return say(u"SELF"_s); };
    h.dustTool = [at](RunContext& run, RollStore&) { at(u"dust"_s, run); return say(u"DUST"_s); };
    h.lessonTest = [at](RunContext& run, RollStore&, LayoutStore&) { at(u"lesson"_s, run); return say(u"LESSON"_s); };
    h.lessonShots = [](RunContext&, RollStore&, QString folder) { return say(u"LESSONSHOTS "_s + folder); };
    h.panelsTest = [](RunContext&, LayoutStore&, AppMode mode) { return say(u"PANELS "_s + appModeName(mode)); };
    h.paneShots = [at](RunContext& run, LayoutStore&, AppMode mode, QString folder) {
        at(u"pane"_s, run);
        return say(u"PANESHOTS "_s + appModeName(mode) + u' ' + folder);
    };
    h.bench = [at](RunContext& run, RollStore&) { at(u"bench"_s, run); return say(u"BENCH"_s); };
    // Prints how many film types were parsed rather than which: "c,b" gives FILMTYPE 2, and an "x"
    // that matches none gives FILMTYPE 0.
    h.filmTypeTest = [](RunContext&, RollStore&, std::vector<CorvelCore::FilmType> expected) {
        return say(u"FILMTYPE %1"_s.arg(expected.size()));
    };
    return h;
}

// Runs the whole scripted run, moving the run's clock on 0.1 s at a time
// and letting the store's work finish in between.
bool runToEnd(StoreFixture& fixture, Stores& stores, const LaunchOptions& launch, const Harnesses& harnesses,
              NoWindows& host, ManualClock& clock) {
    // Declared before the task, so it is destroyed after it. A task dropped unfinished still has
    // its context while its frames unwind.
    RunContext run(clock);
    RunTask<> task = launch.run(run, host, fixture.store(), stores.layout, stores.browser, harnesses);
    bool ended = false;
    task.start([&ended] { ended = true; });
    // At most 5000 rounds of 100 ms, which is 500 s on the run's clock. A run stuck on a wait
    // makes the function return false instead of hanging the test.
    for (int i = 0; i < 5000 && !ended; ++i) {
        // Idle comes first, so that work already queued has landed before the clock wakes the next
        // poll. The other way round, waits measured on the manual clock could run out while real
        // jobs were still busy.
        fixture.jobs.waitForIdle();
        clock.advance(100);
    }
    return ended;
}

// Fills just the frames whose thumbnail is null and leaves real ones alone. The pixels stay unset,
// as it is enough here that the image is not null. A roll must be open, because it is dereferenced
// unchecked.
void giveThumbnails(RollStore& store) {
    for (const std::shared_ptr<Frame>& frame : store.roll()->frames())
        if (frame->thumbnail().isNull())
            frame->setThumbnail(QImage(4, 3, QImage::Format_RGB32));
}

}  // namespace

// Lets a QVariant hold the struct, which is how Qt Test carries the "look" column from the data
// function to the test. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(MeasureLines::CameraLook)

class ScriptedDispatchTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // With the variable set, the tests make sense only if the C library really prints a
        // decimal comma. Skipping in initTestCase skips the whole class, so a missing locale does
        // not pass for a successful comma run. Without the variable any locale is accepted.
        if (qEnvironmentVariableIsSet("ORVANE_EXPECT_DECIMAL_COMMA")) {
            if (QByteArray(std::localeconv()->decimal_point) != ",")
                QSKIP("the de_DE.UTF-8 locale could not be generated on this machine");
        }
    }

    void theHarnessesRunInTheirOrder() {
        EditingSetup setup(3);
        giveThumbnails(setup.store);
        // These are the values of the "signs and rounding" row below. Seeing the same text in the
        // run shows that the engine's six numbers reach the line in their order.
        setup.fixture.engine.setAutoTone(setup.frame(0)->file(), {0.5f, -12.4f, 0.0f, 7.6f, -0.4f, 3.0f});
        Stores stores(setup.fixture.dialogs);
        // The folder is not created: the entries that receive it merely print its path.
        const QString shots = stores.dir.filePath(u"shots"_s);
        // The options stand nearly in reverse, with the benchmark first and the self test last.
        // The expected lines therefore cannot come from the order of the arguments.
        const LaunchOptions launch = developerOptions(
            {u"--bench"_s, u"1"_s, u"--auto-tone"_s, u"1"_s, u"--pane-shots"_s, shots, u"--panels-test"_s, u"1"_s,
             u"--training-shots"_s, shots, u"--training-test"_s, u"1"_s, u"--dust-self-test"_s, u"1"_s,
             u"--self-test"_s, u"1"_s, u"--mode"_s, u"library"_s, u"--screenshot"_s, u"/s.png"_s});
        std::map<QString, Clock::Duration> times;
        NoWindows host;
        ManualClock clock;
        // Has to exist before the run starts, since the lines are read back from it afterwards.
        ReportLines::Capture capture;
        QVERIFY(runToEnd(setup.fixture, stores, launch, sayingHarnesses(times), host, clock));
        QCOMPARE(capture.lines(),
                 (QStringList{u"SELF"_s, u"DUST"_s, u"LESSON"_s, u"LESSONSHOTS "_s + shots, u"PANELS Library"_s,
                              u"PANESHOTS Library "_s + shots,
                              u"AUTOTONE exposure +0.50 contrast -12 highlights +0 shadows +8 whites -0 blacks +3"_s,
                              u"BENCH"_s}));
        QVERIFY(host.quit);
        // The benchmark waits for auto tone's poll and its 1 s pause.
        QVERIFY(times.at(u"bench"_s) - times.at(u"pane"_s) >= 1100ms);
    }

    // The harnesses before the screenshot steps end the run; the others
    // wait for a screenshot run; an empty entry does nothing.
    void theEarlyHarnessesEndTheRun_data() {
        QTest::addColumn<QStringList>("arguments");
        // True runs with the printing entries, false with Harnesses::none().
        QTest::addColumn<bool>("entries");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("quit");
        // Both harnesses are asked for, yet LESSON is missing from the lines: the film type test
        // runs first and ends the run before the lessons get their turn.
        QTest::newRow("film types before the lessons")
            << QStringList{u"--training-test"_s, u"1"_s, u"--film-type-test"_s, u"c,b"_s} << true
            << QStringList{u"FILMTYPE 2"_s} << true;
        // Neither the screenshot nor the self test keeps the run going after the film types, and a
        // list that names no known type still counts as a test to run.
        QTest::newRow("film types with a screenshot")
            << QStringList{u"--film-type-test"_s, u"x"_s, u"--screenshot"_s, u"/s.png"_s, u"--self-test"_s, u"1"_s}
            << true << QStringList{u"FILMTYPE 0"_s} << true;
        // `--select` is a step but no harness, so the lessons still count as alone and end the
        // run.
        QTest::newRow("lessons alone without a screenshot")
            << QStringList{u"--training-test"_s, u"1"_s, u"--select"_s, u"1"_s} << true << QStringList{u"LESSON"_s}
            << true;
        // Here another harness is wanted too, so the lessons give up their early place and run
        // between the self test and the benchmark.
        QTest::newRow("lessons with later harnesses and no screenshot run in their late place")
            << QStringList{u"--training-test"_s, u"1"_s, u"--self-test"_s, u"1"_s, u"--bench"_s, u"1"_s} << true
            << QStringList{u"SELF"_s, u"LESSON"_s, u"BENCH"_s} << true;
        // No `--mode` is given, so the panels entry receives Edit.
        QTest::newRow("sequence without a screenshot runs and ends the run")
            << QStringList{u"--self-test"_s, u"1"_s, u"--bench"_s, u"1"_s, u"--panels-test"_s, u"1"_s} << true
            << QStringList{u"SELF"_s, u"PANELS Edit"_s, u"BENCH"_s} << true;
        // Nothing is printed because there is nothing to call, but the run must still quit, or it
        // would wait for ever.
        QTest::newRow("empty entries") << QStringList{u"--film-type-test"_s, u"c"_s} << false << QStringList{}
                                       << true;
    }
    void theEarlyHarnessesEndTheRun() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, entries);
        QFETCH(QStringList, lines);
        QFETCH(bool, quit);
        EditingSetup setup(1);
        giveThumbnails(setup.store);
        Stores stores(setup.fixture.dialogs);
        std::map<QString, Clock::Duration> times;
        NoWindows host;
        ManualClock clock;
        ReportLines::Capture capture;
        // The temporary options live until the full expression ends. That is long enough, as
        // runToEnd finishes or drops the task before it returns.
        QVERIFY(runToEnd(setup.fixture, stores, developerOptions(arguments),
                         entries ? sayingHarnesses(times) : Harnesses::none(), host, clock));
        QCOMPARE(capture.lines(), lines);
        QCOMPARE(host.quit, quit);
    }

    // How a run ends: the final picture only when one was asked for; status
    // 1 after the line of a failed check; with no roll open, status 1 and a
    // note when the run was asked for work on a roll.
    void howARunEnds_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("roll");
        QTest::addColumn<QString>("benchSays");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("status");
        const QStringList bench{u"--bench"_s, u"1"_s};
        const QStringList picture{u"--screenshot"_s, u"/s.png"_s};
        // An entry returns no result, so the FAIL in its printed line is all that tells a failed
        // check from a passed one. The exit status has to be drawn from that text.
        const QString failed = u"BENCH FAIL no frame"_s;
        QTest::newRow("a check alone") << bench << true << u"BENCH fit"_s << QStringList{} << 0 << 0;
        QTest::newRow("a failed check alone") << bench << true << failed << QStringList{} << 0 << 1;
        // A failed check does not stop the picture from being taken, and taking the picture does
        // not turn the status back to 0.
        QTest::newRow("a failed check and a picture")
            << bench + picture << true << failed << QStringList{u"/s.png"_s} << 0 << 1;
        QTest::newRow("a check and no roll") << bench << false << failed << QStringList{} << 1 << 1;
        // The failing text is never printed in this row, as no benchmark is asked for. A picture
        // of the window needs no roll, so the status stays 0 without a note, although the NO ROLL
        // OPEN line is still expected.
        QTest::newRow("a picture and no roll") << picture << false << failed << QStringList{u"/s.png"_s} << 0 << 0;
    }
    void howARunEnds() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, roll);
        QFETCH(QString, benchSays);
        QFETCH(QStringList, pictures);
        QFETCH(int, notes);
        QFETCH(int, status);
        // Just one of the two is built. Both are declared ahead of `stores`, which uses the
        // fixture's dialogs, so the fixture is destroyed last.
        std::optional<EditingSetup> setup;
        std::optional<StoreFixture> empty;
        if (roll) {
            setup.emplace(1);
            giveThumbnails(setup->store);
        } else {
            empty.emplace();
        }
        StoreFixture& fixture = roll ? setup->fixture : *empty;
        Stores stores(fixture.dialogs);
        Harnesses harnesses;
        // The text is captured by copy, and the remaining entries keep their defaults because no
        // row asks for them.
        harnesses.bench = [benchSays](RunContext&, RollStore&) { return say(benchSays); };
        NoWindows host;
        ManualClock clock;
        ReportLines::Capture capture;
        QVERIFY(runToEnd(fixture, stores, developerOptions(arguments), harnesses, host, clock));
        QVERIFY(host.quit);
        QCOMPARE(host.status, status);
        QCOMPARE(host.pictures, pictures);
        QCOMPARE(capture.notes().size(), notes);
        // With a roll the benchmark's line must be the sole one. Without a roll, value(0) gives an
        // empty string when nothing was printed, so the check fails instead of reading past the
        // end.
        if (roll)
            QCOMPARE(capture.lines(), QStringList{benchSays});
        else
            QVERIFY(capture.lines().value(0).startsWith(u"NO ROLL OPEN; "_s));
    }

    void autoToneWithoutAFrameDoesNothing() {
        EditingSetup setup(1);
        Stores stores(setup.fixture.dialogs);
        LaunchOptions launch;
        launch.autoTone = true;
        NoWindows host;
        ManualClock clock;
        RunContext run(clock);
        // The step is performed directly here, without the launch sequence around it, so whatever
        // is printed or waited for is its own doing.
        StoreRunSteps steps({run, launch, setup.store, stores.layout, stores.browser, host});
        // An empty roll has no current frame.
        setup.store.roll()->setFrames({});
        QVERIFY(!setup.store.frame());
        ReportLines::Capture capture;
        RunTask<> task = steps.perform(Step::autoTone);
        // Nobody moves the clock in this test, so the step has to finish inside start. A single
        // sleep would leave the task undone.
        task.start();
        QVERIFY(task.done());
        QVERIFY(capture.lines().isEmpty());
        QCOMPARE(clock.now(), 0ms);
    }

    void theAutoToneLine_data() {
        QTest::addColumn<QList<float>>("tone");
        QTest::addColumn<QString>("line");
        // The sign comes from the value before rounding: -0.4 rounds to nothing but prints -0,
        // while 0.0 prints +0.
        QTest::newRow("signs and rounding")
            << QList<float>{0.5f, -12.4f, 0.0f, 7.6f, -0.4f, 3.0f}
            << u"AUTOTONE exposure +0.50 contrast -12 highlights +0 shadows +8 whites -0 blacks +3"_s;
        // Halves go to the even neighbour: 0.5 gives +0, 1.5 gives +2 and -2.5 gives -2. The float
        // nearest to -1.255 lies slightly closer to zero, so two decimals give -1.25, not -1.26.
        QTest::newRow("two decimals of exposure")
            << QList<float>{-1.255f, 100.0f, -100.0f, 0.5f, 1.5f, -2.5f}
            << u"AUTOTONE exposure -1.25 contrast +100 highlights -100 shadows +0 whites +2 blacks -2"_s;
    }
    void theAutoToneLine() {
        QFETCH(QList<float>, tone);
        QFETCH(QString, line);
        QCOMPARE(MeasureLines::autoToneLine(tone[0], tone[1], tone[2], tone[3], tone[4], tone[5]), line);
    }

    void theCameraLine_data() {
        using Look = MeasureLines::CameraLook;
        QTest::addColumn<Look>("look");
        QTest::addColumn<QString>("line");
        // An empty status leaves its place blank, hence the two spaces before "live". A default
        // look is in the searching state.
        QTest::newRow("no camera") << Look{} << u"CAMERA searching reading nil status  live none focus nil"_s;
        QTest::newRow("reading the card")
            << Look{Look::State::connected, u"Fake"_s, false, 37, u"Ready"_s, std::nullopt, std::nullopt}
            << u"CAMERA connected(name: \"Fake\", canTrigger: false) reading Optional(37) status Ready live none "
               u"focus nil"_s;
        // Whole coordinates keep one decimal, as in 412.0, while fractions print as they are, as
        // in 0.25. The points must stay points under a decimal-comma locale.
        QTest::newRow("live frame and focus")
            << Look{Look::State::connected, u"NIKON Z 9"_s, true, std::nullopt, {}, QSize(1024, 683),
                    QRectF(412, 0.25, 128, 170.75)}
            << u"CAMERA connected(name: \"NIKON Z 9\", canTrigger: true) reading nil status  live 1024x683 "
               u"focus Optional((412.0, 0.25, 128.0, 170.75))"_s;
        // The quoted name has its quotes, backslashes and line breaks escaped. The unquoted status
        // shows its line break as a backslash and an n.
        QTest::newRow("escapes")
            << Look{Look::State::connected, u"a\"b\\c\nd"_s, false, std::nullopt, u"one\ntwo"_s, std::nullopt,
                    std::nullopt}
            << u"CAMERA connected(name: \"a\\\"b\\\\c\\nd\", canTrigger: false) reading nil status one\\ntwo "
               u"live none focus nil"_s;
        QTest::newRow("refused") << Look{Look::State::notAuthorized, {}, false, std::nullopt, {}, std::nullopt,
                                         std::nullopt}
                                 << u"CAMERA notAuthorized reading nil status  live none focus nil"_s;
    }
    void theCameraLine() {
        QFETCH(MeasureLines::CameraLook, look);
        QFETCH(QString, line);
        QCOMPARE(MeasureLines::cameraLine(look), line);
        // Whoever reads the report takes one line per entry, so a line break from the camera's own
        // texts must not get through.
        QVERIFY(!MeasureLines::cameraLine(look).contains(u'\n'));
    }

    void theCameraWaitHasLimits_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("one") << 1.0 << qint64(1000);
        QTest::newRow("zero") << 0.0 << qint64(0);
        QTest::newRow("negative") << -5.0 << qint64(0);
        QTest::newRow("nan") << std::nan("") << qint64(0);
        // The upper limit is 600000 ms, ten minutes. Limits must be applied while the value is
        // still a double, because converting an infinity, a NaN or 1e300 to an integer is
        // undefined in C++.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(600000);
        QTest::newRow("huge") << 1e300 << qint64(600000);
    }
    void theCameraWaitHasLimits() {
        QFETCH(double, seconds);
        QFETCH(qint64, milliseconds);
        QCOMPARE(MeasureRunSteps::cameraWait(seconds).count(), milliseconds);
    }

    // A folder that is not there leaves the roll open and fails; an empty
    // roll never completes, so it is polled 120 times and passes with 0/0.
    void thenOpenJudgesTheSwitch() {
        EditingSetup setup(2);
        // With both thumbnails there, the roll that stays open is complete at the first poll,
        // which gives the 2/2 line at 0.25 s and then the verdict.
        giveThumbnails(setup.store);
        Stores stores(setup.fixture.dialogs);
        const QString empty = stores.dir.filePath(u"empty"_s);
        QVERIFY(QDir().mkpath(empty));
        LaunchOptions launch;
        launch.thenOpen = {stores.dir.filePath(u"missing"_s), empty};
        NoWindows host;
        ManualClock clock;
        RunContext run(clock);
        StoreRunSteps steps({run, launch, setup.store, stores.layout, stores.browser, host});
        // Copied now, since the second folder replaces the open roll before the lines are
        // compared.
        const QString roll = setup.store.roll()->name();
        ReportLines::Capture capture;
        RunTask<> task = steps.perform(Step::thenOpen);
        bool ended = false;
        task.start([&ended] { ended = true; });
        for (int i = 0; i < 1000 && !ended; ++i) {
            setup.fixture.jobs.waitForIdle();
            // One advance equals one polling interval, so each round lets the step make one poll.
            clock.advance(250);
        }
        QVERIFY(ended);
        const QStringList& lines = capture.lines();
        // Four lines up to the start of the second switch, 120 polls of the empty folder, and its
        // verdict: 125 in all.
        QCOMPARE(lines.size(), 4 + 120 + 1);
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{u"THEN-OPEN from "_s + roll, u"THEN-OPEN 0.25s "_s + roll + u" thumbs 2/2 loading no"_s,
                              u"THEN-OPEN FAIL every thumbnail of "_s + roll + u" arrived after the switch (2/2)"_s,
                              u"THEN-OPEN from "_s + roll}));
        // Index 123 is the 120th poll, and 120 times 0.25 s is 30.00 s. The count starts anew for
        // each folder, or the missing one's 0.25 s would show here as 30.25.
        QCOMPARE(lines.at(4 + 119), u"THEN-OPEN 30.00s empty thumbs 0/0 loading no"_s);
        QCOMPARE(lines.last(), u"THEN-OPEN PASS every thumbnail of empty arrived after the switch (0/0)"_s);
    }

    // The wait for a cue file ends when the file is there and leaves the
    // option's text as it found it: shared, never released for its owner.
    void theWaitForACueLeavesItsOptionWhole() {
        EditingSetup setup(1);
        Stores stores(setup.fixture.dialogs);
        LaunchOptions launch;
        launch.waitFor = stores.dir.filePath(u"cue"_s);
        const QString cue = *launch.waitFor;
        // The copy shares its text with the option, so it is not detached: two owners hold one
        // buffer. This must be true at the start for the same check at the end to mean anything.
        QVERIFY(!cue.isDetached());
        NoWindows host;
        ManualClock clock;
        RunContext run(clock);
        StoreRunSteps steps({run, launch, setup.store, stores.layout, stores.browser, host});
        RunTask<> task = steps.perform(Step::waitFor);
        bool ended = false;
        task.start([&ended] { ended = true; });
        clock.advance(250);
        QVERIFY(!ended);
        // While it waits, the step puts a file with ".asked" added to the cue's name beside it,
        // which tells the other side that the run has got this far.
        QVERIFY(QFile::exists(cue + u".asked"_s));
        // Opening for writing creates an empty file, and the temporary closes it at once. Its
        // existence is the cue, not its content.
        QVERIFY(QFile(cue).open(QIODevice::WriteOnly));
        for (int i = 0; i < 100 && !ended; ++i)
            clock.advance(100);
        QVERIFY(ended);
        // Had the step released the option's text, the copy would be its last owner and would
        // count as detached.
        QVERIFY(!cue.isDetached());
    }

    void theWaitForFramesWantsEveryFrameReady() {
        EditingSetup setup(3);
        RollStore& store = setup.store;
        giveThumbnails(store);
        // The number is the least count of frames wanted: 0 accepts the three there are, 3 is just
        // met, and 4 is not.
        QVERIFY(MeasureRunSteps::framesArrived(store, 0));
        QVERIFY(MeasureRunSteps::framesArrived(store, 3));
        QVERIFY(!MeasureRunSteps::framesArrived(store, 4));
        // A frame without its thumbnail holds the wait; unreadable counts.
        store.roll()->frames().back()->setThumbnail({});
        QVERIFY(!MeasureRunSteps::framesArrived(store, 0));
        store.roll()->frames().back()->setUnreadable(u"can't be read"_s);
        QVERIFY(MeasureRunSteps::framesArrived(store, 3));
        // Loading holds the wait even though every frame is ready, because more frames may still
        // be added.
        store.setLoading(true);
        QVERIFY(!MeasureRunSteps::framesArrived(store, 0));
        store.setLoading(false);
        // The current frame needs its picture, or to be unreadable.
        store.setAfter({});
        QVERIFY(!MeasureRunSteps::framesArrived(store, 0));
        store.frame()->setUnreadable(u"can't be read"_s);
        QVERIFY(MeasureRunSteps::framesArrived(store, 0));
        // Unreadable frames count as ready: the last and the current one are unreadable, the third
        // has its thumbnail, which makes 3 of 3.
        QCOMPARE(MeasureRunSteps::readyFrames(store), std::pair(3, 3));
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedDispatchTest)
#include "ScriptedDispatchTest.moc"
