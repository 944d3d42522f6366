/*
 * Draws a one-pixel line and turns mouse events on a wider sibling widget into width changes. When
 * the line moves, resizes or is shown, follow() lays the sibling over it again. The sibling's
 * events come back through eventFilter: a press stores the pointer's place, the first real move
 * stores the starting width, later ones write through the binding, and a release or hiding clears
 * both.
 */
#include "app/shell/ResizeHandle.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

ResizeHandle::ResizeHandle(Binding width, Range range, double standard, bool growsRight, QWidget* parent)
    : QWidget(parent), width_(std::move(width)), range_(range), standard_(standard), growsRight_(growsRight) {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    hit_ = new QWidget(parent);
    hit_->setObjectName(u"resizeHitArea"_s);
    hit_->setCursor(Qt::SizeHorCursor);
    hit_->setToolTip(u"Drag to resize the panel; double-click for its standard width."_s);
    hit_->setAttribute(Qt::WA_NoSystemBackground);
    hit_->installEventFilter(this);
    follow();
}

// The hit area is the parent's child, so it would outlive the line if not deleted here; the
// QPointer is null when the parent has already deleted it.
ResizeHandle::~ResizeHandle() {
    delete hit_;
}

double ResizeHandle::dragWidth(double base, double distance, Range range, bool growsRight) {
    // With growsRight false, base 240 and distance -30 propose 270; a range of 200 to 260 makes
    // that 260.
    const double proposed = growsRight ? base + distance : base - distance;
    return std::round(std::min(std::max(proposed, range.lower), range.upper));
}

void ResizeHandle::follow() {
    QWidget* hit = hit_.data();
    if (!hit)
        return;
    hit->setGeometry(x() - (hitWidth - 1) / 2, y(), hitWidth, height());
    hit->setVisible(!isHidden());
    hit->raise();
}

void ResizeHandle::setVisible(bool visible) {
    QWidget::setVisible(visible);
    follow();
    if (!visible) {
        pressX_.reset();
        start_.reset();
    }
}

void ResizeHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::stroke());
}

void ResizeHandle::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    follow();
}

void ResizeHandle::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    follow();
}

void ResizeHandle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    follow();
}

void ResizeHandle::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding an ancestor also sends this event, with isHidden() still false; the hit area then
    // keeps its own shown state and returns with the ancestor.
    if (hit_ && isHidden())
        hit_->hide();
    pressX_.reset();
    start_.reset();
}

bool ResizeHandle::eventFilter(QObject* watched, QEvent* event) {
    if (watched != hit_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        pressX_ = mouse->scenePosition().x();
        start_.reset();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressX_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const double distance = mouse->scenePosition().x() - *pressX_;
        if (!start_) {
            if (std::abs(distance) < 1.0)
                return true;  // not a drag yet
            // Read only now, so a plain click neither reads nor writes the width.
            start_ = width_.get();
        }
        const double width = dragWidth(*start_, distance, range_, growsRight_);
        if (width != width_.get())
            width_.set(width);
        return true;
    }
    case QEvent::MouseButtonRelease:
        pressX_.reset();
        start_.reset();
        return true;
    // The second press of a double-click arrives as this event, so pressX_ stays empty and moves
    // before the release drag nothing.
    case QEvent::MouseButtonDblClick:
        width_.set(standard_);
        return true;
    case QEvent::Paint:
        return true;  // nothing to draw: the line is the handle's look
    default:
        return false;
    }
}
