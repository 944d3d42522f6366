// The viewer's header bar: with a frame selected the previous and next
// buttons around the roll's title and the frame's details; with an open
// roll and no frame the title and the empty roll's subtitle; with no roll
// "No roll open".
#pragma once

#include <optional>

#include <QWidget>

class QLabel;
class QToolButton;
class RollStore;

class ViewerHeader : public QWidget {
    Q_OBJECT

  public:
    static constexpr int barHeight = 50;

    explicit ViewerHeader(RollStore& store, QWidget* parent = nullptr);

    // The background count of new roll folders under an empty roll.
    void setRollsInside(std::optional<int> count);
    // Reads the store again.
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    RollStore& store_;
    std::optional<int> rollsInside_;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QWidget* titleBlock_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* details_ = nullptr;
    QLabel* noRoll_ = nullptr;
};
