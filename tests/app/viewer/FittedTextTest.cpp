// The viewer's texts and messages: the frame's details, the empty roll's
// subtitle and the roll folders counted inside it, the warnings line, the
// empty-roll message with its background count and its add button, the
// unreadable message and when it shows, and the header without a roll.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/document/RollStore.h"
#include "app/viewer/EmptyRollMessage.h"
#include "app/viewer/UnreadableMessage.h"
#include "app/viewer/ViewerHeader.h"
#include "app/viewer/ViewerText.h"
#include "app/viewer/ViewerView.h"
#include "app/widgets/AccentButtonStyle.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using CorvelCore::AnalysisWarning;
using CorvelCore::FilmType;

namespace {

// The frames are numbered from 1 while the list counts from 0, so frames()[2] is frame 3 and its
// path ends in f3.tif. All of them share one film type, set on a copy of the default settings.
// Nothing here writes a file; the paths are only names.
std::shared_ptr<Roll> rollOf(const QString& folder, int count, FilmType type = FilmType::colorNegative) {
    auto roll = std::make_shared<Roll>(folder);
    FrameList frames;
    CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
    settings.filmType = type;
    for (int i = 1; i <= count; ++i)
        frames.push_back(std::make_shared<Frame>(folder + u"/f%1.tif"_s.arg(i), i, settings, true));
    roll->setFrames(std::move(frames));
    return roll;
}

// Looks the widget up by object name at any depth below the parent. A missing name, or a widget of
// another type under that name, ends the whole test program through qFatal, so callers can use the
// result without a null check.
template <typename T>
T* child(QWidget& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

}  // namespace

// Qt Test runs the private slots as tests in the order they are declared, so helpers belong in the
// namespace above. Tests that need a store build their own fixture, so no state passes from one to
// the next. As the class has Q_OBJECT in a .cpp file, the .moc include at the end is required.
class FittedTextTest : public QObject {
    Q_OBJECT

  private slots:
    void frameDetailsName_theFrameItsFolderStockAndKind() {
        const auto roll = rollOf(u"/scans/Roll 1"_s, 36);
        // A reference to the frame the roll holds, not a copy: marking that frame unreadable below
        // changes what this name sees.
        const Frame& first = *roll->frames()[0];
        QCOMPARE(ViewerText::frameDetails(first, *roll), u"Frame 1 of 36 · Color negative"_s);
        roll->frames()[0]->setUnreadable(u"The file is damaged"_s);
        // Being unreadable replaces the film kind but keeps the position in the roll.
        QCOMPARE(ViewerText::frameDetails(first, *roll), u"Frame 1 of 36 · Can't be opened"_s);

        struct Case {
            FilmType type;
            QString kind;
        };
        for (const Case& c : {Case{FilmType::blackAndWhite, u"B&W negative"_s}, Case{FilmType::slide, u"Slide"_s},
                              Case{FilmType::positive, u"Positive"_s}}) {
            const auto typed = rollOf(u"/scans/Roll 2"_s, 3, c.type);
            QCOMPARE(ViewerText::frameDetails(*typed->frames()[2], *typed), u"Frame 3 of 3 · "_s + c.kind);
        }

        // A custom stock is named; a plain roll does not name the folder.
        const auto stocked = rollOf(u"/scans/Roll 3"_s, 12);
        stocked->setCustomStock(u"House Stock 200"_s);
        // The stock goes between the position and the film kind. Index 4 is frame 5.
        QCOMPARE(ViewerText::frameDetails(*stocked->frames()[4], *stocked),
                 u"Frame 5 of 12 · House Stock 200 · Color negative"_s);

        // Projects and results name each frame's own folder.
        auto project = std::make_shared<Roll>(Roll::projectFolder(u"p1"_s));
        CorvelCore::ConversionSettings slide = CorvelCore::defaultSettings();
        slide.filmType = FilmType::slide;
        FrameList frames;
        for (int i = 1; i <= 5; ++i)
            frames.push_back(std::make_shared<Frame>(u"/scans/Trip 03/s%1.tif"_s.arg(i), i, slide, true));
        // The list is copied here, not moved, because the results roll and the comparisons below
        // use it again. Both rolls hold the same frames.
        project->setFrames(frames);
        project->setProjectID(u"p1"_s);
        // The folder named is the one the frame's file lies in, not the roll's: /scans/Trip
        // 03/s2.tif gives "Trip 03".
        QCOMPARE(ViewerText::frameDetails(*frames[1], *project), u"Frame 2 of 5 · from Trip 03 · Slide"_s);
        auto results = std::make_shared<Roll>(Roll::resultsFolder(std::nullopt));
        results->setFrames(frames);
        results->setIsResults(true);
        QCOMPARE(ViewerText::frameDetails(*frames[0], *results), u"Frame 1 of 5 · from Trip 03 · Slide"_s);
    }

    void emptyRollSubtitleCountsRollsInside() {
        struct Case {
            std::optional<int> count;
            QString subtitle;
        };
        // An unknown count has a row of its own, apart from a count of zero. A negative count
        // reads like zero, and only 1 takes the singular.
        for (const Case& c : {Case{std::nullopt, u""_s}, Case{0, u"No scans yet"_s}, Case{-1, u"No scans yet"_s},
                              Case{1, u"1 roll inside"_s}, Case{3, u"3 rolls inside"_s}})
            QCOMPARE(ViewerText::emptyRollSubtitle(c.count), c.subtitle);
    }

    void foldersWithScansAddKnownRollsInsideOnly() {
        const Roll roll(u"/scans/Roll 1"_s);
        // The four known rolls probe what counts as inside. "Roll 10" shares the prefix "Roll 1"
        // but is a sibling, and "Roll 1" is the roll itself, so neither counts. "Roll 1/a" and
        // "Roll 1/b/deep" do, whatever their depth.
        const RollList known{std::make_shared<Roll>(u"/scans/Roll 10"_s), std::make_shared<Roll>(u"/scans/Roll 1"_s),
                             std::make_shared<Roll>(u"/scans/Roll 1/a"_s),
                             std::make_shared<Roll>(u"/scans/Roll 1/b/deep"_s)};
        // An unknown count stays unknown, even though two known rolls lie inside.
        QCOMPARE(ViewerText::foldersWithScans(roll, std::nullopt, known), std::nullopt);
        // One folder counted plus the two known rolls inside make 3.
        QCOMPARE(ViewerText::foldersWithScans(roll, 1, known), std::optional<int>(3));
        QCOMPARE(ViewerText::foldersWithScans(roll, 0, {}), std::optional<int>(0));
        QCOMPARE(ViewerText::emptyRollSubtitle(ViewerText::foldersWithScans(roll, 0, {})), u"No scans yet"_s);
    }

    void warningsAreJoinedInTheirOrder() {
        // The texts keep the order of the list passed in. The separator has two spaces on each
        // side of the dot, unlike the single ones in the frame's details.
        QCOMPARE(ViewerText::warningsLine({AnalysisWarning::noFilmBorder, AnalysisWarning::baseNearClipping}),
                 u"No film border found — Analyze Roll to use the roll's border  ·  Film border is near clipping — "
                 u"use a little less scan exposure"_s);
        QCOMPARE(ViewerText::warningsLine({}), QString());
    }

    void emptyRollWordsFollowTheCount() {
        QCOMPARE(ViewerText::emptyRollHeading(u"T"_s, 3), u"No scans in “T” itself"_s);
        // A count that isn't known yet reads like zero, so the heading changes to "itself" only
        // once rolls are known to be inside.
        QCOMPARE(ViewerText::emptyRollHeading(u"T"_s, std::nullopt), u"No scans in “T” yet"_s);
        QCOMPARE(ViewerText::emptyRollHeading(u"T"_s, 0), u"No scans in “T” yet"_s);
        QCOMPARE(ViewerText::addRollsTitle(3), u"Add 3 Rolls Inside"_s);
        QCOMPARE(ViewerText::addRollsTitle(1), u"Add 1 Roll Inside"_s);
        // The singular changes more than the noun: "holds", "it" and "a roll" become "hold",
        // "them" and "rolls".
        QCOMPARE(ViewerText::emptyRollExplanation(1),
                 u"1 folder inside it holds scans. Add it as a roll to see the scans."_s);
        QCOMPARE(ViewerText::emptyRollExplanation(3),
                 u"3 folders inside it hold scans. Add them as rolls to see the scans."_s);
    }

    void theUnreadableMessageOffersFeedbackOnlyForUnsupportedFiles() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const auto frame = std::make_shared<Frame>(u"/scans/Roll/x.nef"_s, 1, CorvelCore::defaultSettings(), true);
        UnreadableMessage message(store);
        // The two setFrame calls in this test differ only in the reason, so it is the reason's
        // wording that decides whether feedback is offered. This text must match the one the
        // message recognises.
        message.setFrame(frame, u"This isn't a camera RAW file Orvane can read"_s);
        QCOMPARE(child<QLabel>(message, u"unreadableHeading"_s)->text(), u"“x.nef” can't be opened"_s);
        auto* feedback = child<QAbstractButton>(message, u"sendFeedback"_s);
        // The message isn't shown in this test, so isVisible would be false for its children in
        // any case. isHidden tells whether the widget itself was hidden.
        QVERIFY(!feedback->isHidden());
        QVERIFY(!child<QLabel>(message, u"unreadableAdvice"_s)->isHidden());
        feedback->click();
        QVERIFY(store.showFeedback());
        child<QAbstractButton>(message, u"showInFileManager"_s)->click();
        // The fixture's opener records the request, so the test can check the path that was asked
        // for.
        QCOMPARE(fixture.opener.revealed.size(), 1u);
        QCOMPARE(fixture.opener.revealed.front(), QStringList{u"/scans/Roll/x.nef"_s});

        // The same message is given a new reason, and the button found earlier must follow it
        // rather than be replaced.
        message.setFrame(frame, u"Something else went wrong"_s);
        QVERIFY(feedback->isHidden());
        QVERIFY(child<QLabel>(message, u"unreadableAdvice"_s)->isHidden());
    }

    void theUnreadableMessageWaitsForLoadingToEnd() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setRoll(rollOf(fixture.path(u"roll"_s), 2));
        store.select(0);
        // Lets the work started by select finish first, so that no late result overwrites the
        // state set by hand below.
        fixture.jobs.waitForIdle();
        ViewerView viewer(store);
        viewer.resize(800, 600);
        viewer.show();
        store.setAfter({});
        // Loading is switched on before the frame is marked unreadable. In the other order the
        // viewer could already show the message.
        store.setLoading(true);
        store.frame()->setUnreadable(u"The file is empty (0 bytes)"_s);
        // With no picture and loading still on, the viewer stays empty although the frame is
        // already unreadable.
        QCOMPARE(viewer.content(), ViewerView::Content::nothing);
        store.setLoading(false);
        QCOMPARE(viewer.content(), ViewerView::Content::unreadable);
        QCOMPARE(child<QLabel>(viewer, u"frameDetails"_s)->text(), u"Frame 1 of 2 · Can't be opened"_s);
    }

    // A frame whose decode waits for memory says so under the loading badge
    // until its decode ends; a decode that doesn't wait says nothing.
    void aFrameWaitingForMemorySaysSo() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setRoll(rollOf(fixture.path(u"roll"_s), 2));
        ViewerView viewer(store);
        viewer.resize(800, 600);
        viewer.show();

        // The latch must be held before select, or the decode could finish before the test looks
        // at it.
        fixture.engine.openLatch().hold();
        store.select(0);
        // Waits until one decode has really stopped at the latch; only then does advancing the
        // clock test a decode under way.
        QVERIFY(fixture.engine.openLatch().waitForWaiting(1));
        fixture.clock.advance(1000);
        // Time alone isn't enough: the decode has been held for a while, but the engine doesn't
        // say that it waits for memory.
        QVERIFY(!store.waitingForMemory());
        QCOMPARE(viewer.memoryWaitText(), QString());

        fixture.engine.setFrameWaitsForMemory(true);
        // The store notices the engine's answer as the fixture's clock moves on, not at the moment
        // the flag is set.
        fixture.clock.advance(250);
        QVERIFY(store.waitingForMemory());
        QVERIFY(viewer.memoryWaitText().startsWith(u"Waiting for memory"_s));

        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
        QVERIFY(!store.waitingForMemory());
        QCOMPARE(viewer.memoryWaitText(), QString());
        // Nothing is asked once the decode has ended.
        fixture.clock.advance(1000);
        // The test leaves the engine's memory flag on, so a store that still asked would turn true
        // again here.
        QVERIFY(!store.waitingForMemory());
    }

    void theWarningsLineShowsTheFramesWarnings() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setRoll(rollOf(fixture.path(u"roll"_s), 1));
        store.select(0);
        fixture.jobs.waitForIdle();
        ViewerView viewer(store);
        viewer.resize(800, 600);
        viewer.show();
        // Checked before the next line dereferences it.
        QVERIFY(store.frame()->analysis());
        // A copy, so editing it changes nothing in the frame until setAnalysis is called. That is
        // why clearing the warnings below needs a second call.
        CorvelCore::Analysis analysis = *store.frame()->analysis();
        analysis.warnings = {AnalysisWarning::bareLightDominant};
        store.frame()->setAnalysis(analysis);
        // A single warning stands alone, with no separator.
        QCOMPARE(viewer.warningsText(), ViewerText::warningText(AnalysisWarning::bareLightDominant));
        analysis.warnings.clear();
        store.frame()->setAnalysis(analysis);
        QCOMPARE(viewer.warningsText(), QString());
    }

    // The frame steps name their arrow keys by the arrows themselves.
    void theFrameStepsNameTheirArrows() {
        StoreFixture fixture;
        ViewerHeader header(fixture.store());
        QCOMPARE(child<QWidget>(header, u"previousFrame"_s)->toolTip(), u"Previous frame (\u2190)"_s);
        QCOMPARE(child<QWidget>(header, u"nextFrame"_s)->toolTip(), u"Next frame (\u2192)"_s);
        // The accessible name leaves out the arrow that the tooltip carries.
        QCOMPARE(child<QWidget>(header, u"nextFrame"_s)->accessibleName(), u"Next frame"_s);
    }

    void withoutARollTheViewerInvitesToStart() {
        StoreFixture fixture;
        ViewerView viewer(fixture.store());
        viewer.resize(800, 600);
        viewer.show();
        QCOMPARE(viewer.content(), ViewerView::Content::start);
        QVERIFY(!child<QLabel>(viewer, u"noRollOpen"_s)->isHidden());
        // Without a roll there are no frames to step through, so the step button is hidden while
        // the start actions are offered.
        QVERIFY(child<QWidget>(viewer, u"previousFrame"_s)->isHidden());
        QVERIFY(!child<QWidget>(viewer, u"startOpenFolder"_s)->isHidden());
        QVERIFY(!child<QWidget>(viewer, u"startNewRoll"_s)->isHidden());
        // "Open Folder of Scans…" is the prominent action.
        auto* open = qobject_cast<AccentButtonStyle*>(child<QWidget>(viewer, u"startOpenFolder"_s));
        QVERIFY(open != nullptr);
        QCOMPARE(open->leadingSymbol(), std::optional(u"folder"_s));
    }

    void aMissingLastRollIsNamedWhileOffline() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        auto missing = std::make_shared<Roll>(u"/Volumes/Card/Holiday"_s);
        missing->setOffline(true);
        store.setMissingLastRoll(missing);
        ViewerView viewer(store);
        viewer.resize(800, 600);
        viewer.show();
        // The heading takes the last part of the folder's path: /Volumes/Card/Holiday gives
        // "Holiday".
        QCOMPARE(child<QLabel>(viewer, u"missingHeading"_s)->text(), u"“Holiday” isn't available"_s);
        // The viewer has been shown, so isVisible is meaningful here and covers hidden parents as
        // well.
        QVERIFY(child<QWidget>(viewer, u"locate"_s)->isVisible());
        QVERIFY(child<QWidget>(viewer, u"startOpenFolder"_s)->isVisible());
        // Only the roll changes; the test tells the viewer nothing, so the viewer has to follow
        // the roll's own state.
        missing->setOffline(false);
        // child() ends the program when a name isn't found, so the button must still exist and
        // merely be out of sight.
        QVERIFY(!child<QWidget>(viewer, u"locate"_s)->isVisible());
        QVERIFY(child<QWidget>(viewer, u"startNewRoll"_s)->isVisible());
    }

    void anEmptyRollCountsTheRollsInsideAndAddsThemOnce() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // The scans lie one level down in a, b and c and none lies in Top itself, which makes Top
        // an empty roll with three rolls inside.
        const QString top = fixture.makeRoll(u"Top"_s, {u"a/1.tif"_s, u"b/1.tif"_s, u"c/1.tif"_s});
        auto roll = std::make_shared<Roll>(top);
        store.setRoll(roll);
        fixture.jobs.waitForIdle();
        ViewerView viewer(store);
        viewer.resize(900, 700);
        viewer.show();
        QCOMPARE(viewer.content(), ViewerView::Content::emptyRoll);
        auto* message = child<EmptyRollMessage>(viewer, u"emptyRollMessage"_s);
        // The key joins the folder with the number of rolls in the store, so it changes when
        // either does. With two rolls in the store it would end in "|2".
        QCOMPARE(message->countKey(), top + u"|"_s + QString::number(store.rolls().size()));
        // While counting: the camera heading, no hint, an empty subtitle.
        QCOMPARE(message->rollsInside(), std::nullopt);
        QCOMPARE(child<QLabel>(viewer, u"emptyRollHeading"_s)->text(), u"No scans in “Top” yet"_s);
        QVERIFY(child<QLabel>(viewer, u"emptyRollHint"_s)->isHidden());
        QCOMPARE(child<QLabel>(viewer, u"frameDetails"_s)->text(), QString());

        // The first wait came before the viewer existed. This one lets the count for the message
        // finish.
        fixture.jobs.waitForIdle();
        QCOMPARE(message->rollsInside(), std::optional<int>(3));
        QCOMPARE(child<QLabel>(viewer, u"emptyRollHeading"_s)->text(), u"No scans in “Top” itself"_s);
        auto* add = child<QAbstractButton>(viewer, u"addRollsInside"_s);
        QCOMPARE(add->text(), u"Add 3 Rolls Inside"_s);
        QVERIFY(qobject_cast<AccentButtonStyle*>(add) != nullptr);
        QCOMPARE(child<QLabel>(viewer, u"frameDetails"_s)->text(), u"3 rolls inside"_s);

        // The add runs once: the button is off until it ends.
        add->click();
        QVERIFY(!add->isEnabled());
        // QAbstractButton ignores click() while it is disabled, so this second click must not
        // start another add.
        add->click();
        fixture.jobs.waitForIdle();
        // The button is read again after the viewer has moved on to an added roll, so the message
        // must still exist then.
        QVERIFY(add->isEnabled());
        // The slash after the folder keeps Top itself out of this count, leaving only the rolls
        // below it.
        int inside = 0;
        for (const std::shared_ptr<Roll>& known : store.rolls())
            if (known->folder().startsWith(top + u"/"_s))
                ++inside;
        QCOMPARE(inside, 3);
        // The first roll added is shown.
        QVERIFY(store.roll() && store.roll()->folder().startsWith(top + u"/"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(FittedTextTest)
#include "FittedTextTest.moc"
