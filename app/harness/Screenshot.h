// Pictures of the application's windows as drawn on screen, for developer
// runs: the window, a sheet attached to it (with the window dimmed behind
// it) and the popups open over it, written as a PNG.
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

}  // namespace Screenshot
