#include "app/shell/SheetModality.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QWindow>

#include "app/shell/MenuBar.h"

SheetModality::SheetModality(QWidget& window, MenuBar& menus, QAction& quit)
    : QObject(&window), window_(window), menus_(menus), quit_(&quit) {
    // Reached from every window, a sheet's included.
    quit.setShortcutContext(Qt::ApplicationShortcut);
    qApp->installEventFilter(this);
}

bool SheetModality::sheetOver(const QObject* object, const QWidget& window) {
    const auto* dialog = qobject_cast<const QDialog*>(object);
    if (dialog == nullptr || !dialog->isWindow() || dialog->windowModality() != Qt::WindowModal)
        return false;
    if (qobject_cast<const QMessageBox*>(dialog) != nullptr || qobject_cast<const QFileDialog*>(dialog) != nullptr ||
        qobject_cast<const QInputDialog*>(dialog) != nullptr)
        return false;
    return dialog->parentWidget() != nullptr && dialog->parentWidget()->window() == &window;
}

bool SheetModality::sheetShown() const {
    for (const QPointer<QDialog>& sheet : sheets_)
        if (sheet && sheet->isVisible())
            return true;
    return false;
}

void SheetModality::dismissSheets(const QWidget& window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && sheetOver(top, window))
            static_cast<QDialog*>(top)->done(QDialog::Rejected);
}

bool SheetModality::underSheet(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (widget == nullptr || widget->window() != &window_)
        return false;
    const QWidget* menuBar = &menus_;
    return widget != menuBar && !menuBar->isAncestorOf(widget);
}

bool SheetModality::fromMenuBar(const QMenu& menu) const {
    for (const QObject* at = menu.parent(); at != nullptr; at = at->parent())
        if (at == &menus_)
            return true;
    return false;
}

bool SheetModality::isQuitKey(const QEvent& event) const {
    const auto& key = static_cast<const QKeyEvent&>(event);
    return quit_ && !quit_->shortcut().isEmpty() && QKeySequence(key.keyCombination()) == quit_->shortcut();
}

void SheetModality::bringSheetForward() const {
    for (auto at = sheets_.rbegin(); at != sheets_.rend(); ++at)
        if (QDialog* sheet = at->data(); sheet != nullptr && sheet->isVisible()) {
            sheet->raise();
            sheet->activateWindow();
            return;
        }
}

void SheetModality::menuShown(QMenu& menu) {
    for (QAction* item : menu.actions())
        if (item != quit_ && !item->isSeparator() && item->isEnabled()) {
            item->setEnabled(false);
            turnedOff_.append(item);
        }
}

void SheetModality::menuHidden(QMenu& menu) {
    bool restored = false;
    for (QAction* item : menu.actions())
        if (turnedOff_.removeAll(item) > 0) {
            item->setEnabled(true);
            restored = true;
        }
    // Those whose own condition holds are turned off again.
    if (restored)
        menus_.refresh();
}

bool SheetModality::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (sheetOver(watched, window_)) {
            // The sheet does not block the whole window as Qt would: what it
            // blocks is blocked below.
            auto* sheet = static_cast<QDialog*>(watched);
            if (QWindow* handle = sheet->windowHandle())
                handle->setModality(Qt::NonModal);
            sheets_.removeIf([](const QPointer<QDialog>& shown) { return shown.isNull(); });
            if (!sheets_.contains(sheet))
                sheets_.append(sheet);
        } else if (auto* menu = qobject_cast<QMenu*>(watched); menu != nullptr && sheetShown() && fromMenuBar(*menu)) {
            menuShown(*menu);
        }
        return false;
    case QEvent::Hide:
        if (auto* menu = qobject_cast<QMenu*>(watched))
            menuHidden(*menu);
        else
            sheets_.removeIf([watched](const QPointer<QDialog>& shown) { return shown.isNull() || shown == watched; });
        return false;
    default:
        break;
    }
    // Only what comes from the user is held back, as Qt's own blocking
    // does: events the program sends itself reach the window.
    if (!event->spontaneous() || sheets_.isEmpty() || !underSheet(watched) || !sheetShown())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        bringSheetForward();
        return true;
    case QEvent::ShortcutOverride:
        // Claimed, so that none of the window's shortcuts fires; the key
        // itself goes nowhere (below). Only the quit key is let through.
        if (isQuitKey(*event))
            return false;
        event->accept();
        return true;
    case QEvent::Close:
        // The window's close button, as under Qt's own blocking; Quit
        // closes the window as usual.
        event->ignore();
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}
