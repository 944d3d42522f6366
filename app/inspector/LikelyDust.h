// The likely-dust part of the Heal tab: Find Likely Dust with its status
// line while there are no marks; with marks, their count, what to do with
// them, the cap note when the search stopped at its cap, the offer to search
// again at a moved sensitivity, Clear Marks and the button that heals them
// all. It keeps no state: it shows the store's dust search and calls its
// operations. Searching needs the frame's scan, so the search buttons wait
// until it is open.
#pragma once

#include <QWidget>

class PillButton;
class QLabel;
class QProgressBar;
class QPushButton;
class RollStore;

class LikelyDust : public QWidget {
    Q_OBJECT

  public:
    explicit LikelyDust(RollStore& store, QWidget* parent = nullptr);

    // Without marks.
    QWidget* searchLayout() const { return search_; }
    PillButton* findButton() const { return find_; }
    QProgressBar* spinner() const { return spinner_; }
    QLabel* status() const { return status_; }
    // With marks.
    QWidget* marksLayout() const { return marks_; }
    QLabel* header() const { return header_; }
    QLabel* capNote() const { return capNote_; }
    QWidget* markedAtRow() const { return markedAtRow_; }
    QLabel* markedAtNote() const { return markedAtNote_; }
    QPushButton* findAgainButton() const { return findAgain_; }
    QPushButton* clearButton() const { return clear_; }
    PillButton* healAllButton() const { return healAll_; }

  private:
    void sync();

    RollStore& store_;
    QWidget* search_ = nullptr;
    PillButton* find_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* marks_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* capNote_ = nullptr;
    QWidget* markedAtRow_ = nullptr;
    QLabel* markedAtNote_ = nullptr;
    QPushButton* findAgain_ = nullptr;
    QPushButton* clear_ = nullptr;
    PillButton* healAll_ = nullptr;
};
