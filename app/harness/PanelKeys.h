// The panel-key checks, for developer runs: the main window's keys and
// buttons that show and hide the side panels and toggle full screen, tried
// on the running window in the mode it was opened in. One line a check on
// standard output, "PANELSTEST PASS <name>" or "PANELSTEST FAIL <name>",
// and one report line, "PANELSTEST focus after Shift-Tab: <class>".
//
// Keys are made as the keyboard makes them. A delivered key goes to the
// window's QWindow, where the window's own keys see it before any widget and
// the focus widget gets it after them; an asked key only goes to
// `WindowKeys::action`, so F never enters full screen and Space never fires
// the camera. Layout changes go through the layout store one flag at a time,
// as a user's do, and are saved as a user's are.
//
// The checks leave the sidebar hidden and the inspector shown, and the
// keyboard focus cleared; a 200 × 100 dialog sits over the window for half
// a second in between. With a text field to type in the run prints 18
// lines, without one 16.
#pragma once

#include <QList>

#include "app/scripted/RunTask.h"
#include "app/services/AppMode.h"

class LayoutStore;
class QWidget;

namespace PanelKeys {

// The fields one can type in under `root` (itself included), depth first in
// pre-order: shown, enabled and editable line edits, text edits, plain text
// edits, spin boxes and editable combo boxes.
QList<QWidget*> fields(QWidget* root);

// The checks on the window `Screenshot::keyWindow` names; `mode` is the
// mode the window was opened in (only the Space keys and the Space check
// follow it). Without a window the one line "PANELSTEST FAIL no window".
RunTask<> run(RunContext& run, LayoutStore& layout, AppMode mode);

}  // namespace PanelKeys
