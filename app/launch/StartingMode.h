// The mode the main window opens in: the launch option's mode when one was
// given, else `Preferences::lastMode` (the mode the last run ended in, or
// the workflow's start mode). Capture opens in Edit and asks the window to
// switch to Capture once the camera search has ended.
#pragma once

#include "app/services/AppMode.h"

class QSettings;
struct LaunchOptions;

struct StartingMode {
    AppMode mode = AppMode::Library;
    bool captureOnCamera = false;

    static AppMode lastMode(const QSettings& defaults);
    static StartingMode of(const LaunchOptions& options, const QSettings& defaults);

    friend bool operator==(const StartingMode&, const StartingMode&) = default;
};
