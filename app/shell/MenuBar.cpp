/*
 * Builds the window's five menus and keeps their items in step with the stores they act on. The
 * build functions create or adopt one action per command and note it by id in items_; the handlers
 * only call the stores, sheets, hooks or services. Changes come back as signals to refresh, which
 * works out titles, check marks and enabled states again from the stores. While a sheet is up,
 * holdItems switches everything off again after each refresh or rebuild, except the one live item,
 * and holdForSheet(false) undoes that. The Workspaces and Add to Project menus are emptied and
 * refilled instead of updated.
 */
#include "app/shell/MenuBar.h"

#include <functional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMetaMethod>
#include <QUrl>

#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/export/ContactSheetSheet.h"
#include "app/export/ExportSheet.h"
#include "app/rename/RenameSheet.h"
#include "app/services/AppConfig.h"
#include "app/services/Backups.h"
#include "app/services/Dialogs.h"
#include "app/services/ErrorText.h"
#include "app/services/FolderAccess.h"
#include "app/services/Library.h"
#include "app/services/Opener.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/SheetModality.h"
#include "app/viewer/LivePreference.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/MenuTitle.h"
#include "app/widgets/Training.h"

using namespace Qt::StringLiterals;

namespace {

// The same key is read and written for the navigator item and compared in the constructor's change
// handler, so the three must stay in agreement.
const QString navigatorKey = u"navigator"_s;

// An application-wide filter of its own: the menu bar installs and removes
// itself as one for its Alt-key navigation, which would drop ours with it.
class EventGuard : public QObject {
  public:
    // The decision is left to the function given, which runs for every event of the application
    // and so has to reject quickly what it doesn't want.
    EventGuard(QObject* parent, std::function<bool(QEvent*)> takes) : QObject(parent), takes_(std::move(takes)) {}

  protected:
    // True ends the event here: neither the receiving object nor the filters installed earlier get
    // to see it.
    bool eventFilter(QObject*, QEvent* event) override { return takes_(event); }

  private:
    std::function<bool(QEvent*)> takes_;
};

// The wait cursor for as long as a synchronous command runs.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. Tying the
    // pair to a scope keeps that true when the command throws.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore a second time and take away a cursor that somebody else had set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Takes every action out of `menu`; those it owns go once control returns
// to the event loop (one of them may be the action being triggered), and
// their shortcuts end at once.
void empty(QMenu* menu) {
    // actions() returns a list by value, so removing from the menu inside the loop doesn't disturb
    // the iteration.
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        // A submenu owns its menu action, so the submenu is what has to be deleted. One with
        // another parent is not deleted here.
        if (QMenu* sub = action->menu(); sub != nullptr && sub->parent() == menu) {
            sub->deleteLater();  // with its own actions
            continue;
        }
        // An action that belongs to something else, such as the window, only leaves the menu and
        // lives on.
        if (action->parent() != menu)
            continue;
        // Deletion waits for the event loop, but rebuildWorkspaces hands the same key sequences to
        // new items right after this. The old items must give theirs up first, or two actions
        // would claim one key.
        action->setShortcut({});
        action->setEnabled(false);
        action->deleteLater();
    }
}

// Searches depth first and tests an action before the submenu it opens, so the first match in menu
// order wins. Null when nothing at any depth has the name.
QAction* findIn(const QMenu* menu, const QString& objectName) {
    for (QAction* action : menu->actions()) {
        if (action->objectName() == objectName)
            return action;
        if (const QMenu* sub = action->menu())
            if (QAction* found = findIn(sub, objectName))
                return found;
    }
    return nullptr;
}

}  // namespace

MenuBar::Catalog MenuBar::Catalog::library() {
    return {
        .backUpNow = [] { return Library::backUpNow(); },
        .checkpoint =
            [] {
                // Without an open catalogue there is no log to write back, and the call does
                // nothing.
                if (const CorvelCore::Catalog* open = Library::catalog())
                    open->checkpoint();
            },
        .folder = [] { return Library::folder(); },
    };
}

// The stores, window and hooks in parts are used by handlers for as long as the menu bar lives, so
// what they refer to has to outlive it.
MenuBar::MenuBar(Parts parts, QWidget* parent) : QMenuBar(parent), parts_(std::move(parts)) {
    setObjectName(u"menuBar"_s);
    if (!parts_.info)
        parts_.info = AppConfig::infoList();
    buildFile();
    buildEdit();
    buildView();
    buildPhoto();
    buildHelp();
    // Needs the workspaces_ menu that buildView creates, so it can't move above the build calls.
    rebuildWorkspaces();
    dropDownGuard_ = new EventGuard(this, [this](QEvent* event) { return dropDownTakes(event); });
    qApp->installEventFilter(dropDownGuard_);

    // Conditions and titles follow what they read.
    RollStore& store = parts_.store;
    // These are the signals of what refresh reads from the store. A condition added there that
    // depends on something else needs its signal here too, or the item stays stale until an
    // unrelated change.
    for (auto changed : {&RollStore::rollChanged, &RollStore::selectedChanged, &RollStore::selectionChanged,
                         &RollStore::clipboardChanged, &RollStore::searchChanged, &RollStore::collectionChanged,
                         &RollStore::exportingChanged, &RollStore::cropModeChanged, &RollStore::dustModeChanged,
                         &RollStore::zoomChanged, &RollStore::viewModeChanged})
        connect(&store, changed, this, &MenuBar::refresh);
    connect(&store, &RollStore::rollChanged, this, &MenuBar::followRoll);
    connect(&parts_.layout, &LayoutStore::currentChanged, this, &MenuBar::refresh);
    connect(&parts_.layout, &LayoutStore::workspacesChanged, this, &MenuBar::rebuildWorkspaces);
    connect(&LivePreference::shared(), &LivePreference::changed, this, [this](const QString& key) {
        if (key == navigatorKey)
            refresh();
    });
    // Hooks up the roll that is already open, if any, and ends in the first refresh. Until then
    // the panel items have empty titles and no check mark is set.
    followRoll();
}

// As a child the guard would be deleted only by the QObject base, after items_ is gone, while its
// function still reads items_ through this. Deleting it also removes it from the application's
// filters.
MenuBar::~MenuBar() {
    // Events still pass the application's filters while the base classes
    // take the menu bar apart: none may reach this one by then.
    delete dropDownGuard_;
    for (const QMetaObject::Connection& hook : rollHooks_)
        disconnect(hook);
}

// The item belongs to its menu, which is what lets empty() delete it. With an empty action nothing
// is connected; the check items use that and connect their own handlers, because they need the
// checked flag.
QAction* MenuBar::add(QMenu* menu, const QString& title, const QString& objectName, const QKeySequence& keys,
                      std::function<void()> action) {
    auto* item = new QAction(title, menu);
    item->setObjectName(objectName);
    item->setShortcut(keys);
    if (action)
        connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    menu->addAction(item);
    items_.insert(objectName, item);
    return item;
}

// Reuses the action of that name if the window already has it as a direct child, so that one
// command has one action and one shortcut; otherwise make supplies it. Either way refresh can
// reach it through items_ under objectName.
QAction* MenuBar::adopt(QMenu* menu, const QString& objectName, const std::function<QAction*()>& make) {
    QAction* action = parts_.window.findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
    if (action == nullptr)
        action = make();
    menu->addAction(action);
    items_.insert(objectName, action);
    return action;
}

bool MenuBar::dropDownTakes(QEvent* event) {
    // Qt sends this event to the focused widget before it tries shortcuts. Once it is accepted,
    // the key arrives as an ordinary key press, so a focused combo box can use a letter for its
    // own selection.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && qobject_cast<QComboBox*>(QApplication::focusWidget()) != nullptr) {
            // Compared with the shortcuts the items carry now, not with fixed letters, so a change
            // in the key table is followed. Only the two view modes listed below are held back;
            // other plain keys still fire with a drop-down focused.
            const QKeySequence typed(key->key());
            for (const QString& id : {u"viewSplit"_s, u"viewBefore"_s})
                if (const QAction* item = items_.value(id); item != nullptr && item->shortcut() == typed) {
                    // Taken by the drop-down: the shortcut does not fire.
                    event->accept();
                    return true;
                }
        }
    }
    return false;
}

// Calls the focused widget's method of that name without arguments, found through Qt's
// meta-object: "cut" looks for "cut()". What counts is that the widget has such a slot or
// invokable method, not its class. False means nobody took the command, and the caller may fall
// back.
bool MenuBar::toFocus(const char* name) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return false;
    const QMetaObject* meta = focus->metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(name) + "()").constData()));
    if (index < 0)
        return false;
    // The direct connection runs the method before this returns, so the result tells whether the
    // call was made.
    return meta->method(index).invoke(focus, Qt::DirectConnection);
}

// ---- File ----------------------------------------------------------------

void MenuBar::buildFile() {
    // The handlers capture the store by reference. That refers to the RollStore itself, not to
    // this local name, so it stays valid after the function returns.
    RollStore& store = parts_.store;
    file_ = addMenu(u"&File"_s);
    file_->setObjectName(u"File"_s);
    add(file_, u"New Roll"_s, u"newRoll"_s, KeyTable::sequence(u"newRoll"),
        [&store] { RollPicker::newRoll(store, store.services().dialogs); });
    add(file_, u"Open Folder of Scans\u2026"_s, u"openFolder"_s, KeyTable::sequence(u"openFolder"),
        [&store] { RollPicker::open(store, store.services().dialogs); });
    file_->addSeparator();
    adopt(file_, u"exportFrames"_s, [&] { return ExportSheet::makeAction(store, file_); });
    adopt(file_, u"exportContactSheet"_s, [&] { return ContactSheetSheet::makeAction(store, file_); });
    adopt(file_, u"renameFrames"_s, [&] { return RenameSheet::makeAction(store, file_); });
    file_->addSeparator();
    add(file_, u"Back Up Catalog Now"_s, u"backUpCatalog"_s, {}, [this] { backUpCatalog(); });
    add(file_, u"Show Catalog in File Manager"_s, u"showCatalog"_s, {}, [this] { showCatalog(); });
    file_->addSeparator();
    // Sheets are dismissed before the hook or the closing of the windows runs; the order matters
    // because an open sheet would otherwise still be in the way.
    QAction* quit = add(file_, u"Quit"_s, u"quit"_s, KeyTable::sequence(u"quit"), [this] {
        // No sheet holds the quit up, not even one whose save runs.
        SheetModality::dismissSheets(parts_.window);
        if (parts_.hooks.quit)
            parts_.hooks.quit();
        else
            QApplication::closeAllWindows();
    });
    quit->setMenuRole(QAction::QuitRole);
}

void MenuBar::backUpCatalog() {
    RollStore& store = parts_.store;
    std::optional<QString> made;
    // The error text is kept and the alert is shown only after the inner block ends, so that the
    // wait cursor is gone by the time the user has to answer. It stays empty if the backup yields
    // no file without throwing.
    QString failure;
    {
        // The backup runs here, on the GUI thread: the command returns when
        // it is written.
        WaitCursor waiting;
        try {
            made = parts_.catalog.backUpNow();
        } catch (const std::exception& error) {
            failure = ErrorText::plain(error);
        }
    }
    if (made) {
        store.services().opener.reveal({*made});
        return;
    }
    store.services().dialogs.alert({
        .message = MenuCommands::backupFailedMessage(),
        .informative = MenuCommands::backupFailedInformative(failure),
    });
}

void MenuBar::showCatalog() {
    // The log goes into the catalogue file first, so that the file alone is
    // complete. When it can't, the folder is still shown, and the user is
    // told that the log file belongs with the catalogue.
    bool complete = true;
    // The checkpoint function may be left unset; the file then counts as complete and no notice
    // appears. The folder function is called without such a test, so it must be set.
    if (parts_.catalog.checkpoint) {
        try {
            parts_.catalog.checkpoint();
        } catch (const std::exception&) {
            complete = false;
        }
    }
    parts_.store.services().opener.reveal({parts_.catalog.folder()});
    if (!complete)
        parts_.store.announceFailure(MenuCommands::checkpointFailedNotice());
}

// ---- Edit ----------------------------------------------------------------

void MenuBar::buildEdit() {
    RollStore& store = parts_.store;
    edit_ = addMenu(u"&Edit"_s);
    edit_->setObjectName(u"Edit"_s);
    // The undo manager is optional, and its actions stay its own: here they only get names, keys
    // and a place. They are not in items_, so refresh leaves them alone, but action() finds them
    // and holdItems switches them off.
    if (UndoManager* undo = parts_.undo) {
        undo->undoAction()->setObjectName(u"undo"_s);
        undo->redoAction()->setObjectName(u"redo"_s);
        undo->undoAction()->setShortcut(KeyTable::sequence(u"undo"));
        undo->redoAction()->setShortcut(KeyTable::sequence(u"redo"));
        edit_->addAction(undo->undoAction());
        edit_->addAction(undo->redoAction());
        edit_->addSeparator();
    }
    // The standard group: a focused text field takes these keys before the
    // menu (its shortcut override), and a choice from the menu goes to it.
    add(edit_, u"Cut"_s, u"cut"_s, QKeySequence::Cut, [this] { toFocus("cut"); });
    add(edit_, u"Copy"_s, u"copy"_s, QKeySequence::Copy, [this] { toFocus("copy"); });
    add(edit_, u"Paste"_s, u"paste"_s, QKeySequence::Paste, [this] { toFocus("paste"); });
    // Three takers in order: the focused widget if it has a selectAll method, then the hook, then
    // the store. The first one that exists gets the command and the others are not asked.
    add(edit_, u"Select All"_s, u"selectAll"_s, QKeySequence::SelectAll, [this, &store] {
        if (toFocus("selectAll"))
            return;
        if (parts_.hooks.selectAll)
            parts_.hooks.selectAll();
        else
            store.selectAll();
    });

    edit_->addSeparator();
    add(edit_, u"Copy Settings"_s, u"copySettings"_s, KeyTable::sequence(u"copySettings"),
        [&store] { store.copySettings(); });
    add(edit_, u"Paste Settings"_s, u"pasteSettings"_s, KeyTable::sequence(u"pasteSettings"),
        [&store] { store.pasteSettings(std::nullopt); });
    add(edit_, u"Paste Settings\u2026"_s, u"pasteSettingsGroups"_s, KeyTable::sequence(u"pasteSettingsGroups"),
        [&store] { store.setGroupsSheet(GroupsAction::paste); });
    // The title here is just the first one; refresh sets it again as the store changes.
    add(edit_, MenuCommands::syncTitle(store), u"syncSettings"_s, KeyTable::sequence(u"syncSettings"),
        [&store] { store.syncSettingsAsking(); });
    add(edit_, u"Sync Settings\u2026"_s, u"syncSettingsGroups"_s, KeyTable::sequence(u"syncSettingsGroups"),
        [&store] { store.setGroupsSheet(GroupsAction::sync); });

    // Settings… lives in the application menu on the Mac.
    edit_->addSeparator();
    QAction* settings = adopt(edit_, u"settings"_s, [this] { return new QAction(u"Settings\u2026"_s, edit_); });
    // An adopted action already has this name, but the one made here has none, and action()
    // searches by object name.
    settings->setObjectName(u"settings"_s);
    settings->setShortcut(KeyTable::sequence(u"settings"));
    settings->setMenuRole(QAction::PreferencesRole);
}

// ---- View ----------------------------------------------------------------

void MenuBar::buildView() {
    LayoutStore& layout = parts_.layout;
    RollStore& store = parts_.store;
    view_ = addMenu(u"&View"_s);
    view_->setObjectName(u"View"_s);
    // Edits a copy of the current layout and sets it as a whole, so one command makes one change
    // in the layout store even when it alters several fields.
    auto change = [&layout](auto edit) {
        PanelLayout changed = layout.current();
        edit(changed);
        layout.setCurrent(changed);
    };
    // The three panel items start without a title; refresh names them after the state of the
    // panels.
    add(view_, {}, u"toggleSidebar"_s, KeyTable::sequence(u"toggleSidebar"),
        [change] { change([](PanelLayout& l) { l.showSidebar = !l.showSidebar; }); });
    add(view_, {}, u"toggleInspector"_s, KeyTable::sequence(u"toggleInspector"),
        [change] { change([](PanelLayout& l) { l.showInspector = !l.showInspector; }); });
    add(view_, {}, u"toggleBothPanels"_s, {},
        [change] { change([](PanelLayout& l) { l = MenuCommands::bothPanelsToggled(l); }); });
    QAction* filmstrip = add(view_, u"Show Filmstrip"_s, u"showFilmstrip"_s, KeyTable::sequence(u"showFilmstrip"), {});
    filmstrip->setCheckable(true);
    // Qt has already flipped the check mark when triggered arrives, so checked is the state the
    // user wants, not the old one.
    connect(filmstrip, &QAction::triggered, this, [this, change](bool checked) {
        change([checked](PanelLayout& l) { l.showFilmstrip = checked; });
        // Sets the mark from the layout store again, so that it shows what is stored even if the
        // change was not announced.
        refresh();
    });
    QAction* navigator = add(view_, u"Show Navigator When Zoomed"_s, u"showNavigator"_s, {}, {});
    navigator->setCheckable(true);
    // Listens to triggered, not toggled: setChecked in refresh emits only toggled, so bringing the
    // mark up to date never writes the preference back.
    connect(navigator, &QAction::triggered, this, [](bool checked) { LivePreference::write(navigatorKey, checked); });

    // The view modes: check items, not exclusive, so that unchecking the
    // checked one still chooses (After).
    view_->addSeparator();
    struct Mode {
        QString title;
        QString id;
        QStringView command;
        ViewMode mode;
    };
    for (const Mode& mode : {Mode{u"Before/After Split"_s, u"viewSplit"_s, u"splitView", ViewMode::split},
                             Mode{u"After"_s, u"viewAfter"_s, {}, ViewMode::after},
                             Mode{u"Before"_s, u"viewBefore"_s, u"beforeView", ViewMode::before}}) {
        QAction* item = add(view_, mode.title, mode.id, KeyTable::sequence(mode.command), {});
        item->setCheckable(true);
        const ViewMode chosen = mode.mode;
        // Choosing Split while Split is shown unchecks it, so checked is false and After is
        // chosen. Choosing After while it is shown also unchecks it and chooses After again; the
        // store then has nothing to report, and the refresh below puts the mark back.
        connect(item, &QAction::triggered, this, [this, &store, chosen](bool checked) {
            store.chooseViewMode(checked ? chosen : ViewMode::after);
            refresh();  // the same mode again changes nothing that is watched
        });
    }

    view_->addSeparator();
    workspaces_ = view_->addMenu(u"Workspaces"_s);
    workspaces_->setObjectName(u"Workspaces"_s);
    // The menu and the action that opens it have separate names: this lower-case one is for
    // action(), the menu's own is for finding the QMenu.
    workspaces_->menuAction()->setObjectName(u"workspaces"_s);

    view_->addSeparator();
    QAction* fullScreen = add(view_, u"Full Screen"_s, u"fullScreen"_s, QKeySequence(Qt::Key_F11), [this] {
        QMainWindow& window = parts_.window;
        // Flips only the full-screen bit, so a maximized window keeps its maximized bit and
        // returns to that state when the item is chosen again.
        window.setWindowState(window.windowState() ^ Qt::WindowFullScreen);
        refresh();
    });
    fullScreen->setCheckable(true);
    // The window can enter or leave full screen by other means, and nothing connected here reports
    // it. Refreshing as the menu opens corrects the mark.
    connect(view_, &QMenu::aboutToShow, this, &MenuBar::refresh);
}

void MenuBar::rebuildWorkspaces() {
    LayoutStore& layout = parts_.layout;
    empty(workspaces_);
    const QList<Workspace>& saved = layout.workspaces();
    for (int i = 0; i < saved.size(); ++i) {
        const Workspace& workspace = saved[i];
        // Items are told apart by the workspace's id, so two with the same name don't collide. The
        // shortcut goes by place, counted from 1: when the first workspace is deleted, the second
        // moves up and takes its key. The handler keeps the layout as it was at this rebuild; a
        // change to the list rebuilds the menu.
        add(workspaces_, MenuTitle::literal(workspace.name),
            u"workspace:"_s + workspace.id.toString(QUuid::WithoutBraces), MenuCommands::workspaceShortcut(i + 1),
            [&layout, chosen = workspace.layout] { layout.setCurrent(chosen); });
    }
    if (!saved.isEmpty())
        workspaces_->addSeparator();
    add(workspaces_, u"Save Workspace\u2026"_s, u"saveWorkspace"_s, {}, [&layout] { layout.promptToSave(); });
    // With nothing saved the menu holds just the save command, a separator and the standard
    // layout.
    if (!saved.isEmpty()) {
        QMenu* remove = workspaces_->addMenu(u"Delete Workspace"_s);
        remove->setObjectName(u"Delete Workspace"_s);
        remove->menuAction()->setObjectName(u"deleteWorkspace"_s);
        for (const Workspace& workspace : saved)
            add(remove, MenuTitle::literal(workspace.name),
                u"deleteWorkspace:"_s + workspace.id.toString(QUuid::WithoutBraces), {},
                [&layout, workspace] { layout.promptToRemove(workspace); });
    }
    workspaces_->addSeparator();
    add(workspaces_, u"Standard Layout"_s, u"standardLayout"_s, {},
        [&layout] { layout.setCurrent(MenuCommands::standardLayout()); });
    // New items start out enabled, so a rebuild under a sheet has to hold them as well.
    if (heldForSheet_)
        holdItems();
}

// ---- Photo ---------------------------------------------------------------

void MenuBar::buildPhoto() {
    RollStore& store = parts_.store;
    photo_ = addMenu(u"&Photo"_s);
    photo_->setObjectName(u"Photo"_s);
    // The first argument is the turn, -1 to the left and 1 to the right; the flags are the
    // horizontal and vertical flip. The flip items pass 0 and so leave the turn alone.
    add(photo_, u"Rotate Left"_s, u"rotateLeft"_s, KeyTable::sequence(u"rotateLeft"),
        [&store] { store.orientSelected(-1, false, false); });
    add(photo_, u"Rotate Right"_s, u"rotateRight"_s, KeyTable::sequence(u"rotateRight"),
        [&store] { store.orientSelected(1, false, false); });
    add(photo_, u"Flip Horizontal"_s, u"flipHorizontal"_s, {}, [&store] { store.orientSelected(0, true, false); });
    add(photo_, u"Flip Vertical"_s, u"flipVertical"_s, {}, [&store] { store.orientSelected(0, false, true); });
    add(photo_, MenuCommands::cropTitle(store), u"applyCrop"_s, {}, [&store] { store.applyCropAsking(); });
    photo_->addSeparator();
    add(photo_, u"Tags\u2026"_s, u"tags"_s, KeyTable::sequence(u"tags"), [&store] { store.setShowTagger(true); });
    addToProject_ = photo_->addMenu(u"Add to Project"_s);
    addToProject_->setObjectName(u"Add to Project"_s);
    addToProject_->menuAction()->setObjectName(u"addToProject"_s);
    // addMenu bypasses add(), so the action is registered by hand; without this refresh could not
    // disable the submenu when there are no frames.
    items_.insert(u"addToProject"_s, addToProject_->menuAction());
    // Filled anew at each opening, so the entries are current. The targets are passed as a
    // function, so they are worked out when the hook asks for them. Without the hook the submenu
    // stays empty.
    connect(addToProject_, &QMenu::aboutToShow, this, [this, &store] {
        empty(addToProject_);
        if (parts_.hooks.fillAddToProject)
            parts_.hooks.fillAddToProject(*addToProject_, [&store] { return store.projectTargets(); });
    });
    // Refresh hides this item when it doesn't apply, where most others are greyed out.
    add(photo_, u"Remove from Project"_s, u"removeFromProject"_s, {},
        [&store] { store.removeFromProject(store.projectTargets()); });
}

// ---- Help ----------------------------------------------------------------

void MenuBar::buildHelp() {
    RollStore& store = parts_.store;
    help_ = addMenu(u"&Help"_s);
    help_->setObjectName(u"Help"_s);
    using Kind = MenuCommands::HelpEntry::Kind;
    // The links are made now, from the information list this build carries.
    for (const MenuCommands::HelpEntry& entry : MenuCommands::helpEntries(*parts_.info)) {
        switch (entry.kind) {
            case Kind::separator:
                help_->addSeparator();
                break;
            case Kind::link:
                // The handler keeps its own copy of the URL, because it runs long after the loop's
                // entry is out of reach.
                add(help_, entry.title, entry.id, entry.keys,
                    [&store, url = entry.url] { store.services().opener.open(url); });
                break;
            case Kind::replayTraining:
                add(help_, entry.title, entry.id, entry.keys, [this] { replayTraining(); });
                break;
            case Kind::shortcuts:
                add(help_, entry.title, entry.id, entry.keys, [&store] { store.setShowShortcuts(true); });
                break;
            case Kind::feedback:
                add(help_, entry.title, entry.id, entry.keys, [&store] { store.setShowFeedback(true); });
                break;
            case Kind::acknowledgements:
                add(help_, entry.title, entry.id, entry.keys, [this] { openAcknowledgements(); });
                break;
        }
    }
    // The application menu's items on the Mac.
    help_->addSeparator();
    // The item is enabled only if the updatesEnabled hook is set and returns true, as refresh
    // decides.
    add(help_, u"Check for Updates\u2026"_s, u"checkForUpdates"_s, {}, [this] {
        if (parts_.hooks.checkForUpdates)
            parts_.hooks.checkForUpdates();
    });
    QAction* about = add(help_, u"About Orvane"_s, u"about"_s, {}, [this, &store] {
        if (parts_.hooks.about) {
            parts_.hooks.about();
            return;
        }
        // Read when the item is chosen. A version of "2.4" gives "Version 2.4"; without one the
        // alert carries the name alone.
        const QString version = AppConfig::string(u"CFBundleShortVersionString", *parts_.info);
        store.services().dialogs.alert({
            .message = u"Orvane"_s,
            .informative = version.isEmpty() ? QString() : u"Version "_s + version,
        });
    });
    about->setMenuRole(QAction::AboutRole);
}

void MenuBar::replayTraining() {
    Training& training = Training::shared();
    training.replay();
    // The notice is for the case where replaying brings nothing up at once; if training is active
    // after the call, the user can already see it.
    if (!training.active())
        parts_.store.announce(u"Training will show again as you reach each workflow"_s);
}

// Looks next to the executable first, then in the share folder beside the executable's own: a
// program in /usr/bin is led to /usr/share. A folder with the file's name doesn't count, and the
// result is empty if neither place has the file.
std::optional<QString> MenuBar::acknowledgementsFile() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {dir + u"/Acknowledgements.txt"_s, QDir::cleanPath(dir + u"/../share/orvane/Acknowledgements.txt"_s)})
        if (QFileInfo(candidate).isFile())
            return candidate;
    return std::nullopt;
}

void MenuBar::openAcknowledgements() {
    // A hook, when set, replaces the search altogether. If it finds nothing the search is not
    // tried, and the command does nothing.
    const std::optional<QString> file =
        parts_.hooks.acknowledgements ? parts_.hooks.acknowledgements() : acknowledgementsFile();
    if (file)
        parts_.store.services().opener.open(QUrl::fromLocalFile(*file));
}

// ---- Live state ----------------------------------------------------------

void MenuBar::followRoll() {
    // The old connections go first. A roll that something else keeps alive would otherwise go on
    // refreshing the menus, and a second call for the same roll would connect it twice.
    for (const QMetaObject::Connection& hook : rollHooks_)
        disconnect(hook);
    rollHooks_.clear();
    // With no roll open nothing is hooked, but the refresh below still runs and disables what
    // needs one.
    if (const std::shared_ptr<Roll>& roll = parts_.store.roll())
        for (auto changed : {&Roll::framesChanged, &Roll::projectIDChanged, &Roll::isResultsChanged})
            rollHooks_ << connect(roll.get(), changed, this, &MenuBar::refresh);
    refresh();
}

void MenuBar::refresh() {
    const RollStore& store = parts_.store;
    const PanelLayout& layout = parts_.layout.current();
    // An id that isn't in items_ is skipped without a sign, so a misspelt one here simply has no
    // effect.
    auto set = [this](const QString& id, auto apply) {
        if (QAction* item = items_.value(id))
            apply(item);
    };
    auto enable = [&set](const QString& id, bool enabled) { set(id, [enabled](QAction* a) { a->setEnabled(enabled); }); };

    // File.
    enable(u"exportFrames"_s, !MenuCommands::exportDisabled(store));
    enable(u"exportContactSheet"_s, !MenuCommands::contactSheetDisabled(store));
    enable(u"renameFrames"_s, !MenuCommands::renameDisabled(store));

    // Edit.
    const bool frameLess = MenuCommands::frameLess(store);
    enable(u"pasteSettings"_s, !MenuCommands::pasteDisabled(store));
    enable(u"pasteSettingsGroups"_s, !MenuCommands::pasteGroupsDisabled(store));
    enable(u"syncSettings"_s, !frameLess);
    enable(u"syncSettingsGroups"_s, !frameLess);
    set(u"syncSettings"_s, [&store](QAction* a) { a->setText(MenuCommands::syncTitle(store)); });

    // View.
    set(u"toggleSidebar"_s, [&layout](QAction* a) { a->setText(MenuCommands::sidebarTitle(layout)); });
    set(u"toggleInspector"_s, [&layout](QAction* a) { a->setText(MenuCommands::inspectorTitle(layout)); });
    set(u"toggleBothPanels"_s, [&layout](QAction* a) { a->setText(MenuCommands::bothPanelsTitle(layout)); });
    set(u"showFilmstrip"_s, [&layout](QAction* a) { a->setChecked(layout.showFilmstrip); });
    set(u"showNavigator"_s, [](QAction* a) { a->setChecked(LivePreference::read(navigatorKey, true)); });
    // The marks come from the mode the store says is shown, and each item is compared with it, so
    // at most one is checked. Disabling the modes leaves the mark in place.
    const ViewMode shown = store.shownViewMode();
    const bool modesOff = MenuCommands::viewModesDisabled(store);
    for (auto [id, mode] : {std::pair{u"viewSplit"_s, ViewMode::split}, std::pair{u"viewAfter"_s, ViewMode::after},
                            std::pair{u"viewBefore"_s, ViewMode::before}})
        set(id, [&](QAction* a) {
            a->setChecked(shown == mode);
            a->setEnabled(!modesOff);
        });
    set(u"fullScreen"_s, [this](QAction* a) { a->setChecked(parts_.window.isFullScreen()); });

    // Photo.
    for (const QString& id : {u"rotateLeft"_s, u"rotateRight"_s, u"flipHorizontal"_s, u"flipVertical"_s,
                              u"applyCrop"_s, u"tags"_s, u"addToProject"_s})
        enable(id, !frameLess);
    set(u"applyCrop"_s, [&store](QAction* a) { a->setText(MenuCommands::cropTitle(store)); });
    set(u"removeFromProject"_s, [&store](QAction* a) { a->setVisible(MenuCommands::showsProject(store)); });

    // Help.
    enable(u"checkForUpdates"_s, parts_.hooks.updatesEnabled && parts_.hooks.updatesEnabled());

    // Nothing a condition turned on reaches the window under a sheet.
    if (heldForSheet_)
        holdItems();
}

// live is the one item that keeps working under the sheet; null holds everything. Releasing when
// nothing is held does nothing.
void MenuBar::holdForSheet(bool held, const QAction* live) {
    if (held) {
        heldForSheet_ = true;
        liveItem_ = live;
        holdItems();
        return;
    }
    if (!heldForSheet_)
        return;
    // Cleared before the refresh at the end, which would otherwise hold all the items again.
    heldForSheet_ = false;
    // The list is emptied as it is taken, ready for the next hold. Its pointers are guarded
    // because a rebuild of the workspaces during the hold deletes items that are in it.
    for (const QPointer<QAction>& item : std::exchange(heldItems_, {}))
        if (item)
            item->setEnabled(true);
    // The loop turns on every held item, whatever its condition is now. If the frames went away
    // under the sheet, Rotate Left is on for a moment and this refresh turns it off again.
    refresh();
}

void MenuBar::holdItems() {
    const auto hold = [this](QAction* item) {
        // Only items that were on are recorded, so one that was already off is not turned on by
        // the release. It also makes repeated calls harmless: an item held before is off and is
        // passed over.
        if (item == liveItem_ || item->isSeparator() || !item->isEnabled())
            return;
        item->setEnabled(false);
        heldItems_.append(item);
    };
    // The menus' titles stay on, so that the bar opens; what they hold, at
    // any depth, is off.
    QList<const QMenu*> menus;
    for (const QAction* top : actions())
        if (const QMenu* menu = top->menu())
            menus.append(menu);
    // Goes by index because the list grows during the loop, and an append may move its storage.
    // View adds Workspaces, which in turn adds Delete Workspace, so each level is reached.
    for (qsizetype at = 0; at < menus.size(); ++at)
        for (QAction* item : menus[at]->actions()) {
            if (const QMenu* sub = item->menu())
                menus.append(sub);
            // The action that opens a submenu is held like any other, so the submenu can't be
            // opened either.
            hold(item);
        }
    // The window's own keys too.
    for (QAction* item : parts_.window.actions())
        hold(item);
}

// Searches the menus as they stand, not items_, so items taken out by a rebuild aren't found,
// while undo and redo are. The top titles themselves don't match.
QAction* MenuBar::action(const QString& objectName) const {
    for (QAction* top : actions())
        if (const QMenu* menu = top->menu())
            if (QAction* found = findIn(menu, objectName))
                return found;
    return nullptr;
}

// Takes the object name, which has no ampersand: "File" for the menu titled "&File". Only the five
// top menus are looked at, so "Workspaces" gives null.
QMenu* MenuBar::menu(const QString& title) const {
    for (QMenu* menu : {file_, edit_, view_, photo_, help_})
        if (menu->objectName() == title)
            return menu;
    return nullptr;
}
