/*
 * Answers from Qt's current state on each call and stores nothing.
 */
#include "app/widgets/WindowFocus.h"

#include <QApplication>
#include <QWidget>

namespace WindowFocus {

bool sheetAttached(const QWidget& window) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == &window || !top->isVisible())
            continue;
        if (top->windowModality() == Qt::ApplicationModal)
            return true;
        // The dialog's parent may be a control deep inside `window`, so the parent's own window is
        // compared.
        if (top->windowModality() == Qt::WindowModal && top->parentWidget() && top->parentWidget()->window() == &window)
            return true;
    }
    return false;
}

bool textHasFocus(const QWidget& window) {
    // The window remembers this widget even while another window is active.
    const QWidget* focus = window.focusWidget();
    return focus != nullptr && focus->isVisible() && focus->inputMethodQuery(Qt::ImEnabled).toBool();
}

}  // namespace WindowFocus
