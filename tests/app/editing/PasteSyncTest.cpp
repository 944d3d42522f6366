// Copying settings and pasting or syncing settings groups onto other frames:
// what changes, what is saved, the one undo step and its name, the renders
// and thumbnails that follow, and the sync question and messages.
#include <QTest>

#include "EditingSetup.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;

namespace {

// Edits a copy and sets it on the frame directly, past RollStore::update. No undo step comes of
// it, so the tests can prepare frames and still expect the paste or sync to be the first step.
void changeSettingsAt(EditingSetup& setup, int at, const std::function<void(ConversionSettings&)>& edit) {
    ConversionSettings settings = setup.frame(at)->settings();
    edit(settings);
    setup.frame(at)->setSettings(settings);
}

// What belongs to the frame alone: a film base, a crop, a spot and a neutral
// point of its own, different for every index.
void giveOwnParts(EditingSetup& setup, int at) {
    // Index 4 gives 0.05 and index 5 gives 0.06, so a part carried over from another frame can't
    // pass for the frame's own.
    const float f = static_cast<float>(at + 1) / 100.0f;
    changeSettingsAt(setup, at, [f](ConversionSettings& settings) {
        settings.base = CorvelCore::BaseSetting{CorvelCore::BaseSetting::Rect{f, f, 0.1f, 0.1f}};
        settings.autoCrop = false;
        settings.crop = CorvelCore::CropRect{f, f, 0.9f, 0.9f};
        settings.spots = {CorvelCore::Spot{0.5f, f, 0.01f, std::nullopt}};
        settings.neutralPoint = CorvelCore::Point{f, 0.5f};
    });
}

// A failing QCOMPARE normally returns from this helper only: the test is marked as failed, but the
// caller carries on with its next line.
void checkOwnParts(const ConversionSettings& now, const ConversionSettings& before) {
    QCOMPARE(now.base, before.base);
    QCOMPARE(now.crop, before.crop);
    QCOMPARE(now.spots, before.spots);
    QCOMPARE(now.neutralPoint, before.neutralPoint);
}

// The store's selection is a set of files, not indexes. Setting it is separate from choosing the
// current frame, which the tests do with select.
void selectFrames(EditingSetup& setup, std::initializer_list<int> indexes) {
    TextSet files;
    for (int at : indexes)
        files.insert(setup.frame(at)->file());
    setup.store.setSelection(files);
}

// The look every source frame gets: tone, colour and sharpening changed.
void giveLook(EditingSetup& setup, int at) {
    changeSettingsAt(setup, at, [](ConversionSettings& settings) {
        settings.exposure = 1.25f;
        settings.contrast = 20.0f;
        settings.saturation = 15.0f;
        settings.sharpening.amount = 60.0f;
    });
}

}  // namespace

// Prepares frames with the helpers above, runs the copy, paste or sync through RollStore, then
// checks settings, undo steps, saves and the fake engine's calls. Frame 0 is current once
// EditingSetup has opened the roll, so it is the source unless a test selects another. Saves and
// engine calls add up over a test's whole run; where earlier ones could count, a test clears the
// saves or notes the calls just before the action. Saves are compared without moving the clock,
// which shows that they happen at once.
class PasteSyncTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void copyingWithoutAFrameEmptiesTheClipboard() {
        EditingSetup setup(2);
        setup.store.copySettings();
        QCOMPARE(setup.store.clipboard(), std::optional(setup.frame(0)->settings()));
        // From here on setup.frame can't be used, as it goes through store.roll(). The clipboard
        // is full at this point, so the next copy has to empty it and not just leave it alone.
        setup.store.setRoll(nullptr);
        setup.store.copySettings();
        QCOMPARE(setup.store.clipboard(), std::nullopt);
    }

    void pastingWithNothingCopiedDoesNothing() {
        EditingSetup setup(3);
        std::vector<ConversionSettings> before;
        for (int at = 0; at < 3; ++at)
            before.push_back(setup.frame(at)->settings());
        setup.store.selectAll();
        setup.store.pasteSettings();
        // Gives a save or step put off until later a second to turn up before the checks.
        setup.advance(1000);
        for (int at = 0; at < 3; ++at)
            QCOMPARE(setup.frame(at)->settings(), before[static_cast<std::size_t>(at)]);
        QVERIFY(!setup.undo.canUndo());
        QVERIFY(setup.saves.empty());
        QCOMPARE(setup.store.notice(), std::nullopt);
    }

    // Copy on frame 3, paste onto frames 5 and 6 with frame 5 current.
    void pastingOntoTheSelection() {
        EditingSetup setup(6);
        for (int at = 0; at < 6; ++at)
            giveOwnParts(setup, at);
        // The look goes onto frame 3 after all six have their own parts, so the source has parts
        // of its own that must stay behind when its settings are pasted.
        giveLook(setup, 2);
        setup.select(2);
        setup.store.copySettings();
        setup.select(4);
        // Comes after the select: frame 5 is current and the selection holds both targets.
        selectFrames(setup, {4, 5});
        const ConversionSettings before5 = setup.frame(4)->settings();
        const ConversionSettings before6 = setup.frame(5)->settings();
        // Empties both thumbnails so that finding them filled after the paste proves they were
        // built again.
        setup.frame(4)->setThumbnail({});
        setup.frame(5)->setThumbnail({});
        setup.fixture.jobs.waitForIdle();
        // Taken once all is idle, so renders from selecting and preparing are not charged to the
        // paste.
        const FakeImageEngine::Calls calls = setup.fixture.engine.calls();
        setup.saves.clear();

        setup.store.pasteSettings();
        for (int at : {4, 5}) {
            const ConversionSettings& now = setup.frame(at)->settings();
            QCOMPARE(now.exposure, 1.25f);
            QCOMPARE(now.saturation, 15.0f);
            QCOMPARE(now.sharpening.amount, 60.0f);
            // The frames' own parts differ, so each target is compared with its own earlier
            // settings.
            checkOwnParts(now, at == 4 ? before5 : before6);
            QVERIFY(setup.frame(at)->userEdited());
            QVERIFY(setup.frame(at)->settingsConfirmed());
        }
        // Saved at once, each once.
        QCOMPARE(setup.saves.size(), 2u);
        // Two frames changed, yet there is one step, so a single undo has to restore both.
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Paste Settings"_s);
        QCOMPARE(setup.store.notice(), std::nullopt);
        setup.fixture.jobs.waitForIdle();
        // Only the current one of the two targets is shown, so one view is rendered; the other
        // target just gets its thumbnail.
        QCOMPARE(setup.fixture.engine.calls().renderView - calls.renderView, 1);
        QVERIFY(!setup.frame(4)->thumbnail().isNull());
        QVERIFY(!setup.frame(5)->thumbnail().isNull());
        // Other frames are left alone.
        QCOMPARE(setup.frame(3)->settings().exposure, CorvelCore::defaultSettings().exposure);

        setup.undo.undo();
        QCOMPARE(setup.frame(4)->settings(), before5);
        QCOMPARE(setup.frame(5)->settings(), before6);
        QCOMPARE(setup.undo.redoActionName(), u"Adjustment"_s);
        // Redo has to bring the look back to both frames as well, not only to the current one.
        setup.undo.redo();
        QCOMPARE(setup.frame(4)->settings().exposure, 1.25f);
        QCOMPARE(setup.frame(5)->settings().exposure, 1.25f);
    }

    // Pasting onto frames that are not current only rebuilds thumbnails.
    void pastingElsewhereRendersNothing() {
        EditingSetup setup(3);
        giveLook(setup, 0);
        setup.store.copySettings();
        // Leaves frame 0 current but out of the selection, so the paste has no target that is on
        // view.
        selectFrames(setup, {1, 2});
        setup.fixture.jobs.waitForIdle();
        const FakeImageEngine::Calls calls = setup.fixture.engine.calls();
        setup.store.pasteSettings();
        setup.fixture.jobs.waitForIdle();
        // An equal count alone could also mean that nothing was pasted, which is why the exposure
        // is checked too.
        QCOMPARE(setup.fixture.engine.calls().renderView, calls.renderView);
        QCOMPARE(setup.frame(1)->settings().exposure, 1.25f);
    }

    // Of three targets one has the pasted values already: it is neither
    // saved nor given an undo step; one undo restores the other two.
    void aTargetAlreadyEqualIsLeftAlone() {
        EditingSetup setup(4);
        giveLook(setup, 0);
        setup.store.copySettings();
        // Gives frame 2 by hand the values the paste would bring. Frames 1 and 3 keep theirs and
        // are the two that change.
        giveLook(setup, 2);
        std::vector<ConversionSettings> before;
        for (int at = 0; at < 4; ++at)
            before.push_back(setup.frame(at)->settings());
        selectFrames(setup, {1, 2, 3});
        // The flag is compared with this earlier value, as a paste that changes nothing must not
        // mark the frame as edited.
        const bool unsavedBefore = setup.frame(2)->userEdited();
        setup.saves.clear();
        setup.store.pasteSettings();
        // Three targets, two saves: frame 2 is skipped. The list is not cleared afterwards, so
        // undo's two saves bring it to four below.
        QCOMPARE(setup.saves.size(), 2u);
        QCOMPARE(setup.frame(2)->settings(), before[2]);
        QCOMPARE(setup.frame(2)->userEdited(), unsavedBefore);
        QCOMPARE(setup.undo.undoCount(), 1);
        setup.undo.undo();
        for (int at = 1; at < 4; ++at)
            QCOMPARE(setup.frame(at)->settings(), before[static_cast<std::size_t>(at)]);
        // The frame left alone was not registered: undo saved only two.
        QCOMPARE(setup.saves.size(), 4u);
    }

    void pastingOnlyTheToneGroup() {
        EditingSetup setup(2);
        giveLook(setup, 0);
        // Adds a change outside the tone group, next to the saturation and sharpening that
        // giveLook sets, so there is more than one thing the paste has to leave out.
        changeSettingsAt(setup, 0, [](ConversionSettings& settings) { settings.vignette.amount = -30.0f; });
        setup.store.copySettings();
        const ConversionSettings before = setup.frame(1)->settings();
        selectFrames(setup, {1});
        setup.store.pasteSettings(RollStore::GroupList{CorvelCore::PresetGroup::tone});
        // Built from the target's own settings plus the two tone values. Comparing the whole
        // catches a saturation, sharpening or vignette that slipped through.
        ConversionSettings expected = before;
        expected.exposure = 1.25f;
        expected.contrast = 20.0f;
        QCOMPARE(setup.frame(1)->settings(), expected);
    }

    // A paste right after a slider move is a step of its own.
    void aPasteAfterASliderMoveIsItsOwnStep() {
        EditingSetup setup(2);
        // Frame 1 is the source here because frame 0 has to be the current one for the slider
        // move.
        giveLook(setup, 1);
        setup.select(1);
        setup.store.copySettings();
        setup.select(0);
        QVERIFY(setup.expose(0.5f));
        // Far less than the 1000 ms used elsewhere to end a burst, so it is the paste itself that
        // must open a new step.
        setup.advance(100);
        setup.store.selectAll();
        setup.store.pasteSettings();
        QCOMPARE(setup.undo.undoCount(), 2);
        QCOMPARE(setup.undo.undoActionName(), u"Paste Settings"_s);
        // Takes off the paste alone: exposure goes from 1.25 back to the slider's 0.5, and the
        // second undo takes it to the default.
        setup.undo.undo();
        QCOMPARE(setup.frame(0)->settings().exposure, 0.5f);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        setup.undo.undo();
        QCOMPARE(setup.frame(0)->settings().exposure, CorvelCore::defaultSettings().exposure);
    }

    void syncingTheWholeRollAsksFirst() {
        EditingSetup setup(12);
        for (int at = 0; at < 12; ++at)
            giveOwnParts(setup, at);
        giveLook(setup, 0);
        setup.frame(7)->setUnreadable(u"Broken"_s);
        std::vector<ConversionSettings> before;
        for (int at = 0; at < 12; ++at)
            before.push_back(setup.frame(at)->settings());
        setup.saves.clear();

        // With no selection made, this only raises the question; nothing is written until it is
        // answered.
        setup.store.syncSettingsAsking();
        QVERIFY(setup.store.confirmSyncRoll());
        QVERIFY(setup.saves.empty());
        // Twelve frames less the source, frame 0, and the unreadable frame 7 leave ten. The saves
        // and the notice below have to agree with this number.
        QCOMPARE(setup.store.syncTargets(true).size(), 10u);
        // The window's question answered.
        setup.store.setConfirmSyncRoll(false);
        // Passing true means the whole roll. This call goes ahead without asking, so the question
        // has to be put before it.
        setup.store.syncSettings(true);

        QCOMPARE(setup.saves.size(), 10u);
        for (int at = 1; at < 12; ++at) {
            const ConversionSettings& now = setup.frame(at)->settings();
            // The unreadable frame is passed over and keeps its settings, and the loop goes on to
            // the frames behind it.
            if (at == 7) {
                QCOMPARE(now, before[7]);
                continue;
            }
            QCOMPARE(now.exposure, 1.25f);
            checkOwnParts(now, before[static_cast<std::size_t>(at)]);
        }
        QCOMPARE(setup.store.notice(), std::optional(u"Synced this frame's look to 10 frames (Ctrl+Z undoes)"_s));
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Sync"_s);
        setup.undo.undo();
        for (int at = 1; at < 12; ++at)
            QCOMPARE(setup.frame(at)->settings(), before[static_cast<std::size_t>(at)]);
    }

    void syncingTheSelectionAsksNothing() {
        EditingSetup setup(5);
        giveLook(setup, 0);
        // The source is part of the selection but not a target of its own sync: three selected
        // frames make two saves and a notice of 2 frames.
        selectFrames(setup, {0, 2, 4});
        setup.saves.clear();
        setup.store.syncSettingsAsking();
        QVERIFY(!setup.store.confirmSyncRoll());
        QCOMPARE(setup.saves.size(), 2u);
        QCOMPARE(setup.frame(2)->settings().exposure, 1.25f);
        QCOMPARE(setup.frame(4)->settings().exposure, 1.25f);
        // Frame 1 lies between selected frames and must stay untouched.
        QCOMPARE(setup.frame(1)->settings().exposure, CorvelCore::defaultSettings().exposure);
        QCOMPARE(setup.store.notice(), std::optional(u"Synced this frame's look to 2 frames (Ctrl+Z undoes)"_s));
        QCOMPARE(setup.undo.undoActionName(), u"Sync"_s);
    }

    void syncingOneOtherFrame() {
        EditingSetup setup(2);
        giveLook(setup, 0);
        setup.store.syncSettings(true);
        // A count of one takes the singular, "1 frame".
        QCOMPARE(setup.store.notice(), std::optional(u"Synced this frame's look to 1 frame (Ctrl+Z undoes)"_s));
    }

    // With nothing to sync to the user's last step keeps its name.
    void syncingARollOfOneFrame() {
        EditingSetup setup(1);
        // Makes a step with a name other than Adjustment or Sync, so a sync that renamed or closed
        // it would show.
        setup.store.orientSelected(1, false, false);
        QCOMPARE(setup.undo.undoActionName(), u"Rotate"_s);
        setup.saves.clear();
        const ConversionSettings before = setup.frame(0)->settings();
        setup.store.syncSettings(true);
        // Having no target is reported to the user, unlike a paste with an empty clipboard, which
        // stays silent.
        QCOMPARE(setup.store.notice(), std::optional(u"No other frames to sync to"_s));
        QVERIFY(setup.saves.empty());
        QCOMPARE(setup.frame(0)->settings(), before);
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Rotate"_s);
    }

    // The slider's step and the sync stay apart.
    void aSyncAfterASliderMoveIsItsOwnStep() {
        EditingSetup setup(3);
        QVERIFY(setup.expose(0.75f));
        // The slider's burst is still open after 100 ms, so the sync has to end it.
        setup.advance(100);
        setup.store.syncSettings(true);
        QCOMPARE(setup.undo.undoCount(), 2);
        QCOMPARE(setup.undo.undoActionName(), u"Sync"_s);
        setup.undo.undo();
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        // The sync changed the other frames only, so undoing it leaves the source at the slider's
        // 0.75.
        QCOMPARE(setup.frame(0)->settings().exposure, 0.75f);
    }
};

#include "support/TestMain.h"
// As the test class is declared in this .cpp, the moc include has to stay below it.
TEST_MAIN(PasteSyncTest)
#include "PasteSyncTest.moc"
