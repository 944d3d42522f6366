/*
 * Arranges three items in a bar: the static functions do the arithmetic on plain sizes, and the
 * layout overrides feed them the shown items and round the resulting frames to whole pixels.
 */
#include "app/widgets/CenteredBarLayout.h"

#include <algorithm>
#include <cmath>

CenteredBarLayout::CenteredBarLayout(double gap, QWidget* parent) : ItemsLayout(parent), gap_(gap) {}

QSizeF CenteredBarLayout::sizeThatFits(std::optional<double> width, std::optional<double> height,
                                       std::span<const QSizeF> ideals, double gap) {
    const QSizeF row = rowSize(ideals, gap);
    return {width.value_or(row.width()), height.value_or(row.height())};
}

std::vector<QRectF> CenteredBarLayout::place(const QRectF& bounds, std::span<const QSizeF> ideals, double gap) {
    if (ideals.size() != 3)
        return {};
    const QSizeF& lead = ideals[0];
    const QSizeF& centre = ideals[1];
    const QSizeF& trail = ideals[2];
    const double midY = bounds.center().y();
    const double left = bounds.left() + lead.width() + gap;
    const double right = bounds.right() - trail.width() - gap;
    const double centred = bounds.center().x() - centre.width() / 2;
    // In a bar from 0 to 400 with ends of 100 and 80 and a gap of 10, left is 110 and right 310. A
    // centre 100 wide sits at its wish, 150. One 240 wide starts at 110 and runs to 350, past the
    // right limit.
    const double x = std::max(left, std::min(centred, right - centre.width()));
    return {
        QRectF(QPointF(bounds.left(), midY - lead.height() / 2), lead),
        QRectF(QPointF(x, midY - centre.height() / 2), centre),
        QRectF(QPointF(bounds.right() - trail.width(), midY - trail.height() / 2), trail),
    };
}

QSize CenteredBarLayout::sizeHint() const {
    const auto ideals = idealSizes(shownItems());
    return sizeThatFits(std::nullopt, std::nullopt, ideals, gap_).toSize();
}

QSize CenteredBarLayout::minimumSize() const {
    // Width 0 lets the window become narrower than the row; the height stays guaranteed.
    return {0, sizeHint().height()};
}

void CenteredBarLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const auto items = shownItems();
    const auto frames = place(QRectF(contentsRect()), idealSizes(items), gap_);
    // Bounded by the frames, not the items: place() returns none unless there are three, so
    // items[i] is always valid.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QRectF& f = frames[i];
        items[i]->setGeometry(QRect(int(std::lround(f.x())), int(std::lround(f.y())), int(std::lround(f.width())),
                                    int(std::lround(f.height()))));
    }
}
