// The lower part of the Heal tab: the frame's heals and clones and the
// specks Find Likely Dust marked, under a header that counts both and offers
// Clear All. A spot's row selects it (and goes to it when zoomed), shows or
// hides it and, from its options menu, turns a heal into a clone or back or
// removes it; a mark's row goes to it when zoomed, heals it or unmarks it.
// At most 200 mark rows are listed; a note counts the rest. Every action is
// one store operation.
#pragma once

#include <QWidget>
#include <memory>

#include "app/inspector/SpotDelegate.h"

class Frame;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class RollStore;
class SpotListModel;

class SpotList : public QWidget {
    Q_OBJECT

  public:
    SpotList(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QPushButton* clearAllButton() const { return clearAll_; }
    QLabel* emptyNote() const { return empty_; }
    QLabel* moreNote() const { return more_; }
    QListView* view() const { return view_; }
    SpotListModel* model() const { return model_; }

    // The options menu of the spot at `index`: "Change to Clone" (or "Change
    // to Heal"), a divider, "Remove". The caller owns it.
    QMenu* optionsMenu(int index);
    // What a click on a part of the row at `row` does.
    void rowClicked(int row, SpotDelegate::Part part);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sync();
    void fitHeight();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    QLabel* title_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* view_ = nullptr;
    SpotListModel* model_ = nullptr;
    QLabel* more_ = nullptr;
};
