// The Film Rolls section's content while rolls are known: the filter field,
// the chips of the filter's type, stock, year and camera, and the list of
// the rolls that pass the filter in the chosen order (flat, or in year
// groups under the date order), with the "<shown> of <total> rolls" line
// while a filter is on and "No rolls match." when it hides every roll.
//
// The rows follow the store's `RollsModel`; the place lines are worked out
// over all rolls whenever the list is rebuilt.
#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/sidebar/RollRow.h"

class FlowLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class RollsModel;
class RollStore;

class RollListView : public QWidget {
    Q_OBJECT

  public:
    RollListView(RollStore& store, RollRow::Requests requests, QWidget* parent = nullptr);
    ~RollListView() override;

    QLineEdit* filterField() const { return field_; }
    QToolButton* clearButton() const { return clear_; }
    // The chips shown, by field: "type", "stock", "year", "camera".
    QWidget* chip(const QString& field) const;
    QWidget* chips() const { return chips_; }
    QLabel* summary() const { return summaryText_; }
    QWidget* summaryLine() const { return summary_; }
    QToolButton* showAll() const { return showAll_; }
    QLabel* noMatch() const { return noMatch_; }
    // The rows and group titles, top to bottom.
    std::vector<RollRow*> rows() const { return rows_; }
    QStringList groupTitles() const;

  private:
    void rebuildChips();
    void rebuildList();
    void refreshOpen();
    QWidget* makeChip(const QString& field, const QString& text);

    RollStore& store_;
    RollRow::Requests requests_;
    RollsModel* model_ = nullptr;
    QLineEdit* field_ = nullptr;
    QToolButton* clear_ = nullptr;
    QWidget* chips_ = nullptr;
    FlowLayout* chipsLayout_ = nullptr;
    QWidget* summary_ = nullptr;
    QLabel* summaryText_ = nullptr;
    QToolButton* showAll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QLabel* noMatch_ = nullptr;
    std::vector<RollRow*> rows_;
    std::vector<QLabel*> groups_;
};
