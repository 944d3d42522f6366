// The Heal tab's brush, shown while no spot is selected: the radius of new
// spots in scan pixels, the feather of clone copies (only with the Clone
// tool) and the opacity of new fixes. The values live in the store while the
// application runs; the store turns them into a spot's fractions.
#pragma once

#include <QWidget>

class QLabel;
class RollStore;
class SliderRow;

class BrushSettings : public QWidget {
    Q_OBJECT

  public:
    explicit BrushSettings(RollStore& store, QWidget* parent = nullptr);

    SliderRow* radiusRow() const { return radius_; }
    SliderRow* featherRow() const { return feather_; }
    SliderRow* opacityRow() const { return opacity_; }
    QLabel* hint() const { return hint_; }

  private:
    void sync();

    RollStore& store_;
    SliderRow* radius_ = nullptr;
    SliderRow* feather_ = nullptr;
    SliderRow* opacity_ = nullptr;
    QLabel* hint_ = nullptr;
};
