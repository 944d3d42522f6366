// The main window's menu bar: File, Edit, View, Photo and Help, built from
// one command table over the document store and the layout store.
//
// Every command runs at once on the GUI thread and ends in a call on a store
// (or a service); a command that opens a sheet only sets the store's flag.
// Titles, check marks, disabled states and the workspace lists follow the
// stores' signals, not only the opening of a menu, because shortcuts fire
// while the menus are closed. Actions are found by object name (`action`).
//
// Linux has no application menu: Settings… goes under Edit, Quit under File,
// Check for Updates… and About Orvane under Help. Website entries exist only
// when the information list names a website.
#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QVariantMap>

#include "app/document/Roll.h"

class LayoutStore;
class QMainWindow;
class RollStore;
class UndoManager;

class MenuBar : public QMenuBar {
    Q_OBJECT

public:
    // The catalogue behind Back Up Catalog Now and Show Catalog.
    struct Catalog {
        // Writes a backup now: the new file, or the backups folder when no
        // file was written. Throws on failure.
        std::function<QString()> backUpNow;
        // Writes the log into the open catalogue; nothing without one.
        // Throws on failure.
        std::function<void()> checkpoint;
        // The folder that holds the catalogue and its backups.
        std::function<QString()> folder;

        // The application's one catalogue (`Library`).
        static Catalog library();
    };

    // Calls into parts that come later or live elsewhere; each may be left
    // empty.
    struct Hooks {
        // The delegate's Select All; empty: every frame of the open roll.
        std::function<void()> selectAll;
        // The update layer: whether it runs, and a check the user asked for.
        // Empty: no update layer, so Check for Updates… stays disabled.
        std::function<bool()> updatesEnabled;
        std::function<void()> checkForUpdates;
        // Fills the Photo menu's "Add to Project" submenu each time it
        // opens; `frames` gives the frames a chosen item adds. Empty: the
        // submenu stays empty.
        std::function<void(QMenu& menu, std::function<FrameList()> frames)> fillAddToProject;
        // The bundled acknowledgements file; empty: the one beside the
        // program (`acknowledgementsFile`).
        std::function<std::optional<QString>()> acknowledgements;
        // About Orvane; empty: an alert with the name and version.
        std::function<void()> about;
        // Quit; empty: closes every window.
        std::function<void()> quit;
    };

    struct Parts {
        RollStore& store;
        LayoutStore& layout;
        // The window whose full screen View › Full Screen toggles, and whose
        // own actions (the sheets' actions, "settings") the menus take over
        // rather than duplicate.
        QMainWindow& window;
        // Whose Undo and Redo actions the Edit menu shows; may be null.
        UndoManager* undo = nullptr;
        Catalog catalog = Catalog::library();
        // The information list the website links come from; none: this
        // build's own.
        std::optional<QVariantMap> info;
        Hooks hooks;
    };

    explicit MenuBar(Parts parts, QWidget* parent = nullptr);
    ~MenuBar() override;

    // The action with that object name in any of the menus (submenus
    // included); null when there is none.
    QAction* action(const QString& objectName) const;
    // The top-level menu with that title ("File", "Edit", "View", "Photo",
    // "Help").
    QMenu* menu(const QString& title) const;

    // Where the acknowledgements are looked for: beside the program, then
    // in "../share/orvane"; nothing when neither exists.
    static std::optional<QString> acknowledgementsFile();

    // Re-evaluates every title, check mark and disabled state.
    void refresh();

    // While a sheet, panel or alert is up over the window: every item of
    // the menus and every action of the window is off but `live` (Quit),
    // whatever their conditions say, also after a refresh; the menus still
    // open. Once let go, the items follow their conditions again.
    void holdForSheet(bool held, const QAction* live);

private:
    // The plain-key view modes leave a focused drop-down its typed letters:
    // whether `event` is such a key, which it then takes.
    bool dropDownTakes(QEvent* event);
    void buildFile();
    void buildEdit();
    void buildView();
    void buildPhoto();
    void buildHelp();
    void rebuildWorkspaces();
    void followRoll();
    void backUpCatalog();
    void showCatalog();
    void replayTraining();
    void openAcknowledgements();

    QAction* add(QMenu* menu, const QString& title, const QString& objectName, const QKeySequence& keys,
                 std::function<void()> action);
    // A window action of that name, taken over into `menu`; made with
    // `make` when the window has none.
    QAction* adopt(QMenu* menu, const QString& objectName, const std::function<QAction*()>& make);
    // The focused widget's slot `name` when it has one (text fields).
    bool toFocus(const char* name);
    // Turns off what a sheet holds: each item on now, but the live one.
    void holdItems();

    Parts parts_;
    QMenu* file_ = nullptr;
    QMenu* edit_ = nullptr;
    QMenu* view_ = nullptr;
    QMenu* photo_ = nullptr;
    QMenu* help_ = nullptr;
    QMenu* workspaces_ = nullptr;
    QMenu* addToProject_ = nullptr;
    QList<QMetaObject::Connection> rollHooks_;
    // The application-wide filter that asks `dropDownTakes`; it goes first
    // when the menu bar goes.
    QObject* dropDownGuard_ = nullptr;
    // The table's fixed actions by object name, for the live updates.
    QHash<QString, QPointer<QAction>> items_;
    // Held for a sheet: the item left on, and those turned off, which are
    // turned on again (then refreshed) once the sheet goes.
    bool heldForSheet_ = false;
    QPointer<const QAction> liveItem_;
    QList<QPointer<QAction>> heldItems_;
};
