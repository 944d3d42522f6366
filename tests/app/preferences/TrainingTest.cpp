// The lesson controller: its stored state, the rules that start and keep
// lessons, stepping, skipping, switching off and replaying, the developer
// launch rule, the spoken text and the manual links; and the window state
// the trigger works out of a store.
#include <QDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/harness/LessonTest.h"
#include "app/harness/TrainingProgress.h"
#include "app/preferences/TrainingTrigger.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/Training.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using Context = Training::Context;
using CorvelCore::FilmType;

// Checks when lessons start, advance, end and are remembered, by feeding window states to a
// Training controller and comparing its active lesson, step and stored keys. The rule tests build
// contexts by hand and pass them to evaluate(), while the trigger tests change a real store and
// let TrainingTrigger derive and report the context. A test that needs earlier progress writes the
// keys first and then rebuilds the controller over the same settings. Later tests cover helpers
// that keep a user's progress aside and judge where a callout was drawn. The declarations below
// let QtTest carry these types in data columns.
Q_DECLARE_METATYPE(TrainingFlow)
Q_DECLARE_METATYPE(Training::Context)
Q_DECLARE_METATYPE(std::optional<TrainingFlow>)

namespace {

// A controller over defaults of its own.
struct Lessons {
    // Member order matters: defaults takes its path from dir. Destruction runs in reverse, so the
    // controller goes first, then the settings, and the directory they are stored in goes last.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    std::unique_ptr<Training> training;

    // The controller is given this object's own settings, so each Lessons starts from an empty
    // file and never touches the real preferences of whoever runs the tests.
    explicit Lessons(bool suppressed = false) { training = std::make_unique<Training>(defaults, suppressed); }
    // Gives the tests two ways in: lessons-> reaches the controller, while lessons. reaches the
    // settings and relaunch().
    Training* operator->() const { return training.get(); }
    // Reopens the same defaults, as a new launch does.
    void relaunch() {
        // Writes pending changes to the file before the controller is replaced. The new controller
        // is never suppressed, whatever the constructor was given, so a test of a suppressed
        // launch must not call this.
        defaults.sync();
        training = std::make_unique<Training>(defaults, false);
    }
};

// The smallest state that starts the capture lesson. The panel has to be shown; with it hidden the
// same mode starts nothing.
Context capture() {
    return {.mode = AppMode::Capture, .panel = true};
}

// An Edit window on tab 0. Leaving both negative and positive false stands for a frame that is not
// measured yet, and the default roll of one frame is too small for the roll analysis lesson. The
// frame pointer serves only as an identity: tests pass addresses of local ints, so it must never
// be dereferenced as a Frame.
Context adjust(bool negative, bool positive = false, int rollFrames = 1, const void* frame = nullptr) {
    return {.mode = AppMode::Edit,
            .tab = 0,
            .frame = frame,
            .negative = negative,
            .positive = positive,
            .readable = true,
            .rollFrames = rollFrames,
            .panel = true};
}

// An Edit window on tab 3. The film flags and the roll size keep their defaults, because the heal
// lesson depends on whether the frame is readable.
Context heal(bool readable) {
    return {.mode = AppMode::Edit, .tab = 3, .readable = readable, .panel = true};
}

// A roll of three colour negatives not measured yet, open with the inspector
// shown, and lessons over defaults of their own.
struct UnmeasuredRollScene {
    // The order of these members is needed: store refers into fixture, defaults needs dir, and
    // layout needs both defaults and the dialogs of fixture. The lessons keep a separate settings
    // file, so layout keys and lesson keys do not mix.
    StoreFixture fixture;
    RollStore& store = fixture.store();
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"d.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    Lessons lessons;

    UnmeasuredRollScene() {
        store.openFolder(fixture.makeRoll(u"roll"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s}));
        // Opening the folder starts background work. It has to be finished before the frames are
        // changed below, so that no late result lands on top of the state set up here.
        fixture.jobs.waitForIdle();
        // The layout is changed by copying it, editing the copy and setting it back, which leaves
        // its other fields as they were.
        PanelLayout shown = layout.current();
        shown.showInspector = true;
        layout.setCurrent(shown);
        for (const std::shared_ptr<Frame>& frame : store.roll()->frames()) {
            CorvelCore::ConversionSettings settings = frame->settings();
            settings.filmType = FilmType::colorNegative;
            frame->setSettings(settings);
            // With no analysis a colour negative counts as neither negative nor positive, so no
            // film lesson can start until a test sets one.
            frame->setAnalysis(std::nullopt);
        }
    }
};

}  // namespace

// QtTest runs each private slot as a test, and a slot named with _data supplies the rows for the
// slot of the same name without it. The class holds no members: each test builds its own fixtures,
// so tests can run alone or in any order.
class TrainingTest : public QObject {
    Q_OBJECT

private slots:
    void firstLaunchReadsDefaults() {
        Lessons lessons;
        QVERIFY(lessons->enabled());
        QVERIFY(lessons->seen().empty());
        QVERIFY(!lessons->active());
        QCOMPARE(lessons->context(), Context{});
        // Reading a missing setting must not store its default. A first launch leaves the file
        // empty, which is also what lets kept progress tell a key that was never written from one
        // set to false.
        QVERIFY(lessons.defaults.allKeys().isEmpty());
    }

    void completionKeysFillSeen() {
        Lessons lessons;
        lessons.defaults.setValue(u"training.heal.completed"_s, true);
        // An INI file gives booleans back as text, so the controller has to accept the words true
        // and false as well as real booleans. Here "true" marks a lesson as seen and "false"
        // switches lessons off.
        lessons.defaults.setValue(u"training.roll_analysis.completed"_s, u"true"_s);
        lessons.defaults.setValue(u"training.enabled"_s, u"false"_s);
        lessons.relaunch();
        QCOMPARE(lessons->seen(), (std::set{TrainingFlow::heal, TrainingFlow::rollAnalysis}));
        QVERIFY(!lessons->enabled());
    }

    void lessonsAndSteps() {
        // The number of steps in each lesson. Other tests rely on these: a lesson of five steps
        // has 4 as its last index and is completed by the fifth call to next().
        const std::vector<std::pair<TrainingFlow, int>> counts{{TrainingFlow::capture, 4},
                                                               {TrainingFlow::heal, 4},
                                                               {TrainingFlow::conversion, 5},
                                                               {TrainingFlow::positives, 4},
                                                               {TrainingFlow::rollAnalysis, 3}};
        for (const auto& [flow, count] : counts) {
            const std::vector<TrainingStep> steps = TrainingLessons::steps(flow);
            QCOMPARE(int(steps.size()), count);
            for (const TrainingStep& step : steps) {
                QVERIFY(!step.title.isEmpty());
                QVERIFY(!step.targets.empty());
                // Holds for the steps of all five lessons: none may place its callout at the
                // trailing edge.
                QVERIFY(step.edge != TrainingEdge::trailing);
            }
        }
        QCOMPARE(TrainingLessons::defaultsKey(TrainingFlow::rollAnalysis), u"training.roll_analysis.completed"_s);
        QCOMPARE(fromStoredName<TrainingFlow>(u"roll_analysis"), TrainingFlow::rollAnalysis);
        // Stored names are matched exactly, including case, so a name with a different first
        // letter gives no value and not a near match.
        QVERIFY(!fromStoredName<TrainingFlow>(u"Capture"));
        QCOMPARE(fromStoredName<TrainingTarget>(u"watchedFolder"), TrainingTarget::watchedFolder);
        QVERIFY(!fromStoredName<TrainingTarget>(u"WatchedFolder"));
        int sections = 0;
        // Turns each index into an enumerator, which works only while the values run from 0
        // without gaps and the names table has one entry for each. A new target changes the total
        // of 22 below, and the 7 as well if it is a section.
        for (std::size_t i = 0; i < StoredNames<TrainingTarget>::names.size(); ++i)
            sections += TrainingLessons::isSection(TrainingTarget(i)) ? 1 : 0;
        QCOMPARE(StoredNames<TrainingTarget>::names.size(), std::size_t(22));
        QCOMPARE(sections, 7);
        // The step texts in their Linux wording.
        const std::vector<TrainingStep> healSteps = TrainingLessons::steps(TrainingFlow::heal);
        QVERIFY(healSteps[0].text.endsWith(u"Ctrl-click (or Alt-click) where to copy from first."_s));
        QVERIFY(healSteps[3].text.endsWith(u"and Ctrl+Z undoes a heal."_s));
        // The order is part of the check, since vectors compare element by element. The list runs
        // from the marked spots to the section as a whole.
        QCOMPARE(healSteps[3].targets, (std::vector{TrainingTarget::healMarked, TrainingTarget::likelyDust,
                                                    TrainingTarget::findDust, TrainingTarget::healSection}));
        QCOMPARE(TrainingLessons::steps(TrainingFlow::rollAnalysis)[2].edge, TrainingEdge::bottom);
        // The last steps of both film lessons share one text, at index 3 of four steps and index 4
        // of five, so a change to the wording must reach both.
        QCOMPARE(TrainingLessons::steps(TrainingFlow::positives)[3].text,
                 TrainingLessons::steps(TrainingFlow::conversion)[4].text);
    }

    void captureStartsAndRestartsUnmarked() {
        Lessons lessons;
        lessons->evaluate(capture());
        QCOMPARE(lessons->active(), TrainingFlow::capture);
        QCOMPARE(lessons->step(), 0);
        QVERIFY(!lessons->scrollRequest());
        lessons->next();
        lessons->next();
        QCOMPARE(lessons->step(), 2);
        // Leaving the screen ends the lesson without counting it as seen, and no key is written.
        // Coming back therefore starts again at step 0, not at step 2 where it was left.
        lessons->evaluate({.mode = AppMode::Library});
        QVERIFY(!lessons->active());
        QVERIFY(lessons->seen().empty());
        QVERIFY(!lessons.defaults.contains(u"training.capture.completed"_s));
        lessons->evaluate(capture());
        QCOMPARE(lessons->active(), TrainingFlow::capture);
        QCOMPARE(lessons->step(), 0);
    }

    // Which lesson a context starts, with nothing seen or the conversion
    // lesson seen.
    void startRules_data() {
        QTest::addColumn<Context>("context");
        QTest::addColumn<bool>("conversionSeen");
        QTest::addColumn<std::optional<TrainingFlow>>("starts");
        const std::optional<TrainingFlow> none;
        QTest::newRow("capture") << capture() << false << std::optional(TrainingFlow::capture);
        QTest::newRow("unmeasured negative") << adjust(false) << false << none;
        QTest::newRow("measured negative") << adjust(true) << false << std::optional(TrainingFlow::conversion);
        QTest::newRow("positive") << adjust(false, true) << false << std::optional(TrainingFlow::positives);
        QTest::newRow("heal, readable") << heal(true) << false << std::optional(TrainingFlow::heal);
        QTest::newRow("heal, unreadable") << heal(false) << false << none;
        // These rows fix the threshold: with the conversion lesson seen, three frames start roll
        // analysis and two do not. A project or a results roll reports 0 frames and so falls below
        // it.
        QTest::newRow("roll of 3") << adjust(true, false, 3) << true << std::optional(TrainingFlow::rollAnalysis);
        QTest::newRow("roll of 2") << adjust(true, false, 2) << true << none;
        QTest::newRow("project or results") << adjust(true, false, 0) << true << none;
        // When both lessons would fit, conversion goes first; roll analysis has to wait until
        // conversion has been seen.
        QTest::newRow("roll of 3, conversion unseen")
            << adjust(true, false, 3) << false << std::optional(TrainingFlow::conversion);
        // Each context from here on is one that would start a lesson with a single field changed,
        // so the row shows that this field alone holds the lesson back.
        Context sheet = adjust(true);
        sheet.sheet = true;
        QTest::newRow("sheet up") << sheet << false << none;
        Context hidden = capture();
        hidden.panel = false;
        QTest::newRow("panel hidden") << hidden << false << none;
        QTest::newRow("library") << Context{.mode = AppMode::Library, .panel = true} << false << none;
        Context crop = adjust(true);
        crop.tab = 2;
        QTest::newRow("crop tab") << crop << false << none;
    }
    void startRules() {
        QFETCH(Context, context);
        QFETCH(bool, conversionSeen);
        QFETCH(std::optional<TrainingFlow>, starts);
        Lessons lessons;
        if (conversionSeen)
            lessons.defaults.setValue(u"training.conversion.completed"_s, true);
        // The key is written before the controller is rebuilt, so the new one finds it when it
        // loads its progress. Without this the controller would still hold the empty set from its
        // first construction.
        lessons.relaunch();
        lessons->evaluate(context);
        QCOMPARE(lessons->active(), starts);
        QCOMPARE(lessons->context(), context);
        if (starts)
            QCOMPARE(lessons->step(), 0);
    }

    void measurementArrivingStartsConversion() {
        Lessons lessons;
        int frame = 0;
        // Both calls name the same frame and differ only in the negative flag. The controller must
        // therefore compare the whole context: looking only for a new frame would miss the moment
        // a measurement arrives.
        lessons->evaluate(adjust(false, false, 1, &frame));
        QVERIFY(!lessons->active());
        lessons->evaluate(adjust(true, false, 1, &frame));
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
        // A request carries the lesson and the step besides the target, so two steps in the same
        // section still give different requests.
        QCOMPARE(lessons->scrollRequest(),
                 (Training::ScrollRequest{TrainingFlow::conversion, 0, TrainingTarget::conversion}));
    }

    void runningLessonStaysUnderSheetsAndOtherFrames() {
        Lessons lessons;
        int first = 0;
        int second = 0;
        lessons->evaluate(adjust(true, false, 3, &first));
        lessons->next();
        Context sheet = adjust(true, false, 3, &first);
        // A sheet or a hidden panel prevents a start, but neither ends a lesson already running.
        // The lesson has to survive a dialog opened halfway through.
        sheet.sheet = true;
        sheet.panel = false;
        lessons->evaluate(sheet);
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
        // Another frame of the same roll, now a positive, neither switches to the positives lesson
        // nor resets the step. The film type decides which lesson starts, not whether it goes on.
        lessons->evaluate(adjust(false, true, 3, &second));
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
        QCOMPARE(lessons->step(), 1);
        // To the Heal tab: the conversion lesson ends unmarked, heal starts.
        lessons->evaluate(heal(true));
        QCOMPARE(lessons->active(), TrainingFlow::heal);
        QVERIFY(!lessons->isSeen(TrainingFlow::conversion));
    }

    // The film lessons belong to the roll they were raised for; the heal
    // and capture lessons follow the window, whatever roll is open.
    void filmLessonsEndWithTheirRoll() {
        Lessons lessons;
        Context slides = adjust(false, true, 4);
        slides.roll = u"/rolls/slides"_s;
        lessons->evaluate(slides);
        QCOMPARE(lessons->active(), TrainingFlow::positives);
        lessons->next();
        QCOMPARE(lessons->lessonRoll(), u"/rolls/slides"_s);
        Context negatives = adjust(true, false, 4);
        negatives.roll = u"/rolls/negatives"_s;
        // One call does both things: the positives lesson ends unmarked because the roll changed,
        // and the conversion lesson starts for the new roll.
        lessons->evaluate(negatives);
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
        QVERIFY(!lessons->isSeen(TrainingFlow::positives));
        // Back on a roll of slides it starts again from its first step.
        lessons->finish();
        // Finishing marked conversion as seen, but positives was only interrupted, so it may start
        // again. It begins at step 0 although it had been at step 1.
        lessons->evaluate(slides);
        QCOMPARE(lessons->active(), TrainingFlow::positives);
        QCOMPARE(lessons->step(), 0);

        Context healing = heal(true);
        healing.roll = u"/rolls/slides"_s;
        lessons->evaluate(healing);
        lessons->next();
        // The same change of roll that ended the film lesson above leaves heal running at step 1.
        healing.roll = u"/rolls/negatives"_s;
        lessons->evaluate(healing);
        QCOMPARE(lessons->active(), TrainingFlow::heal);
        QCOMPARE(lessons->step(), 1);
    }

    void rollAnalysisFollowsOnALaterChange() {
        Lessons lessons;
        int first = 0;
        int second = 0;
        lessons->evaluate(adjust(true, false, 3, &first));
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
        // Four calls move from step 0 to step 4, and the fifth completes the lesson. It is then
        // marked as seen and stored, while step() stays at 4.
        for (int i = 0; i < 5; ++i)
            lessons->next();
        QVERIFY(!lessons->active());
        QVERIFY(lessons->isSeen(TrainingFlow::conversion));
        QCOMPARE(lessons.defaults.value(u"training.conversion.completed"_s).toBool(), true);
        QCOMPARE(lessons->step(), 4);
        // The roll of three already qualified when conversion ended, yet nothing followed at once.
        // The next lesson waits for a context that differs, here by its frame pointer, so two
        // lessons do not run straight into each other.
        lessons->evaluate(adjust(true, false, 3, &second));
        QCOMPARE(lessons->active(), TrainingFlow::rollAnalysis);
    }

    void skippedLessonIsNotShownAgain() {
        Lessons lessons;
        lessons->evaluate(capture());
        // Finishing early counts as seen, unlike leaving the screen. The relaunch below shows that
        // this was stored and not merely held in memory.
        lessons->finish();
        QVERIFY(!lessons->active());
        QVERIFY(lessons->isSeen(TrainingFlow::capture));
        lessons.relaunch();
        lessons->evaluate(capture());
        QVERIFY(!lessons->active());
        lessons->finish();  // nothing on screen: nothing happens
        QVERIFY(!lessons->active());
    }

    void showClampsTheStep() {
        Lessons lessons;
        // show() puts a lesson up directly, without any context having been evaluated. The step is
        // held within the lesson: 99 becomes 4 for five steps, and -1 becomes 0.
        lessons->show(TrainingFlow::conversion, 99);
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
        QCOMPARE(lessons->step(), 4);
        QCOMPARE(lessons->current()->title, u"Before and After"_s);
        // The last conversion step leaves no scroll request. Callers must handle that, as they
        // must for the first capture step.
        QVERIFY(!lessons->scrollRequest());
        lessons->show(TrainingFlow::heal, -1);
        QCOMPARE(lessons->active(), TrainingFlow::heal);
        QCOMPARE(lessons->step(), 0);
        QCOMPARE(lessons->scrollRequest(),
                 (Training::ScrollRequest{TrainingFlow::heal, 0, TrainingTarget::healSection}));
        // The spy is created after show(), so it counts only the change made by next().
        QSignalSpy requests(lessons.training.get(), &Training::scrollRequestChanged);
        lessons->next();
        QCOMPARE(requests.count(), 1);  // the same section, a new step
        QCOMPARE(lessons->scrollRequest()->step, 1);
    }

    void switchingOffAndOn() {
        Lessons lessons;
        lessons->evaluate(capture());
        lessons->next();
        // Switching off ends the lesson without marking it, so it is still due when lessons are
        // switched on again.
        lessons->setEnabled(false);
        QVERIFY(!lessons->active());
        QVERIFY(!lessons->isSeen(TrainingFlow::capture));
        QCOMPARE(lessons.defaults.value(u"training.enabled"_s).toBool(), false);
        lessons->evaluate(capture());
        QVERIFY(!lessons->active());
        // No evaluate() follows this call: the controller remembers the last context and starts
        // the lesson for it straight away, from step 0.
        lessons->setEnabled(true);
        QCOMPARE(lessons.defaults.value(u"training.enabled"_s).toBool(), true);
        QCOMPARE(lessons->active(), TrainingFlow::capture);
        QCOMPARE(lessons->step(), 0);
    }

    void replay() {
        Lessons lessons;
        lessons->evaluate(capture());
        lessons->finish();
        lessons->setEnabled(false);
        // Replay does three things at once: it switches lessons back on, forgets what was seen,
        // and starts the lesson for the remembered context. The stored value reads as false
        // whether the key was cleared or removed, so this check allows either.
        lessons->replay();
        QVERIFY(lessons->enabled());
        QCOMPARE(lessons.defaults.value(u"training.enabled"_s).toBool(), true);
        QCOMPARE(lessons.defaults.value(u"training.capture.completed"_s).toBool(), false);
        QCOMPARE(lessons->active(), TrainingFlow::capture);
        // On a screen without a lesson, replay leaves none.
        lessons->evaluate({.mode = AppMode::Library});
        lessons->replay();
        QVERIFY(!lessons->active());
        QVERIFY(lessons->seen().empty());
    }

    void suppressedLaunchStartsNothing() {
        Lessons lessons(true);
        QVERIFY(lessons->isSuppressed());
        lessons->evaluate(capture());
        QVERIFY(!lessons->active());
        // Suppression stops only the automatic start from a context. A lesson asked for by name
        // still appears, at the requested step.
        lessons->show(TrainingFlow::capture, 1);
        QCOMPARE(lessons->active(), TrainingFlow::capture);
        QCOMPARE(lessons->step(), 1);
    }

    // In developer mode, opening a folder from the command line suppresses lessons, unless one of
    // the training options is also present. Outside developer mode the same arguments suppress
    // nothing.
    void developerLaunches_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<bool>("suppressed");
        const QString app = u"orvane"_s;
        QTest::newRow("plain developer run") << QStringList{app} << true << false;
        QTest::newRow("open") << QStringList{app, u"--open"_s, u"/rolls/a"_s} << true << true;
        QTest::newRow("open and training")
            << QStringList{app, u"--open"_s, u"/rolls/a"_s, u"--training"_s, u"capture"_s} << true << false;
        QTest::newRow("training test") << QStringList{app, u"--open"_s, u"x"_s, u"--training-test"_s, u"1"_s} << true
                                       << false;
        QTest::newRow("training shots") << QStringList{app, u"--mode"_s, u"Edit"_s, u"--training-shots"_s, u"/s"_s}
                                        << true << false;
        QTest::newRow("not developer mode") << QStringList{app, u"--open"_s, u"/rolls/a"_s} << false << false;
    }
    void developerLaunches() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, developer);
        QFETCH(bool, suppressed);
        QCOMPARE(Training::suppressed(arguments, developer), suppressed);
    }

    void announcements() {
        // Steps are counted from 0 in the code and from 1 in the spoken text, so index 0 of three
        // is read as step 1 of 3. The closing sentence depends on position: the last step speaks
        // of Done, earlier ones of Next and Escape.
        QCOMPARE(Training::announcement(TrainingFlow::rollAnalysis, 0),
                 u"Training, Roll Analysis, step 1 of 3. Analyze Roll. Measures every negative in the roll together: "
                 u"the roll shares one film base, and frames without a clear border borrow a good one. Ctrl+Z undoes "
                 u"it. Next goes on; Escape skips the lesson."_s);
        QVERIFY(Training::announcement(TrainingFlow::conversion, 4).endsWith(u"to After. Done closes the lesson."_s));
        QVERIFY(Training::announcement(TrainingFlow::conversion, 0)
                    .startsWith(u"Training, Conversion, step 1 of 5. Film type. "_s));
        QVERIFY(Training::announcement(TrainingFlow::conversion, 0).endsWith(u"Next goes on; Escape skips the lesson."_s));
        // The heal lesson has four steps, so index 4 is one past the end. An index outside the
        // lesson gives an empty string and is not clamped, unlike in show().
        QCOMPARE(Training::announcement(TrainingFlow::heal, 4), QString());
        QCOMPARE(Training::announcement(TrainingFlow::heal, -1), QString());
    }

    void manualLinks() {
        // Without a base address there is no link at all. With one, any path it has is kept and a
        // trailing slash does not lead to a double slash, as the second address below shows.
        QVERIFY(!TrainingLessons::manualURL(TrainingFlow::heal, std::nullopt));
        QCOMPARE(TrainingLessons::manualURL(TrainingFlow::heal, QUrl(u"https://orvane.example"_s))->toString(),
                 u"https://orvane.example/manual/heal#find-likely-dust"_s);
        QCOMPARE(TrainingLessons::manualURL(TrainingFlow::conversion, QUrl(u"https://example.org/docs/"_s))->toString(),
                 u"https://example.org/docs/manual/convert-negatives#convert"_s);
        QCOMPARE(TrainingLessons::manualURL(TrainingFlow::positives, QUrl(u"http://example.org"_s))->toString(),
                 u"http://example.org/manual/slides-and-positives#positives"_s);
    }

    // The trigger's window state over a real store: the film type and
    // measurement of the current frame, the roll's size, the panel and the
    // sheets.
    void triggerContext_data() {
        // The film type travels as an int because the enum is not declared as a metatype in this
        // test; the test casts it back.
        QTest::addColumn<int>("filmType");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<bool>("positive");
        QTest::newRow("colour negative") << int(FilmType::colorNegative) << true << true << false;
        QTest::newRow("black and white") << int(FilmType::blackAndWhite) << true << true << false;
        QTest::newRow("slide") << int(FilmType::slide) << true << false << true;
        QTest::newRow("positive") << int(FilmType::positive) << true << false << true;
        QTest::newRow("unmeasured") << int(FilmType::colorNegative) << false << false << false;
    }
    void triggerContext() {
        QFETCH(int, filmType);
        QFETCH(bool, measured);
        QFETCH(bool, negative);
        QFETCH(bool, positive);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.openFolder(fixture.makeRoll(u"roll"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s}));
        fixture.jobs.waitForIdle();
        QTemporaryDir dir;
        QSettings defaults(dir.filePath(u"d.conf"_s), QSettings::IniFormat);
        LayoutStore layout(defaults, {}, fixture.dialogs);
        const std::shared_ptr<Frame> frame = store.frame();
        QVERIFY(frame);
        CorvelCore::ConversionSettings settings = frame->settings();
        settings.filmType = FilmType(filmType);
        frame->setSettings(settings);
        // An analysis with default values is enough to count as measured: the flags depend on its
        // presence, not on its contents.
        frame->setAnalysis(measured ? std::optional(CorvelCore::Analysis{}) : std::nullopt);
        frame->setUnreadable(std::nullopt);

        Context context = TrainingTrigger::context(store, layout, AppMode::Edit);
        QCOMPARE(context.negative, negative);
        QCOMPARE(context.positive, positive);
        QVERIFY(context.readable);
        QCOMPARE(context.frame, static_cast<const void*>(frame.get()));
        QCOMPARE(context.rollFrames, 3);
        QCOMPARE(context.panel, layout.current().showInspector);
        QVERIFY(!context.sheet);
        QVERIFY(!TrainingTrigger::context(store, layout, AppMode::Library).panel);

        // An unreadable frame clears both film flags as well, even when its film type and analysis
        // are still set. The state is reset afterwards so that the following checks do not inherit
        // it.
        frame->setUnreadable(u"broken"_s);
        context = TrainingTrigger::context(store, layout, AppMode::Edit);
        QVERIFY(!context.readable && !context.negative && !context.positive);
        frame->setUnreadable(std::nullopt);

        store.setConfirmSyncRoll(true);
        QVERIFY(TrainingTrigger::context(store, layout, AppMode::Edit).sheet);
        store.setConfirmSyncRoll(false);
        // The roll still holds three frames, but a roll belonging to a project reports 0, and so
        // does a roll of results. That is what keeps the roll analysis lesson away from them.
        store.roll()->setProjectID(u"p1"_s);
        QCOMPARE(TrainingTrigger::context(store, layout, AppMode::Edit).rollFrames, 0);
        store.roll()->setProjectID(std::nullopt);
        store.roll()->setIsResults(true);
        QCOMPARE(TrainingTrigger::context(store, layout, AppMode::Edit).rollFrames, 0);
        store.roll()->setIsResults(false);
    }

    // A sheet shown without a store flag (the roll details, the smart-folder
    // editor) counts as a sheet of the window: no lesson starts behind it.
    void noLessonBehindTheWindowsOtherSheets() {
        UnmeasuredRollScene scene;
        RollStore& store = scene.store;
        LayoutStore& layout = scene.layout;
        Lessons& lessons = scene.lessons;
        QWidget window;
        window.show();
        // The window owns the trigger and the dialog. It is declared after the scene and so
        // destroyed first, taking both with it while the store, layout and controller they use
        // still exist.
        auto* trigger = new TrainingTrigger(store, layout, *lessons.training, AppMode::Edit, &window);
        QVERIFY(trigger != nullptr);
        auto* details = new QDialog(&window);
        details->setObjectName(u"rollDetailsSheet"_s);
        details->setWindowModality(Qt::WindowModal);
        details->open();
        // Nothing here calls evaluate(): the trigger itself has to notice the dialog opening over
        // its window and pass the new context on.
        QVERIFY(lessons->context().sheet);
        // The measurement arrives behind the sheet: nothing starts.
        store.frame()->setAnalysis(CorvelCore::Analysis{});
        QVERIFY(!lessons->active());
        // Closing the sheet is what starts the lesson. The measurement that came in behind it was
        // kept in the context, so no second change to the frame is needed.
        details->reject();
        QVERIFY(!lessons->context().sheet);
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
    }

    // The trigger reports each change, and only changes.
    void triggerReportsChanges() {
        UnmeasuredRollScene scene;
        RollStore& store = scene.store;
        LayoutStore& layout = scene.layout;
        Lessons& lessons = scene.lessons;
        // The spy is attached before the trigger exists, so it also counts what the trigger
        // reports while being built. The test therefore takes a base count later instead of
        // expecting a fixed total.
        QSignalSpy contexts(lessons.training.get(), &Training::contextChanged);
        TrainingTrigger trigger(store, layout, *lessons.training, AppMode::Edit);
        QVERIFY(!lessons->active());
        // The measurement arrives: the conversion lesson starts.
        store.frame()->setAnalysis(CorvelCore::Analysis{});
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
        const int reported = int(contexts.count());
        store.setShowExport(true);
        QVERIFY(lessons->context().sheet);
        store.setShowExport(false);
        // Opening and closing the export sheet are two changes and give exactly two reports. A
        // higher count would mean that an unchanged context had been reported again.
        QCOMPARE(int(contexts.count()), reported + 2);
        trigger.setMode(AppMode::Library);
        QVERIFY(!lessons->active());
        QVERIFY(!lessons->context().panel);
    }
    // A harness keeps the user's progress aside and puts it back, in the
    // defaults and in the controller, whatever it did in between.
    void keptProgressComesBackToTheController() {
        Lessons lessons;
        lessons.defaults.setValue(u"training.enabled"_s, false);
        lessons.defaults.setValue(u"training.heal.completed"_s, true);
        // Stored as false on purpose. A key that holds false and a key that is absent both mean
        // not seen, but restoring has to bring back the first and leave the others out.
        lessons.defaults.setValue(u"training.capture.completed"_s, false);
        lessons.relaunch();
        // Must be taken before the controller is touched, as it copies the settings as they stand
        // at this moment.
        const TrainingProgress kept(lessons.defaults);
        // What a harness does: everything forgotten, lessons on, two done.
        lessons->forgetAll();
        lessons->setEnabled(true);
        lessons->evaluate(capture());
        lessons->finish();
        lessons->evaluate(adjust(true));
        lessons->next();
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
        // Restoring goes through the controller and not just the settings, since the controller
        // holds its own copy of the progress. The running conversion lesson ends because the kept
        // state has lessons switched off.
        kept.restore(*lessons.training);
        QVERIFY(!lessons->active());
        QVERIFY(!lessons->enabled());
        QVERIFY(lessons->seen() == std::set<TrainingFlow>{TrainingFlow::heal});
        QCOMPARE(lessons.defaults.value(u"training.enabled"_s).toBool(), false);
        QCOMPARE(lessons.defaults.value(u"training.heal.completed"_s).toBool(), true);
        QCOMPARE(lessons.defaults.value(u"training.capture.completed"_s).toBool(), false);
        // These keys did not exist when the progress was kept. They must be gone again and not
        // merely set to false.
        for (const QString& key : {u"training.conversion.completed"_s, u"training.positives.completed"_s,
                                  u"training.roll_analysis.completed"_s})
            QVERIFY2(!lessons.defaults.contains(key), qPrintable(key));
    }

    void keptFirstLaunchShowsThisScreensLessonAgain() {
        Lessons lessons;
        const TrainingProgress kept(lessons.defaults);
        lessons->evaluate(adjust(true));
        lessons->next();
        lessons->finish();
        lessons->setEnabled(false);
        // Nothing was stored when the progress was kept, so restoring means lessons on and nothing
        // seen. The remembered context is still a measured negative, so conversion starts again at
        // step 0 without another evaluate().
        kept.restore(*lessons.training);
        QVERIFY(lessons->enabled());
        QVERIFY(lessons->seen().empty());
        // Nothing stored, as before; the screen's lesson is up again.
        for (const QString& key : lessons.defaults.allKeys())
            QVERIFY2(!key.startsWith(u"training."_s), qPrintable(key));
        QCOMPARE(lessons->active(), TrainingFlow::conversion);
        QCOMPARE(lessons->step(), 0);
    }

    // Where the lesson check counts a callout as drawn at its control.
    void lessonCheckDrawnAtItsControl_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("sameTarget");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("inside") << QRectF(100, 100, 40, 20) << true << true;
        QTest::newRow("another target") << QRectF(100, 100, 40, 20) << false << false;
        QTest::newRow("no width") << QRectF(100, 100, 0, 20) << true << false;
        QTest::newRow("no height") << QRectF(100, 100, 40, 0) << true << false;
        // The centre of the callout decides, not its whole area. Here it is at x = -20 + 20 = 0,
        // which is still inside although half the callout is cut off. In the next row it is at 780
        // + 20 = 800, the width of the window, which is already outside. Below, y = 590 + 20 = 610
        // exceeds the height of 600.
        QTest::newRow("centre on the left edge") << QRectF(-20, 100, 40, 20) << true << true;
        QTest::newRow("centre on the right edge") << QRectF(780, 100, 40, 20) << true << false;
        QTest::newRow("centre below the window") << QRectF(100, 590, 40, 40) << true << false;
        QTest::newRow("off the window") << QRectF(-200, -200, 40, 20) << true << false;
    }
    void lessonCheckDrawnAtItsControl() {
        QFETCH(QRectF, rect);
        QFETCH(bool, sameTarget);
        QFETCH(bool, drawn);
        const QRectF content(0, 0, 800, 600);
        const Training::Drawn shown{sameTarget ? TrainingTarget::filmType : TrainingTarget::filmBase, rect};
        QCOMPARE(LessonTest::drawnAt(shown, TrainingTarget::filmType, content), drawn);
        // Each of the three optional values may be missing: the rectangle of the callout, the
        // callout itself, and the window area. Any one of them missing counts as not drawn.
        QVERIFY(!LessonTest::drawnAt(Training::Drawn{TrainingTarget::filmType, std::nullopt}, TrainingTarget::filmType,
                                     content));
        QVERIFY(!LessonTest::drawnAt(std::nullopt, TrainingTarget::filmType, content));
        QVERIFY(!LessonTest::drawnAt(shown, TrainingTarget::filmType, std::nullopt));
    }

    void lessonCheckNamesTheMissedSteps() {
        using T = TrainingTarget;
        // The number of callouts is taken from the first argument and not from the list, which is
        // why 5 goes with four entries here and 6 with two below. Only entries marked false are
        // named, in list order, and the bracketed part disappears when there are none.
        QCOMPARE(LessonTest::walkName(5, {{T::filmBase, true}, {T::autoConvert, true}, {T::vaneLooks, true},
                                          {T::beforeAfter, true}}),
                 u"Next steps through its 5 callouts, each at its control"_s);
        QCOMPARE(LessonTest::walkName(5, {{T::filmBase, true}, {T::autoConvert, true}, {T::vaneLooks, false},
                                          {T::beforeAfter, true}}),
                 u"Next steps through its 5 callouts, each at its control (missed: [\"vaneLooks\"])"_s);
        QCOMPARE(LessonTest::walkName(6, {{T::filmBase, false}, {T::beforeAfter, false}}),
                 u"Next steps through its 6 callouts, each at its control (missed: [\"filmBase\", \"beforeAfter\"])"_s);
        // A single ampersand marks a menu shortcut and is dropped, while a doubled one stands for
        // a real ampersand and becomes one.
        QCOMPARE(LessonTest::plainTitle(u"&Help"_s), u"Help"_s);
        QCOMPARE(LessonTest::plainTitle(u"Rock && &Roll"_s), u"Rock & Roll"_s);
    }
};

#include "support/TestMain.h"
// The moc file is included after this because a class with Q_OBJECT is declared in a source file
// and not in a header; without it the meta-object code for the test class would not be linked.
TEST_MAIN(TrainingTest)
#include "TrainingTest.moc"
