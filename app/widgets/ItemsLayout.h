// The item list that the shell's own layouts share: items in the order they
// were added, no margins, nothing stretched by default. A subclass answers
// the size questions and places the items.
#pragma once

#include <span>
#include <vector>

#include <QLayout>
#include <QSizeF>

class ItemsLayout : public QLayout {
public:
    explicit ItemsLayout(QWidget* parent = nullptr);
    ~ItemsLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }

protected:
    // The ideal size of every item that takes part (hidden widgets do not),
    // with the items themselves, in order.
    std::vector<QLayoutItem*> shownItems() const;
    static std::vector<QSizeF> idealSizes(const std::vector<QLayoutItem*>& items);
    // The ideal sizes side by side with `gap` between them: the widths and
    // gaps summed, the tallest height.
    static QSizeF rowSize(std::span<const QSizeF> ideals, double gap);

private:
    QList<QLayoutItem*> items_;
};
