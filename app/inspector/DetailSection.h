// The Detail section: the frame's output sharpening — its amount, the
// radius of the sharpened edges and how far masking keeps it to edges — and
// a note on judging it. Each row changes one field of the frame's
// sharpening through the store's settings update.
#pragma once

#include <array>
#include <memory>

#include "app/widgets/PanelSection.h"

class Frame;
class RollStore;
class SettingRow;

class DetailSection : public PanelSection {
    Q_OBJECT

  public:
    DetailSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* parent = nullptr);

    // Sharpening, Radius, Masking.
    const std::array<SettingRow*, 3>& rows() const { return rows_; }

  private:
    void sync();

    std::shared_ptr<Frame> frame_;
    std::array<SettingRow*, 3> rows_{};
};
