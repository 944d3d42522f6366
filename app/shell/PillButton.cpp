/*
 * Draws a rounded button with an optional symbol before the title, held by its size policy at what
 * sizeHint returns. sizeHint and paintEvent both count the content as the title plus, with a
 * symbol, fontSize + gap, so a change to one needs the same change in the other.
 */
#include "app/shell/PillButton.h"

#include <QPainter>
#include <QPainterPath>

#include "app/shell/Symbols.h"
#include "app/shell/Theme.h"

namespace {

constexpr int fontSize = 11;
constexpr int gap = 5;
constexpr int sidePadding = 10;
constexpr int endPadding = 5;

}  // namespace

PillButton::PillButton(const QString& title, const std::optional<QString>& systemImage, bool prominent,
                       QWidget* parent)
    : QAbstractButton(parent), systemImage_(systemImage), prominent_(prominent) {
    setText(title);
    setFont(Theme::font(fontSize, QFont::Medium));
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PillButton::sizeHint() const {
    const QFontMetrics m(font());
    int width = m.horizontalAdvance(text());
    // The symbol is a square of fontSize: a title 40 wide gives 40 + 11 + 5 = 56, and 76 with the
    // side padding.
    if (systemImage_)
        width += fontSize + gap;
    return {sidePadding + width + sidePadding, endPadding + m.height() + endPadding};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before the first fill, so a disabled button's ground, symbol and title fade alike.
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(ground, prominent_ ? Theme::accent() : Theme::raised());
    const QColor ink = prominent_ ? Theme::accentText() : Theme::text();
    const QFontMetrics m(font());
    int content = m.horizontalAdvance(text()) + (systemImage_ ? fontSize + gap : 0);
    // At a width of 76, content of 56 starts at 10, the side padding, and the title after a symbol
    // at 26.
    int x = (width() - content) / 2;
    if (systemImage_) {
        const QRect square(x, (height() - fontSize) / 2, fontSize, fontSize);
        p.drawPixmap(square, Symbols::pixmap(*systemImage_, fontSize, ink, devicePixelRatioF()));
        x += fontSize + gap;
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
