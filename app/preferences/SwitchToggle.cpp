/*
 * Paints a checkable button by hand as a track, a knob and a label, while QAbstractButton keeps
 * the checked state and handles the clicks. The size hint and the painting share the same track
 * and gap constants, so a change to one must be matched in the other.
 */
#include "app/preferences/SwitchToggle.h"

#include <QPainter>
#include <QPainterPath>

#include "app/widgets/Theme.h"

SwitchToggle::SwitchToggle(const QString& label, const QColor& tint, int labelPixels, QWidget* parent)
    : QAbstractButton(parent), tint_(tint) {
    setText(label);
    setCheckable(true);
    setFont(Theme::font(labelPixels));
    // Tab reaches the switch, but a click leaves the focus where it was, such as in a text field.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const {
    const QFontMetrics metrics(font());
    return {trackWidth + labelGap + metrics.horizontalAdvance(text()) + 1,
            std::max(trackHeight, metrics.height())};
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on whole pixels: the track runs from x 0.5 to
    // 25.5.
    const QRectF track(0.5, (height() - trackHeight) / 2.0 + 0.5, trackWidth - 1, trackHeight - 1);
    QPainterPath shape;
    shape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    QColor fill = isChecked() ? tint_ : Theme::raised();
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5F);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(Theme::stroke(), 1));
    painter.drawPath(shape);
    // The knob keeps 2 px from the track: with a height of 14 it is 10 wide, starting at x 2.5
    // when off and 13.5 when on.
    const double knob = track.height() - 4;
    const double knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    QColor knobColour = Qt::white;
    if (!isEnabled())
        knobColour.setAlphaF(0.6F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColour);
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));

    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(QRect(trackWidth + labelGap, 0, width() - trackWidth - labelGap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}
