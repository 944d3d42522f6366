// The Color section: how the frame's white balance is found, with the
// eyedropper that picks a neutral gray and a Reset that forgets it; three
// colour-balance sliders that work like enlarger filtration, Saturation, and
// for colour negatives on the current conversion the strength of the
// automatic colour balance. Owns no state: it shows the frame's settings and
// writes through the store's settings update; the eyedropper only arms the
// store's pick mode.
#pragma once

#include <array>
#include <memory>

#include "app/widgets/PanelSection.h"
#include "client/records/Settings.h"

class Frame;
class IconButton;
class QAbstractButton;
class QLabel;
class RollStore;
class SettingRow;

class ColorSection : public PanelSection {
    Q_OBJECT

  public:
    ColorSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* parent = nullptr);

    QLabel* balanceName() const { return name_; }
    QAbstractButton* resetButton() const { return reset_; }
    IconButton* eyedropper() const { return eyedropper_; }
    // Cyan – Red, Magenta – Green, Yellow – Blue, Saturation.
    const std::array<SettingRow*, 4>& rows() const { return rows_; }
    SettingRow* autoColorRow() const { return autoColor_; }

    // Whether the frame has the Auto Color row: a colour negative from
    // process 2 on balanced from the film border.
    static bool hasAutoColor(const CorvelCore::ConversionSettings& settings);
    // Whether the eyedropper can be used: not for black and white, and for
    // slides and positives only from process 3 on.
    static bool eyedropperEnabled(const CorvelCore::ConversionSettings& settings);
    // The help of balance row `row` (0 cyan–red, 1 magenta–green, 2
    // yellow–blue) for the frame's film type.
    static QString balanceHelp(int row, const CorvelCore::ConversionSettings& settings);

    // The value Auto Color shows while the frame has none stored.
    static constexpr float standardAutoColor = 25;

  private:
    void sync();
    void syncEyedropper();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    QLabel* name_ = nullptr;
    QAbstractButton* reset_ = nullptr;
    IconButton* eyedropper_ = nullptr;
    std::array<SettingRow*, 4> rows_{};
    SettingRow* autoColor_ = nullptr;
};
