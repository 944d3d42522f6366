// Where a window's keyboard input goes: to a sheet over it, or to a control
// that takes text. The window's own keys and the lessons' keys both give way
// to either.
#pragma once

class QWidget;

namespace WindowFocus {

// A window-modal (or application-modal) dialog is open over `window`.
bool sheetAttached(const QWidget& window);
// The window's focus widget takes text input.
bool textHasFocus(const QWidget& window);

}  // namespace WindowFocus
