/*
 * Turns the window's mouse, Space, wheel and native gesture events into panning, zooming and
 * neutral picking. The widget lets mouse events through, so it filters the events of the native
 * window instead: handle() sorts them, and true keeps an event from the widgets below. Positions
 * arrive in window coordinates and are mapped where needed. With a zoomed view on screen the work
 * goes to that ZoomScrollView; from the fitted picture it goes through a zoom anchor in the store.
 * The held Space, the current drag and the hand cursor are shared state, which resign() clears
 * together.
 */
#include "app/viewer/ViewerGestures.h"

#include <algorithm>
#include <cmath>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindow>

#include "app/document/RollStore.h"
#include "app/viewer/WheelDelta.h"
#include "app/viewer/ZoomScrollView.h"
#include "app/viewer/ZoomSelfTest.h"

namespace {

// The fitted picture keeps this much free on every side of the area.
constexpr double fitMargin = 18;

// The widget with the keyboard focus takes typing.
bool typingInto(const QWidget* widget) {
    // qobject_cast passes null through, so having no focused widget counts as not typing.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

}  // namespace

ViewerGestures::ViewerGestures(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("viewerGestures"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    watchWindow();
}

ViewerGestures::~ViewerGestures() {
    if (watched_)
        watched_->removeEventFilter(this);
    // Takes back the application-wide override cursor, which would otherwise outlive this widget.
    setHand(Hand::none);
}

bool ViewerGestures::event(QEvent* event) {
    switch (event->type()) {
    // The native window may not exist yet at construction and can change later, so each of these
    // events looks for it again.
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        watchWindow();
        break;
    case QEvent::WindowDeactivate:
        resign();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ViewerGestures::watchWindow() {
    QWindow* handle = window()->windowHandle();
    // The early return keeps one filter per window and spares the steps below when nothing has
    // changed. A null handle is fine: the old window is let go and a later event tries again.
    if (handle == watched_)
        return;
    if (watched_) {
        watched_->removeEventFilter(this);
        disconnect(watched_, nullptr, this, nullptr);
    }
    watched_ = handle;
    if (watched_) {
        watched_->installEventFilter(this);
        connect(watched_, &QWindow::activeChanged, this, &ViewerGestures::windowActivity);
        ZoomSelfTest::startOnce(*this, store_);
    }
}

void ViewerGestures::windowActivity() {
    if (watched_ && !watched_->isActive())
        resign();
}

void ViewerGestures::setSpaceHeld(bool held) {
    space_ = held;
    // During a drag the closed hand stays; the mouse release then picks the cursor from space_.
    if (!drag_)
        setHand(held ? Hand::open : Hand::none);
}

// An inactive window may not get the key or button release, so a held Space or a running pan would
// stay stuck without this.
void ViewerGestures::resign() {
    space_ = false;
    drag_.reset();
    setHand(Hand::none);
}

bool ViewerGestures::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && isVisible() && window()->isActiveWindow())
        return handle(event);
    return QWidget::eventFilter(watched, event);
}

bool ViewerGestures::handle(QEvent* event) {
    if (!window()->windowHandle() || !window()->isVisible())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() != Qt::LeftButton)
            return false;
        // Qt sends a double click in place of the second press, so it is passed on as a press with
        // a count of 2.
        return mouseDown(mouse, mouse.position(), event->type() == QEvent::MouseButtonDblClick ? 2 : 1);
    }
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        // A release is consumed only when it ends a pan; others go on to the widgets.
        if (mouse.button() != Qt::LeftButton || !drag_)
            return false;
        drag_.reset();
        // Without Space the zoomed view's own open hand shows again.
        setHand(space_ ? Hand::open : Hand::none);
        return true;
    }
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        ZoomScrollView* live = liveScroll();
        if (!mouse.buttons().testFlag(Qt::LeftButton) || !drag_ || !live)
            return false;
        // The pan is worked out from the origin at the press and the whole travel since, not from
        // step to step, so rounding can't add up over a long drag.
        const QPointF travel = mouse.position() - drag_->start;
        live->pan(drag_->origin, QSizeF(travel.x(), travel.y()));
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return spaceKey(static_cast<const QKeyEvent&>(*event));
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(*event);
        return scroll(wheel, wheel.position());
    }
    case QEvent::NativeGesture: {
        const auto& gesture = static_cast<const QNativeGestureEvent&>(*event);
        return nativeGesture(gesture, gesture.position());
    }
    default:
        return false;
    }
}

bool ViewerGestures::nativeGesture(const QNativeGestureEvent& event, QPointF loc) {
    switch (event.gestureType()) {
    case Qt::ZoomNativeGesture:
        if (!inside(loc))
            return false;
        // The gesture's value is a change relative to the current size: 0.05 gives a factor of
        // 1.05. Over the area the gesture is consumed even when zooming isn't allowed.
        if (zoomAllowed())
            zoom(1 + event.value(), loc);
        return true;
    case Qt::SmartZoomNativeGesture:
        if (!inside(loc))
            return false;
        if (!zoomAllowed())
            return true;
        // With an anchor still pending the view is not toggled. A set zoom without a usable view
        // leaves the gesture consumed but without effect.
        if (ZoomScrollView* live = liveScroll(); live && !store_.zoomAnchor())
            toggleHundred(*live, loc);
        else if (!store_.zoom())
            store_.setZoom(1.0);
        return true;
    default:
        return false;
    }
}

void ViewerGestures::toggleHundred(ZoomScrollView& scroll, QPointF loc) {
    // A magnification of 0.995 still counts as 100 %, and the toggle then goes back to fit.
    if (std::abs(scroll.magnification() - 1) <= 0.01) {
        if (scroll.onFit)
            scroll.onFit();
        return;
    }
    // Never goes below the fit: with a fit magnification of 1.6 and a maximum of 8 the view is set
    // to 1.6, not 1.
    scroll.set(std::min(std::max(scroll.fitMagnification(), 1.0), scroll.maxZoom()), loc);
}

bool ViewerGestures::mouseDown(const QMouseEvent&, QPointF loc, int clicks) {
    // Picking comes before panning and works on the fitted picture too, as photoPoint() covers
    // both. Holding Space suspends it so that the picture can be panned, and a press off the photo
    // falls through to the pan checks.
    if (store_.eyedropper() && !store_.cropMode() && !store_.dustMode() && !space_) {
        if (const std::optional<QPointF> point = photoPoint(loc)) {
            store_.pickNeutral(point->x(), point->y());
            return true;
        }
    }
    ZoomScrollView* live = liveScroll();
    if (!live || !overPhoto(loc))
        return false;
    // Without Space the view itself must allow drag panning, otherwise the press goes on to the
    // widgets. With Space a double click doesn't toggle the zoom but starts another pan.
    if (!space_) {
        if (!live->dragPans())
            return false;
        if (clicks == 2) {
            toggleHundred(*live, loc);
            return true;
        }
    }
    drag_ = Drag{loc, live->origin()};
    setHand(Hand::closed);
    return true;
}

bool ViewerGestures::spaceKey(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Space)
        return false;
    if (event.type() == QEvent::KeyRelease) {
        // Only the release of a Space taken here is consumed, so a widget that got the press gets
        // its release as well.
        if (!space_)
            return false;
        // The window system repeats a held key as release and press pairs.
        if (event.isAutoRepeat())
            return true;
        space_ = false;
        if (!drag_)
            setHand(Hand::none);
        return true;
    }
    // Repeated presses of a held Space are swallowed before the checks below, so the pointer may
    // leave the photo meanwhile.
    if (space_)
        return true;
    if (!window()->windowHandle() || !liveScroll())
        return false;
    // Shift is not in the mask, so Shift with Space pans as well.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (typingInto(QApplication::focusWidget()) || liveViewWanted())
        return false;
    // A key event carries no pointer position, so the cursor is asked for.
    if (!overPhoto(pointerInWindow()))
        return false;
    space_ = true;
    if (!drag_)
        setHand(Hand::open);
    return true;
}

// For a scroll with phases the choice is made once at its begin and kept in scrollZooms_, so
// moving the pointer off the area or pressing Alt midway doesn't split one gesture between zooming
// and scrolling. Wheels without phases are judged event by event.
bool ViewerGestures::scroll(const QWheelEvent& event, QPointF loc) {
    const bool option = event.modifiers().testFlag(Qt::AltModifier);
    switch (event.phase()) {
    case Qt::ScrollMomentum:
        // The momentum after a zoom is swallowed without zooming further; after a plain scroll it
        // goes on to the widgets.
        return scrollZooms_;
    case Qt::ScrollBegin:
        if (option || !inside(loc)) {
            scrollZooms_ = false;
            return false;
        }
        scrollZooms_ = zoomAllowed();
        if (!scrollZooms_)
            return false;
        break;
    case Qt::ScrollUpdate:
    case Qt::ScrollEnd:
        if (!scrollZooms_)
            return false;
        break;
    case Qt::NoScrollPhase:
        if (option || !inside(loc) || !zoomAllowed())
            return false;
        break;
    }
    // A mostly sideways movement yields no factor but is still consumed.
    if (const std::optional<double> factor = zoomFactor(event))
        zoom(*factor, loc);
    return true;
}

std::optional<double> ViewerGestures::zoomFactor(const QWheelEvent& event) {
    const WheelDelta::Delta delta = WheelDelta::of(event);
    // The vertical part must be strictly larger, so an event without movement gives no factor
    // either.
    if (!(std::abs(delta.delta.y()) > std::abs(delta.delta.x())))
        return std::nullopt;
    // Undoes the system's inverted scrolling, so the physical direction decides between in and
    // out.
    const double dy = event.inverted() ? -delta.delta.y() : delta.delta.y();
    // Exponential, so equal movements up and down cancel out within the clamp. A precise delta of
    // 100 gives about 1.49; one wheel step gives 1.2, and four at once give 2.07, cut to 2.
    const double factor = delta.precise ? std::exp(0.004 * dy) : std::pow(1.2, dy);
    return std::clamp(factor, 0.5, 2.0);
}

void ViewerGestures::zoom(double factor, QPointF windowPoint) {
    ZoomScrollView* live = liveScroll();
    // A pending anchor takes precedence over the view, so further events add to the anchor until
    // it is gone. With a zoom set but neither view nor anchor, the event is dropped.
    if (live && !store_.zoomAnchor())
        live->zoom(factor, windowPoint);
    else if (!store_.zoom() || store_.zoomAnchor())
        zoomFromFit(factor, windowPoint);
}

void ViewerGestures::zoomFromFit(double factor, QPointF windowPoint) {
    const QImage& picture = store_.after();
    if (picture.isNull())
        return;
    if (const std::optional<ZoomAnchor> anchor = store_.zoomAnchor()) {
        // Factors multiply while the anchor is pending: 1.2 twice makes 1.44. Falling to 1 or
        // below goes back to fit. The anchor's points stay those of the first event.
        const double combined = factor * anchor->factor;
        if (combined <= 1)
            store_.setZoom(std::nullopt);
        else
            store_.setZoomAnchor(ZoomAnchor{combined, anchor->image, anchor->view});
        return;
    }
    // The fitted picture can't be zoomed out further.
    if (factor <= 1)
        return;
    const std::optional<std::pair<QRectF, QPointF>> fitted = fittedPhoto(picture.size(), windowPoint);
    if (!fitted)
        return;
    const auto& [r, q] = *fitted;
    // A pointer in the margin beside the picture takes the nearest edge as its point.
    const QPointF image(std::clamp((q.x() - r.x()) / r.width(), 0.0, 1.0),
                        std::clamp((q.y() - r.y()) / r.height(), 0.0, 1.0));
    const QSizeF zoomed = r.size() * factor;
    // The part of the picture in sight after the zoom, in fractions of it, with the point under
    // the pointer staying put. For a picture of 1000 × 500 at 18, 18 in a widget of 1036 × 536,
    // the pointer in the centre and factor 2, it starts at 0.241, 0.232 and spans 0.518 × 0.536.
    const QRectF visible = QRectF(image.x() - q.x() / zoomed.width(), image.y() - q.y() / zoomed.height(),
                                  width() / zoomed.width(), height() / zoomed.height())
                               .intersected(QRectF(0, 0, 1, 1));
    const ZoomAnchor anchor{factor, image, QPointF(q.x() / width(), q.y() / height())};
    // The last argument is the longer fitted side in device pixels: 1000 at a scale of 2 gives
    // 2000.
    store_.zoomFromFit(anchor, visible, std::max(r.width(), r.height()) * backingScale());
}

std::optional<std::pair<QRectF, QPointF>> ViewerGestures::fittedPhoto(QSize image, QPointF windowPoint) const {
    const QRectF bounds = rect();
    const QPointF q = mapFrom(window(), windowPoint);
    if (image.isEmpty())
        return std::nullopt;
    const double w = image.width();
    const double h = image.height();
    // A widget narrower or lower than both margins makes the scale negative; the check on the
    // rectangle below then returns nothing.
    const double s = std::min((bounds.width() - 2 * fitMargin) / w, (bounds.height() - 2 * fitMargin) / h);
    const QRectF r((bounds.width() - w * s) / 2, (bounds.height() - h * s) / 2, w * s, h * s);
    if (r.width() <= 0 || r.height() <= 0 || bounds.isEmpty())
        return std::nullopt;
    return std::pair{r, q};
}

// Gives the point as fractions from 0 to 1 of the picture, whether zoomed or fitted, and nothing
// outside it.
std::optional<QPointF> ViewerGestures::photoPoint(QPointF windowPoint) const {
    if (ZoomScrollView* live = liveScroll()) {
        const QSizeF size = live->documentSize();
        if (!overPhoto(windowPoint) || size.width() <= 0 || size.height() <= 0)
            return std::nullopt;
        const QPointF document = live->documentPoint(windowPoint);
        const QPointF unit(document.x() / size.width(), document.y() / size.height());
        if (unit.x() < 0 || unit.x() > 1 || unit.y() < 0 || unit.y() > 1)
            return std::nullopt;
        return unit;
    }
    // A zoom without a usable view has no known geometry, so no point is given.
    if (store_.zoom() || store_.after().isNull())
        return std::nullopt;
    const auto fitted = fittedPhoto(store_.after().size(), windowPoint);
    if (!fitted)
        return std::nullopt;
    const auto& [r, q] = *fitted;
    if (!r.contains(q))
        return std::nullopt;
    return QPointF((q.x() - r.x()) / r.width(), (q.y() - r.y()) / r.height());
}

// Tests the widget under the point, not the picture: free space inside the zoomed view counts,
// while its scroll bars and controls lying over it from elsewhere keep their clicks.
bool ViewerGestures::overPhoto(QPointF windowPoint) const {
    ZoomScrollView* live = liveScroll();
    if (!live)
        return false;
    QWidget* hit = window()->childAt(windowPoint.toPoint());
    if (!hit || qobject_cast<QScrollBar*>(hit))
        return false;
    return hit == live || live->isAncestorOf(hit);
}

bool ViewerGestures::zoomAllowed() const {
    if (store_.after().isNull() || store_.cropMode())
        return false;
    const std::shared_ptr<Frame> frame = store_.frame();
    return !frame || !frame->unreadable();
}

ZoomScrollView* ViewerGestures::liveScroll() const {
    // live() is not tied to a window, so a view belonging to another window is turned away here.
    ZoomScrollView* live = ZoomScrollView::live();
    if (!live || live->window() != window() || !store_.zoom())
        return nullptr;
    return live;
}

bool ViewerGestures::inside(QPointF windowPoint) const {
    return QRectF(rect()).contains(mapFrom(window(), windowPoint));
}

double ViewerGestures::backingScale() const {
    const QWindow* handle = window()->windowHandle();
    // Before there is a native window a scale of 2 is assumed.
    return handle ? handle->devicePixelRatio() : 2.0;
}

QPointF ViewerGestures::pointerInWindow() const { return window()->mapFromGlobal(QPointF(QCursor::pos())); }

void ViewerGestures::setHand(Hand hand) {
    // Qt stacks override cursors. Setting one only when coming from none, changing it between open
    // and closed, and restoring it once keeps at most one entry of ours on the stack; without this
    // early return a repeated none would restore a cursor set elsewhere.
    if (hand == hand_)
        return;
    if (hand == Hand::none) {
        QGuiApplication::restoreOverrideCursor();
    } else {
        const QCursor shape(hand == Hand::open ? Qt::OpenHandCursor : Qt::ClosedHandCursor);
        if (hand_ == Hand::none)
            QGuiApplication::setOverrideCursor(shape);
        else
            QGuiApplication::changeOverrideCursor(shape);
    }
    hand_ = hand;
}
