/*
 * Picks the mode the window opens in: a mode given in the launch options wins, otherwise the
 * remembered one is used after adjustment.
 */
#include "app/shell/StartingMode.h"

#include <QSettings>

#include "app/scripted/LaunchOptions.h"

using namespace Qt::StringLiterals;

AppMode StartingMode::lastMode(const QSettings& defaults) {
    const QVariant stored = defaults.value(u"lastMode"_s);
    const std::optional<AppMode> mode =
        stored.typeId() == QMetaType::QString ? appModeNamed(stored.toString()) : std::nullopt;
    if (!mode || *mode == AppMode::Print)
        return AppMode::Library;
    return *mode;
}

StartingMode StartingMode::of(const LaunchOptions& options, const QSettings& defaults) {
    if (options.modeGiven)
        return {options.mode, false};
    const AppMode last = lastMode(defaults);
    // A remembered Capture opens Edit instead, and the true flag marks that this replacement
    // happened.
    if (last == AppMode::Capture)
        return {AppMode::Edit, true};
    return {last, false};
}
