// The adjustment panels that the inspector's Adjust tab puts into its
// sections, by section key.
#pragma once

#include <QString>
#include <memory>

class Frame;
class QWidget;
class RollStore;

namespace Panels {

// The panel of the section "levels", "curves", "hsl", "grading", "lens" or
// "effects" for the frame, as it starts (RGB, RGB, Saturation, Shadows);
// null for any other key.
QWidget* adjustPanel(RollStore& store, const std::shared_ptr<Frame>& frame, const QString& key);

}  // namespace Panels
