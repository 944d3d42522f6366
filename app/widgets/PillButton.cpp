/*
 * Draws a rounded button whose optional symbol is a square with the side of the font size.
 * `sizeHint` and `paintEvent` add up the same symbol, gap and title widths, so a change to one
 * must be made in the other.
 */
#include "app/widgets/PillButton.h"

#include <QPainter>
#include <QPainterPath>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

namespace {

constexpr int pillFontSize = 11;
constexpr int gap = 5;
constexpr int sidePadding = 10;
constexpr int endPadding = 5;

}  // namespace

PillButton::PillButton(const QString& title, const std::optional<QString>& systemImage, bool prominent,
                       QWidget* parent)
    : QAbstractButton(parent), systemImage_(systemImage), prominent_(prominent) {
    setText(title);
    setFont(Theme::font(pillFontSize, QFont::Medium));
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A title 60 wide and 14 tall gives 80 by 24; with a symbol the width is 10 + 11 + 5 + 60 + 10 =
// 96.
QSize PillButton::sizeHint() const {
    const QFontMetrics m(font());
    int width = m.horizontalAdvance(text());
    if (systemImage_)
        width += pillFontSize + gap;
    return {sidePadding + width + sidePadding, endPadding + m.height() + endPadding};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it applies to the ground, the symbol and the title alike.
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(ground, prominent_ ? Theme::accent() : Theme::raised());
    const QColor ink = prominent_ ? Theme::accentText() : Theme::text();
    const QFontMetrics m(font());
    int content = m.horizontalAdvance(text()) + (systemImage_ ? pillFontSize + gap : 0);
    // Centres the symbol and the title as one block, so they stay together if the button is given
    // more width than its hint.
    int x = (width() - content) / 2;
    if (systemImage_) {
        const QRect square(x, (height() - pillFontSize) / 2, pillFontSize, pillFontSize);
        p.drawPixmap(square, Symbols::pixmap(*systemImage_, pillFontSize, ink, devicePixelRatioF()));
        x += pillFontSize + gap;
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
