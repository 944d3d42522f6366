// A wrapping row of items: left to right, a new row when the next item would
// reach past the width (strictly), `spacing` between items and between rows.
// Items keep their ideal sizes and are aligned along their top edges; an item
// wider than the width gets a row of its own. The layout's height follows
// its width (`heightForWidth`).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QSizeF>

#include "app/widgets/ItemsLayout.h"

class FlowLayout : public ItemsLayout {
public:
    // One line of items: their positions in the item list, the sum of their
    // widths with the gaps, the tallest item's height.
    struct Row {
        std::vector<std::size_t> items;
        double width = 0;
        double height = 0;
        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit FlowLayout(double spacing, QWidget* parent = nullptr);

    double flowSpacing() const { return spacing_; }

    // The rows of items of these ideal sizes within a width; no rows without
    // items.
    static std::vector<Row> arrange(double width, std::span<const QSizeF> ideals, double spacing);
    // The size needed: the proposed width (else the widest row) and the rows'
    // heights with the gaps between them; without a width every item is on
    // one row.
    static QSizeF sizeThatFits(std::optional<double> width, std::span<const QSizeF> ideals, double spacing);
    // Every item's frame within the bounds, in item order.
    static std::vector<QRectF> place(const QRectF& bounds, std::span<const QSizeF> ideals, double spacing);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    double spacing_;
};
