/*
 * Divides a row's width among segments and places them. `setGeometry` takes the margins and gaps
 * off the row, lets `widths` share out the rest and turns the fractional result into whole pixels.
 * The static functions do the arithmetic on plain numbers, apart from any widget.
 */
#include "app/widgets/SegmentsLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

SegmentsLayout::SegmentsLayout(double spacing, QWidget* parent) : ItemsLayout(parent), spacing_(spacing) {}

// Three segments 2 apart in a row of 100 leave 96. The test on `count` also keeps the unsigned
// `count - 1` from wrapping when there are no segments.
double SegmentsLayout::availableWidth(double boundsWidth, std::size_t count, double spacing) {
    const double gaps = count > 1 ? spacing * double(count - 1) : 0.0;
    return std::max(0.0, boundsWidth - gaps);
}

std::vector<double> SegmentsLayout::widths(double available, std::span<const double> ideals) {
    if (ideals.empty())
        return {};
    const double n = double(ideals.size());
    const double total = std::accumulate(ideals.begin(), ideals.end(), 0.0);
    const double share = available / n;
    std::vector<double> result;
    result.reserve(ideals.size());
    // With 96 available, ideals of 20, 30 and 25 all fit the share and get 32 each. Ideals of 20,
    // 50 and 20 leave a surplus of 6 and become 22, 52 and 22. Ideals of 60, 60 and 72 are halved
    // to 30, 30 and 36.
    if (std::all_of(ideals.begin(), ideals.end(), [share](double w) { return w <= share; }))
        result.assign(ideals.size(), share);
    else if (available >= total)
        for (double w : ideals)
            result.push_back(w + (available - total) / n);
    else
        for (double w : ideals)
            result.push_back(w * available / std::max(total, 1.0));
    return result;
}

QSizeF SegmentsLayout::sizeThatFits(std::optional<double> width, std::span<const QSizeF> ideals, double spacing) {
    const QSizeF row = rowSize(ideals, spacing);
    return {width.value_or(row.width()), row.height()};
}

QSize SegmentsLayout::sizeHint() const {
    const auto ideals = idealSizes(shownItems());
    const QSizeF size = sizeThatFits(std::nullopt, ideals, spacing_);
    // Rounded up, so a fractional ideal size does not cost a label its last pixel.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))).grownBy(contentsMargins());
}

// Only the margins limit the width, so the labels do not keep a panel from narrowing; the height
// is not given up.
QSize SegmentsLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), sizeHint().height()};
}

void SegmentsLayout::setGeometry(const QRect& rect) {
    // Comes first because it stores the rectangle that `contentsRect` reads below.
    QLayout::setGeometry(rect);
    const auto items = shownItems();
    if (items.empty())
        return;
    const QRectF bounds(contentsRect());
    std::vector<double> ideals;
    for (const QSizeF& size : idealSizes(items))
        ideals.push_back(size.width());
    const auto chosen = widths(availableWidth(bounds.width(), items.size(), spacing_), ideals);
    double x = bounds.left();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Rounds both edges from the running position instead of rounding widths, so errors do not
        // add up. Three equal segments in a row of 104 span 0 to 33, 35 to 69 and 71 to 104,
        // ending exactly at the row's edge.
        const int left = int(std::lround(x));
        const int right = int(std::lround(x + chosen[i]));
        items[i]->setGeometry(QRect(left, int(bounds.top()), right - left, int(bounds.height())));
        x += chosen[i] + spacing_;
    }
}
