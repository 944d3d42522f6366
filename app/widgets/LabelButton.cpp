/*
 * Draws a colour label's circle and the ring that marks it as carried. setCarried sets the ring,
 * the checked state and the repaint together; a click changes none of them, as nextCheckState is
 * empty.
 */
#include "app/widgets/LabelButton.h"

#include <QPainter>

#include "app/widgets/Thumb.h"

LabelButton::LabelButton(ColorLabel label, QWidget* parent) : QAbstractButton(parent), label_(label) {
    setCheckable(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(Thumb::labelAccessibleName(label));
    setFixedSize(sizeHint());
}

void LabelButton::setCarried(bool carried) {
    carried_ = carried;
    setChecked(carried);
    update();
}

QSize LabelButton::sizeHint() const {
    // The ring lies over the circle's outline, half of it outside.
    return {circle + ring, circle + ring};
}

void LabelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 11 px circle sits 1 px inside the 13 px widget. The 2 px pen is centred on its outline,
    // so the ring reaches the widget's edge without being cut off.
    const QRectF face(ring / 2.0, ring / 2.0, circle, circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorLabelColor(label_));
    painter.drawEllipse(face);
    if (carried_) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, ring));
        painter.drawEllipse(face);
    }
}
