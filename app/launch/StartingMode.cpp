#include "app/launch/StartingMode.h"

#include <QSettings>

#include "app/scripted/LaunchOptions.h"
#include "app/services/Preferences.h"

using namespace Qt::StringLiterals;

AppMode StartingMode::lastMode(const QSettings& defaults) {
    return Preferences::lastMode(defaults);
}

StartingMode StartingMode::of(const LaunchOptions& options, const QSettings& defaults) {
    if (options.modeGiven)
        return {options.mode, false};
    const AppMode last = lastMode(defaults);
    if (last == AppMode::Capture)
        return {AppMode::Edit, true};
    return {last, false};
}
