// The Heal tab's editor of the selected spot, in place of the brush: "Spot
// n" with its kind and Done, then its radius in scan pixels, its feather
// (clones only) and its opacity, each written to that one spot through the
// store's settings update, and a hint on what the photo's handles do.
//
// It is made for one spot index of the frame and shows what the frame's
// settings hold there at every change.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "client/records/Spots.h"

class Frame;
class QLabel;
class QPushButton;
class RollStore;
class SliderRow;

class SpotEditor : public QWidget {
    Q_OBJECT

  public:
    // `index` must name one of the frame's spots.
    SpotEditor(RollStore& store, std::shared_ptr<Frame> frame, int index, QWidget* parent = nullptr);

    int index() const { return index_; }
    QLabel* title() const { return title_; }
    QLabel* kind() const { return kind_; }
    QPushButton* doneButton() const { return done_; }
    SliderRow* radiusRow() const { return radius_; }
    // Hidden for a heal (a filled spot).
    SliderRow* featherRow() const { return feather_; }
    SliderRow* opacityRow() const { return opacity_; }
    QLabel* hint() const { return hint_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sync();
    // Writes a change of this spot through the settings update; an index
    // that no longer names a spot changes nothing.
    void changeSpot(const std::function<void(CorvelCore::Spot&)>& change);
    // The radius in scan pixels as the row shows it.
    float shownRadius() const;

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    int index_;
    QLabel* title_ = nullptr;
    QLabel* kind_ = nullptr;
    QPushButton* done_ = nullptr;
    SliderRow* radius_ = nullptr;
    SliderRow* feather_ = nullptr;
    SliderRow* opacity_ = nullptr;
    QLabel* hint_ = nullptr;
};
