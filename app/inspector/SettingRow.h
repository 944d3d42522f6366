// A slider row of the inspector bound to one value of the current frame's
// settings: the user's moves are written through the binding, and `sync`
// shows the stored value again (as it is: a value outside the range is
// shown, never clamped and written back).
#pragma once

#include "app/inspector/InspectorHelpers.h"
#include "app/widgets/SliderRow.h"

class SettingRow : public SliderRow {
    Q_OBJECT

  public:
    SettingRow(Spec spec, Inspector::Binding<float> binding, const QString& help, QWidget* parent = nullptr);

    // Shows the bound value; writes nothing.
    void sync();

  private:
    Inspector::Binding<float> binding_;
};
