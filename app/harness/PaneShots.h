// Pictures of the main window in the mode on screen, for developer runs:
// three window sizes, each with four arrangements of the side panels,
// twelve PNG files in one folder, and one line a picture on standard
// output: "PANESHOT <file> window <width>x<height>".
//
// The run resizes and centres the window and sets the panels through the
// layout store as a user would, waits 1.2 s before each picture so the
// window has settled, and at the end puts the window back at 1440 × 900,
// centred, with both panels shown. A picture that could not be written
// gets no line, only a note on standard error naming its file.
#pragma once

#include <array>

#include <QSize>
#include <QString>

#include "app/scripted/RunTask.h"
#include "app/services/AppMode.h"

class LayoutStore;

namespace PaneShots {

// One arrangement of the side panels.
struct Arrangement {
    const char16_t* name;
    bool showSidebar;
    bool showInspector;
};

// The window's content sizes, in order.
inline constexpr std::array<QSize, 3> sizes{QSize(1200, 800), QSize(1440, 900), QSize(1720, 1040)};
// The arrangements, in order.
inline constexpr std::array<Arrangement, 4> arrangements{
    Arrangement{u"open", true, true},
    Arrangement{u"collapsed", false, false},
    Arrangement{u"sidebar-collapsed", false, true},
    Arrangement{u"right-collapsed", true, false},
};
// Where the window is left.
inline constexpr QSize restoredSize{1440, 900};

// "<mode>-<width>-<arrangement>.png", the mode's name in lower case; the
// width is the table's, whatever size the window took.
QString fileName(AppMode mode, int width, const Arrangement& arrangement);

// The twelve pictures of the window `Screenshot::keyWindow` names into
// `folder` (made when missing); `mode` only names the files. Without a
// window the run ends at once, making and printing nothing.
RunTask<> run(RunContext& run, LayoutStore& layout, AppMode mode, QString folder);

}  // namespace PaneShots
