/*
 * Holds the ordered items of a layout, owns them until they are taken, and measures them for
 * subclasses. A subclass passes the result of shownItems to idealSizes and those sizes to rowSize.
 * Adding or taking an item invalidates the layout, so that sizes are worked out afresh.
 */
#include "app/widgets/ItemsLayout.h"

#include <algorithm>

ItemsLayout::ItemsLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

ItemsLayout::~ItemsLayout() {
    // takeAt gives null once the list is empty, which ends the loop; a taken item belongs to its
    // taker, hence the delete.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ItemsLayout::addItem(QLayoutItem* item) {
    items_ << item;
    invalidate();
}

int ItemsLayout::count() const {
    return int(items_.size());
}

QLayoutItem* ItemsLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* ItemsLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

std::vector<QLayoutItem*> ItemsLayout::shownItems() const {
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            shown.push_back(item);
    return shown;
}

std::vector<QSizeF> ItemsLayout::idealSizes(const std::vector<QLayoutItem*>& items) {
    std::vector<QSizeF> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem* item : items)
        sizes.emplace_back(item->sizeHint());
    return sizes;
}

QSizeF ItemsLayout::rowSize(std::span<const QSizeF> ideals, double gap) {
    double w = 0;
    double h = 0;
    for (const QSizeF& ideal : ideals) {
        w += ideal.width();
        h = std::max(h, ideal.height());
    }
    // Widths 40, 30 and 20 with a gap of 6 give 90 + 12 = 102. The guard matters for an empty
    // span, where the unsigned size minus one would wrap round.
    if (ideals.size() > 1)
        w += gap * double(ideals.size() - 1);
    return {w, h};
}
