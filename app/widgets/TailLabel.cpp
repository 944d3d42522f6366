/*
 * Cuts the text while painting, against the width the label has at that moment, so a resize never
 * alters the stored text.
 */
#include "app/widgets/TailLabel.h"

#include <algorithm>

#include <QPainter>

#include "app/widgets/Labels.h"
#include "app/widgets/Theme.h"

QSize TailLabel::minimumSizeHint() const {
    // With the least width left at 0 a layout may squeeze the label to nothing; at 60, a text 45
    // px wide gives 45.
    return {std::min(sizeHint().width(), leastWidth_), sizeHint().height()};
}

void TailLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

TailLabel* tailLabel(const QString& text, int pixels, const QColor& colour, QWidget* parent, QFont::Weight weight) {
    auto* label = new TailLabel(parent);
    label->setText(text);
    label->setFont(Theme::font(pixels, weight));
    setTextColour(label, colour);
    return label;
}
