// The settings-groups sheet: the remembered choice per action, its sentence
// and primary button for the frames it counts, and what committing stores
// and does.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "app/editing/EditingSetup.h"
#include "app/library/PresetGroupChecklist.h"
#include "app/library/PresetGroupText.h"
#include "app/library/SettingsGroupsSheet.h"
#include "app/services/AppDefaults.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::PresetGroup;

namespace {

// The store keeps its selection as a set of files, so indexes are turned into files first. An
// index listed twice would count once.
void selectFrames(EditingSetup& setup, std::initializer_list<int> indexes) {
    TextSet files;
    for (int at : indexes)
        files.insert(setup.frame(at)->file());
    setup.store.setSelection(files);
}

// Writes straight to the settings, past the sheet, so that a test can plant names which no
// checklist offers.
void remember(GroupsAction action, const QStringList& names) {
    AppDefaults::store().setValue(SettingsGroupsSheet::defaultsKey(action), names);
}

}  // namespace

class GroupsSheetTest : public QObject {
    Q_OBJECT

  private slots:
    // A failure here makes Qt Test skip every test function, so none of them runs without a
    // catalog.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }
    // Both keys are removed before each test, because a choice stored by one test would otherwise
    // become the starting ticks of the next.
    void init() {
        AppDefaults::store().remove(u"pasteSettingsGroups"_s);
        AppDefaults::store().remove(u"syncSettingsGroups"_s);
    }

    // Pins the strings that end up in the user's settings. Renaming a key or a group's stored name
    // would make choices saved earlier unreadable, so a failure here means more than a changed
    // label. The list also fixes the order of the eleven groups, which the stored lists below
    // follow.
    void theKeysAndTheWords() {
        QCOMPARE(SettingsGroupsSheet::defaultsKey(GroupsAction::paste), u"pasteSettingsGroups"_s);
        QCOMPARE(SettingsGroupsSheet::defaultsKey(GroupsAction::sync), u"syncSettingsGroups"_s);
        QCOMPARE(PresetGroupText::storedNames(CorvelCore::presetGroups()),
                 (QStringList{u"conversion"_s, u"tone"_s, u"color"_s, u"look"_s, u"levels"_s, u"curves"_s, u"hsl"_s,
                              u"grading"_s, u"sharpening"_s, u"lens"_s, u"effects"_s}));
        QCOMPARE(PresetGroupText::label(PresetGroup::look), u"Vane Look"_s);
        QCOMPARE(PresetGroupText::help(PresetGroup::effects), u"Vignette and grain"_s);
    }

    void theFirstPasteTicksAllAndATonePasteIsRemembered() {
        EditingSetup setup(3);
        // With nothing stored, the remembered choice is every group, not none.
        QCOMPARE(SettingsGroupsSheet::remembered(GroupsAction::paste), CorvelCore::presetGroups());
        // The exposure of 0.5 is set before copying, so it is part of the copied settings and can
        // be looked for on frame 1 after the paste.
        setup.expose(0.5f);
        setup.store.copySettings();
        selectFrames(setup, {1, 2});
        {
            // The sheet lives in its own block, so it is destroyed before the results are read:
            // what is checked afterwards is held by the store and the settings, not by the sheet.
            SettingsGroupsSheet sheet(setup.store, GroupsAction::paste,
                                      SettingsGroupsSheet::remembered(GroupsAction::paste));
            for (PresetGroup group : CorvelCore::presetGroups())
                QVERIFY(sheet.checklist()->box(group)->isChecked());
            QCOMPARE(sheet.what(), u"The copied settings onto the 2 frames selected."_s);
            QCOMPARE(sheet.primaryButton()->text(), u"Paste"_s);
            // Clearing every tick turns the button off even though settings have been copied; a
            // single tick is enough to turn it on again.
            QTest::mouseClick(sheet.noneButton(), Qt::LeftButton);
            QVERIFY(!sheet.primaryButton()->isEnabled());
            sheet.checklist()->box(PresetGroup::tone)->setChecked(true);
            QVERIFY(sheet.primaryButton()->isEnabled());
            QTest::mouseClick(sheet.primaryButton(), Qt::LeftButton);
        }
        // Exposure belongs to the tone group, so it arrives although tone was the only part
        // ticked.
        QCOMPARE(setup.frame(1)->settings().exposure, 0.5f);
        QCOMPARE(setup.undo.undoActionName(), u"Paste Settings"_s);
        QCOMPARE(AppDefaults::stringList(AppDefaults::store(), u"pasteSettingsGroups"_s), QStringList{u"tone"_s});
        QCOMPARE(SettingsGroupsSheet::remembered(GroupsAction::paste), std::vector{PresetGroup::tone});
        // Each action has its own key: the paste choice is now tone alone, while sync still starts
        // with every group.
        QCOMPARE(SettingsGroupsSheet::remembered(GroupsAction::sync), CorvelCore::presetGroups());
    }

    void unknownNamesAreIgnored() {
        // A name that matches no group is dropped and the rest of the list still counts, which
        // leaves tone.
        remember(GroupsAction::paste, {u"tone"_s, u"sparkle"_s});
        QCOMPARE(SettingsGroupsSheet::remembered(GroupsAction::paste), std::vector{PresetGroup::tone});
        // When dropping unknown names leaves nothing, the result is the same as with no stored
        // choice: all groups, so the sheet never opens with its button off for this reason.
        remember(GroupsAction::paste, {u"sparkle"_s});
        QCOMPARE(SettingsGroupsSheet::remembered(GroupsAction::paste), CorvelCore::presetGroups());
        // A stored value that isn't a list of names, here a number, also falls back to all groups.
        AppDefaults::store().setValue(u"pasteSettingsGroups"_s, 7);
        QCOMPARE(SettingsGroupsSheet::remembered(GroupsAction::paste), CorvelCore::presetGroups());
    }

    void oneSelectedOfTwelveSyncsElevenFrames() {
        EditingSetup setup(12);
        SettingsGroupsSheet sheet(setup.store, GroupsAction::sync, CorvelCore::presetGroups());
        // No frame is selected beyond the current one, so the target is the whole roll without the
        // source frame: 12 - 1 = 11.
        QCOMPARE(sheet.what(), u"This frame's look onto every other frame of the roll (11 frames)."_s);
        QCOMPARE(sheet.primaryButton()->text(), u"Sync 11 Frames"_s);
        QVERIFY(sheet.primaryButton()->isEnabled());
        QCOMPARE(sheet.allButton()->toolTip(), u"Tick every part: the same as Sync (Ctrl+Shift+S)."_s);

        // The sheet is already built when the selection changes, so its sentence and button must
        // follow the store. Three frames are selected and the source is one of them, which leaves
        // 3 - 1 = 2.
        selectFrames(setup, {0, 3, 5});
        QCOMPARE(sheet.what(), u"This frame's look onto the 2 frames selected."_s);
        QCOMPARE(sheet.primaryButton()->text(), u"Sync 2 Frames"_s);
    }

    void pastingWithNothingCopiedIsDisabled() {
        EditingSetup setup(2);
        SettingsGroupsSheet sheet(setup.store, GroupsAction::paste, CorvelCore::presetGroups());
        QCOMPARE(sheet.what(), u"The copied settings onto the selected frame."_s);
        QCOMPARE(sheet.primaryButton()->text(), u"Paste"_s);
        // All groups are ticked here, so the missing copy is the only thing keeping the button
        // off.
        QVERIFY(!sheet.primaryButton()->isEnabled());
        QCOMPARE(sheet.allButton()->toolTip(), u"Tick every part: the same as Paste Settings (Ctrl+Shift+V)."_s);
        // Copying while the sheet is open must reach the button. From here on the ticks alone
        // decide: None turns it off, All turns it on.
        setup.store.copySettings();
        QVERIFY(sheet.primaryButton()->isEnabled());
        QTest::mouseClick(sheet.noneButton(), Qt::LeftButton);
        QVERIFY(!sheet.primaryButton()->isEnabled());
        QTest::mouseClick(sheet.allButton(), Qt::LeftButton);
        QVERIFY(sheet.primaryButton()->isEnabled());
    }

    void colourUntickedForSyncStoresTheTenOthers() {
        EditingSetup setup(3);
        // The store holds which sheet is being asked for. It is set by hand, since the sheet is
        // built directly, so that the later check can see the commit clear it.
        setup.store.setGroupsSheet(GroupsAction::sync);
        SettingsGroupsSheet sheet(setup.store, GroupsAction::sync, SettingsGroupsSheet::remembered(GroupsAction::sync));
        sheet.checklist()->box(PresetGroup::color)->setChecked(false);
        sheet.show();
        // Return commits the sheet just as a click on the primary button would.
        QTest::keyClick(&sheet, Qt::Key_Return);
        // Ten of the eleven names remain, in the usual group order, with only color left out.
        QCOMPARE(AppDefaults::stringList(AppDefaults::store(), u"syncSettingsGroups"_s),
                 (QStringList{u"conversion"_s, u"tone"_s, u"look"_s, u"levels"_s, u"curves"_s, u"hsl"_s, u"grading"_s,
                              u"sharpening"_s, u"lens"_s, u"effects"_s}));
        QCOMPARE(setup.store.groupsSheet(), std::nullopt);
        QCOMPARE(setup.store.notice().value_or(QString()).startsWith(u"Synced this frame's look to 2 frames"_s), true);
        // Committing a sync writes the sync key alone.
        QVERIFY(!AppDefaults::store().contains(u"pasteSettingsGroups"_s));
    }

    // Escape withdraws the request in the store as committing does, but stores no choice and
    // leaves nothing to undo.
    void escapeCancelsAndRemembersNothing() {
        EditingSetup setup(3);
        setup.store.setGroupsSheet(GroupsAction::sync);
        SettingsGroupsSheet sheet(setup.store, GroupsAction::sync, CorvelCore::presetGroups());
        sheet.show();
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(setup.store.groupsSheet(), std::nullopt);
        QVERIFY(!AppDefaults::store().contains(u"syncSettingsGroups"_s));
        QVERIFY(!setup.undo.canUndo());
    }

    void theWindowShowsTheSheetWhileAsked() {
        EditingSetup setup(3);
        QWidget window;
        window.show();
        SettingsGroupsSheet::follow(setup.store, &window);
        setup.store.setGroupsSheet(GroupsAction::paste);
        // No event loop runs between the request and this search, so the sheet has to be created
        // within the call that changes the store, as a child of the window.
        auto* sheet = window.findChild<SettingsGroupsSheet*>();
        QVERIFY(sheet != nullptr);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->action(), GroupsAction::paste);
        setup.store.setGroupsSheet(std::nullopt);
        // The pointer is used once more after the request is withdrawn, so the sheet may be hidden
        // at once but must not be deleted within that call.
        QVERIFY(!sheet->isVisible());
    }
};

#include "support/TestMain.h"
TEST_MAIN(GroupsSheetTest)
#include "GroupsSheetTest.moc"
