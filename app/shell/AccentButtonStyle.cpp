/*
 * Draws a filled, rounded push button with its title and an optional symbol behind it, without the
 * platform style. `sizeHint` and `paintEvent` add up the content's width in the same way and must
 * change together, or the content no longer fits the button.
 */
#include "app/shell/AccentButtonStyle.h"

#include <QPainter>
#include <QPainterPath>

#include "app/shell/Symbols.h"
#include "app/shell/Theme.h"

AccentButtonStyle::AccentButtonStyle(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFont(Theme::font(fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void AccentButtonStyle::setTrailingSymbol(const std::optional<QString>& symbol) {
    trailingSymbol_ = symbol;
    // A symbol changes the wanted width, so the layout has to ask again; a repaint alone would
    // keep the old size.
    updateGeometry();
    update();
}

QSize AccentButtonStyle::sizeHint() const {
    const QFontMetrics metrics(font());
    int content = metrics.horizontalAdvance(text());
    if (trailingSymbol_)
        content += iconGap + fontSize;
    return {horizontalPadding + content + horizontalPadding, verticalPadding + metrics.height() + verticalPadding};
}

void AccentButtonStyle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Keeps the pressed opacity to the ground; the title and symbol stay opaque.
    painter.save();
    if (isEnabled() && isDown())
        painter.setOpacity(pressedOpacity);
    painter.fillPath(ground, isEnabled() ? Theme::accent() : Theme::secondary());
    painter.restore();

    const QColor ink = Theme::accentText();
    const QFontMetrics metrics(font());
    const int titleWidth = metrics.horizontalAdvance(text());
    const int content = titleWidth + (trailingSymbol_ ? iconGap + fontSize : 0);
    // Centres title and symbol as one: 80 px of content in a 120 px button starts at 20.
    const int x = (width() - content) / 2;
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (trailingSymbol_) {
        const QRect square(x + titleWidth + iconGap, (height() - fontSize) / 2, fontSize, fontSize);
        painter.drawPixmap(square, Symbols::pixmap(*trailingSymbol_, fontSize, ink, devicePixelRatioF()));
    }
}
