// The main window's four top-level modes, in this order. Their names are
// their titles and the form stored under "lastMode".
#pragma once

#include <optional>

#include <QString>

enum class AppMode { Library, Capture, Edit, Print };

QString appModeName(AppMode mode);
// The mode of a stored name; nothing for any other text (case counts).
std::optional<AppMode> appModeNamed(QStringView name);
