// The body of a tool tab of the inspector (Crop, Heal): its one panel at the
// top, the rest of the height empty.
#pragma once

class QWidget;

namespace Inspector {

// Takes `panel` as the tab's child.
QWidget* toolTab(QWidget* panel, QWidget* parent = nullptr);

}  // namespace Inspector
