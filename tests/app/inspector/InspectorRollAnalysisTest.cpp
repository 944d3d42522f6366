// The Roll Analysis section and its report: the states of the section, the
// roll locks and the apply button; the report's header, exposure block,
// sentences and contrast entries; and the exposure strip's scale, numbers,
// caption, colours and clicks.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include "InspectorSetup.h"
#include "app/inspector/RollAnalysisSection.h"
#include "app/inspector/RollExposureStrip.h"
#include "app/inspector/RollReportView.h"
#include "app/widgets/PillButton.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TrainingTargets.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;
using Line = RollReportText::Line;

namespace {

// Compared whole by the tests, so any rewording in the section has to be made here too. It is the
// note for no roll, for a roll without frames and for a roll with at least one negative.
const QString measuresNote =
    u"Measures every frame together, so the roll shares one film base and frames without a visible border match "
    "the rest."_s;
// Expected only when the roll has frames and none of them is a negative. A roll with no frames at
// all keeps measuresNote instead, which emptyRoll checks.
const QString negativesOnlyNote =
    u"Analyze Roll is for negatives. Slides and positives are used as they were scanned, so this roll has nothing "
    "to analyze. If a frame is a negative, set its Film Type first."_s;
// Tooltip of the disabled button, both with no roll open and with slides and positives only. A
// project's roll disables the button as well but keeps the ordinary tooltip.
const QString negativesOnlyHelp = u"Only negatives are analyzed. Slides and positives are used as they were scanned."_s;

// Null counts as not shown, so an accessor's result can be passed in unchecked. isVisible() is
// true only when the parents are shown too, so a test has to show the section before it expects
// true here.
bool analysisShown(const QWidget* widget) {
    return widget && !widget->isHidden() && widget->isVisible();
}

// Writes straight to the frame instead of going through the store's update. `at` is the frame's
// position from 0, not its number. The settings are copied first, so fields other than the film
// type and process version keep their values.
void give(EditingSetup& setup, int at, FilmType type, std::uint32_t process = 3) {
    ConversionSettings settings = setup.frame(at)->settings();
    settings.filmType = type;
    settings.processVersion = process;
    setup.frame(at)->setSettings(settings);
}

// Mind the order of the two flags, which the compiler can't tell apart: result(5, -0.25F, false,
// true) is a frame that has a border, but one near clipping.
RollReport::FrameResult result(int number, float exposure, bool noBorder = false, bool nearClipping = false) {
    return {number, exposure, noBorder, nearClipping};
}

// A report of `count` frames numbered from 1 with small corrections.
RollReport reportOf(int count) {
    RollReport report;
    // Frame n gets n tenths of a stop and sits at index n - 1, so a test that changes frames[3]
    // changes frame 4.
    for (int number = 1; number <= count; ++number) report.frames.push_back(result(number, 0.1F * float(number)));
    report.usable = count;
    // A fixed value that isn't worked out from the frames above. Its second decimal lets the
    // caption tests see the rounding, from 2.34 to "2.3 stops".
    report.exposureRange = 2.34F;
    report.consistentBase = true;
    report.locked = true;
    report.filmTypes = 1;
    return report;
}

// Gathers the text of the labels that share one object name. Hidden labels are left out, so the
// list is empty until the section is on screen, and an empty list can stand for a line that isn't
// shown.
QStringList texts(const QWidget* root, const QString& name) {
    QStringList list;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisible()) list << label->text();
    return list;
}

RollAnalysisSection* rollSection(InspectorSetup& setup) {
    return setup.section<RollAnalysisSection>(u"roll"_s);
}

// The pixel colour in the middle of a rectangle of a widget's picture.
QColor probe(QWidget* widget, const QRectF& rect) {
    // The picture is in device pixels while the rectangle is in the widget's own coordinates,
    // hence the ratio. At a ratio of 2, a centre of (40, 10) is read at pixel (80, 20).
    const QImage picture = widget->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    return picture.pixelColor(QPointF(rect.center() * ratio).toPoint());
}

// Lets the layouts of rows built while shown take their places.
void settleAnalysis() {
    // QTest::mouseClick without a position presses the middle of the widget, so a row that hasn't
    // been laid out yet could be pressed in the wrong place. Posted layout requests are delivered
    // first, then whatever events are left.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Allows a difference of 3 in each channel, so 100 against 103 passes and 100 against 104 fails.
// Alpha isn't compared.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table of
// rows for its namesake. The tests share no members: each builds the setup, report or strip it
// needs, so they don't depend on their order.
class InspectorRollAnalysisTest : public QObject {
    Q_OBJECT

  private slots:
    // The lessons point at Analyze Roll and the colour lock; the contrast
    // lock is not a lesson's target.
    void theLessonTargets() {
        InspectorSetup setup;
        setup.openAll();
        RollAnalysisSection* section = rollSection(setup);
        // Searched for from the section down, as a lesson would look for it, whereas the lock
        // below is found by its object name and then asked which target it carries.
        QWidget* analyze = TrainingTargets::find(section, TrainingTarget::analyzeRoll);
        QVERIFY(analyze != nullptr);
        QWidget* lock = section->findChild<QWidget*>(u"rollLock"_s);
        QVERIFY(lock != nullptr);
        QCOMPARE(TrainingTargets::targetOf(lock), std::optional(TrainingTarget::rollLock));
        QVERIFY(lock->findChild<QAbstractButton*>(u"colorLock"_s) != nullptr);
        QWidget* contrast = section->findChild<QWidget*>(u"contrastLockRow"_s);
        QVERIFY(contrast != nullptr);
        QCOMPARE(TrainingTargets::targetOf(contrast), std::nullopt);
        // The widgets inside the row are asked as well, so a target put on the contrast switch
        // instead of its row would fail here too.
        for (QWidget* inside : contrast->findChildren<QWidget*>())
            QCOMPARE(TrainingTargets::targetOf(inside), std::nullopt);
    }

    // Qt Test calls this before the other slots, wherever it is declared. If the catalog can't be
    // loaded, the check fails here and the tests that need it aren't run.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // ---- The section's states --------------------------------------------------------

    void noRollOpen() {
        StoreFixture fixture;
        // Built directly on a store that has no roll, without the whole inspector. It has to be
        // shown by hand, or the visibility checks below would be false for the wrong reason.
        RollAnalysisSection section(fixture.store(), true);
        section.show();
        QVERIFY(!analysisShown(section.checkMark()));
        QVERIFY(!section.analyzeButton()->isEnabled());
        QCOMPARE(section.analyzeButton()->toolTip(), negativesOnlyHelp);
        QCOMPARE(section.statusNote()->text(), measuresNote);
        QVERIFY(!analysisShown(section.colorLockRow()));
        QVERIFY(!analysisShown(section.contrastLockRow()));
        // Unlike the lock rows, the apply button doesn't wait for measures or a lock: it is
        // visible even with no roll open.
        QVERIFY(analysisShown(section.applyButton()));
    }

    void slidesOnly() {
        InspectorSetup setup(3);
        // Frame 1 is a positive and its neighbours are slides, so both kinds are shown to count as
        // nothing to analyze.
        for (int at = 0; at < 3; ++at) give(setup.editing, at, at == 1 ? FilmType::positive : FilmType::slide);
        setup.openAll();
        RollAnalysisSection* section = rollSection(setup);
        QVERIFY(!section->analyzeButton()->isEnabled());
        QCOMPARE(section->analyzeButton()->toolTip(), negativesOnlyHelp);
        QCOMPARE(section->statusNote()->text(), negativesOnlyNote);

        // One negative is enough.
        give(setup.editing, 2, FilmType::blackAndWhite);
        section = rollSection(setup);
        QVERIFY(section->analyzeButton()->isEnabled());
        QCOMPARE(section->statusNote()->text(), measuresNote);
        // Only the start and the end of the help are compared, which leaves the middle free to be
        // reworded.
        QVERIFY(section->analyzeButton()->toolTip().startsWith(u"Measures every frame together, then gives"_s));
        QVERIFY(section->analyzeButton()->toolTip().endsWith(u"borrow a good base. Ctrl+Z undoes it."_s));
    }

    void emptyRoll() {
        EditingSetup setup(0);
        // Makes sure a roll is open and merely has no frames. Otherwise this would repeat
        // noRollOpen.
        QVERIFY(setup.store.roll());
        RollAnalysisSection section(setup.store, true);
        section.show();
        QVERIFY(!section.analyzeButton()->isEnabled());
        QCOMPARE(section.statusNote()->text(), measuresNote);
    }

    void projectAndResultsRollsCannotBeAnalysed() {
        InspectorSetup setup;
        setup.openAll();
        RollAnalysisSection* section = rollSection(setup);
        QVERIFY(section->analyzeButton()->isEnabled());
        // The section is not fetched again after these changes, so the button has to follow the
        // open roll's properties by itself.
        setup.store.roll()->setProjectID(u"p1"_s);
        QVERIFY(!section->analyzeButton()->isEnabled());
        // The film types haven't changed, so the help doesn't switch to the text about negatives,
        // although the button is now disabled.
        QVERIFY(section->analyzeButton()->toolTip().startsWith(u"Measures every frame together, then gives"_s));
        // The project is cleared before the results flag is set, so that each of the two is seen
        // to disable the button alone.
        setup.store.roll()->setProjectID(std::nullopt);
        setup.store.roll()->setIsResults(true);
        QVERIFY(!section->analyzeButton()->isEnabled());
        setup.store.roll()->setIsResults(false);
        QVERIFY(section->analyzeButton()->isEnabled());
    }

    // A run of 12 shows its progress from 0 and ends in the report with the
    // check mark; a press while it runs starts nothing.
    void runningThenDone() {
        InspectorSetup setup(12);
        setup.openAll();
        RollAnalysisSection* section = rollSection(setup);
        // Held before the press, so the run stays at 0 of 12 while its running state is checked.
        // Without the latch the jobs could get ahead of the checks and the numbers would depend on
        // timing.
        setup.editing.fixture.engine.openLatch().hold();
        settleAnalysis();
        QTest::mouseClick(section->analyzeButton(), Qt::LeftButton);
        QVERIFY(section->progressBar());
        QCOMPARE(section->progressCaption()->text(), u"Analyzing frame 0 of 12…"_s);
        QCOMPARE(section->progressBar()->maximum(), 12);
        QCOMPARE(section->progressBar()->value(), 0);
        // A disabled button ignores presses, and this is the state checked here for a second press
        // during the run.
        QVERIFY(!section->analyzeButton()->isEnabled());
        QVERIFY(!analysisShown(section->checkMark()));
        // The latch has to be let go before the wait: waiting for idle with it held would wait for
        // jobs that can't go on.
        setup.editing.fixture.engine.openLatch().release();
        setup.editing.fixture.jobs.waitForIdle();

        QCOMPARE(setup.store.rollAnalysis().kind, RollAnalysisState::Kind::done);
        QVERIFY(analysisShown(section->checkMark()));
        QCOMPARE(section->checkMark()->toolTip(), u"Roll analyzed. Analyze again after adding or rescanning frames."_s);
        QVERIFY(section->analyzeButton()->isEnabled());
        // After a finished run the button stays usable but its help changes from the first
        // measuring to measuring again.
        QCOMPARE(section->analyzeButton()->toolTip(),
                 u"Measures the roll again, for example after adding or rescanning frames. Ctrl+Z undoes it."_s);
        QCOMPARE(texts(section->status(), u"reportTitle"_s), QStringList{u"Roll analyzed"_s});
        QCOMPARE(texts(section->status(), u"reportCount"_s), QStringList{u"12 frames"_s});
        // Once the run is over the accessor returns null, so the bar is gone from the section and
        // not just hidden.
        QVERIFY(!section->progressBar());
    }

    void progressTotals_data() {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("caption");
        // A total of 0 still gets a maximum of 1. QProgressBar treats a range of 0 to 0 as busy
        // and shows a moving bar, whereas 0 of 1 is simply empty.
        QTest::newRow("none") << 0 << 0 << 1 << u"Analyzing frame 0 of 0…"_s;
        QTest::newRow("one") << 0 << 1 << 1 << u"Analyzing frame 0 of 1…"_s;
        QTest::newRow("two") << 1 << 2 << 2 << u"Analyzing frame 1 of 2…"_s;
    }

    void progressTotals() {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, maximum);
        QFETCH(QString, caption);
        InspectorSetup setup;
        setup.openAll();
        // Puts the progress on the roll by hand, so any pair of numbers can be shown without
        // starting a run.
        setup.store.roll()->setAnalyzing(Progress{done, total});
        RollAnalysisSection* section = rollSection(setup);
        QCOMPARE(section->progressBar()->maximum(), maximum);
        QCOMPARE(section->progressBar()->value(), done);
        QCOMPARE(section->progressCaption()->text(), caption);
        // No job is running that would end this progress, so the test takes it away itself.
        setup.store.roll()->setAnalyzing(std::nullopt);
    }

    // The lock rows come with the roll's measures or a lock that is on, and
    // are enabled whenever shown.
    void lockRows() {
        InspectorSetup setup(3);
        setup.openAll();
        RollAnalysisSection* section = rollSection(setup);
        QVERIFY(!analysisShown(section->colorLockRow()));
        QVERIFY(!analysisShown(section->contrastLockRow()));

        // Measured slopes on the roll are enough to bring up the colour row, but the switch stays
        // off because no frame uses them yet. The contrast row has its own measure and stays
        // hidden.
        setup.store.roll()->setRollSlopes(CorvelCore::Rgb{1.1F, 1.0F, 0.9F});
        QVERIFY(analysisShown(section->colorLockRow()));
        QVERIFY(section->colorLock()->isEnabled());
        QVERIFY(!section->colorLock()->isChecked());
        QVERIFY(!analysisShown(section->contrastLockRow()));

        // The measure is removed before the frames are locked, so the row can only be there
        // because of the lock.
        setup.store.roll()->setRollSlopes(std::nullopt);
        for (int at = 0; at < 3; ++at) {
            ConversionSettings settings = setup.editing.frame(at)->settings();
            settings.slopes = CorvelCore::Rgb{1.1F, 1.0F, 0.9F};
            setup.editing.frame(at)->setSettings(settings);
        }
        // The roll itself holds no slopes at this point, so the lock is read from the settings of
        // its frames, which all carry the same ones.
        QVERIFY(setup.store.rollColorLocked());
        QVERIFY(analysisShown(section->colorLockRow()));
        QVERIFY(section->colorLock()->isChecked());
        QVERIFY(section->colorLock()->isEnabled());

        // The range is the contrast row's measure, as the slopes are for colour. No frame follows
        // it, so the row appears with its switch off.
        setup.store.roll()->setRollRange(2.0F);
        QVERIFY(analysisShown(section->contrastLockRow()));
        QVERIFY(section->contrastLock()->isEnabled());
        QVERIFY(!section->contrastLock()->isChecked());
        QVERIFY(section->contrastLock()->toolTip().endsWith(u"its own contrast. Ctrl+Z undoes it."_s));
    }

    // Turning the colour lock off through the switch is one step of the
    // store's.
    void colorSwitchCallsTheStore() {
        InspectorSetup setup(3);
        setup.openAll();
        // Only the frames get slopes and the roll's own measure stays unset. The lock is then the
        // one thing that keeps the row on show.
        for (int at = 0; at < 3; ++at) {
            ConversionSettings settings = setup.editing.frame(at)->settings();
            settings.slopes = CorvelCore::Rgb{1.1F, 1.0F, 0.9F};
            setup.editing.frame(at)->setSettings(settings);
        }
        RollAnalysisSection* section = rollSection(setup);
        QVERIFY(section->colorLock()->isChecked());
        section->colorLock()->click();
        // The change is checked only after the jobs are idle, so that work started by the switch
        // can't still be under way.
        setup.editing.fixture.jobs.waitForIdle();
        QVERIFY(!setup.store.rollColorLocked());
        QVERIFY(!section->colorLock()->isChecked());
        // With the lock off and no measure on the roll, neither reason to show the row is left, so
        // the switch that was just used disappears with it.
        QVERIFY(!analysisShown(section->colorLockRow()));
        QCOMPARE(setup.undo.undoActionName(), u"Roll Color Balance"_s);
    }

    void leftOutNotes_data() {
        QTest::addColumn<QList<int>>("early");
        QTest::addColumn<QString>("note");
        // One number takes the singular throughout: "was made", "keeps" and "it's". The row with
        // three checks the plural and the joining of a list, with commas and a last "and".
        QTest::newRow("one") << QList<int>{7}
                             << u"Frame 7 was made with an earlier conversion and keeps its own color balance until "
                                "it's updated."_s;
        QTest::newRow("three") << QList<int>{2, 5, 9}
                               << u"Frames 2, 5 and 9 were made with an earlier conversion and keep their own color "
                                  "balance until they're updated."_s;
    }

    // Frames of process 1 in a roll with later ones are named under the
    // colour lock.
    void leftOutNotes() {
        QFETCH(QList<int>, early);
        QFETCH(QString, note);
        InspectorSetup setup(9);
        for (int at = 0; at < 9; ++at) {
            // The table lists frame numbers, not positions, so the number is read from the frame
            // before its process version is chosen.
            const int number = setup.editing.frame(at)->number();
            give(setup.editing, at, FilmType::colorNegative, early.contains(number) ? 1 : 3);
        }
        // The note belongs to the colour row, which needs a measure or a lock to be shown. Without
        // these slopes the visibility check below would fail.
        setup.store.roll()->setRollSlopes(CorvelCore::Rgb{1.1F, 1.0F, 0.9F});
        setup.openAll();
        RollAnalysisSection* section = rollSection(setup);
        QCOMPARE(section->leftOutNote()->text(), note);
        QVERIFY(analysisShown(section->leftOutNote()));
        // With nobody left out the text is empty, not a sentence with an empty list in it.
        QCOMPARE(RollAnalysisSection::leftOutText({}), QString());
    }

    // The apply button only asks, once.
    void applyAsksOnce() {
        InspectorSetup setup;
        setup.openAll();
        RollAnalysisSection* section = rollSection(setup);
        QSignalSpy asked(&setup.store, &RollStore::confirmSyncRollChanged);
        settleAnalysis();
        QTest::mouseClick(section->applyButton(), Qt::LeftButton);
        QTest::mouseClick(section->applyButton(), Qt::LeftButton);
        // The first press turns the question on and nothing here answers it, so the second press
        // changes nothing and gives no further signal.
        QCOMPARE(asked.count(), 1);
        QVERIFY(setup.store.confirmSyncRoll());
        QVERIFY(section->applyButton()->toolTip().endsWith(u"eyedropper gray; Ctrl+Z undoes it."_s));
    }

    // ---- The report --------------------------------------------------------------------

    void reportSentences_data() {
        QTest::addColumn<RollReport>("report");
        // A line is a symbol, its text and a flag, which in these rows is true exactly for the
        // lines with the warning triangle.
        QTest::addColumn<QList<Line>>("lines");
        const QString warn = u"exclamationmark.triangle"_s;
        const QString info = u"info.circle"_s;
        const QString check = u"checkmark"_s;

        RollReport empty;
        // The four skipped frames get no line of their own: with nothing measured, the single
        // sentence about negatives takes the place of the others.
        empty.skipped = 4;
        QTest::newRow("no frames")
            << empty
            << QList<Line>{{info,
                            u"No negatives to measure: slides and positives are used as they were scanned, so they "
                            "don't share a film base."_s,
                            false}};

        RollReport one = reportOf(1);
        QTest::newRow("one clean frame")
            << one
            << QList<Line>{{check, u"One film base for the roll, measured on 1 frame with a clean border"_s, false}};

        RollReport two = reportOf(9);
        // Two film types give two bases in one sentence, while the count of 9 is still for both
        // together. The single skipped frame checks the singular of the next line.
        two.filmTypes = 2;
        two.skipped = 1;
        QTest::newRow("two film types")
            << two
            << QList<Line>{{check,
                            u"One film base for the color frames and one for the B&W frames, measured on 9 frames "
                            "with a clean border"_s,
                            false},
                           {info, u"1 frame left out: slides, positives or files that couldn't be read"_s, false}};

        RollReport varying = reportOf(9);
        varying.consistentBase = false;
        // Frame numbers, which are named in the sentence as they are. The 2 in "2 without one"
        // comes from lockedFrames, not from counting the noBorder flags, as only frame 4 has one.
        varying.differing = {3, 8};
        varying.lockedFrames = 2;
        varying.skipped = 2;
        varying.frames[3].noBorder = true;
        QTest::newRow("varying, locked")
            << varying
            << QList<Line>{{warn,
                            u"Film base varies between frames (Frames 3 and 8 differ): mixed film, or scanned at "
                            "different exposures. Frames with a clear border kept their own; 2 without one took the "
                            "roll's."_s,
                            true},
                           {info, u"2 frames left out: slides, positives or files that couldn't be read"_s, false},
                           {info, u"Frame 4 had no clear border and uses the roll's base"_s, false}};

        RollReport unlocked = reportOf(6);
        unlocked.consistentBase = false;
        // Changes the end of the first sentence to say that nothing was locked. `differing` is
        // left empty, so the brackets with frame numbers are left out as well.
        unlocked.locked = false;
        unlocked.frames[3].noBorder = true;
        unlocked.frames[5].noBorder = true;
        // Index 4 is frame 5. Its line comes last, after the one for frames 4 and 6, although its
        // number lies between theirs: lines are grouped by kind.
        unlocked.frames[4].nearClipping = true;
        QTest::newRow("varying, nothing locked")
            << unlocked
            << QList<Line>{
                   {warn,
                    u"Film base varies between frames: mixed film, or scanned at different exposures. Nothing "
                    "was locked; each frame keeps its own."_s,
                    true},
                   {info, u"Frames 4 and 6 had no clear border and use the roll's base"_s, false},
                   {warn, u"Frame 5: film border near clipping. Scan with a little less exposure next time"_s, true}};
    }

    void reportSentences() {
        QFETCH(RollReport, report);
        QFETCH(QList<Line>, lines);
        const std::vector<Line> made = RollReportText::lines(report);
        // Turned into a QList to match the column's type. The comparison covers the number of
        // lines and their order as well as their words.
        QCOMPARE(QList<Line>(made.begin(), made.end()), lines);
    }

    void reportNumbers() {
        QCOMPARE(RollReportText::count(reportOf(1)), std::optional(u"1 frame"_s));
        QCOMPARE(RollReportText::count(reportOf(12)), std::optional(u"12 frames"_s));
        // No count at all rather than "0 frames", which lets the header leave the label out.
        QCOMPARE(RollReportText::count(RollReport{}), std::nullopt);
        QCOMPARE(RollReportText::title(RollReport{}), u"Nothing to analyze"_s);
        RollReport report = reportOf(3);
        QCOMPARE(RollReportText::rangeCaption(report), u"2.3 stops from darkest to brightest frame"_s);
        report.exposureRange = 0;
        QCOMPARE(RollReportText::rangeCaption(report), u"0.0 stops from darkest to brightest frame"_s);
        // From 10% up there are no decimals, below it there is one. The limit is tested before
        // rounding: 0.1 gives "10%", while 0.0999 is still under it and rounds to "10.0%".
        QCOMPARE(RollReportText::percent(0.142F), u"14%"_s);
        QCOMPARE(RollReportText::percent(0.034F), u"3.4%"_s);
        QCOMPARE(RollReportText::percent(0.1F), u"10%"_s);
        QCOMPARE(RollReportText::percent(0.0999F), u"10.0%"_s);
        // The three values are the frame's number, the share turned white with its own contrast
        // and the share with the roll's. The sentence names them the other way round, 14% first
        // and then 3.4%.
        QCOMPARE(RollReportText::clipWarning({12, 0.034F, 0.142F}).text,
                 u"Frame 12: the roll's contrast turns 14% of it white (3.4% with its own), so bright areas lose "
                 "detail"_s);
        QCOMPARE(RollReportText::ownContrastHelp(12),
                 u"Gives frame 12 its own contrast, so less of it turns white. The other frames keep the roll's. "
                 "Ctrl+Z undoes it."_s);
    }

    void stripThreshold_data() {
        QTest::addColumn<float>("exposure");
        QTest::addColumn<bool>("strip");
        QTest::newRow("zero") << 0.0F << false;
        // Corrections under 0.005 stops, up or down, would read 0.00 at the two decimals the
        // captions use, so a roll with nothing larger gets a note in place of the strip. Exactly
        // 0.005 counts as a correction.
        QTest::newRow("just under") << 0.0049F << false;
        QTest::newRow("just under, negative") << -0.0049F << false;
        QTest::newRow("exactly") << 0.005F << true;
        QTest::newRow("exactly, negative") << -0.005F << true;
    }

    // The strip or the no-corrections note, in the section.
    void stripThreshold() {
        QFETCH(float, exposure);
        QFETCH(bool, strip);
        InspectorSetup setup;
        setup.openAll();
        RollReport report = reportOf(2);
        report.frames[0].exposure = exposure;
        // Set to zero so that the first frame alone decides between strip and note. reportOf would
        // have left 0.2 here.
        report.frames[1].exposure = 0;
        setup.store.roll()->setReport(report);
        RollAnalysisSection* section = rollSection(setup);
        auto* shownStrip = section->status()->findChild<RollExposureStrip*>(u"exposureStrip"_s);
        QCOMPARE(shownStrip != nullptr, strip);
        if (strip) {
            QCOMPARE(shownStrip->height(), 70);
            QCOMPARE(texts(section->status(), u"rangeCaption"_s),
                     QStringList{u"2.3 stops from darkest to brightest frame"_s});
        } else {
            QCOMPARE(texts(section->status(), u"noCorrections"_s), QStringList{RollReportText::noCorrections()});
        }
    }

    // An empty report: its header without a count, its one line and its
    // contrast entries.
    void emptyReport() {
        InspectorSetup setup;
        setup.openAll();
        RollReport report;
        report.skipped = 3;
        // The entry names a frame although the report has no frames, to show that contrast entries
        // don't depend on them.
        report.contrastClips = {{1, 0.01F, 0.2F}};
        setup.store.roll()->setReport(report);
        RollAnalysisSection* section = rollSection(setup);
        QCOMPARE(texts(section->status(), u"reportTitle"_s), QStringList{u"Nothing to analyze"_s});
        QVERIFY(texts(section->status(), u"reportCount"_s).isEmpty());
        QVERIFY(!section->status()->findChild<RollExposureStrip*>());
        // A report alone doesn't bring the check mark: this one has measured nothing.
        QVERIFY(!analysisShown(section->checkMark()));
        const QStringList lines = texts(section->status(), u"reportText"_s);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(u"No negatives to measure"_s));
        QCOMPARE(lines[1], u"Frame 1 uses its own contrast, so less of it turns white"_s);
    }

    // A frame that follows the roll's contrast gets the warning and the
    // button; the button lets it go, undo brings the warning back.
    void contrastEntries() {
        InspectorSetup setup(3);
        setup.openAll();
        const int number = setup.editing.frame(1)->number();
        ConversionSettings settings = setup.editing.frame(1)->settings();
        // A frame with a roll range in its settings follows the roll's contrast. The warning and
        // its button depend on this, not only on the report.
        settings.rollRange = 2.0F;
        setup.editing.frame(1)->setSettings(settings);
        RollReport report = reportOf(3);
        // Frame 99 was never given a roll range, so its entry gets the plain sentence and no
        // button, next to the warning for the frame that has one.
        report.contrastClips = {{number, 0.034F, 0.142F}, {99, 0.01F, 0.3F}};
        setup.store.roll()->setReport(report);
        RollAnalysisSection* section = rollSection(setup);
        QStringList lines = texts(section->status(), u"reportText"_s);
        QVERIFY(lines.contains(RollReportText::clipWarning(report.contrastClips[0]).text));
        QVERIFY(lines.contains(u"Frame 99 uses its own contrast, so less of it turns white"_s));
        auto* button = section->status()->findChild<QAbstractButton*>(u"ownContrast"_s);
        QVERIFY(button);
        QCOMPARE(button->text(), u"Use Its Own Contrast"_s);

        settleAnalysis();
        QTest::mouseClick(button, Qt::LeftButton);
        setup.editing.fixture.jobs.waitForIdle();
        QVERIFY(!setup.editing.frame(1)->settings().rollRange);
        QCOMPARE(setup.undo.undoActionName(), u"Own Contrast"_s);
        QVERIFY(!section->status()->findChild<QAbstractButton*>(u"ownContrast"_s));
        // Read again because the lines have changed with the frame's settings. The report is still
        // the one set above, yet the same entry now says something else.
        lines = texts(section->status(), u"reportText"_s);
        QVERIFY(lines.contains(u"Frame %1 uses its own contrast, so less of it turns white"_s.arg(number)));

        setup.undo.undo();
        setup.editing.fixture.jobs.waitForIdle();
        QVERIFY(section->status()->findChild<QAbstractButton*>(u"ownContrast"_s));
    }

    // The strip in the report opens the clicked frame; Ctrl toggles it in
    // the selection instead.
    void stripOpensFrames() {
        InspectorSetup setup(3);
        setup.openAll();
        setup.store.roll()->setReport(reportOf(3));
        settleAnalysis();
        // Looked up at each use, because opening or selecting a frame may build the report anew
        // and a kept pointer could then point to a deleted strip.
        auto strip = [&] { return rollSection(setup)->status()->findChild<RollExposureStrip*>(u"exposureStrip"_s); };
        QVERIFY(strip());
        QCOMPARE(strip()->current(), std::optional(setup.frame()->number()));
        QWidget* bars = strip()->barArea();
        const int slot = bars->width() / 3;
        // The middle of the third slot: with bars 300 wide a slot is 100 and the press is at 250.
        // It is near the top, far above such a small bar, so the whole height of the slot has to
        // respond.
        QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(slot * 2 + slot / 2, 5));
        setup.editing.fixture.jobs.waitForIdle();
        settleAnalysis();
        QCOMPARE(setup.store.selected(), 2);

        bars = strip()->barArea();
        // Ctrl adds the first frame and must keep the third, which the plain click had opened. The
        // press is near the bottom this time, and the next one near the top takes the frame out
        // again.
        QTest::mouseClick(bars, Qt::LeftButton, Qt::ControlModifier, QPoint(slot / 2, bars->height() - 2));
        setup.editing.fixture.jobs.waitForIdle();
        QVERIFY(setup.store.selection().contains(setup.editing.frame(0)->file()));
        QVERIFY(setup.store.selection().contains(setup.editing.frame(2)->file()));
        settleAnalysis();
        bars = strip()->barArea();
        QTest::mouseClick(bars, Qt::LeftButton, Qt::ControlModifier, QPoint(slot / 2, 3));
        setup.editing.fixture.jobs.waitForIdle();
        QVERIFY(!setup.store.selection().contains(setup.editing.frame(0)->file()));
    }

    // ---- The strip -------------------------------------------------------------------

    void stripScale_data() {
        QTest::addColumn<QList<float>>("exposures");
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("zeroShare");  // of the usable height
        QTest::newRow("all zero") << QList<float>{0, 0, 0} << 0.5 << 0.0;
        QTest::newRow("all negative") << QList<float>{-0.4F, -1.0F} << 1.0 << 0.0;
        // The span runs from the highest to the lowest correction, here 1.2 + 0.3 = 1.5, and zero
        // lies 1.2 / 1.5 = 0.8 of the way down. With all corrections negative, zero itself is the
        // top.
        QTest::newRow("both ways") << QList<float>{1.2F, -0.3F} << 1.5 << 0.8;
        // These differ by just 0.2, but the span doesn't go below 0.5, so tiny corrections aren't
        // drawn as tall bars. Zero is then at 0.1 / 0.5 = 0.2.
        QTest::newRow("small") << QList<float>{0.1F, -0.1F} << 0.5 << 0.2;
    }

    void stripScale() {
        QFETCH(QList<float>, exposures);
        QFETCH(double, span);
        QFETCH(double, zeroShare);
        RollReport report;
        int number = 1;
        for (const float exposure : exposures) report.frames.push_back(result(number++, exposure));
        const RollExposureStrip::Scale scale(report, 200, 54);
        // A height of 54 less 2 at the top and 2 at the bottom. With a share of 0.8 the zero line
        // is at 2 + 40 = 42.
        QCOMPARE(scale.usable, 50.0);
        QVERIFY(std::abs(scale.span - span) < 1e-6);
        QVERIFY(std::abs(scale.zero - (2 + zeroShare * 50)) < 1e-5);
        const QRectF first = scale.bar(0, exposures[0]);
        // The bar takes the middle of its slot: in a slot 100 wide it runs from 30 to 70.
        QVERIFY(std::abs(first.left() - 0.3 * scale.slot) < 1e-9);
        QVERIFY(std::abs(first.width() - 0.4 * scale.slot) < 1e-9);
        // Y grows downwards, so a positive bar stands on the zero line with its bottom and a
        // negative one hangs from it by its top. Zero is treated as positive.
        if (exposures[0] >= 0)
            QVERIFY(std::abs(first.bottom() - scale.zero) < 1e-9);
        else
            QVERIFY(std::abs(first.top() - scale.zero) < 1e-9);
        // A correction of zero would have no height; one pixel keeps its bar visible.
        QVERIFY(first.height() >= 1.0);
    }

    void stripIndex() {
        QCOMPARE(RollExposureStrip::indexAt(0, 300, 3), std::optional(0));
        // Three slots of 100 each: 99.9 is still in the first and 100 begins the second. Positions
        // outside are held to the first or last slot, while no frames or no width give no index.
        QCOMPARE(RollExposureStrip::indexAt(99.9, 300, 3), std::optional(0));
        QCOMPARE(RollExposureStrip::indexAt(100, 300, 3), std::optional(1));
        QCOMPARE(RollExposureStrip::indexAt(-5, 300, 3), std::optional(0));
        QCOMPARE(RollExposureStrip::indexAt(400, 300, 3), std::optional(2));
        QCOMPARE(RollExposureStrip::indexAt(10, 300, 0), std::nullopt);
        QCOMPARE(RollExposureStrip::indexAt(10, 0, 3), std::nullopt);
    }

    void stripNumbers_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("step");
        // The rows sit on both sides of each change: every number up to 12 frames, every second up
        // to 24, every fourth up to 40, and every sixth at 41.
        QTest::newRow("12") << 12 << 1;
        QTest::newRow("13") << 13 << 2;
        QTest::newRow("24") << 24 << 2;
        QTest::newRow("25") << 25 << 4;
        QTest::newRow("40") << 40 << 4;
        QTest::newRow("41") << 41 << 6;
    }

    void stripNumbers() {
        QFETCH(int, count);
        QFETCH(int, step);
        QCOMPARE(RollExposureStrip::labelStep(count), step);
        for (int index = 0; index < count; ++index) {
            // Counted by position, not by number: with 13 frames and a step of 2 the labels are 1,
            // 3, 5 and so on.
            QCOMPARE(RollExposureStrip::labelled(index, index + 1, std::nullopt, count), index % step == 0);
            // The current frame keeps its number even where the step would skip it.
            QVERIFY(RollExposureStrip::labelled(index, index + 1, index + 1, count));
        }
    }

    void stripCaptions() {
        RollReport report;
        // Frame 6 has both flags set but its caption mentions only the missing border, so that
        // remark goes before the one on clipping. The second argument of caption is a position, so
        // 0 names frame 4.
        report.frames = {result(4, 0.5F), result(5, -0.25F, false, true), result(6, 1.0F, true, true)};
        QCOMPARE(RollExposureStrip::caption(report, std::nullopt),
                 u"Exposure correction per frame · click a bar to open it"_s);
        QCOMPARE(RollExposureStrip::caption(report, 0), u"Frame 4: +0.50 stops · click to open"_s);
        QCOMPARE(RollExposureStrip::caption(report, 1),
                 u"Frame 5: -0.25 stops, border near clipping · click to open"_s);
        QCOMPARE(RollExposureStrip::caption(report, 2), u"Frame 6: +1.00 stops, no border · click to open"_s);
    }

    // Drawn: the current bar and the hovered one in the accent, a flagged
    // one in the warning colour; hovering names the bar; the hand is the bar
    // area's own cursor and leaves nothing behind.
    void stripDrawsAndHovers() {
        RollReport report;
        report.frames = {result(4, 1.2F), result(5, -0.3F, false, true), result(6, 0.6F)};
        std::vector<int> picked;
        // The strip is told its current frame by number, 4, and reports a click by number as well.
        // Positions stay inside it.
        RollExposureStrip strip(report, 4, [&](int number, Qt::KeyboardModifiers) { picked.push_back(number); });
        strip.resize(240, 70);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QWidget* bars = strip.barArea();
        // Made from the bar area's real size, so its rectangles fall where the bars are drawn. The
        // strip's own 70 would be wrong, as it includes the caption.
        const RollExposureStrip::Scale scale(report, bars->width(), bars->height());
        QVERIFY(near(probe(bars, scale.bar(0, 1.2F)), Theme::accent()));
        QVERIFY(near(probe(bars, scale.bar(1, -0.3F)), Theme::warn()));
        // Checked before hovering; otherwise finding the accent here later wouldn't prove that the
        // hover put it there.
        QVERIFY(!near(probe(bars, scale.bar(2, 0.6F)), Theme::accent()));
        QCOMPARE(bars->cursor().shape(), Qt::PointingHandCursor);
        // Set when a widget has a cursor of its own rather than one taken from its parent.
        QVERIFY(bars->testAttribute(Qt::WA_SetCursor));

        QTest::mouseMove(bars, QPoint(int(scale.slot * 2.5), 4));
        QCOMPARE(strip.hover(), std::optional(2));
        QCOMPARE(strip.captionLabel()->text(), u"Frame 6: +0.60 stops · click to open"_s);
        QVERIFY(near(probe(bars, scale.bar(2, 0.6F)), Theme::accent()));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // Sent directly to the bar area, so the result doesn't depend on where the pointer really
        // is.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(bars, &leave);
        QCOMPARE(strip.hover(), std::nullopt);
        QCOMPARE(strip.captionLabel()->text(), u"Exposure correction per frame · click a bar to open it"_s);

        // Just inside the second slot and beside its bar: with slots 80 wide this is 84, while the
        // bar starts at 104. The press still counts and gives the frame's number 5, not its
        // position 1.
        QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(int(scale.slot * 1.05), bars->height() - 1));
        QCOMPARE(picked, std::vector<int>{5});
    }
};

#include "support/TestMain.h"
// The .moc file is included below because the Q_OBJECT class is declared in a .cpp file; without
// it the program wouldn't link.
TEST_MAIN(InspectorRollAnalysisTest)
#include "InspectorRollAnalysisTest.moc"
