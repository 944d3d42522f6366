// The one-click edits: auto tone and Auto Convert with their undo steps,
// the neutral-point eyedropper's rule, rotating, choosing a Look, and
// whether a render is still running or queued.
#include <QAction>
#include <QTest>

#include "EditingSetup.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// Picks the six tone values out of the full settings, in the order AutoTone takes them, so a test
// can compare tone alone and ignore the rest, such as saturation.
CorvelCore::AutoTone toneOf(const CorvelCore::ConversionSettings& settings) {
    return {settings.exposure, settings.contrast, settings.highlights,
            settings.shadows,  settings.whites,   settings.blacks};
}

// Settings that have something of everything Auto Convert keeps or drops.
CorvelCore::ConversionSettings busySettings(CorvelCore::ConversionSettings settings) {
    // The values from here down to the orientation describe the scan and must survive Auto
    // Convert; the look, the curves and the saturation further down must not. autoConvertIsOneStep
    // checks both sides, so a value added here needs its check there.
    settings.crop = CorvelCore::CropRect{0.1f, 0.1f, 0.9f, 0.8f};
    settings.cropRatio = 1.5f;
    settings.straighten = 1.5f;
    settings.spots.push_back(CorvelCore::Spot{0.4f, 0.4f, 0.01f, std::nullopt});
    settings.base.value = CorvelCore::BaseSetting::Values{CorvelCore::Rgb{0.8f, 0.5f, 0.3f}};
    settings.lens.distortion = 0.2f;
    settings.orientation = CorvelCore::Orientation{1, true, false};
    settings.look = CorvelCore::builtinLooks().front();
    settings.lookAmount = 60;
    // The middle point lifts 0.5 to 0.6, which bends the curve away from a straight line.
    settings.adjustments.curves.rgb = {CorvelCore::Point{0, 0}, CorvelCore::Point{0.5f, 0.6f}, CorvelCore::Point{1, 1}};
    settings.saturation = 20;
    return settings;
}

}  // namespace

// Drives RollStore through an EditingSetup and reads back the frame's settings, the undo manager
// and the fake engine's call counts. Auto tone, Auto Convert and renders run as jobs: a request
// returns at once and its result is waited for with waitForIdle, so what a test does between the
// two happens while the job is pending. Time is the fixture's clock, moved with advance. Slider
// edits close together in that time form a burst, and the tests step 1000 ms to end one.
class EditCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this first and skips the tests if it fails, so a missing catalogue shows as one
    // clear failure.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // The result of an auto tone for a frame the user has left is dropped.
    void autoToneForAFrameLeftIsDropped() {
        EditingSetup setup;
        const CorvelCore::ConversionSettings before = setup.frame(0)->settings();
        setup.store.autoTone(false);
        // The job is still pending here, which makes the next select a move away in the middle of
        // an auto tone.
        QVERIFY(setup.store.autoToning());
        setup.store.select(1);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!setup.store.autoToning());
        // Dropping the result means both that frame 0 keeps its settings and that no empty step is
        // left for undo.
        QCOMPARE(setup.frame(0)->settings(), before);
        QVERIFY(!setup.undo.canUndo());
    }

    void oneAutoToneAtATime() {
        EditingSetup setup;
        setup.store.autoTone(false);
        setup.store.autoTone(false);
        // The other argument makes no difference: while the first request is pending this one is
        // dropped, not queued, so the engine is asked once.
        setup.store.autoTone(true);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.fixture.engine.calls().autoTone, 1);
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Auto Tone"_s);
        QCOMPARE(toneOf(setup.frame(0)->settings()), FakeImageEngine::defaultAutoTone());
    }

    // Tone values equal to the frame's change nothing and leave the user's
    // last step as it was named.
    void equalToneValuesMakeNoStep() {
        EditingSetup setup;
        setup.expose(0.25f);
        setup.advance(1000);
        // Makes the engine answer with exactly the tone the frame has, exposure 0.25 included.
        // This has to follow expose, since toneOf reads the settings at that moment.
        setup.fixture.engine.setAutoTone(setup.frame(0)->file(), toneOf(setup.frame(0)->settings()));
        setup.store.autoTone(false);
        setup.fixture.jobs.waitForIdle();
        // The one step and the one save are the slider's. A result written regardless of being
        // equal would show as a second step, a second save or a new name.
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        QCOMPARE(setup.saves.size(), 1u);
    }

    // Auto tone is a step of its own: a slider right after it opens the next.
    void autoToneThenASliderAreTwoSteps() {
        EditingSetup setup;
        setup.expose(0.25f);
        // No clock time passes between the slider and this request, so a rule based on time alone
        // would put both into one step.
        setup.store.autoTone(false);
        setup.fixture.jobs.waitForIdle();
        setup.advance(100);
        setup.store.update([](CorvelCore::ConversionSettings& settings) { settings.saturation = 10; });
        // The three steps are exposure 0.25, the tone and saturation 10. Two undos take off the
        // last two, which brings back the user's 0.25 and not the engine's value.
        QCOMPARE(setup.undo.undoCount(), 3);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        setup.undo.undo();
        QCOMPARE(setup.undo.undoActionName(), u"Auto Tone"_s);
        setup.undo.undo();
        QCOMPARE(setup.frame(0)->settings().exposure, 0.25f);
    }

    // Auto Convert keeps what belongs to the scan, resets the rest, tones,
    // and one undo brings everything back.
    void autoConvertIsOneStep() {
        EditingSetup setup;
        const CorvelCore::ConversionSettings busy = busySettings(setup.frame(0)->settings());
        // Writes the whole busy set as one edit, hence one Adjustment step; the pause after it
        // keeps that step apart from Auto Convert's.
        setup.store.update([&busy](CorvelCore::ConversionSettings& settings) { settings = busy; });
        setup.advance(1000);

        setup.store.autoConvert();
        // The clock stands still while waiting, so the tone arrives in the same burst as the reset
        // and both become one step. With time passing in between they are two, as
        // aLateToneResultIsAStepOfItsOwn shows.
        setup.fixture.jobs.waitForIdle();
        const CorvelCore::ConversionSettings converted = setup.frame(0)->settings();
        QCOMPARE(converted.crop, busy.crop);
        QCOMPARE(converted.cropRatio, busy.cropRatio);
        QCOMPARE(converted.straighten, busy.straighten);
        QCOMPARE(converted.spots, busy.spots);
        QCOMPARE(converted.base, busy.base);
        QCOMPARE(converted.lens, busy.lens);
        QCOMPARE(converted.orientation, busy.orientation);
        QVERIFY(!converted.look);
        QCOMPARE(converted.adjustments.curves, CorvelCore::defaultSettings().adjustments.curves);
        QCOMPARE(converted.saturation, CorvelCore::defaultSettings().saturation);
        QCOMPARE(converted.processVersion, CorvelCore::currentProcessVersion());
        QCOMPARE(toneOf(converted), FakeImageEngine::defaultAutoTone());

        // One step is the busy edit, the other covers reset and tone together. A single undo
        // therefore has to give back all of busy, not the reset settings without their tone.
        QCOMPARE(setup.undo.undoCount(), 2);
        QCOMPARE(setup.undo.undoActionName(), u"Auto Convert"_s);
        setup.undo.undo();
        QCOMPARE(setup.frame(0)->settings(), busy);
        QCOMPARE(setup.undo.redoActionName(), u"Adjustment"_s);
    }

    // A tone result later than the burst is a second step, also named Auto
    // Convert, after the reset's Adjustment step.
    void aLateToneResultIsAStepOfItsOwn() {
        EditingSetup setup;
        setup.store.update([](CorvelCore::ConversionSettings& settings) { settings.saturation = 30; });
        setup.advance(1000);
        setup.store.autoConvert();
        // The result comes back on the GUI thread, after the burst ended.
        setup.advance(1000);
        setup.fixture.jobs.waitForIdle();
        // Saturation 30, the reset and the tone make three. Undoing the tone uncovers the reset,
        // which still has the plain name.
        QCOMPARE(setup.undo.undoCount(), 3);
        QCOMPARE(setup.undo.undoActionName(), u"Auto Convert"_s);
        setup.undo.undo();
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
    }

    void autoConvertedDefaultsAreTheDefaults() {
        // The reset is a static function of the settings alone, so it needs no frame and no job.
        // Given the defaults it must find nothing to change.
        QCOMPARE(RollStore::autoConverted(CorvelCore::defaultSettings()), CorvelCore::defaultSettings());
    }

    void eyedropper_data() {
        QTest::addColumn<int>("film");
        QTest::addColumn<int>("process");
        QTest::addColumn<bool>("analysed");
        QTest::addColumn<bool>("picks");
        // Film types travel as int because the column is declared so; eyedropper casts them back
        // to the enum.
        const int negative = static_cast<int>(CorvelCore::FilmType::colorNegative);
        const int mono = static_cast<int>(CorvelCore::FilmType::blackAndWhite);
        const int slide = static_cast<int>(CorvelCore::FilmType::slide);
        const int positive = static_cast<int>(CorvelCore::FilmType::positive);
        // A colour negative can be picked from under process 2 already, where slide and positive
        // film can't.
        QTest::newRow("colour negative") << negative << 2 << true << true;
        QTest::newRow("black and white") << mono << 3 << true << false;
        // This row and the next differ only in the process, 2 against 3, and the outcome flips
        // with it.
        QTest::newRow("slide, process 2") << slide << 2 << true << false;
        QTest::newRow("slide, process 3") << slide << 3 << true << true;
        QTest::newRow("positive, process 2") << positive << 2 << true << false;
        QTest::newRow("no analysis yet") << negative << 3 << false << false;
    }

    void eyedropper() {
        QFETCH(int, film);
        QFETCH(int, process);
        QFETCH(bool, analysed);
        QFETCH(bool, picks);
        EditingSetup setup;
        const std::shared_ptr<Frame> frame = setup.frame(0);
        CorvelCore::ConversionSettings settings = frame->settings();
        settings.filmType = static_cast<CorvelCore::FilmType>(film);
        settings.processVersion = static_cast<std::uint32_t>(process);
        // Set on the frame itself, past the store, so the preparation makes no undo step and
        // canUndo below speaks for the pick alone.
        frame->setSettings(settings);
        if (!analysed)
            frame->setAnalysis(std::nullopt);
        // For analysed rows this relies on opening the roll having filled in the analysis; without
        // it a pick would be refused for the wrong reason.
        QVERIFY(frame->analysis().has_value() == analysed);

        // The check below compares with this count and not with zero, so calls made before the
        // click don't matter.
        const int maps = setup.fixture.engine.calls().mapPoint;
        setup.store.setEyedropper(true);
        setup.store.pickNeutral(0.25, 0.5);
        // One click uses the eyedropper up, whether or not it set a point.
        QVERIFY(!setup.store.eyedropper());
        QCOMPARE(frame->settings().neutralPoint.has_value(), picks);
        QCOMPARE(setup.undo.canUndo(), picks);
        if (picks) {
            QCOMPARE(setup.fixture.engine.calls().mapPoint, maps + 1);
            QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        } else {
            // A refused click leaves all the settings as they were, not just the neutral point.
            QCOMPARE(frame->settings(), settings);
        }
    }

    // Choosing a film type the eyedropper can't use turns it off; the roll
    // takes the type even when the frame had it already.
    void filmTypeDisarmsAndIsTheRollsChoice() {
        EditingSetup setup;
        setup.store.setEyedropper(true);
        // An early return for an unchanged type would satisfy the undo check but miss the roll's
        // choice.
        setup.store.setFilmType(setup.frame(0)->settings().filmType);
        QVERIFY(!setup.undo.canUndo());
        QCOMPARE(setup.store.roll()->chosenFilmType(), std::optional(setup.frame(0)->settings().filmType));
        setup.store.setFilmType(CorvelCore::FilmType::blackAndWhite);
        QVERIFY(!setup.store.eyedropper());
        QCOMPARE(setup.frame(0)->settings().filmType, CorvelCore::FilmType::blackAndWhite);
        QCOMPARE(setup.store.roll()->chosenFilmType(), std::optional(CorvelCore::FilmType::blackAndWhite));
    }

    void rotating_data() {
        QTest::addColumn<bool>("flipHorizontal");
        QTest::addColumn<bool>("flipVertical");
        QTest::addColumn<int>("turnsAfterOne");
        // The start is one quarter turn, so turning once gives 1 + 1 = 2, or 1 - 1 = 0 when a
        // single flip reverses the sense. Two flips cancel out and count upwards again.
        QTest::newRow("plain") << false << false << 2;
        QTest::newRow("mirrored") << true << false << 0;
        QTest::newRow("upside down") << false << true << 0;
        QTest::newRow("both flips") << true << true << 2;
    }

    // Four turns are none; a mirrored picture turns the other way.
    void rotating() {
        QFETCH(bool, flipHorizontal);
        QFETCH(bool, flipVertical);
        QFETCH(int, turnsAfterOne);
        EditingSetup setup;
        const CorvelCore::Orientation start{1, flipHorizontal, flipVertical};
        setup.store.update([&start](CorvelCore::ConversionSettings& settings) { settings.orientation = start; });
        setup.store.rotate(1);
        QCOMPARE(int{setup.frame(0)->settings().orientation.quarterTurns}, turnsAfterOne);
        // Three more turns make four. Plain, the count goes 2, 3, 0, 1; mirrored it goes 0, 3, 2,
        // 1, so it has to wrap at both ends.
        for (int i = 0; i < 3; ++i)
            setup.store.rotate(1);
        QCOMPARE(setup.frame(0)->settings().orientation, start);
        // Plain, 1 - 2 wraps to 3 and 3 + 2 wraps back to 1; a negative turn must not leave a
        // negative count.
        setup.store.rotate(-2);
        setup.store.rotate(2);
        QCOMPARE(setup.frame(0)->settings().orientation, start);
    }

    void aLookKeepsItsAmount() {
        EditingSetup setup;
        // The amount is set before the look, so setLook would be caught putting it back to a
        // default.
        setup.store.update([](CorvelCore::ConversionSettings& settings) { settings.lookAmount = 40; });
        const CorvelCore::Look look = CorvelCore::builtinLooks().back();
        setup.store.setLook(look);
        QCOMPARE(setup.frame(0)->settings().look, std::optional(look));
        QCOMPARE(setup.frame(0)->settings().lookAmount, 40.0f);
        setup.store.setLook(std::nullopt);
        QVERIFY(!setup.frame(0)->settings().look);
    }

    // A burst of edits: rendering until the last queued render has ended.
    void renderingUntilTheLastQueuedRender() {
        EditingSetup setup;
        QVERIFY(!setup.store.isRendering());
        QList<bool> seen;
        // Notes the state at each signal, so the order of the changes can be checked and not only
        // the end.
        QObject::connect(&setup.store, &RollStore::renderTaskChanged, &setup.store,
                         [&] { seen << setup.store.isRendering(); });
        setup.expose(0.1f);
        setup.expose(0.2f);
        setup.expose(0.3f);
        QVERIFY(setup.store.isRendering());
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!setup.store.isRendering());
        // Three edits give three trues, and false comes once, at the end. A false in between would
        // mean the store called itself finished with a newer render still queued.
        QCOMPARE(seen, (QList<bool>{true, true, true, false}));
    }
};

#include "support/TestMain.h"
// A class with Q_OBJECT in a .cpp needs its moc output included after it, which the last line
// does.
TEST_MAIN(EditCommandsTest)
#include "EditCommandsTest.moc"
