/*
 * Turns a left-button drag into one straighten call and draws the line meanwhile. A press stores
 * the start, moves past the threshold create the line, and the release clears both before calling
 * the store. Hiding the layer drops an unfinished drag.
 */
#include "app/viewer/LevelLine.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/document/RollStore.h"
#include "app/widgets/Theme.h"

LevelLine::LevelLine(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("levelLine"));
    setAttribute(Qt::WA_Hover);
}

void LevelLine::setCrosshair(bool on) {
    if (on == crosshair_)
        return;
    crosshair_ = on;
    if (on) {
        setCursor(Qt::CrossCursor);
        ++crosshairsShown_;
    } else {
        unsetCursor();
    }
}

void LevelLine::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = event->position();
    line_.reset();
}

void LevelLine::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const QPointF now = event->position();
    // The threshold counts only until the line exists; after that the pointer may come back close
    // to the start and the line follows it.
    if (!line_ && std::hypot(now.x() - pressed_->x(), now.y() - pressed_->y()) < dragStart)
        return;
    line_ = std::pair{*pressed_, now};
    update();
}

void LevelLine::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    const QPointF start = *pressed_;
    const QPointF end = event->position();
    pressed_.reset();
    // A fast drag may bring no move event before the release, so the distance is measured again
    // here. With the start at (10, 10), an end at (11, 10) is a press and one at (13, 10) a drag.
    if (!line_ && std::hypot(end.x() - start.x(), end.y() - start.y()) < dragStart)
        return;  // a press, not a drag
    line_.reset();
    update();
    store_.straighten(start, end);
}

void LevelLine::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setCrosshair(true);
}

void LevelLine::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setCrosshair(false);
}

void LevelLine::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    setCrosshair(false);
    // With no stored press, a release that arrives later returns early and straightens nothing.
    pressed_.reset();
    line_.reset();
}

void LevelLine::paintEvent(QPaintEvent*) {
    if (!line_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both ends are copied in drawing order: shadow, line, then the end dots on top.
    const auto [from, to] = *line_;
    // The shadow: a wider, soft dark stroke under the line.
    QPen shadow(QColor(0, 0, 0, int(0.6 * 255 * 0.5)), 2 + 2 * 1.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    painter.setPen(shadow);
    painter.drawLine(from, to);
    QPen pen(Theme::accent(), 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawLine(from, to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accent());
    for (const QPointF& end : {from, to})
        painter.drawEllipse(end, 3.5, 3.5);
}
