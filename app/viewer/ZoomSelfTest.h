// The developer check of the zoomed viewer: in developer mode, launched
// with "--zoom-self-test", one run per process drives the viewer's gestures
// with events it makes itself (handed straight to the gestures and views,
// never to the window system), switches inspector tabs and zoom through the
// store, waits for the views to follow and writes one line per check,
// "ZOOMTEST PASS <name>" or "ZOOMTEST FAIL <name>", then quits the
// application: with exit code 1 when a check failed, else 0.
//
// The run needs a roll open with a readable frame shown, and runs only on a
// scratch catalogue (`CORVEL_CATALOG_DIR`): it edits the shown frame on its
// way. It keeps the frame's settings and edit flags at the start and puts
// them back at every way out, the settings saved again as they were.
//
// The run is one coroutine on the main thread, resumed by timers: pauses
// sleep, waits poll their condition every 0.05 s, 200 times at most.
#pragma once

#include <functional>

#include <QPointer>
#include <QString>

class RollStore;
class ViewerGestures;

namespace ZoomSelfTest {

struct Hooks {
    // One output line, without its line break.
    std::function<void(const QString&)> write;
    // Ends the application.
    std::function<void()> quit;
};

// Developer mode is on and the process was launched with the option.
bool wanted();
// The catalogue is the developer's scratch folder.
bool scratchCatalogue();
// The launch option, read from the process's arguments.
bool launchedWithOption();

// Starts the process's one run when it is wanted; later calls do nothing.
void startOnce(ViewerGestures& gestures, RollStore& store);
// Starts a run now (and marks the process's run as started).
void start(ViewerGestures& gestures, RollStore& store, Hooks hooks);
// Writes to standard output and quits: with exit code 1 once a line of a
// failed check was written, else 0.
Hooks processHooks();

}  // namespace ZoomSelfTest
