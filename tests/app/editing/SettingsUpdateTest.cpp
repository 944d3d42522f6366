// The settings update: merging quick edits into one undo step, the delayed
// save and its edit mark, undo and redo, and what leaving a frame or a roll
// does to pending saves and undo steps.
#include <QAction>
#include <QTest>

#include "EditingSetup.h"
#include "app/document/RecordingStore.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class SettingsUpdateTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // A slider dragged for 3 s: one step, one save 0.4 s after the last
    // change with the edit mark; undo brings back the value from before.
    void aDragIsOneStepAndOneSave() {
        EditingSetup setup;
        const float before = setup.frame(0)->settings().exposure;
        const Clock::Duration start = setup.fixture.clock.now();
        for (int i = 1; i <= 60; ++i) {
            QVERIFY(setup.expose(static_cast<float>(i) / 100));
            setup.advance(50);
        }
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        QVERIFY(setup.saves.empty());
        QVERIFY(setup.frame(0)->unsaved());

        setup.advance(1000);
        QCOMPARE(setup.saves.size(), 1u);
        QCOMPARE(setup.saves.front() - start, 2950ms + 400ms);
        QVERIFY(setup.stored(0).edited);
        QVERIFY(!setup.frame(0)->unsaved());
        QVERIFY(setup.frame(0)->settingsConfirmed());

        setup.undo.undo();
        QCOMPARE(setup.frame(0)->settings().exposure, before);
    }

    void stepsOfOneFrame_data() {
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("steps");
        QTest::newRow("two 0.5 s apart") << 2 << 500 << 1;
        QTest::newRow("two 0.7 s apart") << 2 << 700 << 2;
        QTest::newRow("twenty 0.3 s apart") << 20 << 300 << 1;
        QTest::newRow("three 1 s apart") << 3 << 1000 << 3;
    }

    void stepsOfOneFrame() {
        QFETCH(int, changes);
        QFETCH(int, gap);
        QFETCH(int, steps);
        EditingSetup setup;
        const CorvelCore::ConversionSettings original = setup.frame(0)->settings();
        for (int i = 1; i <= changes; ++i) {
            setup.expose(static_cast<float>(i) / 10);
            setup.advance(gap);
        }
        QCOMPARE(setup.undo.undoCount(), steps);
        // Undoing every step brings back the settings from before the first.
        for (int i = 0; i < steps; ++i)
            setup.undo.undo();
        QCOMPARE(setup.frame(0)->settings(), original);
        QVERIFY(!setup.frame(0)->userEdited());
    }

    // A change of frame A, then of frame B within 0.6 s: two steps; A is
    // saved when B is selected, B 0.4 s after its change.
    void twoFramesAreTwoSteps() {
        EditingSetup setup;
        setup.expose(0.3f);
        setup.select(1);
        QCOMPARE(setup.saves.size(), 1u);
        setup.advance(200);
        setup.expose(0.6f);
        QCOMPARE(setup.undo.undoCount(), 2);
        setup.advance(399);
        QCOMPARE(setup.saves.size(), 1u);
        setup.advance(1);
        QCOMPARE(setup.saves.size(), 2u);
        QVERIFY(setup.stored(0).edited);
        QVERIFY(setup.stored(1).edited);
    }

    // A change to the values there already: no flags, render, save or step.
    void anEqualChangeDoesNothing() {
        EditingSetup setup;
        const int renders = setup.fixture.engine.calls().renderView;
        const float exposure = setup.frame(0)->settings().exposure;
        QVERIFY(!setup.expose(exposure));
        QVERIFY(!setup.store.isRendering());
        setup.fixture.jobs.waitForIdle();
        setup.advance(2000);
        QCOMPARE(setup.fixture.engine.calls().renderView, renders);
        QVERIFY(setup.saves.empty());
        QVERIFY(!setup.undo.canUndo());
        QVERIFY(!setup.frame(0)->userEdited());
        QVERIFY(!setup.frame(0)->settingsConfirmed());
    }

    // Undoing the first edit of a never-edited frame writes "unedited" at
    // once; redo writes "edited" again and is named "Adjustment".
    void undoAndRedoSaveAtOnceWithTheMark() {
        EditingSetup setup;
        const CorvelCore::ConversionSettings original = setup.frame(0)->settings();
        setup.expose(0.5f);
        setup.advance(1000);
        QCOMPARE(setup.saves.size(), 1u);
        QVERIFY(setup.stored(0).edited);

        setup.undo.undo();
        QCOMPARE(setup.saves.size(), 2u);
        QVERIFY(!setup.stored(0).edited);
        QVERIFY(!setup.frame(0)->userEdited());
        QCOMPARE(setup.frame(0)->settings(), original);
        QCOMPARE(setup.undo.redoActionName(), u"Adjustment"_s);

        setup.undo.redo();
        QCOMPARE(setup.saves.size(), 3u);
        QVERIFY(setup.stored(0).edited);
        QCOMPARE(setup.frame(0)->settings().exposure, 0.5f);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        setup.advance(1000);
        QCOMPARE(setup.saves.size(), 3u);
    }

    // Leaving the frame while its save waits saves it then, and only then.
    void leavingAFrameSavesItOnce() {
        EditingSetup setup;
        setup.expose(0.5f);
        setup.advance(200);
        QVERIFY(setup.saves.empty());
        setup.select(1);
        QCOMPARE(setup.saves.size(), 1u);
        QVERIFY(setup.stored(0).edited);
        setup.advance(2000);
        QCOMPARE(setup.saves.size(), 1u);
    }

    // Quitting writes what still waits.
    void flushingEditsSavesWhatWaits() {
        EditingSetup setup;
        setup.expose(0.5f);
        setup.store.flushEdits();
        QCOMPARE(setup.saves.size(), 1u);
        setup.advance(2000);
        QCOMPARE(setup.saves.size(), 1u);
    }

    // Undo while another frame is current: that frame gets its settings and
    // a new thumbnail, and the viewer does not render.
    void undoOfAnotherFrameRebuildsItsThumbnail() {
        RecordingSetup setup;
        UndoManager undo;
        RecordingStore& store = setup.store;
        store.setUndoManager(&undo);
        const std::shared_ptr<Roll> roll = rollOf(setup.fixture.path(u"roll"_s), 2);
        store.setRoll(roll);
        store.select(0);
        setup.fixture.jobs.waitForIdle();
        store.update([](CorvelCore::ConversionSettings& settings) { settings.exposure = 1; });
        store.select(1);
        setup.fixture.jobs.waitForIdle();
        store.forget();

        undo.undo();
        QCOMPARE(roll->frames()[0]->settings().exposure, CorvelCore::defaultSettings().exposure);
        QCOMPARE(store.renders, 0);
        QCOMPARE(store.count(u"makeThumbnails roll some"_s), 1);

        undo.redo();
        QCOMPARE(roll->frames()[0]->settings().exposure, 1.0f);
        QCOMPARE(store.renders, 0);
        QCOMPARE(store.count(u"makeThumbnails roll some"_s), 2);
    }

    // Undo reaches no frame of a roll that is no longer open.
    void showingAnotherRollDropsTheSteps() {
        EditingSetup setup;
        setup.expose(0.5f);
        QVERIFY(setup.undo.canUndo());
        const QString other = setup.fixture.makeRoll(u"other"_s, {u"g1.tif"_s});
        setup.store.openFolder(other);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!setup.undo.canUndo());
        QVERIFY(!setup.undo.undoAction()->isEnabled());
    }

    // Stored settings this version can't read stay in the catalogue when
    // the edit that replaced them is undone.
    void undoKeepsUnreadableStoredSettings() {
        EditingSetup setup;
        const std::string id = setup.frame(0)->catalogID()->toStdString();
        const std::string text = R"({"processVersion": "later", "exposure": [)";
        Library::catalog()->saveImage(id, text, 0, std::nullopt, CorvelCore::EditMark::keep);
        setup.open();
        QVERIFY(!setup.frame(0)->settingsConfirmed());
        QCOMPARE(setup.frame(0)->unreadSettingsJson(), std::optional(text));

        setup.expose(0.7f);
        setup.advance(1000);
        QVERIFY(setup.stored(0).settingsJson != std::optional(text));
        setup.undo.undo();
        QVERIFY(!setup.frame(0)->settingsConfirmed());
        QCOMPARE(setup.stored(0).settingsJson, std::optional(text));
        QVERIFY(!setup.stored(0).edited);

        // Redo makes the edit the frame's own settings again.
        setup.undo.redo();
        QVERIFY(setup.frame(0)->settingsConfirmed());
        QVERIFY(setup.stored(0).settingsJson != std::optional(text));
    }

    // Without an undo manager an edit still renders and saves.
    void withoutUndoManagerEditsStillSave() {
        EditingSetup setup;
        setup.store.setUndoManager(nullptr);
        QVERIFY(setup.expose(0.5f));
        setup.advance(1000);
        QCOMPARE(setup.saves.size(), 1u);
        QVERIFY(!setup.undo.canUndo());
    }
};

#include "support/TestMain.h"
TEST_MAIN(SettingsUpdateTest)
#include "SettingsUpdateTest.moc"
