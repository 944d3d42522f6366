/*
 * Paints a small square whose fill is worked out from the stored colour at each paint, so a new
 * colour needs only storing and a repaint.
 */
#include "app/inspector/BaseSwatch.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/widgets/Theme.h"

namespace {

float unit(float value) {
    return std::clamp(value, 0.0F, 1.0F);
}

}  // namespace

BaseSwatch::BaseSwatch(CorvelCore::Rgb colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFixedSize(edge, edge);
    setToolTip(QStringLiteral("The film base's color, brightened to show its hue."));
    setAccessibleName(QStringLiteral("Film base color"));
}

void BaseSwatch::setColour(CorvelCore::Rgb colour) {
    colour_ = colour;
    update();
}

QColor BaseSwatch::fill() const {
    return QColor::fromRgbF(unit(colour_.r), unit(colour_.g), unit(colour_.b), 1.0F);
}

void BaseSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    // The half-pixel inset keeps the 1-pixel outline inside the widget: with an edge of 18 the
    // path runs from 0.5 to 17.5, and the stroke covers 0 to 18.
    square.addRoundedRect(QRectF(0.5, 0.5, edge - 1.0, edge - 1.0), 3, 3);
    painter.fillPath(square, fill());
    painter.setPen(QPen(Theme::stroke(), 1));
    painter.drawPath(square);
}
