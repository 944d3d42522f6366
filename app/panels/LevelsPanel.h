// The Levels panel: for all channels together (RGB) or for red, green or
// blue alone, the input levels that become black and white, the midtone
// gamma, and the output levels of black and white. The four levels are
// shown and set on a 0 to 255 scale; the gamma as stored. Every value is
// read from the frame's settings at each change of them and written through
// the settings update; the chosen channel is the panel's own view state.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "app/panels/Channel.h"
#include "app/panels/SettingBinding.h"
#include "client/records/Settings.h"

class Frame;
class RollStore;
class Segmented;
class SettingRow;

class LevelsPanel : public QWidget {
    Q_OBJECT

  public:
    using Field = float CorvelCore::Levels::*;

    LevelsPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    Channel channel() const { return channel_; }
    // Shows another channel; writes nothing.
    void setChannel(Channel channel);

    // One value of the chosen channel's levels.
    Panels::Binding<float> binding(Field field) const;
    // The binding on the 0 to 255 scale: reads the value × 255 rounded to
    // the nearest whole number (halves away from zero), writes w ÷ 255.
    static Panels::Binding<float> scaled(Panels::Binding<float> inner);

    Segmented* channelChoice() const { return channelChoice_; }
    // Black, Midtones, White, Output Black, Output White.
    const std::array<SettingRow*, 5>& rows() const { return rows_; }

  private:
    void sync();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    Channel channel_ = Channel::rgb;
    Segmented* channelChoice_ = nullptr;
    std::array<SettingRow*, 5> rows_{};
};
