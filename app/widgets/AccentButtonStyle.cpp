/*
 * Draws a push button by hand: a rounded ground, then an optional symbol, the title and another
 * optional symbol as one centred group. sizeHint() and paintEvent() add up the group's width
 * separately and must stay in step, or the content no longer fits its padding.
 */
#include "app/widgets/AccentButtonStyle.h"

#include <QPainter>
#include <QPainterPath>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

AccentButtonStyle::AccentButtonStyle(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFont(Theme::font(fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void AccentButtonStyle::setTrailingSymbol(const std::optional<QString>& symbol) {
    trailingSymbol_ = symbol;
    // A symbol changes the wanted width as well as the look, so the layout is told in addition to
    // the repaint.
    updateGeometry();
    update();
}

void AccentButtonStyle::setLeadingSymbol(const std::optional<QString>& symbol) {
    leadingSymbol_ = symbol;
    updateGeometry();
    update();
}

QSize AccentButtonStyle::sizeHint() const {
    const QFontMetrics metrics(font());
    int content = metrics.horizontalAdvance(text());
    if (leadingSymbol_)
        content += fontSize + iconGap;
    if (trailingSymbol_)
        content += iconGap + fontSize;
    // A title 60 px wide with a trailing symbol gives 18 + 60 + 6 + 13 + 18 = 115 px.
    return {horizontalPadding + content + horizontalPadding, verticalPadding + metrics.height() + verticalPadding};
}

void AccentButtonStyle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The saved state confines the pressed opacity to the ground; title and symbols stay fully
    // opaque.
    painter.save();
    if (isEnabled() && isDown())
        painter.setOpacity(pressedOpacity);
    painter.fillPath(ground, isEnabled() ? Theme::accent() : Theme::secondary());
    painter.restore();

    const QColor ink = Theme::accentText();
    const QFontMetrics metrics(font());
    const int titleWidth = metrics.horizontalAdvance(text());
    const int leading = leadingSymbol_ ? fontSize + iconGap : 0;
    const int content = leading + titleWidth + (trailingSymbol_ ? iconGap + fontSize : 0);
    int x = (width() - content) / 2;
    if (leadingSymbol_) {
        const QRect square(x, (height() - fontSize) / 2, fontSize, fontSize);
        painter.drawPixmap(square, Symbols::pixmap(*leadingSymbol_, fontSize, ink, devicePixelRatioF()));
        x += leading;
    }
    painter.setPen(ink);
    painter.setFont(font());
    // drawText() clips to its rectangle, so one spare pixel is left for the last glyph.
    painter.drawText(QRect(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (trailingSymbol_) {
        const QRect square(x + titleWidth + iconGap, (height() - fontSize) / 2, fontSize, fontSize);
        painter.drawPixmap(square, Symbols::pixmap(*trailingSymbol_, fontSize, ink, devicePixelRatioF()));
    }
}
