// The colour grading panel: one tone range at a time (Shadows when made) is
// tinted on the colour wheel and its Hue, Saturation and Luminance rows;
// Blending and Balance shape the grading as a whole. The chosen range is
// view state only: choosing another writes nothing.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "app/panels/SettingBinding.h"

class ColorWheel;
class Frame;
class RollStore;
class Segmented;
class SettingRow;

class GradingPanel : public QWidget {
    Q_OBJECT

  public:
    enum Range { shadows = 0, midtones = 1, highlights = 2, global = 3 };

    GradingPanel(RollStore& store, std::shared_ptr<Frame> frame, int range = shadows, QWidget* parent = nullptr);

    int range() const { return range_; }
    // Shows another tone range's wheel; writes nothing. Values other than
    // the four ranges are ignored.
    void setRange(int range);

    // One field of the chosen range's wheel: a write replaces the whole
    // wheel with that field changed.
    Panels::Binding<float> hue() const;
    Panels::Binding<float> saturation() const;
    Panels::Binding<float> luminance() const;

    Segmented* rangeChoice() const { return rangeChoice_; }
    ColorWheel* wheel() const { return wheel_; }
    // "Hue", "Saturation", "Luminance", "Blending", "Balance".
    const std::array<SettingRow*, 5>& rows() const { return rows_; }

  private:
    Panels::Binding<CorvelCore::Wheel> edited() const;
    Panels::Binding<float> field(float CorvelCore::Wheel::* member) const;
    void sync();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    int range_ = shadows;
    Segmented* rangeChoice_ = nullptr;
    ColorWheel* wheel_ = nullptr;
    std::array<SettingRow*, 5> rows_{};
};
