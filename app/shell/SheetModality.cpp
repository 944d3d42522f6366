#include "app/shell/SheetModality.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>

#include "app/shell/MenuBar.h"

namespace {

// The window a dialog belongs to: its parent's window.
QWidget* ownerOf(const QWidget& dialog) {
    QWidget* parent = dialog.parentWidget();
    return parent == nullptr ? nullptr : parent->window();
}

// How many owners stand between the dialog and the window it is over.
int depthOf(const QWidget& dialog) {
    int depth = 0;
    for (const QWidget* owner = ownerOf(dialog); owner != nullptr; owner = ownerOf(*owner))
        ++depth;
    return depth;
}

// The widgets that make up `window`'s content: its children that are not
// windows of their own, but for `except`.
QList<QWidget*> contentOf(const QWidget& window, const QWidget* except) {
    QList<QWidget*> content;
    for (QObject* child : window.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && !widget->isWindow() && widget != except)
            content.append(widget);
    }
    return content;
}

}  // namespace

SheetModality::SheetModality(QWidget& window, MenuBar& menus, QAction& quit)
    : QObject(&window), window_(window), menus_(&menus), quit_(&quit) {
    // Reached from every window: each sheet, panel and alert.
    quit.setShortcutContext(Qt::ApplicationShortcut);
    qApp->installEventFilter(this);
}

SheetModality::~SheetModality() {
    for (const QPointer<QWidget>& widget : std::exchange(held_, {}))
        if (widget)
            widget->setEnabled(true);
}

bool SheetModality::over(const QObject* object, const QWidget& window) {
    const auto* dialog = qobject_cast<const QDialog*>(object);
    // A dialog that doesn't ask to be modal holds nothing.
    if (dialog == nullptr || !dialog->isWindow() ||
        (dialog->windowModality() == Qt::NonModal && !dialog->testAttribute(Qt::WA_ShowModal)))
        return false;
    for (const QWidget* owner = ownerOf(*dialog); owner != nullptr; owner = ownerOf(*owner)) {
        if (owner == &window)
            return true;
        if (qobject_cast<const QDialog*>(owner) == nullptr)
            return false;
    }
    return false;
}

bool SheetModality::sheetShown() const {
    return !shown().isEmpty();
}

QList<QDialog*> SheetModality::shown() const {
    QList<QDialog*> up;
    for (const QPointer<QDialog>& dialog : dialogs_)
        if (dialog && dialog->isVisible())
            up.append(dialog.data());
    return up;
}

void SheetModality::dismissSheets(const QWidget& window) {
    QList<QDialog*> up;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && over(top, window))
            up.append(static_cast<QDialog*>(top));
    // The one over another goes first: a question over a panel answers
    // before the panel closes.
    std::ranges::stable_sort(up, [](const QDialog* a, const QDialog* b) { return depthOf(*a) > depthOf(*b); });
    for (QDialog* dialog : up) {
        if (!dialog->isVisible())
            continue;
        // Closing a question gives its cancel answer, as Escape does.
        if (qobject_cast<QMessageBox*>(dialog) != nullptr)
            dialog->close();
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
}

void SheetModality::settle() {
    const QList<QDialog*> up = shown();
    QList<QWidget*> hold;
    if (!up.isEmpty()) {
        hold = contentOf(window_, menus_.data());
        for (qsizetype at = 0; at + 1 < up.size(); ++at)
            hold += contentOf(*up[at], nullptr);
    }
    QList<QPointer<QWidget>> still;
    for (const QPointer<QWidget>& widget : std::exchange(held_, {})) {
        if (!widget)
            continue;
        if (hold.contains(widget.data()))
            still.append(widget);
        else
            widget->setEnabled(true);
    }
    held_ = std::move(still);
    for (QWidget* widget : hold) {
        // A widget the program turned off stays off, and is not let go of.
        if (held_.contains(widget) || widget->testAttribute(Qt::WA_ForceDisabled))
            continue;
        widget->setEnabled(false);
        held_.append(widget);
    }
    if (menus_)
        menus_->holdForSheet(!up.isEmpty(), quit_.data());
}

void SheetModality::bringForward() const {
    const QList<QDialog*> up = shown();
    if (up.isEmpty())
        return;
    up.last()->raise();
    up.last()->activateWindow();
}

bool SheetModality::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (over(watched, window_)) {
            auto* dialog = static_cast<QDialog*>(watched);
            // Qt would block the whole window, its menu bar too: the dialog
            // holds the window's content instead (`settle`).
            if (QWindow* handle = dialog->windowHandle())
                handle->setModality(Qt::NonModal);
            dialogs_.removeIf([dialog](const QPointer<QDialog>& up) { return up.isNull() || up == dialog; });
            dialogs_.append(dialog);
            settle();
        }
        return false;
    case QEvent::Hide:
        if (std::ranges::any_of(dialogs_, [watched](const QPointer<QDialog>& up) { return up == watched; })) {
            dialogs_.removeIf([watched](const QPointer<QDialog>& up) { return up.isNull() || up == watched; });
            settle();
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A click on the held window brings the dialog forward; the menu bar
        // takes its clicks.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!event->spontaneous() || widget == nullptr || widget->window() != &window_ || !menus_ ||
            widget == menus_.data() || menus_->isAncestorOf(widget) || !sheetShown())
            return false;
        bringForward();
        return true;
    }
    case QEvent::Close:
        // The window's close button, as under Qt's own blocking; Quit closes
        // the dialogs first.
        if (watched != &window_ || !event->spontaneous() || !sheetShown())
            return false;
        event->ignore();
        bringForward();
        return true;
    default:
        return false;
    }
}
