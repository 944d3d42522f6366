// Pictures of the application's windows as drawn on screen, for developer
// runs: the window, a sheet attached to it (with the window dimmed behind
// it) and the popups open over it, written as a PNG.
//
// The picture is the window's own image in device pixels (a 1440 × 900
// window on a screen of device pixel ratio 2 gives 2880 × 1800 pixels).
// When a sheet is shown over it — a window-modal dialog whose parent is in
// the window — the window is dimmed by black at a quarter opacity and the
// sheet drawn undimmed at its place; the shown popups follow, in the order
// of the application's list of top-level windows, each at its place and cut
// at the window's edges. A popup alone never dims the picture.
//
// The file is written whole or not at all (a temporary file renamed over
// the target); no folder is made for it.
#pragma once

class QString;
class QWidget;

namespace Screenshot {

// The main window, preferred when a picture of "the key window" is asked
// for; registered once at start (null clears it).
void setMainWindow(QWidget* window);

// Writes the picture of `window` to `path`, replacing a file of that name.
// False when nothing was written (no picture, or the write failed).
bool save(QWidget* window, const QString& path);

// Writes the picture of the main window when it is shown, else of the
// first shown ordinary window; false when there is none or the write failed.
bool saveKeyWindow(const QString& path);

// The window `saveKeyWindow` pictures: the registered main window when it
// is shown, else the first shown top-level window that is neither a sheet,
// a popup nor a tool tip; null when there is none.
QWidget* keyWindow();

}  // namespace Screenshot
