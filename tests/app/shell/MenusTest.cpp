/*
 * Drives the menu bar through its named actions and keyboard shortcuts and checks what they change
 * in the store, the layouts, the undo stack and the recorded dialogs and opener. Most tests build
 * a Menus fixture, bring its store or layout into a state, then read an action's title or enabled
 * state or trigger it. Catalogue commands end in lambdas that count calls in a shared CatalogCalls
 * and fail on request, so no real catalogue is touched by them. An answer to a dialog has to be
 * queued before the action that asks. The last two tests build their own windows, to check how the
 * bar adopts actions that a window already has.
 */
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>

#include "app/document/RecordingStore.h"
#include "app/editing/UndoManager.h"
#include "app/services/Backups.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuBar.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/StoreFilmstrip.h"
#include "app/widgets/LayoutStore.h"

using namespace Qt::StringLiterals;

namespace {

// What the catalogue commands were asked to do.
struct CatalogCalls {
    int backups = 0;
    int checkpoints = 0;
    std::optional<QString> backupFailure;  // backUpNow throws this
    // What backUpNow returns and the bar then reveals. A test points it at the folder instead, for
    // a backup that wrote no file.
    QString backupMade = u"/catalog/Backups/one.catalog"_s;
    // Makes the checkpoint throw after it was counted, so checkpoints includes the failed calls.
    bool checkpointFails = false;
};

// A window with the menu bar over a recording store, a layout store of its
// own and the fixture's scripted dialogs and recording opener.
struct Menus {
    // The order of the members matters: store refers into setup, defaults lies in dir, and layout
    // refers to defaults and to the fixture's dialogs. Destruction runs the other way, so the
    // window and the menu bar it owns go while the store, the layout and the undo manager they
    // refer to still exist.
    RecordingSetup setup;
    RecordingStore& store = setup.store;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, setup.fixture.dialogs};
    UndoManager undo;
    QMainWindow window;
    // Held by the fixture and by each catalogue lambda, so the counters live as long as either
    // side needs them.
    std::shared_ptr<CatalogCalls> catalog = std::make_shared<CatalogCalls>();
    int selectAlls = 0;
    int updateChecks = 0;
    // A plain flag that the hook reads when asked. Changing it notifies nobody, so a test has to
    // call refresh() on the bar afterwards.
    bool updatesOn = false;
    std::optional<QString> acknowledgements;
    // Owned by the window as its parent. A test that deletes it early sets this to null.
    MenuBar* bar = nullptr;

    // The default is an empty map, not an absent one: the bar gets information that simply has no
    // website and no version in it.
    explicit Menus(std::optional<QVariantMap> info = QVariantMap{}) {
        store.setUndoManager(&undo);
        MenuBar::Hooks hooks;
        // The hooks read and write the fixture's fields when they are called, so a test can change
        // updatesOn or acknowledgements after the bar was built.
        hooks.selectAll = [this] { ++selectAlls; };
        hooks.updatesEnabled = [this] { return updatesOn; };
        hooks.checkForUpdates = [this] { ++updateChecks; };
        hooks.acknowledgements = [this] { return acknowledgements; };
        // Does nothing, so that triggering Quit could not end the test process.
        hooks.quit = [] {};
        auto calls = catalog;
        bar = new MenuBar(MenuBar::Parts{.store = store,
                                         .layout = layout,
                                         .window = window,
                                         .undo = &undo,
                                         .catalog =
                                             {
                                                 .backUpNow =
                                                     [calls] {
                                                         // Counted before the throw, so a failed attempt
                                                         // counts as well.
                                                         ++calls->backups;
                                                         if (calls->backupFailure)
                                                             throw Library::NotOpen(*calls->backupFailure);
                                                         return calls->backupMade;
                                                     },
                                                 .checkpoint =
                                                     [calls] {
                                                         ++calls->checkpoints;
                                                         if (calls->checkpointFails)
                                                             throw std::runtime_error("database is locked");
                                                     },
                                                 .folder = [] { return u"/catalog"_s; },
                                             },
                                         .info = std::move(info),
                                         .hooks = std::move(hooks)},
                          &window);
        // The bar has to be installed in the window for its items' shortcuts to answer keys
        // pressed there.
        window.setMenuBar(bar);
        window.resize(800, 600);
    }

    // Logs the name that wasn't found, because a null result alone doesn't tell which of a test's
    // many names was wrong.
    QAction* action(const QString& name) const {
        QAction* found = bar->action(name);
        if (found == nullptr)
            qWarning("no action %s", qPrintable(name));
        return found;
    }
    bool enabled(const QString& name) const { return action(name)->isEnabled(); }
    void trigger(const QString& name) const { action(name)->trigger(); }

    // The roll shown, its first frame current.
    std::shared_ptr<Roll> show(int frames, const QString& name = u"roll"_s) {
        // With frames at 0 the roll is open but empty, a different state from no roll at all, and
        // the menus are tested in both. The index 0 is passed in either case.
        auto roll = rollOf(setup.fixture.path(name), frames);
        store.show(roll, 0);
        return roll;
    }
    // Replaces the selection with the files of the first count frames. It needs a roll on show
    // with at least that many frames. The current frame stays as it was, so after show() it is the
    // first of the selected ones.
    void selectFirst(int count) {
        TextSet files;
        for (int i = 0; i < count; ++i)
            files.insert(store.roll()->frames()[std::size_t(i)]->file());
        store.setSelection(files);
    }
    // Shortcuts and keyboard focus work only in an active window, so tests that press keys call
    // this first. A window that stays inactive only logs a warning here; the test's own checks
    // then fail.
    void showWindow() {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
    }
    // Sends the key to the window rather than to a widget, so that shortcuts and the focused
    // widget compete for it as they do for a real key. The handle exists only once the window has
    // been shown.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(window.windowHandle(), key, modifiers); }

    // The titles of a menu's items, "-" for a separator, hidden ones left out.
    static QStringList titles(const QMenu* menu) {
        // Separators are kept in the list, so a comparison also catches a doubled, leading or
        // trailing one that a hidden group of items would leave behind.
        QStringList shown;
        for (const QAction* item : menu->actions())
            if (item->isVisible())
                shown << (item->isSeparator() ? u"-"_s : item->text());
        return shown;
    }
    QMenu* workspaces() const { return action(u"workspaces"_s)->menu(); }
};

// Setting this on the store puts hits on show. The rule is left empty because the menus are tested
// only for a collection being there, not for what it finds.
Collection someCollection() {
    return Collection{.id = u"smart:1"_s, .title = u"Picks"_s, .rule = {}};
}

CorvelCore::Orientation orientation(const Roll& roll, int at) {
    return roll.frames()[std::size_t(at)]->settings().orientation;
}

}  // namespace

class MenusTest : public QObject {
    Q_OBJECT

  private slots:
    // Fixes the default locale so that formatted text compares the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // ---- File ----

    void fileItemsFollowTheRoll_data() {
        // A running export stops only Export…, since the contact sheet and renaming don't depend
        // on it. Renaming alone is also off for a project, a results roll and hits on show, while
        // the frames in them can still be exported.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("exports");
        QTest::addColumn<bool>("contactSheet");
        QTest::addColumn<bool>("renames");
        QTest::newRow("no roll") << u"none"_s << false << false << false;
        QTest::newRow("empty roll") << u"empty"_s << false << false << false;
        QTest::newRow("roll") << u"roll"_s << true << true << true;
        QTest::newRow("export running") << u"exporting"_s << false << true << true;
        QTest::newRow("project") << u"project"_s << true << true << false;
        QTest::newRow("results roll") << u"results"_s << true << true << false;
        QTest::newRow("hits on show") << u"hits"_s << true << true << false;
    }
    void fileItemsFollowTheRoll() {
        QFETCH(QString, state);
        QFETCH(bool, exports);
        QFETCH(bool, contactSheet);
        QFETCH(bool, renames);
        Menus m;
        // The state "none" matches no branch and leaves the store without a roll. Every state
        // other than "none" and "empty" starts from the same three frames, so each row differs
        // from the plain roll in one condition.
        if (state == u"empty")
            m.show(0);
        else if (state != u"none") {
            auto roll = m.show(3);
            if (state == u"exporting")
                m.store.setExporting(Progress{1, 3});
            else if (state == u"project")
                roll->setProjectID(u"project-1"_s);
            else if (state == u"results")
                roll->setIsResults(true);
            else if (state == u"hits")
                m.store.setCollection(someCollection());
        }
        QCOMPARE(m.enabled(u"exportFrames"_s), exports);
        QCOMPARE(m.enabled(u"exportContactSheet"_s), contactSheet);
        QCOMPARE(m.enabled(u"renameFrames"_s), renames);
        // These work without a roll and must stay enabled in every row, even during an export.
        for (const QString& always : {u"newRoll"_s, u"openFolder"_s, u"backUpCatalog"_s, u"showCatalog"_s})
            QVERIFY2(m.enabled(always), qPrintable(always));
        // The titles are the same for each row: items that don't apply are dimmed, not hidden.
        QCOMPARE(Menus::titles(m.bar->menu(u"File"_s)),
                 (QStringList{u"New Roll"_s, u"Open Folder of Scans…"_s, u"-"_s, u"Export…"_s,
                              u"Export Contact Sheet…"_s, u"Rename Frames…"_s, u"-"_s, u"Back Up Catalog Now"_s,
                              u"Show Catalog in File Manager"_s, u"-"_s, u"Quit"_s}));
    }

    // The conditions follow the store without a menu being opened; an
    // export that ends enables Export… again.
    void conditionsAreLive() {
        Menus m;
        QVERIFY(!m.enabled(u"exportFrames"_s));
        // The roll is kept because the later steps change it directly. The bar therefore has to
        // follow the roll's own changes as well as the store's.
        auto roll = m.show(2);
        QVERIFY(m.enabled(u"exportFrames"_s));
        m.store.setExporting(Progress{0, 2});
        QVERIFY(!m.enabled(u"exportFrames"_s));
        m.store.setExporting(std::nullopt);
        QVERIFY(m.enabled(u"renameFrames"_s));
        // Only the project ID changes here, and renaming goes off without the roll being shown
        // again.
        roll->setProjectID(u"p"_s);
        QVERIFY(!m.enabled(u"renameFrames"_s));
        // Losing its frames turns the open roll into an empty one, which has nothing to export.
        roll->setFrames({});
        QVERIFY(!m.enabled(u"exportFrames"_s));
    }

    // The window here is a plain QMainWindow that knows nothing of the store, so no sheet opens.
    // The flags stay set and can be read after all the triggers.
    void sheetItemsOnlySetTheirFlags() {
        Menus m;
        m.show(2);
        m.trigger(u"exportFrames"_s);
        m.trigger(u"exportContactSheet"_s);
        m.trigger(u"renameFrames"_s);
        m.trigger(u"keyboardShortcuts"_s);
        m.trigger(u"sendFeedback"_s);
        m.trigger(u"tags"_s);
        QVERIFY(m.store.showExport());
        QVERIFY(m.store.showContactSheet());
        QVERIFY(m.store.showRename());
        QVERIFY(m.store.showShortcuts());
        QVERIFY(m.store.showFeedback());
        QVERIFY(m.store.showTagger());
        // Paste needs something on the clipboard, and triggering a disabled action does nothing,
        // so the groups sheet would never be asked for without this.
        m.store.setClipboard(CorvelCore::defaultSettings());
        m.trigger(u"pasteSettingsGroups"_s);
        QCOMPARE(m.store.groupsSheet(), std::optional(GroupsAction::paste));
        // One value says which groups sheet is wanted, so asking for sync replaces the paste that
        // was asked for before.
        m.trigger(u"syncSettingsGroups"_s);
        QCOMPARE(m.store.groupsSheet(), std::optional(GroupsAction::sync));
    }

    void ctrlNAsksForANewRoll() {
        Menus m;
        m.showWindow();
        // Goes through the key rather than trigger(), so it covers the shortcut as well as the
        // command. The recorded panel shows that the folder was asked for.
        m.press(Qt::Key_N, Qt::ControlModifier);
        const auto asked = m.setup.fixture.dialogs.askedOf<NewFolderPanel>();
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked[0].title, u"New Roll"_s);
        m.press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m.setup.fixture.dialogs.askedOf<FolderPanel>().size(), std::size_t(1));
    }

    void backUpRevealsTheCopy() {
        Menus m;
        m.trigger(u"backUpCatalog"_s);
        QCOMPARE(m.catalog->backups, 1);
        QCOMPARE(m.setup.fixture.opener.revealed, (std::vector<QStringList>{{u"/catalog/Backups/one.catalog"_s}}));
        // A backup that writes no file shows the backups folder.
        m.catalog->backupMade = u"/catalog/Backups"_s;
        // The opener keeps every reveal in order, so back() is the one from this second backup.
        m.trigger(u"backUpCatalog"_s);
        QCOMPARE(m.setup.fixture.opener.revealed.back(), QStringList{u"/catalog/Backups"_s});
        QVERIFY(m.setup.fixture.dialogs.askedOf<AlertText>().empty());
        // Checked after the successful backups; the alert test checks the same after a failed one.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void backUpWithoutACatalogueAlerts() {
        Menus m;
        // The thrown text becomes the start of the alert's explanation, and the bar adds its own
        // advice after it. Here "The catalog isn't open (disk I/O error)." is followed by "Your
        // edits are still saved in the catalog." and what to try next, so the failure has to be a
        // full sentence.
        m.catalog->backupFailure = u"The catalog isn't open (disk I/O error)."_s;
        m.trigger(u"backUpCatalog"_s);
        QVERIFY(m.setup.fixture.opener.revealed.empty());
        const auto alerts = m.setup.fixture.dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), std::size_t(1));
        QCOMPARE(alerts[0].message, u"The catalog couldn't be backed up"_s);
        QVERIFY(alerts[0].informative.startsWith(u"The catalog isn't open ("_s));
        QCOMPARE(alerts[0].informative,
                 u"The catalog isn't open (disk I/O error). Your edits are still saved in the catalog. Make sure the "
                 u"disk has free space, then try again; if it keeps failing, use Help › Send Feedback."_s);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // The folder is shown after the log went into the catalogue; when it
    // couldn't, it is shown all the same and the user learns that the log
    // file belongs with the catalogue.
    void showCatalogCheckpointsFirst() {
        Menus m;
        m.trigger(u"showCatalog"_s);
        // SQLite can hold committed changes in a separate log file until a checkpoint moves them
        // into the database. A user who copies only the main file from the folder would miss
        // those, which is why the folder waits for the checkpoint.
        QCOMPARE(m.catalog->checkpoints, 1);
        QCOMPARE(m.setup.fixture.opener.revealed, (std::vector<QStringList>{{u"/catalog"_s}}));
        QVERIFY(!m.store.notice());
        // From here the checkpoint throws. The command has to catch that and go on to the folder,
        // so the second trigger adds a second reveal.
        m.catalog->checkpointFails = true;
        m.trigger(u"showCatalog"_s);
        QCOMPARE(m.setup.fixture.opener.revealed.size(), std::size_t(2));
        QCOMPARE(m.setup.fixture.opener.revealed.back(), QStringList{u"/catalog"_s});
        QVERIFY(m.store.notice().has_value());
        // The suffix names the log file that has to be copied along with the catalogue.
        QVERIFY(m.store.notice()->contains(u"-wal"_s));
    }

    // ---- Edit and Photo ----

    void editAndPhotoWithoutARoll() {
        // Photo items act on the current frame and are dimmed without one. Remove from Project is
        // hidden instead, since it means nothing outside a project. Copy Settings stays enabled
        // because without a frame it empties the clipboard.
        Menus m;
        for (const QString& photo : {u"rotateLeft"_s, u"rotateRight"_s, u"flipHorizontal"_s, u"flipVertical"_s,
                                     u"applyCrop"_s, u"tags"_s, u"addToProject"_s})
            QVERIFY2(!m.enabled(photo), qPrintable(photo));
        QVERIFY(!m.action(u"removeFromProject"_s)->isVisible());
        QVERIFY(m.enabled(u"copySettings"_s));
        for (const QString& edit :
             {u"pasteSettings"_s, u"pasteSettingsGroups"_s, u"syncSettings"_s, u"syncSettingsGroups"_s})
            QVERIFY2(!m.enabled(edit), qPrintable(edit));
        // A filled clipboard is enough for both paste items, even with no roll. Sync takes its
        // settings from a frame, so the clipboard doesn't help it.
        m.store.setClipboard(CorvelCore::defaultSettings());
        QVERIFY(m.enabled(u"pasteSettings"_s));
        QVERIFY(m.enabled(u"pasteSettingsGroups"_s));
        QVERIFY(!m.enabled(u"syncSettings"_s));
    }

    void aProjectWithoutAFrameKeepsRemove() {
        Menus m;
        // A roll with no frames but a project ID: the ID alone decides whether Remove from Project
        // is shown and enabled, while the other Photo items still need a frame.
        auto roll = m.show(0, u"project"_s);
        roll->setProjectID(u"project-1"_s);
        QVERIFY(m.action(u"removeFromProject"_s)->isVisible());
        QVERIFY(m.enabled(u"removeFromProject"_s));
        for (const QString& photo : {u"rotateLeft"_s, u"applyCrop"_s, u"tags"_s, u"addToProject"_s})
            QVERIFY2(!m.enabled(photo), qPrintable(photo));
        QCOMPARE(Menus::titles(m.bar->menu(u"Photo"_s)).last(), u"Remove from Project"_s);
    }

    void hitsOnShowLeaveOnlyPaste() {
        Menus m;
        m.show(3);
        // Filled so that a dimmed paste item can only be due to the hits, not to an empty
        // clipboard.
        m.store.setClipboard(CorvelCore::defaultSettings());
        m.store.setCollection(someCollection());
        QVERIFY(m.enabled(u"pasteSettings"_s));
        QVERIFY(m.enabled(u"copySettings"_s));
        for (const QString& off : {u"pasteSettingsGroups"_s, u"syncSettings"_s, u"syncSettingsGroups"_s,
                                   u"rotateLeft"_s, u"rotateRight"_s, u"flipHorizontal"_s, u"flipVertical"_s,
                                   u"applyCrop"_s, u"tags"_s, u"addToProject"_s})
            QVERIFY2(!m.enabled(off), qPrintable(off));
        // Only the collection was in the way: the roll is still open, so its items come back
        // without it being shown again.
        m.store.setCollection(std::nullopt);
        QVERIFY(m.enabled(u"syncSettings"_s));
        QVERIFY(m.enabled(u"rotateLeft"_s));
    }

    void titlesFollowTheSelection() {
        Menus m;
        m.show(3);
        // A selection of one frame is treated like none, so the titles speak of the whole roll and
        // the command asks first.
        m.selectFirst(1);
        QCOMPARE(m.action(u"syncSettings"_s)->text(), u"Sync Settings to Roll…"_s);
        QCOMPARE(m.action(u"applyCrop"_s)->text(), u"Apply Crop to Roll…"_s);
        // One selected: the whole roll, after the window's question.
        m.trigger(u"syncSettings"_s);
        QVERIFY(m.store.confirmSyncRoll());
        m.trigger(u"applyCrop"_s);
        QVERIFY(m.store.confirmCropRoll());
        // Nothing here answers the question, so the flags are put back by hand. Otherwise the
        // check that a selection isn't asked about would find the old flag still set.
        m.store.setConfirmSyncRoll(false);
        m.store.setConfirmCropRoll(false);
        // Two selected frames are enough to act on the selection directly. The first of them is
        // the current frame and the source of the look, so the notice counts only the other: 2
        // selected, 1 synced.
        m.selectFirst(2);
        QCOMPARE(m.action(u"syncSettings"_s)->text(), u"Sync Settings to Selection"_s);
        QCOMPARE(m.action(u"applyCrop"_s)->text(), u"Apply Crop to Selected Frames"_s);
        m.trigger(u"syncSettings"_s);
        QVERIFY(!m.store.confirmSyncRoll());
        QVERIFY(m.store.notice().value_or(QString()).startsWith(u"Synced this frame's look to 1 frame"_s));
    }

    void copySettingsWithoutAFrameEmptiesTheClipboard() {
        Menus m;
        m.store.setClipboard(CorvelCore::defaultSettings());
        QVERIFY(m.enabled(u"pasteSettings"_s));
        // There is no frame to copy from, so the clipboard ends up empty rather than keeping its
        // old settings, and both paste items go off with it.
        m.trigger(u"copySettings"_s);
        QVERIFY(!m.store.clipboard());
        QVERIFY(!m.enabled(u"pasteSettings"_s));
        QVERIFY(!m.enabled(u"pasteSettingsGroups"_s));
        // With a frame, the frame's settings.
        auto roll = m.show(2);
        m.trigger(u"copySettings"_s);
        QCOMPARE(m.store.clipboard(), std::optional(roll->frames()[0]->settings()));
        QVERIFY(m.enabled(u"pasteSettings"_s));
    }

    void bracketsTurnAndFlipsMirror() {
        Menus m;
        // Three frames with the first current, so the test can tell a turn of the current frame
        // from a turn of the whole roll.
        auto roll = m.show(3);
        m.showWindow();
        m.press(Qt::Key_BracketLeft, Qt::ControlModifier);
        // Quarter turns count clockwise and wrap within 0 to 3: one step left of 0 is 3. The two
        // right turns that follow go from 3 to 0 and then to 1.
        QCOMPARE(orientation(*roll, 0).quarterTurns, 3);
        QVERIFY(!orientation(*roll, 0).flipHorizontal && !orientation(*roll, 0).flipVertical);
        QCOMPARE(m.undo.undoActionName(), u"Rotate"_s);
        m.press(Qt::Key_BracketRight, Qt::ControlModifier);
        m.press(Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(orientation(*roll, 0).quarterTurns, 1);
        QCOMPARE(orientation(*roll, 1).quarterTurns, 0);  // only the current frame
        // A flip changes only its own flag. The quarter turn made before stays at 1 through both
        // flips.
        m.trigger(u"flipHorizontal"_s);
        QCOMPARE(orientation(*roll, 0).quarterTurns, 1);
        QVERIFY(orientation(*roll, 0).flipHorizontal);
        QCOMPARE(m.undo.undoActionName(), u"Flip"_s);
        m.trigger(u"flipVertical"_s);
        QVERIFY(orientation(*roll, 0).flipVertical);
        QCOMPARE(orientation(*roll, 0).quarterTurns, 1);
        // Undo is the Edit menu's, named after the step.
        QCOMPARE(m.action(u"undo"_s)->text(), u"Undo Flip"_s);
        // Undo and Redo come from the undo manager, but their shortcuts have to be set on the same
        // actions the menu shows.
        QCOMPARE(m.action(u"undo"_s)->shortcut(), QKeySequence(u"Ctrl+Z"_s));
        QCOMPARE(m.action(u"redo"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+Z"_s));
    }

    void addToProjectIsFilledWhenItOpens() {
        Menus m;
        m.show(2);
        m.selectFirst(2);
        QMenu* submenu = m.action(u"addToProject"_s)->menu();
        QVERIFY(submenu != nullptr);
        // Emitted by hand, which fills the submenu as opening it would, without putting a popup on
        // screen. No project exists here, so there is nothing to list.
        emit submenu->aboutToShow();
        QVERIFY(submenu->actions().isEmpty());  // no filler: empty
    }

    void selectAllGoesToTheFocusedFieldFirst() {
        Menus m;
        auto* field = new QLineEdit(u"text"_s, &m.window);
        field->setFocusPolicy(Qt::ClickFocus);  // not given the focus when the window opens
        m.window.setCentralWidget(field);
        m.showWindow();
        // No field has the focus, so the command goes to the window's hook and is counted.
        m.trigger(u"selectAll"_s);
        QCOMPARE(m.selectAlls, 1);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Now the field has the focus and takes the command: its text gets selected and the hook's
        // count stays at 1.
        m.trigger(u"selectAll"_s);
        QCOMPARE(m.selectAlls, 1);
        QCOMPARE(field->selectedText(), u"text"_s);
        // Ctrl+A in the field is the field's.
        field->deselect();
        m.press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m.selectAlls, 1);
        QCOMPARE(field->selectedText(), u"text"_s);
    }

    // ---- View ----

    void panelItems() {
        // The titles name what a trigger will do next. The starting layout has one panel shown and
        // one hidden, the case in which the title for both has to choose: with either panel
        // visible it offers to hide.
        Menus m;
        PanelLayout start = m.layout.current();
        start.showSidebar = true;
        start.showInspector = false;
        m.layout.setCurrent(start);
        QCOMPARE(m.action(u"toggleSidebar"_s)->text(), u"Hide Sidebar"_s);
        QCOMPARE(m.action(u"toggleInspector"_s)->text(), u"Show Inspector"_s);
        QCOMPARE(m.action(u"toggleBothPanels"_s)->text(), u"Hide Both Panels"_s);
        // Both panels have to change in one step. Setting them one after the other would announce
        // two layouts, the first of them a state nobody asked for.
        QSignalSpy saved(&m.layout, &LayoutStore::currentChanged);
        m.trigger(u"toggleBothPanels"_s);
        QCOMPARE(saved.count(), 1);
        QVERIFY(!m.layout.current().showSidebar && !m.layout.current().showInspector);
        QCOMPARE(m.action(u"toggleBothPanels"_s)->text(), u"Show Both Panels"_s);
        // With both hidden, both come back. The earlier mix of one shown and one hidden isn't
        // remembered.
        m.trigger(u"toggleBothPanels"_s);
        QVERIFY(m.layout.current().showSidebar && m.layout.current().showInspector);
        // Hiding a panel leaves its width alone, so it returns at the size it had.
        QCOMPARE(m.layout.current().sidebarWidth, start.sidebarWidth);
        m.trigger(u"toggleSidebar"_s);
        QVERIFY(!m.layout.current().showSidebar);
        QCOMPARE(m.action(u"toggleSidebar"_s)->text(), u"Show Sidebar"_s);
        m.trigger(u"showFilmstrip"_s);
        QVERIFY(!m.layout.current().showFilmstrip);
        QVERIFY(!m.action(u"showFilmstrip"_s)->isChecked());
        QCOMPARE(m.action(u"toggleSidebar"_s)->shortcut(), QKeySequence(u"Ctrl+Alt+S"_s));
        QCOMPARE(m.action(u"toggleInspector"_s)->shortcut(), QKeySequence(u"Ctrl+Alt+I"_s));
        QCOMPARE(m.action(u"showFilmstrip"_s)->shortcut(), QKeySequence(u"Ctrl+Alt+F"_s));
        QCOMPARE(m.action(u"fullScreen"_s)->shortcut(), QKeySequence(Qt::Key_F11));
    }

    void standardLayoutRestoresEverything() {
        Menus m;
        // Saved first, to show at the end that restoring the layout doesn't delete the user's
        // workspaces.
        m.layout.saveWorkspace(u"Mine"_s);
        // Every value differs from the standard one, widths included, so a field that the command
        // forgot would show: 181 has to become 230 and 281 has to become 320.
        PanelLayout narrow;
        narrow.sidebarWidth = 181;
        narrow.inspectorWidth = 281;
        narrow.showSidebar = narrow.showInspector = narrow.showFilmstrip = false;
        narrow.sections = {{u"tone"_s, false}};
        m.layout.setCurrent(narrow);
        m.trigger(u"standardLayout"_s);
        const PanelLayout& now = m.layout.current();
        QCOMPARE(now.sidebarWidth, 230.0);
        QCOMPARE(now.inspectorWidth, 320.0);
        QVERIFY(now.showSidebar && now.showInspector && now.showFilmstrip);
        QCOMPARE(now.sections, PanelLayout::defaultSections());
        QCOMPARE(m.layout.workspaces().size(), 1);
    }

    void withoutWorkspaces() {
        Menus m;
        QCOMPARE(Menus::titles(m.workspaces()), (QStringList{u"Save Workspace…"_s, u"-"_s, u"Standard Layout"_s}));
        // The dialog is answered while the action runs, so the name has to be queued before the
        // trigger.
        m.setup.fixture.dialogs.then(ScriptedDialogs::Answer::text(u"Editing"_s));
        m.trigger(u"saveWorkspace"_s);
        // The first workspace brings in its own item, a separator and the Delete Workspace
        // submenu, which are all left out while there is nothing to list or delete.
        QCOMPARE(Menus::titles(m.workspaces()),
                 (QStringList{u"Editing"_s, u"-"_s, u"Save Workspace…"_s, u"Delete Workspace"_s, u"-"_s,
                              u"Standard Layout"_s}));
    }

    void elevenWorkspacesAndTheirShortcuts() {
        Menus m;
        for (int i = 1; i <= 11; ++i) {
            PanelLayout layout = m.layout.current();
            // Gives each workspace a width that tells it apart: W3 has 203, so the width after a
            // shortcut shows which one was applied.
            layout.sidebarWidth = 200 + i;
            m.layout.setCurrent(layout);
            m.layout.saveWorkspace(u"W%1"_s.arg(i));
        }
        auto shortcuts = [&m] {
            QStringList keys;
            // Looks the items up by workspace ID, in the order of the list. The shortcut belongs
            // to the position, not to the workspace, so the same ID can have another key after a
            // deletion.
            for (const Workspace& workspace : m.layout.workspaces())
                keys << m.action(u"workspace:"_s + workspace.id.toString(QUuid::WithoutBraces))
                            ->shortcut()
                            .toString(QKeySequence::PortableText);
            return keys;
        };
        // The digits run from 1 to 9; the tenth and eleventh workspaces are listed without a
        // shortcut.
        QCOMPARE(shortcuts(), (QStringList{u"Ctrl+1"_s, u"Ctrl+2"_s, u"Ctrl+3"_s, u"Ctrl+4"_s, u"Ctrl+5"_s,
                                           u"Ctrl+6"_s, u"Ctrl+7"_s, u"Ctrl+8"_s, u"Ctrl+9"_s, {}, {}}));
        // Ctrl+3 applies the third.
        m.showWindow();
        m.press(Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(m.layout.current().sidebarWidth, 203.0);
        // Deleting the first (after the question) moves the others up.
        const Workspace first = m.layout.workspaces().front();
        // Queued before the trigger, because deleting asks first.
        m.setup.fixture.dialogs.then(ScriptedDialogs::Answer::button(u"Delete"_s));
        m.trigger(u"deleteWorkspace:"_s + first.id.toString(QUuid::WithoutBraces));
        QCOMPARE(m.layout.workspaces().size(), 10);
        QCOMPARE(m.layout.workspaces().front().name, u"W2"_s);
        // Ten are left, so W10 moves to ninth place and gets Ctrl+9, and only W11 is without a
        // shortcut.
        QCOMPARE(shortcuts(), (QStringList{u"Ctrl+1"_s, u"Ctrl+2"_s, u"Ctrl+3"_s, u"Ctrl+4"_s, u"Ctrl+5"_s,
                                           u"Ctrl+6"_s, u"Ctrl+7"_s, u"Ctrl+8"_s, u"Ctrl+9"_s, {}}));
        // Objects given to deleteLater() go only when their deferred deletion is handled, and the
        // test hasn't returned to an event loop that would do it. Without this the counts below
        // could include items that are already on their way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The old items and submenus are gone, not only hidden.
        QCOMPARE(m.workspaces()->findChildren<QMenu*>().size(), 1);
        // Ten workspaces, two separators, Save and Standard Layout, and the
        // submenu's own action.
        QCOMPARE(m.workspaces()->findChildren<QAction*>(Qt::FindDirectChildrenOnly).size(), 10 + 4 + 1);
        // The key now belongs to W2, whose width is 202. An old item still holding Ctrl+1 would
        // make the shortcut ambiguous, and Qt would then trigger neither.
        m.press(Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(m.layout.current().sidebarWidth, 202.0);
    }

    void workspaceNamesShowAsWritten() {
        Menus m;
        m.layout.saveWorkspace(u"A & B"_s);
        const Workspace& saved = m.layout.workspaces().front();
        QAction* item = m.action(u"workspace:"_s + saved.id.toString(QUuid::WithoutBraces));
        // "&&" is how a menu shows one "&" rather than a mnemonic.
        QCOMPARE(item->text(), u"A && B"_s);
    }

    void viewModes() {
        Menus m;
        m.show(2);
        // After is the mode a fresh store starts in.
        QVERIFY(m.action(u"viewAfter"_s)->isChecked());
        QVERIFY(!m.action(u"viewSplit"_s)->isChecked());
        m.trigger(u"viewSplit"_s);
        QCOMPARE(m.store.viewMode(), ViewMode::split);
        QVERIFY(m.action(u"viewSplit"_s)->isChecked());
        QVERIFY(!m.action(u"viewAfter"_s)->isChecked());
        // Unchecking the checked item falls back to After.
        m.trigger(u"viewSplit"_s);
        QCOMPARE(m.store.viewMode(), ViewMode::after);
        // Triggering After while it is checked would uncheck it as a toggle, so the bar has to set
        // the check again from the store.
        m.trigger(u"viewAfter"_s);
        QCOMPARE(m.store.viewMode(), ViewMode::after);
        QVERIFY(m.action(u"viewAfter"_s)->isChecked());
        // Zoomed in, After shows checked whatever the mode.
        m.store.setViewMode(ViewMode::before);
        m.store.setZoom(2.0);
        QVERIFY(m.action(u"viewAfter"_s)->isChecked());
        QVERIFY(!m.action(u"viewBefore"_s)->isChecked());
        // Split isn't checked while zoomed, so choosing it counts as switching it on, not as
        // unchecking it.
        m.trigger(u"viewSplit"_s);
        QCOMPARE(m.store.viewMode(), ViewMode::split);
        // Crop mode dims all three.
        m.store.setCropMode(true);
        for (const QString& id : {u"viewSplit"_s, u"viewAfter"_s, u"viewBefore"_s})
            QVERIFY2(!m.enabled(id), qPrintable(id));
        QCOMPARE(m.action(u"viewSplit"_s)->shortcut(), QKeySequence(Qt::Key_Y));
        QCOMPARE(m.action(u"viewBefore"_s)->shortcut(), QKeySequence(Qt::Key_Backslash));
    }

    // y and the backslash go to a drop-down that has the focus (it picks
    // by the typed letter); elsewhere they switch the view mode.
    void viewKeysLeaveADropDownAlone() {
        Menus m;
        m.show(2);
        auto* central = new QWidget(&m.window);
        auto* column = new QVBoxLayout(central);
        auto* field = new QPushButton(u"Elsewhere"_s);
        auto* choice = new QComboBox;
        // Only "Yellow" starts with Y, so index 1 after the key shows that the drop-down received
        // it.
        choice->addItems({u"Auto"_s, u"Yellow"_s});
        column->addWidget(field);
        column->addWidget(choice);
        m.window.setCentralWidget(central);
        m.showWindow();
        choice->setFocus();
        QTRY_VERIFY(choice->hasFocus());
        m.press(Qt::Key_Y, Qt::NoModifier);
        QCOMPARE(m.store.viewMode(), ViewMode::after);
        QCOMPARE(choice->currentIndex(), 1);
        // No entry starts with a backslash, so the drop-down has no use for it. The view mode
        // still must not change while the drop-down has the focus.
        m.press(Qt::Key_Backslash, Qt::NoModifier);
        QCOMPARE(m.store.viewMode(), ViewMode::after);

        // The button has no use for typed letters, so from here the same two keys reach the View
        // menu's shortcuts.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        m.press(Qt::Key_Y, Qt::NoModifier);
        QCOMPARE(m.store.viewMode(), ViewMode::split);
        m.press(Qt::Key_Backslash, Qt::NoModifier);
        QCOMPARE(m.store.viewMode(), ViewMode::before);
    }

    // The menu bar goes while its window stays on screen with a drop-down
    // focused: the events sent while it is taken apart find no part of it
    // listening, and the drop-down still picks by the typed letter.
    void theMenuBarGoesWithItsDropDownGuard() {
        Menus m;
        m.show(2);
        auto* choice = new QComboBox;
        choice->addItems({u"Auto"_s, u"Yellow"_s});
        m.window.setCentralWidget(choice);
        m.showWindow();
        choice->setFocus();
        // The focus has to be on the drop-down before the bar is deleted, so that the bar goes
        // while it is guarding the keys.
        QTRY_VERIFY(choice->hasFocus());
        QVERIFY(m.bar->isVisible());
        // Deleted directly, not with deleteLater(), while the window is still on screen. The key
        // pressed next would reach whatever the bar had left installed.
        delete m.bar;
        m.bar = nullptr;
        m.press(Qt::Key_Y, Qt::NoModifier);
        QCOMPARE(choice->currentIndex(), 1);
        QCOMPARE(m.store.viewMode(), ViewMode::after);
    }

    void navigatorSwitch() {
        Menus m;
        QAction* navigator = m.action(u"showNavigator"_s);
        // The starting state isn't assumed. The test compares against what it finds, and the
        // second trigger puts the switch back.
        const bool was = navigator->isChecked();
        navigator->trigger();
        QCOMPARE(navigator->isChecked(), !was);
        navigator->trigger();
        QCOMPARE(navigator->isChecked(), was);
    }

    // ---- Help ----

    void helpWithoutAWebsite() {
        // Without a website address the items that link to it are left out altogether, and so is
        // any separator that would stand alone.
        Menus m;
        QCOMPARE(Menus::titles(m.bar->menu(u"Help"_s)),
                 (QStringList{u"Replay Training"_s, u"Keyboard Shortcuts"_s, u"-"_s, u"Send Feedback…"_s, u"-"_s,
                              u"Acknowledgements"_s, u"-"_s, u"Check for Updates…"_s, u"About Orvane"_s}));
        // F1 belongs to the manual, so no other item may take it over when the manual is missing.
        for (QAction* item : m.bar->menu(u"Help"_s)->actions())
            QVERIFY(item->shortcut() != QKeySequence(Qt::Key_F1));
    }

    void helpLinksOnTheWebsite() {
        // The address ends in a slash while the expected links are built from one without it. The
        // bar has to join them with a single slash.
        Menus m(QVariantMap{{u"QVWebsiteURL"_s, u"https://orvane.example/"_s}});
        QCOMPARE(Menus::titles(m.bar->menu(u"Help"_s)),
                 (QStringList{u"Orvane Manual"_s, u"Getting Started"_s, u"Known Issues"_s, u"Camera Compatibility"_s,
                              u"Replay Training"_s, u"Keyboard Shortcuts"_s, u"Release Notes"_s, u"-"_s,
                              u"Send Feedback…"_s, u"-"_s, u"Privacy Policy"_s, u"License"_s, u"Acknowledgements"_s,
                              u"-"_s, u"Check for Updates…"_s, u"About Orvane"_s}));
        QCOMPARE(m.action(u"manual"_s)->shortcut(), QKeySequence(Qt::Key_F1));
        for (const QString& id : {u"manual"_s, u"gettingStarted"_s, u"releaseNotes"_s, u"privacyPolicy"_s,
                                  u"license"_s, u"knownIssues"_s, u"cameraCompatibility"_s})
            m.trigger(id);
        const QString base = u"https://orvane.example"_s;
        // The opener lists the links in the order they were triggered, not in menu order. Two of
        // them lead to the same support page and differ only in the fragment.
        QCOMPARE(m.setup.fixture.opener.opened,
                 (QList<QUrl>{QUrl(base + u"/manual"_s), QUrl(base + u"/getting-started"_s),
                              QUrl(base + u"/releases"_s), QUrl(base + u"/privacy"_s), QUrl(base + u"/license"_s),
                              QUrl(base + u"/support#known-issues"_s), QUrl(base + u"/support#cameras"_s)}));
    }

    void replayTrainingWithoutALesson() {
        Menus m;
        m.trigger(u"replayTraining"_s);
        QCOMPARE(m.store.notice(), std::optional(u"Training will show again as you reach each workflow"_s));
    }

    void checkForUpdatesNeedsTheUpdater() {
        {
            // A separate fixture with the updater off, the default, so the second one starts from
            // a new bar.
            Menus m;
            QVERIFY(!m.enabled(u"checkForUpdates"_s));
        }
        Menus m;
        m.updatesOn = true;
        // Nothing announces that the hook's answer has changed, so the bar has to be told to ask
        // again. Without this the item would stay disabled and the trigger below would do nothing.
        m.bar->refresh();
        QVERIFY(m.enabled(u"checkForUpdates"_s));
        m.trigger(u"checkForUpdates"_s);
        QCOMPARE(m.updateChecks, 1);
    }

    void acknowledgementsOpenTheFile() {
        Menus m;
        // With no file to show, the command opens nothing. The hook is asked again at each
        // trigger, so the path set next is used without a refresh.
        m.trigger(u"acknowledgements"_s);
        QVERIFY(m.setup.fixture.opener.opened.isEmpty());
        m.acknowledgements = u"/usr/share/orvane/Acknowledgements.txt"_s;
        m.trigger(u"acknowledgements"_s);
        QCOMPARE(m.setup.fixture.opener.opened,
                 QList<QUrl>{QUrl::fromLocalFile(u"/usr/share/orvane/Acknowledgements.txt"_s)});
    }

    void fullScreenAboutAndQuit() {
        // The version shown in the About alert comes from this map.
        Menus m(QVariantMap{{u"CFBundleShortVersionString"_s, u"2.1"_s}});
        m.showWindow();
        m.trigger(u"fullScreen"_s);
        // The item both sets the window's state and follows it: triggering it again leaves full
        // screen.
        QVERIFY(m.window.windowState().testFlag(Qt::WindowFullScreen));
        QVERIFY(m.action(u"fullScreen"_s)->isChecked());
        m.trigger(u"fullScreen"_s);
        QVERIFY(!m.window.windowState().testFlag(Qt::WindowFullScreen));
        m.trigger(u"about"_s);
        const auto alerts = m.setup.fixture.dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), std::size_t(1));
        QCOMPARE(alerts[0].message, u"Orvane"_s);
        QCOMPARE(alerts[0].informative, u"Version 2.1"_s);
        QCOMPARE(m.action(u"quit"_s)->shortcut(), QKeySequence(u"Ctrl+Q"_s));
        QCOMPARE(m.action(u"tags"_s)->shortcut(), QKeySequence(u"Ctrl+K"_s));
        QCOMPARE(m.action(u"copySettings"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+C"_s));
        QCOMPARE(m.action(u"pasteSettingsGroups"_s)->shortcut(), QKeySequence(u"Ctrl+Alt+Shift+V"_s));
        QCOMPARE(m.action(u"syncSettingsGroups"_s)->shortcut(), QKeySequence(u"Ctrl+Alt+Shift+S"_s));
    }

    void settingsIsInEdit() {
        RecordingSetup setup;
        QTemporaryDir dir;
        QSettings defaults{dir.filePath(u"d.conf"_s), QSettings::IniFormat};
        LayoutStore layout{defaults, {}, setup.fixture.dialogs};
        QMainWindow window;
        // The action belongs to the window before the bar is built. The bar has to find it there
        // and put that same object into the Edit menu.
        auto* settings = new QAction(u"Settings…"_s, &window);
        settings->setObjectName(u"settings"_s);
        window.addAction(settings);
        // No undo manager, no catalogue functions and no hooks: the bar can be built without them
        // as long as nothing triggers the commands that need them.
        auto* bar = new MenuBar(MenuBar::Parts{.store = setup.store,
                                               .layout = layout,
                                               .window = window,
                                               .undo = nullptr,
                                               .catalog = {},
                                               .info = QVariantMap{},
                                               .hooks = {}},
                                &window);
        QCOMPARE(bar->action(u"settings"_s), settings);
        // The action had no shortcut when it was made; the bar gives it one.
        QCOMPARE(settings->shortcut(), QKeySequence(u"Ctrl+,"_s));
        QCOMPARE(bar->menu(u"Edit"_s)->actions().last(), settings);
        // A second action of the same name would mean that the bar had made its own instead of
        // adopting the window's.
        QCOMPARE(window.findChildren<QAction*>(u"settings"_s).size(), 1);
    }

    // The window's menu bar takes over the window's own sheet actions and
    // Settings…, so that no shortcut is there twice.
    void theMainWindowCarriesTheMenus() {
        StoreFixture fixture;
        QTemporaryDir dir;
        QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
        LayoutStore layout{defaults, {}, fixture.dialogs};
        MainWindow window(MainWindow::Parts{.store = fixture.store(),
                                            .layout = layout,
                                            .defaults = defaults,
                                            .clock = fixture.clock,
                                            .catalogOpen = [] { return true; },
                                            .catalogFolder = [] { return QString(); },
                                            .frames = nullptr,
                                            .filmstrip = storeFilmstripActions(fixture.store()),
                                            .selectAll = {}},
                          AppMode::Edit, false);
        // The window makes its own menu bar here, so the cast checks that it is this class and not
        // a plain QMenuBar.
        auto* bar = qobject_cast<MenuBar*>(window.menuBar());
        QVERIFY(bar != nullptr);
        QCOMPARE(window.menus(), bar);
        QStringList menus;
        for (QAction* top : bar->actions())
            menus << top->text();
        QCOMPARE(menus, (QStringList{u"&File"_s, u"&Edit"_s, u"&View"_s, u"&Photo"_s, u"&Help"_s}));
        // The menu shows the undo manager's own action, so its title and enabled state follow the
        // undo stack.
        QCOMPARE(bar->action(u"undo"_s), window.undoManager()->undoAction());
        QHash<QString, int> keys;
        // Searches the window and everything below it, the bar's actions included. Qt triggers
        // neither of two enabled actions that share a key in one window, so each key may be
        // counted once only.
        for (QAction* action : window.findChildren<QAction*>())
            if (!action->shortcut().isEmpty())
                ++keys[action->shortcut().toString(QKeySequence::PortableText)];
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        // The loop above passes for a key that no action has, so these two are also checked to be
        // there.
        QCOMPARE(keys.value(u"Ctrl+,"_s), 1);
        QCOMPARE(keys.value(u"Ctrl+Shift+E"_s), 1);
        // The parent shows that the menu carries the window's own export action. The bar still
        // controls whether it is enabled.
        QCOMPARE(bar->action(u"exportFrames"_s)->parent(), &window);
        QVERIFY(!bar->action(u"exportFrames"_s)->isEnabled());  // no roll open
    }
};

#include "support/TestMain.h"
TEST_MAIN(MenusTest)
#include "MenusTest.moc"
