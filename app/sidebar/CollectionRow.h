// One selectable row that stands for a library view or a smart folder: its
// symbol, its title and, when the store has counted it, its number of
// photos. The row is selected while the grid shows its collection; it then
// lies on the accent colour.
#pragma once

#include <QAbstractButton>
#include <QString>

class QLabel;
class RollStore;

class CollectionRow : public QAbstractButton {
    Q_OBJECT

  public:
    CollectionRow(RollStore& store, QString id, const QString& title, const QString& symbol,
                  QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    bool isSelected() const { return selected_; }
    // The count as shown; empty while the store has none for the row.
    QString countText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    RollStore& store_;
    QString id_;
    QString symbol_;
    bool selected_ = false;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
};
