// The Curves panel: the RGB curve that shapes all channels together and one
// curve each for red, green and blue, edited in the curve editor over the
// histogram of the frame as rendered, and a menu of starting curves for the
// RGB curve. The menu's title names the preset the RGB curve matches, or
// "Custom". The chosen channel is the panel's own view state.
#pragma once

#include <QColor>
#include <QWidget>
#include <memory>

#include "app/panels/Channel.h"
#include "app/panels/CurvePreset.h"
#include "app/panels/SettingBinding.h"

class CurveEditor;
class Frame;
class QLabel;
class QToolButton;
class RollStore;
class Segmented;

class CurvesPanel : public QWidget {
    Q_OBJECT

  public:
    // The editor's height.
    static constexpr int editorHeight = 210;

    CurvesPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    Channel channel() const { return channel_; }
    // Shows another channel's curve; writes nothing.
    void setChannel(Channel channel);

    // The chosen channel's curve.
    Panels::Binding<std::vector<CorvelCore::Point>> points() const;
    // The menu's title for the frame's RGB curve: the matching preset's
    // name, else "Custom".
    QString presetTitle() const;
    // Shows RGB and sets the RGB curve to the preset's points as an undo
    // step of its own named "Curve: " and the preset's name; the colour
    // curves stay.
    void choosePreset(const CurvePreset& preset);

    // The colour of a channel's curve and points.
    static QColor channelColor(Channel channel);

    QToolButton* presetMenu() const { return presetMenu_; }
    Segmented* channelChoice() const { return channelChoice_; }
    CurveEditor* editor() const { return editor_; }

  private:
    void sync();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    Channel channel_ = Channel::rgb;
    QToolButton* presetMenu_ = nullptr;
    Segmented* channelChoice_ = nullptr;
    CurveEditor* editor_ = nullptr;
};
