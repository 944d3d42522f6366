/*
 * Translates Qt mouse events into feed events, scaled back to document points, and leaves their
 * meaning to whoever drains the feed.
 */
#include "app/viewer/OverlayPointerView.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "app/viewer/PointerFeed.h"

using Kind = PointerFeed::Event::Kind;

OverlayPointerView::OverlayPointerView(PointerFeed& feed, QWidget* parent) : QWidget(parent), feed_(feed) {
    setObjectName(QStringLiteral("overlayPointer"));
    setMouseTracking(true);
    setCursor(Qt::BlankCursor);
}

// At magnification 2 a local point (300, 120) becomes (150, 60). The magnification must not be
// zero.
QPointF OverlayPointerView::documentPoint(QPointF local) const { return local / magnification_; }

bool OverlayPointerView::tracks() const { return isActiveWindow(); }

void OverlayPointerView::enterEvent(QEnterEvent* event) {
    if (tracks())
        feed_.send({Kind::hover, documentPoint(event->position())});
}

void OverlayPointerView::leaveEvent(QEvent*) {
    // A hover event without a point says that the pointer has left.
    if (tracks())
        feed_.send({Kind::hover, std::nullopt});
}

void OverlayPointerView::mousePressEvent(QMouseEvent* event) {
    feed_.send({Kind::down, documentPoint(event->position()), event->modifiers()});
}

void OverlayPointerView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = documentPoint(event->position());
    if (event->buttons() != Qt::NoButton) {
        // Hover goes first, so the pointer's position is current when the drag is handled. Both
        // are sent even in an inactive window, so a drag under way isn't cut short.
        feed_.send({Kind::hover, point});
        feed_.send({Kind::drag, point});
    } else if (tracks()) {
        feed_.send({Kind::hover, point});
    }
}

void OverlayPointerView::mouseReleaseEvent(QMouseEvent* event) {
    feed_.send({Kind::up, documentPoint(event->position())});
}
