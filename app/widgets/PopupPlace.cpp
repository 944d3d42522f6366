#include "app/widgets/PopupPlace.h"

#include <algorithm>

#include <QWidget>

namespace PopupPlace {

QPoint under(const QRect& anchor, const QRect& window, QSize size) {
    const QRect inside = window.adjusted(margin, margin, -margin, -margin);
    // Across: centred on the control, then pushed inside; a popup wider than
    // the window starts at its left edge.
    int x = anchor.center().x() + 1 - size.width() / 2;
    x = std::max(inside.left(), std::min(x, inside.right() + 1 - size.width()));
    // Down: below the control; above it when only that fits; else as low as
    // the window lets it go.
    int y = anchor.bottom() + 1 + gap;
    if (y + size.height() > inside.bottom() + 1) {
        const int above = anchor.top() - gap - size.height();
        y = above >= inside.top() ? above : std::max(inside.top(), inside.bottom() + 1 - size.height());
    }
    return {x, y};
}

QPoint under(const QWidget& anchor, QSize size) {
    const QWidget* window = anchor.window();
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect control(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    return under(control, inside, size);
}

}  // namespace PopupPlace
