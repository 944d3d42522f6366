// Analyze Roll: one run at a time with its progress, the frames it leaves
// out, the film-base check, the contrast check, the mixed-bases question
// and its answers, and what the finishing step writes into the frames.
#include <QCoreApplication>
#include <QTest>

#include "app/editing/EditingSetup.h"
#include "app/shell/MixedBasesQuestion.h"
#include "support/ScriptedDialogs.h"

using namespace Qt::StringLiterals;
using CorvelCore::Analysis;
using CorvelCore::AnalysisWarning;
using CorvelCore::FilmType;

namespace {

// The green shared by the scripted bases. Red and blue are given as ratios to it, so the base
// check sees just the ratio a test asks for.
constexpr float green = 0.5f;

// A measurement whose base has red over green `red` and blue over green 0.5.
Analysis measured(float red, float exposure = 0, std::vector<AnalysisWarning> warnings = {}) {
    // Starts from the engine's default, so frames differ only in what a test sets. For a red ratio
    // of 1.06 the base becomes 0.53, 0.5, 0.25.
    Analysis analysis = FakeImageEngine::defaultAnalysis();
    analysis.base = CorvelCore::Rgb{red * green, green, 0.5f * green};
    analysis.autoExposure = exposure;
    analysis.warnings = std::move(warnings);
    return analysis;
}

// Gives a frame a film type, process version and slopes, and clears its roll range so that nothing
// from an earlier run is left. The settings are copied, changed and set as a whole; the base
// setting stays as it was.
void give(EditingSetup& setup, int at, FilmType film, std::uint32_t process = 3,
          std::optional<CorvelCore::Rgb> slopes = std::nullopt) {
    CorvelCore::ConversionSettings settings = setup.frame(at)->settings();
    settings.filmType = film;
    settings.processVersion = process;
    settings.slopes = slopes;
    settings.rollRange = std::nullopt;
    setup.frame(at)->setSettings(settings);
}

// The engine looks measurements up by file, so this has to come before the analysis that is to use
// them.
void script(EditingSetup& setup, int at, const Analysis& analysis) {
    setup.fixture.engine.setAnalysis(setup.frame(at)->file(), analysis);
}

// Colour negatives of process 3 measured with these red ratios.
void negatives(EditingSetup& setup, const std::vector<float>& reds) {
    // Entry n of the list goes to the frame at position n, so the open roll needs at least as many
    // frames as there are ratios.
    for (std::size_t at = 0; at < reds.size(); ++at) {
        give(setup, static_cast<int>(at), FilmType::colorNegative);
        script(setup, static_cast<int>(at), measured(reds[at]));
    }
}

// Every progress the roll shows, "done/total", and "-" for none.
struct ProgressLog {
    // In the order of the signals, repeats included, so a second run or a skipped step shows up in
    // a comparison.
    QStringList seen;
    QMetaObject::Connection connection;
    explicit ProgressLog(Roll& roll) {
        // The connection has no context object that would end it, and the lambda holds this log
        // and the roll by reference; the log is therefore declared after the roll exists and cuts
        // the connection itself.
        connection = QObject::connect(&roll, &Roll::analyzingChanged, [this, &roll] {
            const std::optional<Progress>& progress = roll.analyzing();
            seen << (progress ? u"%1/%2"_s.arg(progress->done).arg(progress->total) : u"-"_s);
        });
    }
    // The roll outlives the log, and a later signal would otherwise call into a destroyed object.
    ~ProgressLog() { QObject::disconnect(connection); }
};

// Returns when the jobs are done, which isn't always the end of a run: with differing bases the
// question is then still open and the frames are unchanged until it is answered.
void analyze(EditingSetup& setup) {
    setup.store.analyzeRoll();
    setup.fixture.jobs.waitForIdle();
}

// A roll without a report gives a default one, so a test that cares about a missing report asks
// the roll directly.
RollReport reportOf(EditingSetup& setup) {
    const std::optional<RollReport>& report = setup.store.roll()->report();
    return report.value_or(RollReport{});
}

}  // namespace

// Each test scripts what the fake engine measures for the frames of its own EditingSetup, runs the
// analysis and reads the roll's report, the question and the frames' settings. Scripting has to
// come before the run, and a question, once raised, has to be answered before the locking can be
// judged.
class RollAnalysisTest : public QObject {
    Q_OBJECT

  private slots:
    // Settings and roll measures are saved in the catalogue. If this check fails, Qt Test skips
    // the other tests of the class.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // Two presses start one run: it counts up frame by frame and ends done.
    void aDoubleStartRunsOnce() {
        EditingSetup setup(24);
        for (int at = 0; at < 24; ++at)
            give(setup, at, FilmType::colorNegative);
        ProgressLog log(*setup.store.roll());
        // Holds the scans at opening, so the first run is surely still going when the second call
        // comes and the state can be read at 0 of 24.
        setup.fixture.engine.openLatch().hold();
        setup.store.analyzeRoll();
        setup.store.analyzeRoll();
        QCOMPARE(setup.store.rollAnalysis(), RollAnalysisState::running(0, 24));
        setup.fixture.engine.openLatch().release();
        setup.fixture.jobs.waitForIdle();

        // One run gives 0/24 to 24/24 and a closing "-", 26 entries in all. A second run would add
        // another 0/24.
        QStringList expected{u"0/24"_s};
        for (int done = 1; done <= 24; ++done)
            expected << u"%1/24"_s.arg(done);
        expected << u"-"_s;
        QCOMPARE(log.seen, expected);
        QCOMPARE(setup.store.rollAnalysis().kind, RollAnalysisState::Kind::done);
        QCOMPARE(reportOf(setup).frames.size(), 24u);
        QVERIFY(reportOf(setup).locked);
    }

    void projectAndResultsRollsAreNotAnalysed() {
        EditingSetup setup(2);
        setup.store.roll()->setProjectID(u"p1"_s);
        setup.store.analyzeRoll();
        QVERIFY(!setup.store.roll()->analyzing());
        // The project is taken away again so that the second half tests the results flag alone.
        setup.store.roll()->setProjectID(std::nullopt);
        setup.store.roll()->setIsResults(true);
        setup.store.analyzeRoll();
        QVERIFY(!setup.store.roll()->analyzing());
        // Waits before looking for a report, because a run started by mistake would deliver it
        // only when its jobs are done.
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!setup.store.roll()->report());
        QCOMPARE(setup.store.rollAnalysis(), RollAnalysisState::none());
    }

    void anEmptyRollFinishesAtOnce() {
        EditingSetup setup(0);
        QVERIFY(setup.store.roll());
        setup.store.analyzeRoll();
        // With no frames there is nothing to disagree or to lock, so the report counts as
        // consistent and locked. The state is read without waiting, as no job is needed.
        RollReport empty;
        empty.consistentBase = true;
        empty.locked = true;
        QCOMPARE(setup.store.rollAnalysis(), RollAnalysisState::finished(empty));
        QVERIFY(!setup.store.roll()->analyzing());
    }

    void slidesAreSkippedWithoutAQuestion() {
        EditingSetup setup(3);
        // The middle frame is a positive and the others are slides, so both kinds are covered and
        // the roll still mixes film types.
        for (int at = 0; at < 3; ++at)
            give(setup, at, at == 1 ? FilmType::positive : FilmType::slide);
        analyze(setup);
        QVERIFY(!setup.store.mixedBases());
        // Skipped frames are counted but don't appear in the frame list or in the number of film
        // types. The run still ends as locked.
        QCOMPARE(reportOf(setup).skipped, 3);
        QVERIFY(reportOf(setup).frames.empty());
        QCOMPARE(reportOf(setup).filmTypes, 0);
        QVERIFY(reportOf(setup).locked);
    }

    void differingBases_data() {
        QTest::addColumn<std::vector<float>>("reds");
        QTest::addColumn<std::vector<int>>("differing");
        // A single frame has nothing to differ from.
        QTest::newRow("one negative") << std::vector<float>{1.3f} << std::vector<int>{};
        // The expected frame is 1, not 2, which fits comparing with the upper of two middle
        // ratios: 1.00 is 0.06 / 1.06, about 5.7 %, below 1.06. Frames are numbered from 1.
        QTest::newRow("1.00 and 1.06") << std::vector<float>{1.00f, 1.06f} << std::vector<int>{1};
        // The ends are 8 % apart, but each is less than 4 % from the middle ratio 1.04, so
        // comparing neighbours or extremes would give another answer.
        QTest::newRow("1.00, 1.04 and 1.08") << std::vector<float>{1.00f, 1.04f, 1.08f} << std::vector<int>{};
        // The limit itself counts as differing: 0.95 against 1.0 is listed, while 0.96 in the next
        // row is not.
        QTest::newRow("exactly 5 % off") << std::vector<float>{0.95f, 1.0f, 1.0f} << std::vector<int>{1};
        QTest::newRow("within 5 %") << std::vector<float>{0.96f, 1.0f, 1.0f} << std::vector<int>{};
    }
    void differingBases() {
        QFETCH(std::vector<float>, reds);
        QFETCH(std::vector<int>, differing);
        // The roll gets just as many frames as there are ratios, so no unscripted frame takes
        // part.
        EditingSetup setup(static_cast<int>(reds.size()));
        negatives(setup, reds);
        analyze(setup);
        if (differing.empty()) {
            QVERIFY(!setup.store.mixedBases());
        } else {
            QVERIFY(setup.store.mixedBases());
            QCOMPARE(setup.store.mixedBases()->differing, differing);
            QVERIFY(setup.store.mixedBases()->roll == setup.store.roll());
            // Ends the open question, so that the report can be read below the same way for both
            // branches.
            setup.store.answerMixedBases(false);
            QVERIFY(!setup.store.mixedBases());
        }
        // The report keeps the same frame numbers as the question, also after the answer "Don't
        // Lock".
        QCOMPARE(reportOf(setup).differing, differing);
        QCOMPARE(reportOf(setup).consistentBase, differing.empty());
    }

    // Green measured as 0 is taken as 0.000001: the ratios stay finite and
    // only that frame stands out.
    void aGreenOfZeroDividesByAMillionth() {
        EditingSetup setup(3);
        negatives(setup, {1.0f, 1.0f, 1.0f});
        Analysis dark = measured(1.0f);
        // Red 0.5 over 0.000001 gives 500000 and blue 0.25 gives 250000: far off, but finite. The
        // other two frames keep the ratio 1.0 and agree.
        dark.base.g = 0;
        script(setup, 2, dark);
        analyze(setup);
        QVERIFY(setup.store.mixedBases());
        QCOMPARE(setup.store.mixedBases()->differing, std::vector<int>{3});
        setup.store.answerMixedBases(false);
    }

    // A frame with warnings takes no part in the base check, however far off.
    void aFrameWithWarningsNeverDiffers() {
        EditingSetup setup(3);
        negatives(setup, {1.0f, 1.0f, 1.0f});
        // A red ratio of 3.0 would stand out at once if the warning didn't take the frame out of
        // the comparison.
        script(setup, 0, measured(3.0f, 0, {AnalysisWarning::noFilmBorder}));
        analyze(setup);
        QVERIFY(!setup.store.mixedBases());
        const RollReport report = reportOf(setup);
        QCOMPARE(report.usable, 2);
        // The one warning given sets its own mark and not the one for clipping.
        QVERIFY(report.frames[0].noBorder);
        QVERIFY(!report.frames[0].nearClipping);
        // The frame is left out of the check but not out of the locking: two are usable, three are
        // locked.
        QCOMPARE(report.lockedFrames, 3);
    }

    void theExposureRangeSpansTheFrames() {
        EditingSetup setup(3);
        negatives(setup, {1.0f, 1.0f, 1.0f});
        const float exposures[] = {-0.4f, 0.3f, 1.1f};
        for (int at = 0; at < 3; ++at)
            script(setup, at, measured(1.0f, exposures[at]));
        analyze(setup);
        // The span from the lowest to the highest exposure: 1.1 - (-0.4) = 1.5.
        QCOMPARE(reportOf(setup).exposureRange, 1.5f);
        QCOMPARE(reportOf(setup).frames[2].exposure, 1.1f);
    }

    // Frame 2's own range is below the roll's; its white share under the
    // roll's range is scripted against 0 under its own.
    void contrastClips_data() {
        QTest::addColumn<float>("shared");
        QTest::addColumn<bool>("clips");
        // The limit is an increase of 0.01, and reaching it is enough; the next row stays just
        // below it.
        QTest::newRow("0.01 more") << 0.01f << true;
        QTest::newRow("0.0099 more") << 0.0099f << false;
    }
    void contrastClips() {
        QFETCH(float, shared);
        QFETCH(bool, clips);
        EditingSetup setup(2);
        negatives(setup, {1.0f, 1.0f});
        Analysis flatter = measured(1.0f);
        // A lower white than the default measurement of frame 1 gives this frame a smaller range
        // of its own than the roll's.
        flatter.white = CorvelCore::Rgb{0.85f, 0.85f, 0.85f};
        script(setup, 1, flatter);
        setup.fixture.engine.setWhiteShare(setup.frame(1)->file(),
                                           [shared](const CorvelCore::ConversionSettings& settings) {
                                               // The engine is asked under two settings. Without a
                                               // roll range, or with one up to 0.9, the answer is
                                               // 0; the roll's larger range gives the scripted
                                               // share, so the difference is exactly that value.
                                               return settings.rollRange.value_or(0) > 0.9f ? shared : 0.0f;
                                           });
        analyze(setup);
        const RollReport report = reportOf(setup);
        if (clips)
            QCOMPARE(report.contrastClips, (std::vector<RollReport::ContrastClip>{{2, 0.0f, shared}}));
        else
            QVERIFY(report.contrastClips.empty());
        // A clip is a remark in the report and doesn't keep the roll's range from being written
        // into the frame.
        QVERIFY(setup.frame(1)->settings().rollRange);
    }

    // A scan that can't be opened is skipped; progress still moves on.
    void aFrameThatFailsToOpenStillAdvances() {
        EditingSetup setup(3);
        negatives(setup, {1.0f, 1.0f, 1.0f});
        // Set for the middle frame, so a run that stopped there would never reach the third.
        setup.fixture.engine.failOpen(setup.frame(1)->file(), u"unreadable"_s);
        ProgressLog log(*setup.store.roll());
        analyze(setup);
        QCOMPARE(log.seen, (QStringList{u"0/3"_s, u"1/3"_s, u"2/3"_s, u"3/3"_s, u"-"_s}));
        const RollReport report = reportOf(setup);
        QCOMPARE(report.skipped, 1);
        QCOMPARE(report.frames.size(), 2u);
        // The second entry of the list is frame 3: numbers keep the place in the roll and don't
        // close the gap.
        QCOMPARE(report.frames[1].number, 3);
    }

    // "Don't Lock" changes, saves and records nothing in the frames; the
    // roll's slopes and range are kept and no clip is reported.
    void dontLockChangesNothing() {
        EditingSetup setup(3);
        // The third ratio is half as large again as the others, enough to raise the question.
        negatives(setup, {1.0f, 1.0f, 1.5f});
        // Under a roll range this frame would show half its area white and count as a clip. An
        // empty clip list therefore means that it wasn't reported, not that there was none.
        setup.fixture.engine.setWhiteShare(setup.frame(0)->file(),
                                           [](const CorvelCore::ConversionSettings& s) { return s.rollRange ? 0.5f : 0.0f; });
        std::vector<CorvelCore::ConversionSettings> before;
        for (int at = 0; at < 3; ++at)
            before.push_back(setup.frame(at)->settings());
        // The counts are taken before the run, so saves and steps from the setup don't matter.
        const std::size_t saves = setup.saves.size();
        const int steps = setup.undo.undoCount();
        analyze(setup);
        QVERIFY(setup.store.mixedBases());
        setup.store.answerMixedBases(false);
        // The answer may start the finishing step, so jobs are waited for again before looking for
        // changes.
        setup.fixture.jobs.waitForIdle();
        for (int at = 0; at < 3; ++at)
            QVERIFY(setup.frame(at)->settings() == before[static_cast<std::size_t>(at)]);
        QCOMPARE(setup.saves.size(), saves);
        QCOMPARE(setup.undo.undoCount(), steps);
        // The measures belong to the roll and are known even though no frame took them.
        QVERIFY(setup.store.roll()->rollSlopes());
        QVERIFY(setup.store.roll()->rollRange());
        const RollReport report = reportOf(setup);
        QVERIFY(!report.locked);
        QCOMPARE(report.lockedFrames, 0);
        QCOMPARE(report.differing, std::vector<int>{3});
        QVERIFY(report.contrastClips.empty());
        QVERIFY(!setup.store.roll()->analyzing());
    }

    // Locking writes the base, slopes and range as one step; a second run
    // with the same values saves and registers nothing.
    void equalRollValuesSaveNothing() {
        EditingSetup setup(3);
        negatives(setup, {1.0f, 1.0f, 1.0f});
        analyze(setup);
        // All three frames change in a single named undo step.
        QCOMPARE(setup.undo.undoActionName(), u"Analyze Roll"_s);
        const int steps = setup.undo.undoCount();
        for (int at = 0; at < 3; ++at) {
            const CorvelCore::ConversionSettings& settings = setup.frame(at)->settings();
            // A locked base holds fixed values in place of the automatic setting it had before.
            QVERIFY(std::holds_alternative<CorvelCore::BaseSetting::Values>(settings.base.value));
            QCOMPARE(settings.slopes, setup.store.rollSlopes());
            QCOMPARE(settings.rollRange, setup.store.roll()->rollRange());
            // Locking marks the settings as confirmed, as an edit by hand would.
            QVERIFY(setup.frame(at)->settingsConfirmed());
        }
        // Counted after the first run, so only what the second run adds would show.
        const std::size_t saves = setup.saves.size();
        analyze(setup);
        QCOMPARE(setup.saves.size(), saves);
        QCOMPARE(setup.undo.undoCount(), steps);
        // Locked frames are those that hold the roll's values, not those that were changed: it's
        // still 3 although nothing was written.
        QCOMPARE(reportOf(setup).lockedFrames, 3);

        // One undo is enough to take base and slopes back, because the second run registered no
        // step on top.
        setup.undo.undo();
        QVERIFY(std::holds_alternative<CorvelCore::BaseSetting::Auto>(setup.frame(1)->settings().base.value));
        QVERIFY(!setup.frame(1)->settings().slopes);
    }

    // A process-1 negative without slopes keeps its own balance and contrast
    // (it makes the all-slopes test fail); it still takes the roll's base.
    void aProcessOneNegativeKeepsItsBalance() {
        EditingSetup setup(3);
        negatives(setup, {1.0f, 1.0f, 1.0f});
        // Has to come after negatives(), which sets process 3 for every frame. The slopes stay
        // empty by default, and that is what sets this frame apart.
        give(setup, 0, FilmType::colorNegative, 1);
        analyze(setup);
        QVERIFY(!setup.frame(0)->settings().slopes);
        QVERIFY(!setup.frame(0)->settings().rollRange);
        QVERIFY(std::holds_alternative<CorvelCore::BaseSetting::Values>(setup.frame(0)->settings().base.value));
        // The other two frames get the roll's slopes and range as usual; the exception doesn't
        // spread to them.
        QVERIFY(setup.frame(1)->settings().slopes);
        QVERIFY(setup.frame(2)->settings().rollRange);
    }

    // Closing the question is "Don't Lock"; the roll can be analysed again.
    void dismissingTheQuestionIsDontLock() {
        EditingSetup setup(3);
        negatives(setup, {1.0f, 1.0f, 1.5f});
        // The answer is queued before the question can appear, since the scripted dialogs reply
        // from this list.
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::cancel());
        // Has to exist before the analysis, as it's the part that turns the store's open question
        // into a dialog.
        MixedBasesQuestion question(setup.store, setup.fixture.dialogs);
        analyze(setup);
        // The question arrives by way of a posted event, which waiting for the jobs alone doesn't
        // deliver.
        QCoreApplication::sendPostedEvents();
        const std::vector<Question> asked = setup.fixture.dialogs.askedOf<Question>();
        QCOMPARE(asked.size(), 1u);
        QCOMPARE(asked[0].message, u"The film bases in this roll don't match"_s);
        QCOMPARE(asked[0].buttons, (QStringList{u"Lock"_s, u"Don't Lock"_s}));
        QVERIFY(!setup.store.mixedBases());
        QVERIFY(!setup.store.roll()->analyzing());
        QVERIFY(!reportOf(setup).locked);

        setup.fixture.dialogs.then(ScriptedDialogs::Answer::button(u"Lock"_s));
        // Held again so that the new run can be seen at 0 of 3, which shows that the dismissed
        // question doesn't block the roll.
        setup.fixture.engine.openLatch().hold();
        setup.store.analyzeRoll();
        QCOMPARE(setup.store.rollAnalysis(), RollAnalysisState::running(0, 3));
        setup.fixture.engine.openLatch().release();
        setup.fixture.jobs.waitForIdle();
        QCoreApplication::sendPostedEvents();
        // The list of questions isn't emptied in between: one from the first run and one from
        // this.
        QCOMPARE(setup.fixture.dialogs.askedOf<Question>().size(), 2u);
        QVERIFY(!setup.store.mixedBases());
        QVERIFY(reportOf(setup).locked);
        QCOMPARE(setup.undo.undoActionName(), u"Analyze Roll"_s);
    }

    // Another roll's question takes the place of one left unanswered, which
    // ends as "Don't Lock"; a finishing step runs once.
    void aReplacedQuestionEndsAsDontLock() {
        EditingSetup setup(3);
        negatives(setup, {1.0f, 1.0f, 1.5f});
        const std::shared_ptr<Roll> first = setup.store.roll();
        analyze(setup);
        QVERIFY(setup.store.mixedBases());
        // A copy, because the store's own question is replaced by that of the other roll, while
        // this one is needed for a late answer.
        const MixedBases firstQuestion = *setup.store.mixedBases();

        const QString other = setup.fixture.makeRoll(u"other"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s});
        setup.store.openFolder(other);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(setup.store.roll() != first);
        // The frames are now those of the newly opened roll. Here the second frame stands out
        // instead of the third, so the two questions can be told apart.
        negatives(setup, {1.0f, 1.5f, 1.0f});
        analyze(setup);

        // Being replaced finishes the first roll as well: it stops showing progress and gets its
        // report, not locked.
        QVERIFY(!first->analyzing());
        QVERIFY(first->report());
        QVERIFY(!first->report()->locked);
        QVERIFY(setup.store.mixedBases());
        QVERIFY(setup.store.mixedBases()->roll == setup.store.roll());
        QCOMPARE(setup.store.mixedBases()->differing, std::vector<int>{2});

        // Answering the first question late changes nothing any more.
        firstQuestion.finish(true);
        // The finishing step has already run for the first roll, so "Lock" no longer has an effect
        // on it, and the other roll's question stays open.
        QVERIFY(!first->report()->locked);
        QVERIFY(setup.store.mixedBases());
        setup.store.answerMixedBases(true);
        QVERIFY(!setup.store.mixedBases());
        QVERIFY(reportOf(setup).locked);
    }

    // A report kept as text reads back as it was; text that is no report
    // (garbled, a field missing or of another kind) gives none.
    void aKeptReportReadsBackAsItWas() {
        // No field that is set here has the same value as its neighbours of the same kind
        // throughout, so mixed-up fields would show.
        RollReport report;
        report.frames = {{1, 0.25f, false, true}, {3, -1.125f, true, false}};
        report.usable = 1;
        report.exposureRange = 1.375f;
        report.consistentBase = false;
        report.lockedFrames = 2;
        report.skipped = 1;
        report.locked = true;
        report.differing = {3};
        report.filmTypes = 2;
        // 0.0125 has no exact binary form, so the text must carry enough digits to give back the
        // same float.
        report.contrastClips = {{1, 0.0125f, 0.25f}};
        const QString text = rollReportText(report);
        QCOMPARE(rollReportFromText(text), std::optional(report));
        // The empty report makes the round trip too, with its empty lists.
        QCOMPARE(rollReportFromText(rollReportText(RollReport{})), std::optional(RollReport{}));
        // The last three cases put a fraction for a whole number, a number for a truth value and a
        // number for a list. They rely on the compact form of the text: if the writer added
        // blanks, nothing would be replaced and the text would still be valid.
        for (const QString& bad : {QString(), u"{"_s, u"[]"_s, QString(text).replace(u"\"usable\":1"_s, u"\"usable\":1.5"_s),
                                   QString(text).replace(u"\"locked\":true"_s, u"\"locked\":1"_s),
                                   QString(text).replace(u"\"differing\":[3]"_s, u"\"differing\":3"_s)})
            QVERIFY2(!rollReportFromText(bad), qPrintable(bad));
    }

    // Saved slopes and range come back with the roll, without an analysis,
    // and so does the report that marks the roll analysed.
    void measuresAreRecalledOnLoading() {
        EditingSetup setup(3);
        negatives(setup, {1.0f, 1.0f, 1.0f});
        analyze(setup);
        const std::optional<CorvelCore::Rgb> slopes = setup.store.rollSlopes();
        const std::optional<float> range = setup.store.roll()->rollRange();
        QVERIFY(slopes && range);
        std::optional<CorvelCore::RollRecord> record;
        // Looks for the roll's own record by its id, as the catalogue is read whole and may hold
        // other rolls.
        for (const CorvelCore::RollRecord& known : Library::catalog()->rolls())
            if (QString::fromStdString(known.id) == setup.store.roll()->catalogID())
                record = known;
        QVERIFY(record);
        // Builds a new roll object from the folder and the record, so the values compared below
        // come from what was saved and not from the roll in memory.
        const std::shared_ptr<Roll> loaded = setup.store.loadRoll(setup.folder, record);
        QCOMPARE(loaded->rollSlopes(), slopes);
        QCOMPARE(loaded->rollRange(), range);
        QVERIFY(!loaded->analyzing());
        QVERIFY(loaded->report().has_value());
        // The whole report is compared, so what comes back is the full result and not just a mark
        // that the roll was analysed.
        QCOMPARE(*loaded->report(), *setup.store.roll()->report());
    }
};

#include "support/TestMain.h"
TEST_MAIN(RollAnalysisTest)
#include "RollAnalysisTest.moc"
