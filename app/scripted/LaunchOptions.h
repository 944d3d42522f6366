// The developer-mode options of the command line that the application entry
// reads, all at their defaults until the scripted runs parse them.
#pragma once

#include <optional>

#include <QString>

#include "app/shell/AppMode.h"

struct LaunchOptions {
    std::optional<QString> open;    // a roll folder to open
    AppMode mode = AppMode::Edit;   // the window's starting mode
    bool modeGiven = false;         // "--mode" was given
    bool showWelcome = false;
    bool showFeedback = false;
    std::optional<QString> browse;  // a folder to browse in the library

    // The process's options: all defaults outside developer mode.
    static LaunchOptions parse();
};
