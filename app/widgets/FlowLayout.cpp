/*
 * Wraps items into rows from their ideal sizes. `arrange` decides the row breaks, and both
 * `sizeThatFits` and `place` go through it, so the height promised by `heightForWidth` matches the
 * rows that `setGeometry` lays out as long as both take off the same margins and use the same
 * spacing.
 */
#include "app/widgets/FlowLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

FlowLayout::FlowLayout(double spacing, QWidget* parent) : ItemsLayout(parent), spacing_(spacing) {}

std::vector<FlowLayout::Row> FlowLayout::arrange(double width, std::span<const QSizeF> ideals, double spacing) {
    std::vector<Row> rows(1);
    for (std::size_t i = 0; i < ideals.size(); ++i) {
        const double w = ideals[i].width();
        const double h = ideals[i].height();
        // An empty row accepts an item of any width, so an oversized one leaves no blank row
        // before it. With width 100 and spacing 10, widths 40 and 50 make exactly 100 and share a
        // row; a following 30 would reach 140 and wraps.
        if (!rows.back().items.empty() && rows.back().width + spacing + w > width)
            rows.emplace_back();
        // Taken after `emplace_back`, which may reallocate and would leave an earlier reference
        // dangling.
        Row& row = rows.back();
        row.width += row.items.empty() ? w : spacing + w;
        row.height = std::max(row.height, h);
        row.items.push_back(i);
    }
    if (rows.back().items.empty())
        rows.pop_back();
    return rows;
}

QSizeF FlowLayout::sizeThatFits(std::optional<double> width, std::span<const QSizeF> ideals, double spacing) {
    const auto rows = arrange(width.value_or(std::numeric_limits<double>::infinity()), ideals, spacing);
    double widest = 0;
    double height = 0;
    for (const Row& row : rows) {
        widest = std::max(widest, row.width);
        height += row.height;
    }
    // The guard also keeps the unsigned `size() - 1` from wrapping round when there are no rows.
    if (rows.size() > 1)
        height += spacing * double(rows.size() - 1);
    return {width.value_or(widest), height};
}

std::vector<QRectF> FlowLayout::place(const QRectF& bounds, std::span<const QSizeF> ideals, double spacing) {
    std::vector<QRectF> frames(ideals.size());
    double y = bounds.top();
    for (const Row& row : arrange(bounds.width(), ideals, spacing)) {
        double x = bounds.left();
        for (std::size_t i : row.items) {
            frames[i] = QRectF(QPointF(x, y), ideals[i]);
            x += ideals[i].width() + spacing;
        }
        y += row.height + spacing;
    }
    return frames;
}

QSize FlowLayout::sizeHint() const {
    const QSizeF size = sizeThatFits(std::nullopt, idealSizes(shownItems()), spacing_);
    const QMargins m = contentsMargins();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))).grownBy(m);
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest item.
    int widest = 0;
    for (const QSizeF& size : idealSizes(shownItems()))
        widest = std::max(widest, int(std::ceil(size.width())));
    const QMargins m = contentsMargins();
    // Height is left at 0 because it depends on the width, through `heightForWidth`.
    return {widest + m.left() + m.right(), 0};
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const QSizeF size = sizeThatFits(double(width - m.left() - m.right()), idealSizes(shownItems()), spacing_);
    return int(std::ceil(size.height())) + m.top() + m.bottom();
}

void FlowLayout::setGeometry(const QRect& rect) {
    // Must come first: `contentsRect()` is computed from the geometry stored here.
    QLayout::setGeometry(rect);
    const auto items = shownItems();
    const auto frames = place(QRectF(contentsRect()), idealSizes(items), spacing_);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setGeometry(frames[i].toRect());
}
