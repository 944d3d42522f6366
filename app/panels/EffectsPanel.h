// The finishing effects of a frame: the creative vignette of the cropped
// picture and film grain. The vignette's Highlights row works only while the
// vignette darkens (a negative Amount); otherwise it is disabled and faded,
// and its stored value is kept.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

class Frame;
class QLabel;
class RollStore;
class SettingRow;

class EffectsPanel : public QWidget {
    Q_OBJECT

  public:
    EffectsPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    // Vignette Amount, Midpoint, Roundness, Feather, Highlights, then grain
    // Amount, Size, Roughness.
    const std::array<SettingRow*, 8>& rows() const { return rows_; }
    SettingRow* vignetteHighlights() const { return rows_[4]; }

    // A group heading: the title in 11-point medium secondary text.
    static QLabel* heading(const QString& title, QWidget* parent = nullptr);

  private:
    void sync();

    std::shared_ptr<Frame> frame_;
    std::array<SettingRow*, 8> rows_{};
};
