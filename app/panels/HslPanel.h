// The HSL panel: for each of eight hue bands a hue shift, a saturation
// change or a luminance change, one of the three properties at a time
// (Saturation when the panel is made). A stored list shorter than eight
// counts the missing bands as 0 and is completed to eight by the first
// write; values beyond the eighth are kept.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

#include "app/panels/SettingBinding.h"

class Frame;
class RollStore;
class QVBoxLayout;
class Segmented;
class SettingRow;

class HslPanel : public QWidget {
    Q_OBJECT

  public:
    enum Mode { hue = 0, saturation = 1, luminance = 2 };
    static constexpr int bandCount = 8;

    // "Red", "Orange", "Yellow", "Green", "Aqua", "Blue", "Purple",
    // "Magenta", and their centre hues in degrees.
    static const std::array<QString, bandCount>& bands();
    static const std::array<float, bandCount>& hues();

    HslPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    int mode() const { return mode_; }
    // Shows another property; writes nothing.
    void setMode(int mode);

    // One band of the current mode's list.
    Panels::Binding<float> band(int index) const;
    // The track's colours of a band in a mode.
    static QList<QColor> gradient(int mode, int index);
    // The tooltip of a band's row in a mode, for the band's name in lower
    // case.
    static QString bandHelp(int mode, const QString& name);

    Segmented* modeChoice() const { return modeChoice_; }
    const std::array<SettingRow*, bandCount>& rows() const { return rows_; }

  private:
    void buildRows();
    void sync();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    int mode_ = saturation;
    Segmented* modeChoice_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    std::array<SettingRow*, bandCount> rows_{};
};
