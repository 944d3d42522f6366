// Sheets, panels and alerts over the main window hold the window's content
// but leave its menu bar within reach: File › Quit and the quit key work
// from every one of them, a save running in a sheet included.
//
// While any dialog over the window is up (a sheet, an open or save panel,
// an alert, or one over those, such as a save panel's question about
// replacing a file), the window's content is disabled and so is the content
// of every such dialog under the topmost one; the menu bar stays live, with
// every item but Quit off. A dialog keeps saying how it is modal (a sheet
// is window-modal, which is how the program recognises one); only Qt's own
// blocking, which would take the menu bar with the window, is left out.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class MenuBar;
class QAction;
class QDialog;
class QEvent;
class QWidget;

class SheetModality : public QObject {
public:
    // Watches the application's dialogs over `window`; `quit` is the menu
    // item that stays within reach.
    SheetModality(QWidget& window, MenuBar& menus, QAction& quit);
    ~SheetModality() override;

    // A sheet, panel or alert is shown over the window.
    bool sheetShown() const;
    // Closes every sheet, panel and alert shown over `window` at once, the
    // topmost first, also one that would refuse while it works: quitting
    // calls off what they run. A question closes with its cancel answer.
    static void dismissSheets(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A modal dialog window that belongs to `window`: its owner, or its
    // owner's owner and so on, is `window`.
    static bool over(const QObject* object, const QWidget& window);
    // The dialogs over `window` that are shown, in the order they came up.
    QList<QDialog*> shown() const;
    // Holds the content of the window and of every dialog under the
    // topmost one, and lets go of what nothing holds any more.
    void settle();
    void bringForward() const;

    QWidget& window_;
    // Gone before this when the window is taken apart.
    QPointer<MenuBar> menus_;
    QPointer<QAction> quit_;
    // The dialogs over the window, in the order they came up.
    QList<QPointer<QDialog>> dialogs_;
    // The widgets disabled here, enabled again once nothing holds them.
    QList<QPointer<QWidget>> held_;
};
