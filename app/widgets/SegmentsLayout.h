// The row of a segmented control: every segment gets an equal share of the
// row when every label fits that share; otherwise the row's surplus is shared
// out evenly on top of the labels' widths, or, when the row is too narrow for
// the labels, their widths are scaled down in proportion. Segments are
// `spacing` apart and as tall as the row.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QSizeF>

#include "app/widgets/ItemsLayout.h"

class SegmentsLayout : public ItemsLayout {
public:
    explicit SegmentsLayout(double spacing, QWidget* parent = nullptr);

    // The width left to the segments of a row `boundsWidth` wide: the gaps
    // taken off, never below 0.
    static double availableWidth(double boundsWidth, std::size_t count, double spacing);
    // Each segment's width out of the available width, from the segments'
    // ideal widths.
    static std::vector<double> widths(double available, std::span<const double> ideals);
    // The size the row needs: the proposed width, else the ideal widths with
    // the gaps; the tallest segment's height (the proposed height is not
    // used).
    static QSizeF sizeThatFits(std::optional<double> width, std::span<const QSizeF> ideals, double spacing);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    double spacing_;
};
