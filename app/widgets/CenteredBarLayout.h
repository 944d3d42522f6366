// The top bar's arrangement: exactly three children, the leading one at the
// left edge, the trailing one at the right edge and the centre one centred in
// the bar, kept at least `gap` away from both end children. When the gap
// cannot be kept on both sides, the left one wins and the centre child
// overlaps the trailing one. Every child gets its ideal size and is centred
// vertically; with any other number of children nothing is placed.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QRectF>
#include <QSizeF>

#include "app/widgets/ItemsLayout.h"

class CenteredBarLayout : public ItemsLayout {
public:
    explicit CenteredBarLayout(double gap, QWidget* parent = nullptr);

    double gap() const { return gap_; }

    // The size needed for a proposal: the proposed width and height where
    // given, else the children's widths with the gaps between them and the
    // tallest child's height.
    static QSizeF sizeThatFits(std::optional<double> width, std::optional<double> height,
                               std::span<const QSizeF> ideals, double gap);
    // The children's frames within the bounds, in order; none unless there
    // are exactly three children.
    static std::vector<QRectF> place(const QRectF& bounds, std::span<const QSizeF> ideals, double gap);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    double gap_;
};
