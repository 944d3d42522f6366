/*
 * Paints a symbol above a caption and holds a mouse click's modifier keys while its handlers run.
 * sizeHint() and paintEvent() add up the same constants and font metrics, so a change to one needs
 * the same change in the other.
 */
#include "app/widgets/ToolButton.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

namespace {

constexpr int toolSymbolSize = 16;
constexpr int symbolFrame = 21;
constexpr int between = 4;
constexpr int padding = 7;

}  // namespace

ToolButton::ToolButton(const QString& title, const QString& symbol, bool active, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), active_(active) {
    setText(title);
    setFont(Theme::font(11, QFont::Medium));
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolButton::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    update();
}

void ToolButton::setOpacity(qreal opacity) {
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

QSize ToolButton::sizeHint() const {
    const QFontMetrics m(font());
    const int width = std::max(minimumWidth, m.horizontalAdvance(text()));
    return {width, padding + symbolFrame + between + m.height() + padding};
}

void ToolButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base class emits clicked() from within its release handler, so the modifiers must be
    // stored before that call. They are cleared after it, so that a later click from the keyboard
    // or from code reports none.
    clickModifiers_ = event->modifiers();
    QAbstractButton::mouseReleaseEvent(event);
    clickModifiers_ = {};
}

void ToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    if (active_) {
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(ground, Theme::accent());
    }
    const QColor ink = active_ ? Theme::accentText() : Theme::text();
    const QFontMetrics m(font());
    // Centres the block in a button taller than its hint; at the hinted height this is just the
    // padding of 7.
    const int top = (height() - sizeHint().height()) / 2 + padding;
    const QRect symbolRect((width() - toolSymbolSize) / 2, top + (symbolFrame - toolSymbolSize) / 2, toolSymbolSize, toolSymbolSize);
    p.drawPixmap(symbolRect, Symbols::pixmap(symbol_, toolSymbolSize, ink, devicePixelRatioF()));
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRect(0, top + symbolFrame + between, width(), m.height()), Qt::AlignHCenter | Qt::AlignVCenter, text());
}
