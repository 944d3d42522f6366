// Sheets over the main window block the window's content and its keys but
// leave its menu bar within reach: File › Quit and the quit key work while
// any sheet is up, a save running in it included, and the menus offer
// nothing else meanwhile. A sheet still says it is window-modal, which is
// how the program recognises one; only the blocking of the window under it,
// which in Qt's hands would take the menu bar too, is done here. Alerts and
// file panels keep Qt's own blocking.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class MenuBar;
class QAction;
class QDialog;
class QEvent;
class QMenu;
class QWidget;

class SheetModality : public QObject {
public:
    // Watches the application's windows for sheets over `window`; `quit` is
    // the menu item that stays within reach.
    SheetModality(QWidget& window, MenuBar& menus, QAction& quit);

    // A sheet is shown over the window.
    bool sheetShown() const;
    // Closes every sheet shown over `window` at once, also one that would
    // refuse while it works: quitting calls off what they run.
    static void dismissSheets(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window-modal dialog over `window`, not an alert or a file panel.
    static bool sheetOver(const QObject* object, const QWidget& window);
    // Part of the window under the sheets, outside the menu bar.
    bool underSheet(const QObject* object) const;
    bool fromMenuBar(const QMenu& menu) const;
    bool isQuitKey(const QEvent& event) const;
    void bringSheetForward() const;
    void menuShown(QMenu& menu);
    void menuHidden(QMenu& menu);

    QWidget& window_;
    MenuBar& menus_;
    QPointer<QAction> quit_;
    QList<QPointer<QDialog>> sheets_;
    // Menu items turned off while a sheet is shown, on again when their menu
    // closes.
    QList<QPointer<QAction>> turnedOff_;
};
