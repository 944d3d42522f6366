/*
 * Paints a one-line button by hand: chevron, title and optional count, set out from the left with
 * equal gaps. sizeHint() and paintEvent() work through the same widths separately, so a change to
 * the spacing or fonts has to be made in both. The open state changes only through setOpen() and
 * affects nothing but the chevron's direction.
 */
#include "app/inspector/DisclosureHeader.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int chevronSize = 9;
constexpr int gap = 6;

}  // namespace

DisclosureHeader::DisclosureHeader(const QString& title, Style style, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style)) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Theme::font(style_.titlePixels, style_.weight));
}

void DisclosureHeader::setOpen(bool open) {
    if (open == open_)
        return;
    open_ = open;
    update();
}

// A new count changes the size hint, so the layout is told as well. setOpen() only repaints,
// because the chevron's room stays the same.
void DisclosureHeader::setCount(const QString& count) {
    count_ = count;
    updateGeometry();
    update();
}

QSize DisclosureHeader::sizeHint() const {
    const QFontMetrics metrics(font());
    // A title 40 px wide gives 9 + 6 + 40 = 55; a count 20 px wide adds 6 + 20 and makes it 81.
    int width = chevronSize + gap + metrics.horizontalAdvance(text());
    if (!count_.isEmpty())
        width += gap + QFontMetrics(Theme::font(11)).horizontalAdvance(count_);
    return {width, std::max(metrics.height(), chevronSize)};
}

void DisclosureHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal middle = height() / 2.0;
    QPixmap chevron = Symbols::pixmap(u"chevron.right", chevronSize, style_.colour, devicePixelRatioF());
    if (open_)
        chevron = chevron.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    // Read after the turn, which swaps width and height: a 5 by 9 pixmap would start at x = 2
    // closed and, as 9 by 5, at x = 0 open.
    const QSizeF shown = chevron.deviceIndependentSize();
    painter.drawPixmap(QPointF((chevronSize - shown.width()) / 2, middle - shown.height() / 2), chevron);

    int x = chevronSize + gap;
    painter.setFont(font());
    painter.setPen(style_.colour);
    const QFontMetrics metrics(font());
    painter.drawText(QRect(x, 0, metrics.horizontalAdvance(text()) + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    if (!count_.isEmpty()) {
        x += metrics.horizontalAdvance(text()) + gap;
        const QFont small = Theme::font(11);
        painter.setFont(small);
        painter.setPen(Theme::secondary());
        painter.drawText(QRect(x, 0, QFontMetrics(small).horizontalAdvance(count_) + 1, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, count_);
    }
}
