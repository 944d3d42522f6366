// The Film Rolls header's filter-and-sort menu: the film type (inline
// choices), the stock, year and camera (submenus, left out while no roll
// has one), the order of the list (inline choices) and, while a filter is
// on, "Clear Filters". Its lists count all rolls, those the filter hides
// included, and are built afresh each time the menu opens.
#pragma once

#include <QToolButton>

class QMenu;
class RollStore;

class RollFilterMenu : public QToolButton {
    Q_OBJECT

  public:
    explicit RollFilterMenu(RollStore& store, QWidget* parent = nullptr);

    // The menu, rebuilt from the store's rolls as it opens.
    QMenu* filterMenu() const { return menu_; }
    void rebuild();
    // The label's symbol: filled while a type, stock, year or camera is set.
    QString symbol() const { return symbol_; }

  private:
    void refreshLabel();

    RollStore& store_;
    QMenu* menu_ = nullptr;
    QString symbol_;
};
