/*
 * Maps between points of a disc and a hue with a saturation, paints the disc and lets the mouse
 * edit the two bindings. A mouse position goes through tintAt into the bindings, and the repaint
 * reads them back through markerAt, so the marker shows what the bindings hold, not where the
 * pointer is. The two mappings share centre, radius and angle direction and must change together.
 */
#include "app/panels/ColorWheel.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/widgets/Theme.h"

namespace {

double radiusOf(QSizeF size) {
    return std::min(size.width(), size.height()) / 2;
}

QPointF centreOf(QSizeF size) {
    return {size.width() / 2, size.height() / 2};
}

}  // namespace

ColorWheel::ColorWheel(Panels::Binding<float> hue, Panels::Binding<float> saturation, QWidget* parent)
    : QWidget(parent), hue_(std::move(hue)), saturation_(std::move(saturation)) {
    setToolTip(
        QStringLiteral("Drag toward a color to tint these tones; farther from the center is stronger. Double-click "
                       "to remove the tint."));
}

ColorWheel::Tint ColorWheel::tintAt(QPointF point, QSizeF size) {
    const QPointF c = centreOf(size);
    const double r = radiusOf(size);
    const double dx = point.x() - c.x();
    // Widget y grows downward, so the difference is turned round to make angles grow
    // counter-clockwise.
    const double dy = c.y() - point.y();
    // atan2 gives -180 to 180, and adding 360 before the remainder makes the angle positive:
    // straight below the centre -90 becomes 270, while 90 becomes 450 and then 90 again.
    const double hue = std::fmod(std::atan2(dy, dx) * 180 / std::numbers::pi + 360, 360);
    // Points beyond the rim are capped at 100; a wheel without area has radius 0 and would
    // otherwise divide by it.
    const double saturation = r > 0 ? std::min(1.0, std::hypot(dx, dy) / r) * 100 : 0;
    return {static_cast<float>(hue), static_cast<float>(saturation)};
}

QPointF ColorWheel::markerAt(float hue, float saturation, QSizeF size) {
    const QPointF c = centreOf(size);
    const double theta = double(hue) * std::numbers::pi / 180;
    // In a wheel of 100 by 100, hue 90 and saturation 50 give a distance of 25 and the marker at
    // (50, 25), above the centre.
    const double d = radiusOf(size) * double(saturation) / 100;
    return {c.x() + std::cos(theta) * d, c.y() - std::sin(theta) * d};
}

QPointF ColorWheel::marker() const {
    return markerAt(hue_.read(), saturation_.read(), size());
}

bool ColorWheel::insideDisc(QPointF point) const {
    const QPointF c = centreOf(size());
    return std::hypot(point.x() - c.x(), point.y() - c.y()) <= radiusOf(size());
}

void ColorWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = centreOf(size());
    const double r = radiusOf(size());
    const QRectF disc(c.x() - r, c.y() - r, 2 * r, 2 * r);

    // Qt's conical gradient runs counter-clockwise from the right, so the
    // stop at t carries the hue t itself: the colour at the angle a
    // counter-clockwise from the right is then the hue a.
    QConicalGradient hues(c, 0);
    // Thirteen stops lie 30° apart; the last repeats hue 0 so that the colours meet where the
    // circle closes.
    for (int i = 0; i <= 12; ++i) {
        const double t = i / 12.0;
        hues.setColorAt(t, QColor::fromHsvF(static_cast<float>(t < 1 ? t : 0), 0.75F, 0.85F));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(hues);
    painter.drawEllipse(disc);

    // Gray is opaque at the centre and gone at the rim, so the colour strengthens outward as the
    // saturation does.
    QRadialGradient fade(c, r);
    fade.setColorAt(0, QColor::fromRgbF(0.5F, 0.5F, 0.5F, 1));
    fade.setColorAt(1, QColor::fromRgbF(0.5F, 0.5F, 0.5F, 0));
    painter.setBrush(fade);
    painter.drawEllipse(disc);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::stroke(), 1));
    // Half a pixel inward keeps the 1 px outline within the disc.
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));

    // The marker, over a faint shadow.
    const QPointF at = marker();
    const QRectF ring(at.x() - 6, at.y() - 6, 12, 12);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.33F), 3));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(ring);
}

void ColorWheel::follow(QPointF point) {
    const Tint tint = tintAt(point, size());
    hue_.write(tint.hue);
    saturation_.write(tint.saturation);
    update();
}

void ColorWheel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !insideDisc(event->position())) {
        event->ignore();
        return;
    }
    dragging_ = true;
    follow(event->position());
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event) {
    // The position is not tested against the disc here, which lets a running drag continue outside
    // it.
    if (dragging_)
        follow(event->position());
}

void ColorWheel::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton)
        dragging_ = false;
}

void ColorWheel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !insideDisc(event->position())) {
        event->ignore();
        return;
    }
    // Qt delivers the first click of the pair as an ordinary press, so follow has already run by
    // now. dragging_ stays false, so moving with the second press held writes nothing.
    saturation_.write(0);
    update();
}
